/*
 * Checks how a chart model becomes a Qt chart, through FillQChart, and an image, through
 * RenderChart. Most tests build a model with Add, fill a QChart and read back its series, axes and
 * legend markers; where only the drawing can tell, they render it and look for pixels of a colour.
 * Results that depend on the layout need a fixed order: put the chart in a scene, fill it, set its
 * geometry, deliver the posted events, activate the layout, and only then read. The resolver for
 * system colours is shared by the whole program, so the test that sets it also takes it back.
 */
#include "framework/gui/chart_view.h"

#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace {

// The chart takes over the series, but the object itself does not move, so the reference stays
// good while the chart keeps it and a test can set options afterwards. Labels start again after
// four points: a fifth would be "Jan". An empty list gives a series without points.
template <class S> S& Add(TQORChart& c, const std::string& title, std::vector<double> values, TColor color = clRed)
{
    auto s = std::make_unique<S>();
    s->Title = title;
    s->SeriesColor = color;
    const char* labels[] = {"Jan", "Feb", "Mar", "Apr"};
    for (std::size_t i = 0; i < values.size(); ++i)
        s->AddPoint(values[i], labels[i % 4]);
    S& ref = *s;
    c.AddSeries(std::move(s));
    return ref;
}

// Copies the set into a vector, which a test can compare with a list of expected values in one
// step.
std::vector<double> Values(const QBarSet* set)
{
    std::vector<double> v;
    for (int i = 0; i < set->count(); ++i)
        v.push_back(set->at(i));
    return v;
}

std::vector<QPointF> Points(const QXYSeries* s)
{
    // The list is held in a variable because points() returns a new one: begin and end taken from
    // two calls would belong to different lists.
    const QList<QPointF> p = s->points();
    return {p.begin(), p.end()};
}

// The cast also accepts classes derived from T, so a test that needs the exact kind has to check
// type() as well. The order is that of the chart.
template <class T> std::vector<T*> SeriesOf(QChart& c)
{
    std::vector<T*> out;
    for (QAbstractSeries* s : c.series())
        if (auto* t = qobject_cast<T*>(s))
            out.push_back(t);
    return out;
}

TEST(ChartView, BarsOfOneModeShareOneQtSeries)
{
    struct Case {
        TQORMultiBar Mode;
        QAbstractSeries::SeriesType Type;
    } cases[] = {
        {TQORMultiBar::Side, QAbstractSeries::SeriesTypeBar},
        {TQORMultiBar::Stacked, QAbstractSeries::SeriesTypeStackedBar},
        {TQORMultiBar::Stacked100, QAbstractSeries::SeriesTypePercentBar},
    };
    for (const Case& c : cases) {
        TQORChart m;
        Add<TBarSeries>(m, "Women", {10, 20, 30}).MultiBar = c.Mode;
        auto& men = Add<TBarSeries>(m, "Men", {1, 2}, clBlue);
        men.MultiBar = c.Mode;
        men.AddNull("Mar");
        // An inactive series must leave no bar set behind; this is why two sets are expected from
        // three series.
        Add<TBarSeries>(m, "off", {5}).Active = false;
        QChart q;
        FillQChart(q, m);
        ASSERT_EQ(q.series().size(), 1);
        ASSERT_EQ(q.series()[0]->type(), c.Type);
        auto* bars = static_cast<QAbstractBarSeries*>(q.series()[0]);
        ASSERT_EQ(bars->count(), 2);
        EXPECT_EQ(bars->barSets()[0]->label(), "Women");
        EXPECT_EQ(Values(bars->barSets()[0]), (std::vector<double>{10, 20, 30}));
        // The zero keeps the set as long as the list of categories, so later bars would not slip
        // to the left.
        EXPECT_EQ(Values(bars->barSets()[1]), (std::vector<double>{1, 2, 0})); // the null point: no bar
        EXPECT_EQ(bars->barSets()[1]->color(), QColor(0, 0, 255));
        // value(0) gives null when there is no such axis, so a missing axis fails the assertion
        // below instead of crashing the test.
        auto* cats = qobject_cast<QBarCategoryAxis*>(q.axes(Qt::Horizontal).value(0));
        ASSERT_TRUE(cats);
        EXPECT_EQ(cats->categories(), (QStringList{"Jan", "Feb", "Mar"}));
        ASSERT_EQ(q.axes(Qt::Vertical).size(), 1);
        // The value axis took the range of the values.
        EXPECT_GE(static_cast<QValueAxis*>(q.axes(Qt::Vertical)[0])->max(), c.Mode == TQORMultiBar::Stacked100 ? 100.0 : 30.0);
    }
}

// Series are drawn (and listed in the legend) in the model's order, bars included: a line
// after bars is drawn over them, so that its pointers and marks stay in sight.
TEST(ChartView, SeriesKeepTheModelsOrder)
{
    TQORChart m;
    Add<TBarSeries>(m, "count", {2770, 3364});
    Add<TLineSeries>(m, "percent", {13.9, 16.8}).Pointer.Visible = true;
    Add<TBarSeries>(m, "more bars", {1, 2});
    QChart c;
    FillQChart(c, m);
    std::vector<std::string> kinds;
    for (QAbstractSeries* s : c.series())
        kinds.push_back(qobject_cast<QBarSeries*>(s)       ? "bars"
                        : qobject_cast<QLineSeries*>(s)    ? "line"
                        : qobject_cast<QScatterSeries*>(s) ? "pointers"
                                                           : "other");
    // Three kinds for four things to draw: the second bar series joins the Qt series of the first
    // and takes its place before the line, while the pointers follow their line as a series of
    // their own.
    EXPECT_EQ(kinds, (std::vector<std::string>{"bars", "line", "pointers"}));
}

TEST(ChartView, HorizontalBarsPutTheCategoriesOnTheLeft)
{
    TQORChart m;
    Add<THorizBarSeries>(m, "h", {3, 4});
    QChart q;
    FillQChart(q, m);
    ASSERT_EQ(SeriesOf<QHorizontalBarSeries>(q).size(), 1u);
    EXPECT_TRUE(qobject_cast<QBarCategoryAxis*>(q.axes(Qt::Vertical).value(0)));
    auto* values = qobject_cast<QValueAxis*>(q.axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(values);
    // The object name tells which axis of the model a Qt axis stands for; other tests find axes by
    // it too.
    EXPECT_EQ(values->objectName(), "BottomAxis");
}

TEST(ChartView, LinesWithPointersAndGaps)
{
    TQORChart m;
    auto& l = Add<TLineSeries>(m, "line", {1, 2});
    // The null point still takes up position 2, so "Apr" lands at x = 3 and not next to "Feb".
    l.AddNull("Mar");
    l.AddPoint(4, "Apr");
    l.Pointer.Visible = true;
    l.Pointer.Style = TQORPointerStyle::Triangle;
    l.LinePen.Width = 2;
    l.Marks.Visible = true;
    QChart q;
    FillQChart(q, m);
    auto lines = SeriesOf<QLineSeries>(q);
    // The line is split at the null point; the markers are a scatter series.
    std::vector<QLineSeries*> plain;
    // Only true line series count as pieces of the line; the cast alone would let in derived
    // kinds.
    for (auto* s : lines)
        if (s->type() == QAbstractSeries::SeriesTypeLine)
            plain.push_back(s);
    ASSERT_EQ(plain.size(), 2u);
    // x is the index of the point in the model: the first piece holds 0 and 1, the second only 3.
    EXPECT_EQ(Points(plain[0]), (std::vector<QPointF>{{0, 1}, {1, 2}}));
    EXPECT_EQ(Points(plain[1]), (std::vector<QPointF>{{3, 4}}));
    EXPECT_EQ(plain[0]->pen().width(), 2);
    EXPECT_TRUE(plain[0]->pointLabelsVisible());
    // The second piece is hidden in the legend, or the one line of the model would be listed
    // twice.
    EXPECT_FALSE(q.legend()->markers(plain[1]).value(0)->isVisible());
    auto scatter = SeriesOf<QScatterSeries>(q);
    ASSERT_EQ(scatter.size(), 1u);
    EXPECT_EQ(scatter[0]->markerShape(), QScatterSeries::MarkerShapeTriangle);
    // Four points less the null one; the dots of both pieces share one scatter series.
    EXPECT_EQ(scatter[0]->count(), 3);
    EXPECT_EQ(plain[0]->pointLabelsFormat(), "@yPoint");
}

TEST(ChartView, PointsShowTheirOwnColoursAndValueMarks)
{
    TQORChart m;
    auto& p = Add<TPointSeries>(m, "points", {5});
    p.AddNull("Feb");
    p.AddPoint(7, "Mar", clLime);
    p.AddPoint(9, "Apr", clBlue);
    p.Marks.Visible = true;
    QChart q;
    FillQChart(q, m);
    auto scatter = SeriesOf<QScatterSeries>(q);
    ASSERT_EQ(scatter.size(), 1u);
    QScatterSeries& s = *scatter[0];
    ASSERT_EQ(s.count(), 3); // the null point has no marker
    EXPECT_EQ(s.color(), QColor(Qt::red));
    // Points of their own colour carry it; the others take the series colour.
    EXPECT_FALSE(s.pointConfiguration(0).contains(QXYSeries::PointConfiguration::Color));
    // The index counts drawn points, not points of the model: "Mar" is third in the model but
    // second here, since the null point before it was left out.
    EXPECT_EQ(s.pointConfiguration(1).value(QXYSeries::PointConfiguration::Color).value<QColor>(), QColor(Qt::green));
    EXPECT_EQ(s.pointConfiguration(2).value(QXYSeries::PointConfiguration::Color).value<QColor>(), QColor(Qt::blue));
    EXPECT_TRUE(s.pointLabelsVisible());
    EXPECT_EQ(s.pointLabelsFormat(), "@yPoint");
}

TEST(ChartView, StackedAreasUseCumulativeBounds)
{
    TQORChart m;
    Add<TAreaSeries>(m, "a", {1, 2, 3}).MultiArea = TQORMultiArea::Stacked;
    auto& b = Add<TAreaSeries>(m, "b", {10, 20});
    b.MultiArea = TQORMultiArea::Stacked;
    b.AddNull("Mar");
    TQORChart p;
    Add<TAreaSeries>(p, "a", {1, 3}).MultiArea = TQORMultiArea::Stacked100;
    Add<TAreaSeries>(p, "b", {3, 1}).MultiArea = TQORMultiArea::Stacked100;

    QChart q;
    FillQChart(q, m);
    auto areas = SeriesOf<QAreaSeries>(q);
    ASSERT_EQ(areas.size(), 2u);
    // The upper area starts exactly where the lower one ends, so there is neither a gap nor an
    // overlap between them.
    EXPECT_EQ(Points(areas[1]->lowerSeries()), Points(areas[0]->upperSeries()));
    // Each bound adds the series below: 1+10=11 and 2+20=22. At "Mar" the null adds nothing, so
    // the bound stays at the 3 of the first series.
    EXPECT_EQ(Points(areas[1]->upperSeries()), (std::vector<QPointF>{{0, 11}, {1, 22}, {2, 3}}));

    QChart q100;
    FillQChart(q100, p);
    auto pct = SeriesOf<QAreaSeries>(q100);
    ASSERT_EQ(pct.size(), 2u);
    // Shares of the sum at each point: 1 of 1+3 is 25 and 3 of 3+1 is 75. The last area of the
    // stack therefore ends at 100 everywhere.
    EXPECT_EQ(Points(pct[0]->upperSeries()), (std::vector<QPointF>{{0, 25}, {1, 75}}));
    EXPECT_EQ(Points(pct[1]->upperSeries()), (std::vector<QPointF>{{0, 100}, {1, 100}}));
}

TEST(ChartView, PieLeavesOutUndefinedPoints)
{
    TQORChart m;
    auto& pie = Add<TPieSeries>(m, "pie", {40, 60});
    pie.AddNull("Mar");
    // A colour of the point's own must reach its slice.
    pie.Points[0].Color = clYellow;
    QChart q;
    FillQChart(q, m);
    auto pies = SeriesOf<QPieSeries>(q);
    ASSERT_EQ(pies.size(), 1u);
    ASSERT_EQ(pies[0]->count(), 2);
    EXPECT_EQ(pies[0]->slices()[0]->label(), "Jan");
    EXPECT_EQ(pies[0]->slices()[0]->color(), QColor(255, 255, 0));
    EXPECT_TRUE(q.axes().isEmpty());
    EXPECT_FALSE(pies[0]->slices()[1]->isExploded());

    // An exploded pie moves its biggest slice out, by a share of the radius.
    pie.ExplodeBiggest = 25;
    FillQChart(q, m);
    // Filling the same chart again replaces its series, so the old pointers must not be used any
    // more and the list is fetched anew. That there is still one pie shows that the first was
    // taken out.
    pies = SeriesOf<QPieSeries>(q);
    ASSERT_EQ(pies.size(), 1u);
    EXPECT_FALSE(pies[0]->slices()[0]->isExploded());
    EXPECT_TRUE(pies[0]->slices()[1]->isExploded());
    // The model gives the distance in percent, Qt takes a factor: 25 becomes 0.25. The slice that
    // moves is the second, with 60 against 40.
    EXPECT_DOUBLE_EQ(pies[0]->slices()[1]->explodeDistanceFactor(), 0.25);
}

// Whether the image shows the colour anywhere (antialiased edges aside).
bool Shows(const QImage& image, TColor color)
{
    // Looks at every second pixel in both directions, so a mark only one pixel wide may be missed.
    const QColor want = ToQColor(color);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may differ by less than 30, which lets slightly blended pixels count
            // but keeps the test colours apart.
            if (std::abs(c.red() - want.red()) < 30 && std::abs(c.green() - want.green()) < 30 &&
                std::abs(c.blue() - want.blue()) < 30)
                return true;
        }
    return false;
}

// Series of one point each, as a report chart gets them with one series per row drawn from a
// single column, all in sight; so is a single point alone (a range of no height).
TEST(ChartView, SeriesOfASingleCategoryAreDrawn)
{
    const TColor colors[] = {clRed, clBlue, clLime};
    const struct {
        // Series is the number of series to make and must not exceed the three colours above.
        const char* Kind;
        std::function<std::unique_ptr<TQORChartSeries>()> Make;
        int Series;
    } cases[] = {
        {"bars", [] { return std::make_unique<TBarSeries>(); }, 3},
        {"horizontal bars", [] { return std::make_unique<THorizBarSeries>(); }, 3},
        {"lines", [] { return std::make_unique<TLineSeries>(); }, 3},
        {"points", [] { return std::make_unique<TPointSeries>(); }, 3},
        {"areas", [] { return std::make_unique<TAreaSeries>(); }, 3},
        {"one line", [] { return std::make_unique<TLineSeries>(); }, 1},
        {"one point", [] { return std::make_unique<TPointSeries>(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        TQORChart m;
        m.Color = clWhite;
        // The legend would show the same colours and let the search succeed even if no series were
        // drawn.
        m.Legend.Visible = false;
        for (int i = 0; i < c.Series; ++i) {
            auto s = c.Make();
            s->Title = "row " + std::to_string(i + 1);
            s->SeriesColor = colors[i];
            // The values are 2770, 3370 and 3970 under one label, so they share a single category.
            // With one series the lowest and the highest value are the same, and the axis has to
            // make up a range.
            s->AddPoint(2770 + 600 * i, "CntW", s->SeriesColor);
            m.AddSeries(std::move(s));
        }
        const QImage image = RenderChart(m, QSize(686, 387));
        for (int i = 0; i < c.Series; ++i)
            EXPECT_TRUE(Shows(image, colors[i])) << "series " << i + 1 << " not drawn";
    }
}

// Pies stand side by side instead of on top of each other; a pie drawn in its series' colour
// alone is named in the legend by its title.
TEST(ChartView, SeveralPiesStandSideBySide)
{
    const TColor colors[] = {clRed, clBlue, clLime};
    for (int pies : {2, 3}) {
        SCOPED_TRACE(pies);
        TQORChart m;
        m.Color = clWhite;
        for (int i = 0; i < pies; ++i) {
            // Made empty on purpose: Add would leave its points without a colour of their own,
            // while here each point gets the pie's colour.
            auto& pie = Add<TPieSeries>(m, "column " + std::to_string(i + 1), {}, colors[i]);
            for (double v : {2770.0, 3364.0, 3832.0})
                pie.AddPoint(v + 100 * i, "age", pie.SeriesColor);
        }
        // Off for the search, so that only the pies themselves can show the colours; switched on
        // again below for the legend.
        m.Legend.Visible = false;
        const QImage image = RenderChart(m, QSize(686, 387));
        for (int i = 0; i < pies; ++i)
            EXPECT_TRUE(Shows(image, colors[i])) << "pie " << i + 1 << " hidden";

        m.Legend.Visible = true;
        QGraphicsScene scene; // markers are shown or hidden once the chart is laid out
        // Made on the heap because the scene takes ownership in addItem and deletes the chart.
        auto* q = new QChart;
        scene.addItem(q);
        FillQChart(*q, m);
        q->setGeometry(QRectF(0, 0, 686, 387));
        QCoreApplication::sendPostedEvents();
        q->layout()->activate();
        QStringList legend;
        // Only visible markers count: each pie has three slices, but the legend is to show one
        // entry for it.
        for (QLegendMarker* marker : q->legend()->markers())
            if (marker->isVisible())
                legend << marker->label();
        QStringList titles;
        for (int i = 0; i < pies; ++i)
            titles << QString("column %1").arg(i + 1);
        EXPECT_EQ(legend, titles);
    }

    // A single pie keeps its place, its size and a legend entry per slice.
    TQORChart one;
    Add<TPieSeries>(one, "pie", {40, 60});
    QChart q;
    FillQChart(q, one);
    auto pies = SeriesOf<QPieSeries>(q);
    ASSERT_EQ(pies.size(), 1u);
    EXPECT_DOUBLE_EQ(pies[0]->horizontalPosition(), 0.5);
    // Compared with a new QPieSeries, so the test follows Qt's default size instead of repeating
    // its number.
    EXPECT_DOUBLE_EQ(pies[0]->pieSize(), QPieSeries().pieSize());
    EXPECT_EQ(q.legend()->markers(pies[0]).size(), 2);
}

TEST(ChartView, SeriesSitOnTheAxesTheModelNames)
{
    TQORChart m;
    // All three flags are cleared so that neither end of the axis follows the values; the maximum
    // below then holds.
    m.RightAxis.Automatic = m.RightAxis.AutomaticMinimum = m.RightAxis.AutomaticMaximum = false;
    m.RightAxis.Maximum = 100;
    m.CustomAxes.emplace_back();
    m.CustomAxes[0].OtherSide = true;
    Add<TBarSeries>(m, "counts", {1000, 2000});
    Add<TLineSeries>(m, "percent", {12.5, 40}).VertAxis = TQORVertAxis::Right;
    Add<TLineSeries>(m, "means", {2.5, 3.5}).VertAxis = TQORVertAxis::Custom;
    m.Title.Text = {"Title", ""};
    m.Legend.Alignment = TQORLegendAlignment::Bottom;
    QChart q;
    FillQChart(q, m);
    EXPECT_EQ(q.title(), "Title");
    EXPECT_EQ(q.legend()->alignment(), Qt::AlignBottom);
    // Finds a series by the title it has in the model and returns the name of its value axis. Bars
    // have no Qt series of their own, so they are found by the label of the first set. Attached
    // category axes are passed over, and "none" is returned if nothing fits.
    auto axisOf = [&](const QString& name) -> QString {
        for (QAbstractSeries* s : q.series()) {
            auto* bars = qobject_cast<QAbstractBarSeries*>(s);
            if (s->name() == name || (bars && bars->barSets().value(0)->label() == name))
                for (QAbstractAxis* a : s->attachedAxes())
                    if (qobject_cast<QValueAxis*>(a))
                        return a->objectName();
        }
        return "none";
    };
    EXPECT_EQ(axisOf("counts"), "LeftAxis");
    EXPECT_EQ(axisOf("percent"), "RightAxis");
    EXPECT_EQ(axisOf("means"), "CustomAxis");
    QValueAxis* right = nullptr;
    for (QAbstractAxis* a : q.axes())
        if (a->objectName() == "RightAxis")
            right = qobject_cast<QValueAxis*>(a);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->max(), 100);
    EXPECT_EQ(right->alignment(), Qt::AlignRight);
    // The top and bottom value axes are not used: not there.
    EXPECT_EQ(q.axes(Qt::Horizontal).size(), 1);
}

// A table with counts and column percentages in its rows gives bar series on the left axis
// and on the right one: each is drawn against its own axis, so that percentages of about 19
// stand as high as a fifth of the right axis instead of vanishing under counts of millions,
// and a stack holds the values of one axis only. The bars of each axis stand side by side,
// and the legend lists every series once, in its colour, in the order the bars stand.
TEST(ChartView, BarsOnDifferentAxesStandAgainstTheirOwnAxis)
{
    for (const bool horizontal : {false, true})
        for (const TQORMultiBar mode :
             {TQORMultiBar::Side, TQORMultiBar::Stacked, TQORMultiBar::Stacked100}) {
            SCOPED_TRACE(std::string(horizontal ? "horizontal " : "") +
                         std::to_string(static_cast<int>(mode)));
            TQORChart m;
            m.Color = clWhite;
            m.RightAxis.Automatic = m.RightAxis.AutomaticMinimum = m.RightAxis.AutomaticMaximum =
                false;
            m.RightAxis.Maximum = 100;
            // Horizontal bars measure their values along the top or bottom axis, so the top one
            // needs the same fixed 0 to 100 scale as the right one.
            m.TopAxis = m.RightAxis;
            // Sets both axes on each series, since upright bars take their values from VertAxis
            // and horizontal ones from HorizAxis. One helper thus serves both directions.
            auto add = [&](const std::string& title, std::vector<double> values, TColor color,
                           bool percent) {
                std::unique_ptr<TQORBarSeriesBase> s;
                if (horizontal)
                    s = std::make_unique<THorizBarSeries>();
                else
                    s = std::make_unique<TBarSeries>();
                s->Title = title;
                s->SeriesColor = color;
                s->MultiBar = mode;
                s->VertAxis = percent ? TQORVertAxis::Right : TQORVertAxis::Left;
                s->HorizAxis = percent ? TQORHorizAxis::Top : TQORHorizAxis::Bottom;
                const char* labels[] = {"Women", "Men"};
                for (std::size_t i = 0; i < values.size(); ++i)
                    s->AddPoint(values[i], labels[i]);
                m.AddSeries(std::move(s));
            };
            add("Count", {4600000, 3400000}, clRed, false);
            add("Col %", {19.19, 14.18}, clBlue, true);
            add("Count 2", {4100000, 3900000}, clLime, false);

            QGraphicsScene scene;
            auto* q = new QChart;
            scene.addItem(q);
            FillQChart(*q, m);
            q->setGeometry(QRectF(0, 0, 686, 387));
            QCoreApplication::sendPostedEvents();
            q->layout()->activate();

            // Every bar set stands in a Qt series attached to the axis its series names.
            const std::string countAxis = horizontal ? "BottomAxis" : "LeftAxis";
            const std::string percentAxis = horizontal ? "TopAxis" : "RightAxis";
            std::map<std::string, std::string> axisOf;
            std::map<std::string, std::vector<double>> valuesOf;
            for (QAbstractSeries* s : q->series()) {
                auto* bars = qobject_cast<QAbstractBarSeries*>(s);
                // Any other kind of series would have no bar sets to read, so the test stops here
                // instead of using a null pointer.
                ASSERT_TRUE(bars);
                std::string axis;
                // The category axis is attached as well; only the value axis says which scale the
                // bars are measured on.
                for (QAbstractAxis* a : s->attachedAxes())
                    if (qobject_cast<QValueAxis*>(a))
                        axis = a->objectName().toStdString();
                for (QBarSet* set : bars->barSets()) {
                    // A label already in the map means that a set stands in two Qt series and
                    // would be drawn twice.
                    EXPECT_FALSE(axisOf.count(set->label().toStdString()))
                        << set->label().toStdString();
                    axisOf[set->label().toStdString()] = axis;
                    valuesOf[set->label().toStdString()] = Values(set);
                }
            }
            EXPECT_EQ(axisOf,
                      (std::map<std::string, std::string>{
                          {"Count", countAxis}, {"Col %", percentAxis}, {"Count 2", countAxis}}));
            // The model's values must arrive unchanged in all modes, also when Qt itself turns
            // them into shares.
            EXPECT_EQ(valuesOf["Col %"], (std::vector<double>{19.19, 14.18}));

            QStringList legend;
            std::vector<QColor> colours;
            for (QLegendMarker* marker : q->legend()->markers())
                if (marker->isVisible()) {
                    legend << marker->label();
                    colours.push_back(marker->brush().color());
                }
            // The order is by axis and not by model: "Count 2" was added last but stands with
            // "Count" on the same axis, so it comes before "Col %".
            EXPECT_EQ(legend, (QStringList{"Count", "Count 2", "Col %"}));
            EXPECT_EQ(colours, (std::vector<QColor>{Qt::red, Qt::green, Qt::blue}));

            // Drawn: the percentage bars are in sight (a fifth of the plot's height at least).
            m.Legend.Visible = false;
            // The legend is off, so its blue marker cannot add to the count of blue pixels below.
            const QImage image = RenderChart(m, QSize(686, 387));
            int blue = 0;
            // Each pixel is looked at and only pure blue counts, so blended edges are left out.
            // The limit of 500 asks for a real area, not a thin strip along the axis.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    blue += image.pixelColor(x, y) == QColor(Qt::blue);
            EXPECT_GT(blue, 500) << "percentage bars not in sight";
            EXPECT_TRUE(Shows(image, clRed));
            EXPECT_TRUE(Shows(image, clLime));
        }
}

// The dots of lines and points lie whole inside the plot: an axis whose ends follow the values
// leaves room for half a marker beyond the highest and the lowest value, whatever the size
// of the chart; an end the model fixes stays where it is.
TEST(ChartView, MarkersAtTheEndsOfAnAutomaticAxisStayWholeInThePlot)
{
    const struct {
        const char* Kind;
        // Low and High are the lowest and highest value this puts into the model; the expected
        // ticks are worked out from them.
        std::function<void(TQORChart&)> Make;
        bool FixedEnds;
        double Low, High;
    } cases[] = {
        {"line with pointers",
         [](TQORChart& m) {
             auto& l = Add<TLineSeries>(m, "line", {1, 4, 2, 3});
             l.Pointer.Visible = true;
         },
         false, 1, 4},
        {"points",
         [](TQORChart& m) {
             Add<TPointSeries>(m, "points", {10, 40, 20, 30});
         },
         false, 10, 40},
        {"lone dots of a line",
         [](TQORChart& m) {
             // The null point splits the line into two pieces of one point each, which have no
             // stretch of line to draw. Pointers are not switched on here, and still the dots have
             // to appear.
             auto& l = Add<TLineSeries>(m, "line", {-3});
             l.AddNull("Feb");
             l.AddPoint(5, "Mar");
         },
         false, -3, 5},
        {"fixed ends",
         [](TQORChart& m) {
             // The ends are exactly the lowest and highest value, so here half a marker may reach
             // beyond the plot: the ends set by the model win.
             m.LeftAxis.Automatic = false;
             m.LeftAxis.Minimum = 1;
             m.LeftAxis.Maximum = 4;
             Add<TLineSeries>(m, "line", {1, 4, 2, 3}).Pointer.Visible = true;
         },
         true, 1, 4},
    };
    for (const auto& c : cases) {
        // A marker keeps its size in pixels, so the smaller the chart, the more of the axis range
        // half a marker takes up. Two heights show that the room is worked out from the size.
        for (const QSize size : {QSize(686, 387), QSize(300, 160)}) {
            SCOPED_TRACE(std::string(c.Kind) + " " + std::to_string(size.height()));
            TQORChart m;
            c.Make(m);
            QGraphicsScene scene;
            auto* q = new QChart;
            scene.addItem(q);
            FillQChart(*q, m);
            q->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
            QCoreApplication::sendPostedEvents();
            q->layout()->activate();
            const QRectF plot = q->plotArea();
            ASSERT_GT(plot.height(), 50);
            auto values = SeriesOf<QScatterSeries>(*q);
            ASSERT_EQ(values.size(), 1u);
            QScatterSeries& dots = *values[0];
            // The second attached axis is taken as the value axis; if it were of another kind, the
            // cast would give null and the test would stop.
            auto* axis = qobject_cast<QValueAxis*>(dots.attachedAxes().value(1));
            ASSERT_NE(axis, nullptr);
            if (c.FixedEnds) {
                EXPECT_EQ(axis->min(), 1);
                EXPECT_EQ(axis->max(), 4);
                // Ticks, room for markers and panning are checked only for axes that follow the
                // values.
                continue;
            }
            const qreal half = dots.markerSize() / 2;
            // The labels stay at the values' own round steps, from the lowest to the highest.
            EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
            EXPECT_EQ(axis->tickAnchor(), c.Low);
            // Four steps from lowest to highest: (4-1)/4 = 0.75, (40-10)/4 = 7.5 and (5+3)/4 = 2.
            // Counted from the widened ends, the labels would fall on odd numbers instead.
            EXPECT_EQ(axis->tickInterval(), (c.High - c.Low) / 4);
            for (const QPointF& point : dots.points()) {
                // Positions are in pixels of the chart with y growing downwards, so the upper edge
                // of a dot is at.y() - half. The half pixel of tolerance allows for rounding.
                const QPointF at = q->mapToPosition(point, &dots);
                EXPECT_GE(at.y() - half, plot.top() - 0.5) << point.y();
                EXPECT_LE(at.y() + half, plot.bottom() + 0.5) << point.y();
            }
            // A range moved by panning stays moved when the chart is resized.
            q->scroll(0, 20);
            const qreal panned = axis->max();
            // The extra 40 pixels of height force a new layout. Were the room for the markers
            // worked out again now, the axis would jump back and the user's panning would be lost.
            q->setGeometry(QRectF(QPointF(0, 0), QSizeF(size.width(), size.height() + 40)));
            q->layout()->activate();
            EXPECT_EQ(axis->max(), panned);
        }
    }
}

TEST(ChartView, RendersOffscreenIntoAnImage)
{
    TQORChart m;
    m.Color = clWhite;
    Add<TBarSeries>(m, "a", {1, 2, 3}, clRed);
    // The scale of 2 doubles the pixels and not the chart: 400 by 300 becomes 800 by 600.
    QImage image = RenderChart(m, QSize(400, 300), 2.0);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(800, 600));
    bool red = false;
    // Stops at the first red pixel. Steps of four are enough, because a bar is far wider than
    // that.
    for (int y = 0; y < image.height() && !red; y += 4)
        for (int x = 0; x < image.width() * 3 / 4 && !red; x += 4) { // the plot, not the legend
            QColor c = image.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_TRUE(red);
}

// The colour channels keep their places both ways; a system colour comes back as its RGB.
TEST(ChartView, ColoursConvertToQtAndBack)
{
    // Back is a column of its own because a system colour does not come back as itself but as the
    // RGB it stood for. The bytes 12, 34 and 56 all differ, so swapped channels would show.
    const struct {
        TColor Color;
        QColor Qt;
        TColor Back;
    } cases[] = {
        {RGBToColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56), RGBToColor(0x12, 0x34, 0x56)},
        {clRed, QColor(255, 0, 0), clRed},
        {clBlack, QColor(0, 0, 0), clBlack},
        {clWindow, QColor(0x10, 0x20, 0x30), RGBToColor(0x10, 0x20, 0x30)},
    };
    // Gives the same colour for whatever index is asked, so the result does not depend on the
    // desktop's theme.
    SetSystemColorResolver([](int) { return RGBToColor(0x10, 0x20, 0x30); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Color);
        EXPECT_EQ(ToQColor(c.Color), c.Qt);
        EXPECT_EQ(FromQColor(ToQColor(c.Color)), c.Back);
    }
    // Must be reached, or the made-up colour would stay for later tests; the loop above uses
    // EXPECT, which does not leave the test on a failure.
    SetSystemColorResolver(nullptr);
    // TColor here keeps red, green and blue only: the alpha of 0x80 is dropped and not blended in.
    EXPECT_EQ(FromQColor(QColor(0x12, 0x34, 0x56, 0x80)), RGBToColor(0x12, 0x34, 0x56));
}

} // namespace
