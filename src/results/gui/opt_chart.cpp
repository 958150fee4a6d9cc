/*
 * Draws values per generation as coloured lines in a Qt chart and reports clicks on the drawn
 * points. Series are registered first, and the index each one gets is what adding points and the
 * click callback use. Points are kept beside the Qt lines, because a series is split into several
 * lines wherever a value is missing. Changes to the points or the bottom range end in a
 * recalculation of both axes.
 */
#include "results/gui/opt_chart.h"

#include <QChart>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// How far from a drawn point a click still picks it, in pixels.
constexpr double PickDistance = 8;

// The step between the labelled generations of a span: 1, 2, 5, 10, 20, 50, ... generations,
// the smallest that leaves at most eight steps.
int GenerationStep(int span)
{
    // Steps are tried in ascending order, so the first fit is the smallest: a span of 30 fails 1
    // (8) and 2 (16) and takes 5 (40). The products are long long because 8 * step can exceed int
    // for a very large span.
    for (long long scale = 1;; scale *= 10)
        for (long long step : {scale, 2 * scale, 5 * scale})
            if (span <= 8 * step)
                return static_cast<int>(step);
}

} // namespace

TMURMPOptChart::TMURMPOptChart(QWidget* parent)
    : QChartView(new QChart, parent), Chart_(chart()), AxisX_(new QValueAxis), AxisY_(new QValueAxis)
{
    // The chart takes ownership of both axes, and they must be in it before NewLine attaches a
    // line to them.
    Chart_->addAxis(AxisX_, Qt::AlignBottom);
    Chart_->addAxis(AxisY_, Qt::AlignLeft);
    Chart_->legend()->setVisible(false);
    AxisX_->setLabelFormat("%d");
    // Generations are whole numbers: the ticks sit on multiples of a whole step, not at equal
    // fractions of the span, which "%d" would label with a generation they are not at.
    AxisX_->setTickType(QValueAxis::TicksDynamic);
    AxisX_->setTickAnchor(0);
    // A small chart would otherwise cut its axis labels down to "...".
    AxisX_->setTruncateLabels(false);
    AxisY_->setTruncateLabels(false);
    setRenderHint(QPainter::Antialiasing);
    UpdateRanges();
}

// Creates no line yet; that waits for the first value. The index stays valid after Clear, which
// empties the series but keeps them.
int TMURMPOptChart::AddSeries(const std::string& name, const QColor& color)
{
    Series_.push_back({name, color, {}, {}});
    return static_cast<int>(Series_.size()) - 1;
}

void TMURMPOptChart::SetTitle(const QString& title)
{
    Chart_->setTitle(title);
}

void TMURMPOptChart::SetBottomTitle(const QString& title)
{
    AxisX_->setTitleText(title);
}

// A last below first means no fixed range: the axis then follows the points.
void TMURMPOptChart::SetBottomRange(int first, int last)
{
    FirstX_ = first;
    LastX_ = last;
    UpdateRanges();
}

void TMURMPOptChart::Clear()
{
    for (TSeries& s : Series_) {
        for (QLineSeries* line : s.Lines) {
            // removeSeries hands ownership back to the caller, hence the delete.
            Chart_->removeSeries(line);
            delete line;
        }
        s.Lines.clear();
        s.Points.clear();
    }
    MaxX_ = 1;
    HasY_ = false;
    LowY_ = HighY_ = 0;
    UpdateRanges();
}

QLineSeries* TMURMPOptChart::NewLine(TSeries& series)
{
    auto* line = new QLineSeries;
    line->setObjectName(QString::fromStdString(series.Name));
    line->setColor(series.Color);
    line->setPointsVisible(true);
    // The line must belong to the chart before it can be attached to the axes.
    Chart_->addSeries(line);
    line->attachAxis(AxisX_);
    line->attachAxis(AxisY_);
    series.Lines.push_back(line);
    return line;
}

// An empty y ends the current line: the values 3, none, 4 give two lines but three entries in
// Points. The series index is not checked.
void TMURMPOptChart::AddPoint(int series, int x, std::optional<double> y)
{
    TSeries& s = Series_[static_cast<std::size_t>(series)];
    const bool afterGap = s.Points.empty() || !s.Points.back().Y;
    s.Points.push_back({x, y});
    MaxX_ = std::max(MaxX_, x);
    if (y) {
        QLineSeries* line = afterGap ? NewLine(s) : s.Lines.back();
        line->append(x, *y);
        LowY_ = HasY_ ? std::min(LowY_, *y) : *y;
        HighY_ = HasY_ ? std::max(HighY_, *y) : *y;
        HasY_ = true;
    }
    UpdateRanges();
}

bool TMURMPOptChart::HasPoints() const
{
    return std::any_of(Series_.begin(), Series_.end(), [](const TSeries& s) { return !s.Points.empty(); });
}

void TMURMPOptChart::UpdateRanges()
{
    const int low = LastX_ >= FirstX_ ? FirstX_ : 1;
    // Keeps the span at least 1, so a range of 1 to 1 is shown as 1 to 2.
    const int high = LastX_ >= FirstX_ ? std::max(LastX_, FirstX_ + 1) : std::max(MaxX_, 2);
    AxisX_->setRange(low, high);
    AxisX_->setTickInterval(GenerationStep(high - low));
    if (!HasY_) {
        AxisY_->setRange(0, 1);
        return;
    }
    // Values from 10 to 30 are shown as 9 to 31; a flat 100 gets 95 to 105, and a flat 0 gets -1
    // to 1.
    const double margin =
        HighY_ > LowY_ ? (HighY_ - LowY_) * 0.05 : std::max(std::abs(HighY_) * 0.05, 1.0);
    AxisY_->setRange(LowY_ - margin, HighY_ + margin);
}

// Picks the nearest drawn point, the later one on a tie; series and point stay untouched when none
// is close enough.
bool TMURMPOptChart::PointAt(const QPoint& pos, int& series, int& point) const
{
    const QPointF scenePos = mapToScene(pos);
    const QPointF chartPos = Chart_->mapFromScene(scenePos);
    double best = PickDistance;
    bool found = false;
    for (std::size_t si = 0; si < Series_.size(); ++si) {
        const TSeries& s = Series_[si];
        if (s.Lines.empty())
            continue;
        for (std::size_t pi = 0; pi < s.Points.size(); ++pi) {
            const TPoint& p = s.Points[pi];
            if (!p.Y)
                continue;
            // Any line of the series would do for the mapping, as they all share the same axes.
            const QPointF drawn = Chart_->mapToPosition(QPointF(p.X, *p.Y), s.Lines.front());
            const double distance = std::hypot(drawn.x() - chartPos.x(), drawn.y() - chartPos.y());
            if (distance <= best) {
                best = distance;
                series = static_cast<int>(si);
                point = static_cast<int>(pi);
                found = true;
            }
        }
    }
    return found;
}

void TMURMPOptChart::mousePressEvent(QMouseEvent* event)
{
    int series = -1, point = -1;
    if (OnPointClick && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) &&
        PointAt(event->position().toPoint(), series, point)) {
        OnPointClick(series, point, event->button() == Qt::RightButton);
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}
