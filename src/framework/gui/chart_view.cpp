#include "framework/gui/chart_view.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QBarSeries>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

Qt::PenStyle ToQtPenStyle(TQORPenStyle s)
{
    switch (s) {
    case TQORPenStyle::Dash: return Qt::DashLine;
    case TQORPenStyle::Dot: return Qt::DotLine;
    case TQORPenStyle::DashDot: return Qt::DashDotLine;
    case TQORPenStyle::DashDotDot: return Qt::DashDotDotLine;
    case TQORPenStyle::Clear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

QPen ToQPen(const TQORChartPen& p, TColor color)
{
    if (!p.Visible)
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(color));
    pen.setWidth(std::max(p.Width, 1));
    pen.setStyle(ToQtPenStyle(p.Style));
    return pen;
}

QPen ToQPen(const TQORChartPen& p) { return ToQPen(p, p.Color); }

QFont ToQFont(const TQORChartFont& f)
{
    QFont font(QString::fromStdString(f.Name));
    font.setPointSize(std::max(f.Size, 1));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    return font;
}

QScatterSeries::MarkerShape ToMarkerShape(TQORPointerStyle s)
{
    switch (s) {
    case TQORPointerStyle::Circle:
    case TQORPointerStyle::SmallDot: return QScatterSeries::MarkerShapeCircle;
    case TQORPointerStyle::Triangle:
    case TQORPointerStyle::DownTriangle: return QScatterSeries::MarkerShapeTriangle;
    case TQORPointerStyle::Diamond: return QScatterSeries::MarkerShapeRotatedRectangle;
    case TQORPointerStyle::Star:
    case TQORPointerStyle::Cross:
    case TQORPointerStyle::DiagCross: return QScatterSeries::MarkerShapeStar;
    default: return QScatterSeries::MarkerShapeRectangle;
    }
}

// Upward text (90 degrees in the model) is -90 for Qt, which turns clockwise.
qreal ToQtAngle(int angle)
{
    int a = ((angle % 360) + 360) % 360;
    return a > 180 ? 360 - a : -a;
}

// Marks of lines and points show the value alone (Qt's default shows "x, y").
const QString ValueLabel = QStringLiteral("@yPoint");

bool IsHorizBar(const TQORChartSeries& s) { return dynamic_cast<const THorizBarSeries*>(&s) != nullptr; }

class TBuilder {
public:
    TBuilder(QChart& target, const TQORChart& model) : C_(target), M_(model) {}

    void Build()
    {
        for (const auto& s : M_.Series) {
            if (!s->Active)
                continue;
            if (auto* bar = dynamic_cast<const TQORBarSeriesBase*>(s.get()))
                AddBar(*bar);
            else if (auto* area = dynamic_cast<const TAreaSeries*>(s.get()))
                AddArea(*area);
            else if (auto* point = dynamic_cast<const TPointSeries*>(s.get()))
                AddPointOrLine(*point);
            else if (auto* pie = dynamic_cast<const TPieSeries*>(s.get()))
                AddPie(*pie);
        }
        // Everything goes into the chart in the model's order, which is the order of drawing
        // and of the legend; bar series go in once they hold all their sets, so that their axes
        // take the range of the values.
        for (const TPart& part : Parts_) {
            C_.addSeries(part.Series);
            if (part.Model)
                Attach(part.Series, *part.Model);
            if (!part.First)
                for (QLegendMarker* m : C_.legend()->markers(part.Series))
                    m->setVisible(false);
        }
        FixRanges();
    }

private:
    // ---- axes ----

    QBarCategoryAxis* CategoryAxis(bool horizontalBars)
    {
        QBarCategoryAxis*& axis = horizontalBars ? HorizCats_ : VertCats_;
        if (!axis) {
            axis = new QBarCategoryAxis;
            // The labels of the first active series of this direction, as many as the longest has points.
            const TQORChartSeries* labelsFrom = nullptr;
            std::size_t count = 0;
            for (const auto& s : M_.Series)
                if (s->Active && !dynamic_cast<const TPieSeries*>(s.get()) && IsHorizBar(*s) == horizontalBars) {
                    if (!labelsFrom)
                        labelsFrom = s.get();
                    count = std::max(count, s->Points.size());
                }
            QStringList labels;
            for (std::size_t i = 0; i < count; ++i) {
                QString l = labelsFrom && i < labelsFrom->Points.size()
                                ? QString::fromStdString(labelsFrom->Points[i].Label)
                                : QString();
                // Category labels must be unique in Qt: repeat blanks to tell equal ones apart.
                while (labels.contains(l))
                    l += QLatin1Char(' ');
                labels << l;
            }
            axis->setCategories(labels);
            const TQORChartAxis& m = horizontalBars ? M_.LeftAxis : M_.BottomAxis;
            axis->setGridLineVisible(m.Grid.Visible);
            axis->setLabelsAngle(ToQtAngle(m.LabelsAngle));
            axis->setLabelsFont(ToQFont(m.LabelsFont));
            axis->setReverse(m.Inverted);
            if (m.Title.Visible && !m.Title.Caption.empty())
                axis->setTitleText(QString::fromStdString(m.Title.Caption));
            C_.addAxis(axis, horizontalBars ? Qt::AlignLeft : Qt::AlignBottom);
        }
        return axis;
    }

    QValueAxis* ValueAxis(const TQORChartSeries& s)
    {
        const bool h = IsHorizBar(s);
        const TQORChartAxis& m = h ? M_.HorizAxisOf(s) : M_.VertAxisOf(s);
        auto it = ValueAxes_.find(&m);
        if (it != ValueAxes_.end())
            return it->second;
        auto* axis = new QValueAxis;
        axis->setObjectName(&m == &M_.LeftAxis     ? "LeftAxis"
                            : &m == &M_.RightAxis  ? "RightAxis"
                            : &m == &M_.BottomAxis ? "BottomAxis"
                            : &m == &M_.TopAxis    ? "TopAxis"
                                                   : "CustomAxis");
        axis->setGridLineVisible(m.Grid.Visible);
        axis->setGridLinePen(ToQPen(m.Grid));
        axis->setMinorGridLineVisible(m.MinorGrid.Visible);
        axis->setLinePen(ToQPen(m.AxisPen));
        axis->setLabelsVisible(m.Labels);
        axis->setLabelsAngle(ToQtAngle(m.LabelsAngle));
        axis->setLabelsFont(ToQFont(m.LabelsFont));
        axis->setReverse(m.Inverted);
        if (m.Title.Visible && !m.Title.Caption.empty())
            axis->setTitleText(QString::fromStdString(m.Title.Caption));
        Qt::Alignment side;
        if (h)
            side = &m == &M_.TopAxis || (&m != &M_.BottomAxis && m.OtherSide) ? Qt::AlignTop : Qt::AlignBottom;
        else
            side = &m == &M_.RightAxis || (&m != &M_.LeftAxis && m.OtherSide) ? Qt::AlignRight : Qt::AlignLeft;
        C_.addAxis(axis, side);
        ValueAxes_[&m] = axis;
        return axis;
    }

    void Attach(QAbstractSeries* series, const TQORChartSeries& s)
    {
        series->attachAxis(CategoryAxis(IsHorizBar(s)));
        series->attachAxis(ValueAxis(s));
    }

    // Fixed ends of the model's axes are applied once every series is attached (attaching
    // adjusts the range to the data).
    void FixRanges()
    {
        for (const auto& [m, axis] : ValueAxes_) {
            qreal lo = axis->min(), hi = axis->max();
            if (!m->Automatic || !m->AutomaticMinimum)
                lo = m->Minimum;
            if (!m->Automatic || !m->AutomaticMaximum)
                hi = m->Maximum;
            if (hi > lo)
                axis->setRange(lo, hi);
            if (m->Increment > 0 && (hi - lo) / m->Increment <= 1000) {
                axis->setTickType(QValueAxis::TicksDynamic);
                axis->setTickAnchor(lo);
                axis->setTickInterval(m->Increment);
            }
        }
    }

    // ---- series ----

    void AddBar(const TQORBarSeriesBase& s)
    {
        const bool h = IsHorizBar(s);
        const int mode = s.MultiBar == TQORMultiBar::Stacked ? 1 : s.MultiBar == TQORMultiBar::Stacked100 ? 2 : 0;
        QAbstractBarSeries*& group = BarGroups_[{h, mode}];
        if (!group) {
            if (h)
                group = mode == 1 ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                        : mode == 2 ? static_cast<QAbstractBarSeries*>(new QHorizontalPercentBarSeries)
                                    : new QHorizontalBarSeries;
            else
                group = mode == 1 ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                        : mode == 2 ? static_cast<QAbstractBarSeries*>(new QPercentBarSeries)
                                    : new QBarSeries;
            Parts_.push_back({group, &s, true});
        }
        auto* set = new QBarSet(QString::fromStdString(s.Title));
        for (const auto& p : s.Points)
            *set << (p.Null ? 0.0 : p.Value);
        set->setColor(ToQColor(s.SeriesColor));
        set->setPen(ToQPen(s.BarPen));
        if (s.BarBrush.Style != TQORBrushStyle::Solid && s.BarBrush.Style != TQORBrushStyle::Clear) {
            static const Qt::BrushStyle hatch[] = {Qt::SolidPattern, Qt::NoBrush, Qt::HorPattern, Qt::VerPattern,
                                                   Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            set->setBrush(QBrush(ToQColor(s.SeriesColor), hatch[static_cast<int>(s.BarBrush.Style)]));
        }
        if (s.Marks.Visible)
            group->setLabelsVisible(true);
        group->append(set);
    }

    // Runs of defined points, split at null points (x = the point's index).
    static std::vector<std::vector<QPointF>> Runs(const TQORChartSeries& s)
    {
        std::vector<std::vector<QPointF>> runs(1);
        for (std::size_t i = 0; i < s.Points.size(); ++i) {
            if (s.Points[i].Null) {
                if (!runs.back().empty())
                    runs.emplace_back();
            } else {
                runs.back().emplace_back(static_cast<qreal>(i), s.Points[i].Value);
            }
        }
        if (runs.size() > 1 && runs.back().empty())
            runs.pop_back();
        return runs;
    }

    // Puts the series in line for the chart, on its axes; only the first part of a split series
    // keeps its legend entry.
    void AddPart(QAbstractSeries* series, const TQORChartSeries& s, bool first)
    {
        Parts_.push_back({series, &s, first});
    }

    void AddPointOrLine(const TPointSeries& s)
    {
        const auto* line = dynamic_cast<const TLineSeries*>(&s);
        const QString name = QString::fromStdString(s.Title);
        bool first = true;
        if (line) {
            for (const auto& run : Runs(s)) {
                auto* l = new QLineSeries;
                l->setName(name);
                l->append(QList<QPointF>(run.begin(), run.end()));
                l->setPen(ToQPen(line->LinePen, s.SeriesColor));
                l->setPointLabelsVisible(s.Marks.Visible);
                l->setPointLabelsFormat(ValueLabel);
                AddPart(l, s, first);
                first = false;
            }
        }
        if (!s.Pointer.Visible || s.Pointer.Style == TQORPointerStyle::Nothing)
            return;
        auto* markers = new QScatterSeries;
        markers->setName(name);
        markers->setMarkerShape(ToMarkerShape(s.Pointer.Style));
        const int size = s.Pointer.Style == TQORPointerStyle::SmallDot ? 3 : s.Pointer.HorizSize + s.Pointer.VertSize + 2;
        markers->setMarkerSize(size);
        markers->setColor(ToQColor(s.SeriesColor));
        markers->setBorderColor(s.Pointer.Pen.Visible ? ToQColor(s.Pointer.Pen.Color) : ToQColor(s.SeriesColor));
        for (std::size_t i = 0; i < s.Points.size(); ++i) {
            if (s.Points[i].Null)
                continue;
            markers->append(static_cast<qreal>(i), s.Points[i].Value);
            if (s.Points[i].Color != clDefault)
                markers->setPointConfiguration(markers->count() - 1, QXYSeries::PointConfiguration::Color,
                                               ToQColor(s.Points[i].Color));
        }
        if (!line) {
            markers->setPointLabelsVisible(s.Marks.Visible);
            markers->setPointLabelsFormat(ValueLabel);
        }
        AddPart(markers, s, first);
    }

    void AddArea(const TAreaSeries& s)
    {
        const QString name = QString::fromStdString(s.Title);
        const QPen pen = ToQPen(s.AreaLinesPen);
        const QColor color = ToQColor(s.SeriesColor);
        if (s.MultiArea == TQORMultiArea::None) {
            bool first = true;
            for (const auto& run : Runs(s)) {
                auto* area = new QAreaSeries;
                auto* upper = new QLineSeries(area);
                upper->append(QList<QPointF>(run.begin(), run.end()));
                auto* lower = new QLineSeries(area);
                for (const QPointF& p : run)
                    lower->append(p.x(), 0);
                area->setUpperSeries(upper);
                area->setLowerSeries(lower);
                area->setName(name);
                area->setColor(color);
                area->setPen(pen);
                AddPart(area, s, first);
                first = false;
            }
            return;
        }
        // Stacked: on top of the earlier areas of the same mode (null points count as 0);
        // stacked to 100 %: every category scaled to the total of the mode's series.
        const bool percent = s.MultiArea == TQORMultiArea::Stacked100;
        std::vector<double>& base = percent ? Stacked100Base_ : StackedBase_;
        std::vector<double> totals;
        if (percent)
            for (const auto& o : M_.Series)
                if (auto* a = dynamic_cast<const TAreaSeries*>(o.get()); a && a->Active && a->MultiArea == s.MultiArea)
                    for (std::size_t i = 0; i < a->Points.size(); ++i) {
                        if (totals.size() <= i)
                            totals.resize(i + 1, 0);
                        if (!a->Points[i].Null)
                            totals[i] += std::fabs(a->Points[i].Value);
                    }
        auto* area = new QAreaSeries;
        auto* upper = new QLineSeries(area);
        auto* lower = new QLineSeries(area);
        for (std::size_t i = 0; i < s.Points.size(); ++i) {
            double v = s.Points[i].Null ? 0 : s.Points[i].Value;
            if (percent)
                v = i < totals.size() && totals[i] > 0 ? 100 * std::fabs(v) / totals[i] : 0;
            if (base.size() <= i)
                base.resize(i + 1, 0);
            lower->append(static_cast<qreal>(i), base[i]);
            base[i] += v;
            upper->append(static_cast<qreal>(i), base[i]);
        }
        area->setUpperSeries(upper);
        area->setLowerSeries(lower);
        area->setName(name);
        area->setColor(color);
        area->setPen(pen);
        AddPart(area, s, true);
    }

    void AddPie(const TPieSeries& s)
    {
        auto* pie = new QPieSeries;
        pie->setName(QString::fromStdString(s.Title));
        for (std::size_t i = 0; i < s.Points.size(); ++i) {
            const TQORChartPoint& p = s.Points[i];
            if (p.Null)
                continue; // only defined values make slices
            QPieSlice* slice = pie->append(QString::fromStdString(p.Label), p.Value);
            if (p.Color != clDefault)
                slice->setColor(ToQColor(p.Color));
            slice->setLabelVisible(s.Marks.Visible);
        }
        // The biggest slice moved out by the given percentage of the radius.
        if (s.ExplodeBiggest > 0 && pie->count() > 0) {
            QPieSlice* biggest = pie->slices().front();
            for (QPieSlice* slice : pie->slices())
                if (slice->value() > biggest->value())
                    biggest = slice;
            biggest->setExploded(true);
            biggest->setExplodeDistanceFactor(s.ExplodeBiggest / 100.0);
        }
        Parts_.push_back({pie, nullptr, true});
    }

    QChart& C_;
    const TQORChart& M_;
    QBarCategoryAxis* VertCats_ = nullptr;
    QBarCategoryAxis* HorizCats_ = nullptr;
    std::map<const TQORChartAxis*, QValueAxis*> ValueAxes_;
    std::map<std::pair<bool, int>, QAbstractBarSeries*> BarGroups_;
    // The Qt series in the model's order; a pie has no axes (no model series to attach by).
    struct TPart {
        QAbstractSeries* Series;
        const TQORChartSeries* Model;
        bool First;
    };
    std::vector<TPart> Parts_;
    std::vector<double> StackedBase_, Stacked100Base_;
};

} // namespace

void FillQChart(QChart& target, const TQORChart& chart)
{
    target.removeAllSeries();
    for (QAbstractAxis* axis : target.axes()) {
        target.removeAxis(axis);
        delete axis;
    }
    TBuilder(target, chart).Build();

    QStringList title;
    for (const auto& line : chart.Title.Text)
        title << QString::fromStdString(line);
    target.setTitle(chart.Title.Visible ? title.join(QLatin1Char('\n')).trimmed() : QString());
    target.setTitleFont(ToQFont(chart.Title.Font));
    target.setTitleBrush(ToQColor(chart.Title.Font.Color));
    target.setBackgroundBrush(ToQColor(chart.Color));
    target.legend()->setVisible(chart.Legend.Visible);
    switch (chart.Legend.Alignment) {
    case TQORLegendAlignment::Left: target.legend()->setAlignment(Qt::AlignLeft); break;
    case TQORLegendAlignment::Top: target.legend()->setAlignment(Qt::AlignTop); break;
    case TQORLegendAlignment::Bottom: target.legend()->setAlignment(Qt::AlignBottom); break;
    default: target.legend()->setAlignment(Qt::AlignRight); break;
    }
    target.legend()->setFont(ToQFont(chart.Legend.Font));
}

QChartView* CreateChartView(const TQORChart& chart, QWidget* parent)
{
    auto* qchart = new QChart;
    FillQChart(*qchart, chart);
    auto* view = new QChartView(qchart, parent);
    view->setObjectName("ChartView");
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void RenderChart(const TQORChart& chart, QSize size, QPainter& painter)
{
    // The chart is laid out in a scene of its own at the asked size; no window is shown.
    QGraphicsScene scene;
    auto* qchart = new QChart;
    scene.addItem(qchart);
    FillQChart(*qchart, chart);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    qchart->setGeometry(area);
    scene.setSceneRect(area);
    QCoreApplication::sendPostedEvents();
    if (qchart->layout())
        qchart->layout()->activate();
    scene.render(&painter, area, area);
}

QImage RenderChart(const TQORChart& chart, QSize size, qreal devicePixelRatio)
{
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    RenderChart(chart, size, painter);
    painter.end();
    return image;
}
