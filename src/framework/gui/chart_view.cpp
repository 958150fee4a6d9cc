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
#include <memory>
#include <tuple>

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
        for (const auto& s : M_.Series)
            if (s->Active && dynamic_cast<const TPieSeries*>(s.get()))
                ++PieCount_;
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
            if (part.PieTitle)
                NamePie(*static_cast<QPieSeries*>(part.Series), *part.PieTitle);
        }
        FixRanges();
        WidenSingleCategories();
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
        QValueAxis* values = ValueAxis(s);
        series->attachAxis(values);
        // The values of lines, areas and points, for the range of their axis (see FixRanges).
        auto note = [&](const QXYSeries* xy) {
            for (const QPointF& p : xy->points()) {
                auto [it, added] = DataRanges_.try_emplace(values, p.y(), p.y());
                it->second.first = std::min(it->second.first, p.y());
                it->second.second = std::max(it->second.second, p.y());
            }
        };
        if (auto* xy = qobject_cast<QXYSeries*>(series))
            note(xy);
        else if (auto* area = qobject_cast<QAreaSeries*>(series)) {
            note(area->upperSeries());
            if (area->lowerSeries())
                note(area->lowerSeries());
        }
        // Markers reach half their size (and their outline) beyond their value.
        if (auto* dots = qobject_cast<QScatterSeries*>(series)) {
            qreal& reach = MarkerReach_[values];
            reach = std::max(reach, dots->markerSize() / 2 + 1);
        }
    }

    // Fixed ends of the model's axes are applied once every series is attached (attaching
    // adjusts the range to the data).
    void FixRanges()
    {
        for (const auto& [m, axis] : ValueAxes_) {
            qreal lo = axis->min(), hi = axis->max();
            // Series whose points all have one value (a single point each) leave their values
            // out of the axis' range: the values of the lines, areas and points on the axis
            // are taken in here.
            if (auto it = DataRanges_.find(axis); it != DataRanges_.end()) {
                lo = std::min(lo, it->second.first);
                hi = std::max(hi, it->second.second);
            }
            if (!m->Automatic || !m->AutomaticMinimum)
                lo = m->Minimum;
            if (!m->Automatic || !m->AutomaticMaximum)
                hi = m->Maximum;
            // A range without width (one value, or equal values) draws nothing: it is
            // widened to reach 0, or to 1 above a value of 0.
            if (hi <= lo && m->Automatic && m->AutomaticMinimum && m->AutomaticMaximum) {
                lo = std::min(lo, 0.0);
                hi = std::max(hi, 0.0);
                if (hi <= lo)
                    hi = lo + 1;
            }
            if (hi > lo) {
                axis->setRange(lo, hi);
                if (auto it = MarkerReach_.find(axis); it != MarkerReach_.end())
                    KeepMarkersInside(*axis, lo, hi, m->Automatic && m->AutomaticMinimum,
                                      m->Automatic && m->AutomaticMaximum, it->second);
            }
            if (m->Increment > 0 && (hi - lo) / m->Increment <= 1000) {
                axis->setTickType(QValueAxis::TicksDynamic);
                axis->setTickAnchor(lo);
                axis->setTickInterval(m->Increment);
            }
        }
    }

    // Markers at the lowest and highest values would be cut in half by the plot's edge: an end
    // of the axis that follows the values moves out by the markers' reach in pixels. The room
    // depends on the plot's size, so it is worked out again whenever the plot area changes.
    void KeepMarkersInside(QValueAxis& axis, qreal lo, qreal hi, bool padLo, bool padHi,
                           qreal reach)
    {
        if (!padLo && !padHi)
            return;
        // The ticks stay where they were without the room: from the lowest to the highest value.
        if (axis.tickType() == QValueAxis::TicksFixed && axis.tickCount() > 1) {
            axis.setTickType(QValueAxis::TicksDynamic);
            axis.setTickAnchor(lo);
            axis.setTickInterval((hi - lo) / (axis.tickCount() - 1));
        }
        QValueAxis* target = &axis;
        auto applied = std::make_shared<std::pair<qreal, qreal>>(lo, hi);
        auto fit = [target, applied, lo, hi, padLo, padHi, reach](const QRectF& plot) {
            const qreal tolerance = (hi - lo) * 1e-6;
            auto near = [tolerance](qreal a, qreal b) { return std::abs(a - b) <= tolerance; };
            // A range the user has moved (panning the chart) is left where it is.
            if (!near(target->min(), applied->first) || !near(target->max(), applied->second))
                return;
            const qreal length =
                target->orientation() == Qt::Vertical ? plot.height() : plot.width();
            const qreal inner = length - (padLo ? reach : 0) - (padHi ? reach : 0);
            if (inner <= 0)
                return;
            const qreal perPixel = (hi - lo) / inner;
            const qreal min = padLo ? lo - reach * perPixel : lo;
            const qreal max = padHi ? hi + reach * perPixel : hi;
            // A new range may change the labels' widths and so the plot area once more; a
            // range that is already (nearly) right is left alone, so that this settles.
            if (near(target->min(), min) && near(target->max(), max))
                return;
            *applied = {min, max};
            target->setRange(min, max);
        };
        QObject::connect(&C_, &QChart::plotAreaChanged, target, fit);
        if (!C_.plotArea().isEmpty())
            fit(C_.plotArea());
    }

    // Lines, areas and points over a single category have no width to be drawn in; the
    // category is given the room a bar gets, half a step on either side.
    void WidenSingleCategories()
    {
        for (QBarCategoryAxis* axis : {VertCats_, HorizCats_})
            if (axis && axis->count() == 1)
                axis->setRange(axis->at(0), axis->at(0));
    }

    // ---- series ----

    static QAbstractBarSeries* NewBarSeries(bool h, int mode)
    {
        if (h)
            return mode == 1   ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                   : mode == 2 ? static_cast<QAbstractBarSeries*>(new QHorizontalPercentBarSeries)
                               : new QHorizontalBarSeries;
        return mode == 1   ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
               : mode == 2 ? static_cast<QAbstractBarSeries*>(new QPercentBarSeries)
                           : new QBarSeries;
    }

    // Bar series of one direction and mode on one value axis stand side by side (or in one
    // stack) as the sets of one Qt bar series, attached to that axis. Series on another axis
    // go into a Qt series of their own, so that each is measured against its axis and stacks
    // hold values of one axis only; Qt places the bar series of a chart side by side within
    // each category.
    void AddBar(const TQORBarSeriesBase& s)
    {
        const bool h = IsHorizBar(s);
        const int mode = s.MultiBar == TQORMultiBar::Stacked ? 1 : s.MultiBar == TQORMultiBar::Stacked100 ? 2 : 0;
        const TQORChartAxis* axis = h ? &M_.HorizAxisOf(s) : &M_.VertAxisOf(s);
        QAbstractBarSeries*& group = BarGroups_[{h, mode, axis}];
        if (!group) {
            group = NewBarSeries(h, mode);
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

    // A defined point with no defined neighbour makes no line and no area: it is drawn as a
    // dot of the series' colour, so that its value stays in sight.
    void AddLonePoints(const TQORChartSeries& s, const std::vector<std::vector<QPointF>>& runs,
                       int penWidth)
    {
        auto* dots = new QScatterSeries;
        for (const auto& run : runs)
            if (run.size() == 1)
                dots->append(run.front());
        if (dots->count() == 0) {
            delete dots;
            return;
        }
        dots->setName(QString::fromStdString(s.Title));
        dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        dots->setMarkerSize(std::max(penWidth, 1) * 2 + 6);
        dots->setColor(ToQColor(s.SeriesColor));
        dots->setBorderColor(ToQColor(s.SeriesColor));
        AddPart(dots, s, false);
    }

    void AddPointOrLine(const TPointSeries& s)
    {
        const auto* line = dynamic_cast<const TLineSeries*>(&s);
        const QString name = QString::fromStdString(s.Title);
        const bool pointers = s.Pointer.Visible && s.Pointer.Style != TQORPointerStyle::Nothing;
        bool first = true;
        if (line) {
            const auto runs = Runs(s);
            for (const auto& run : runs) {
                auto* l = new QLineSeries;
                l->setName(name);
                l->append(QList<QPointF>(run.begin(), run.end()));
                l->setPen(ToQPen(line->LinePen, s.SeriesColor));
                l->setPointLabelsVisible(s.Marks.Visible);
                l->setPointLabelsFormat(ValueLabel);
                AddPart(l, s, first);
                first = false;
            }
            if (!pointers && line->LinePen.Visible)
                AddLonePoints(s, runs, line->LinePen.Width);
        }
        if (!pointers)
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
            const auto runs = Runs(s);
            for (const auto& run : runs) {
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
            AddLonePoints(s, runs, s.AreaLinesPen.Width);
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
        // Several pies stand side by side, each in a cell of a grid as square as can be,
        // instead of all in the middle on top of each other. The size is a share of the
        // plot's shorter side, small enough for the cells whatever the plot's shape.
        const std::string* title = nullptr;
        if (PieCount_ > 1) {
            const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(PieCount_))));
            const int rows = (PieCount_ + cols - 1) / cols;
            const int cell = PieIndex_++;
            pie->setHorizontalPosition((cell % cols + 0.5) / cols);
            pie->setVerticalPosition((cell / cols + 0.5) / rows);
            pie->setPieSize(0.9 / std::max(cols, rows));
            bool oneColour = true;
            for (QPieSlice* slice : pie->slices())
                oneColour = oneColour && slice->color() == pie->slices().front()->color();
            if (oneColour)
                title = &s.Title;
        }
        Parts_.push_back({pie, nullptr, true, title});
    }

    // A pie drawn in one colour is told from the others by its title: its legend entry is
    // the series' name instead of a list of slices that all look the same.
    void NamePie(QPieSeries& pie, const std::string& title)
    {
        const QList<QLegendMarker*> markers = C_.legend()->markers(&pie);
        for (qsizetype i = 0; i < markers.size(); ++i) {
            markers[i]->setVisible(i == 0);
            if (i == 0)
                markers[i]->setLabel(QString::fromStdString(title));
        }
    }

    QChart& C_;
    const TQORChart& M_;
    QBarCategoryAxis* VertCats_ = nullptr;
    QBarCategoryAxis* HorizCats_ = nullptr;
    std::map<const TQORChartAxis*, QValueAxis*> ValueAxes_;
    std::map<QValueAxis*, std::pair<qreal, qreal>> DataRanges_; // lowest and highest value
    std::map<QValueAxis*, qreal> MarkerReach_;                  // pixels beyond a marker's value
    std::map<std::tuple<bool, int, const TQORChartAxis*>, QAbstractBarSeries*> BarGroups_;
    // The Qt series in the model's order; a pie has no axes (no model series to attach by).
    struct TPart {
        QAbstractSeries* Series;
        const TQORChartSeries* Model;
        bool First;
        const std::string* PieTitle = nullptr; // a pie named in the legend by its title
    };
    std::vector<TPart> Parts_;
    int PieCount_ = 0; // the active pies of the chart
    int PieIndex_ = 0; // the pies placed so far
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
