#pragma once
// A line chart of the optimiser's progress: points (x = generation) of a few series, a point
// without a value leaving a gap in its line, and the pick of a point by a left or right click.
#include <QChartView>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QChart;
class QLineSeries;
class QValueAxis;

class TMURMPOptChart : public QChartView {
    Q_OBJECT
public:
    struct TPoint {
        int X;
        std::optional<double> Y; // none: a gap
    };

    explicit TMURMPOptChart(QWidget* parent = nullptr);

    // Adds a series; its index. The name is the object name of its lines.
    int AddSeries(const std::string& name, const QColor& color);
    void SetTitle(const QString& title);
    void SetBottomTitle(const QString& title);
    // The bottom axis fixed to first..last; automatic when last < first.
    void SetBottomRange(int first, int last);

    // Empties every series.
    void Clear();
    void AddPoint(int series, int x, std::optional<double> y);
    const std::vector<TPoint>& Points(int series) const { return Series_[static_cast<std::size_t>(series)].Points; }
    bool HasPoints() const;
    // The series and point nearest to the position (in the view's pixels), within a few
    // pixels of a drawn point; false when none is.
    bool PointAt(const QPoint& pos, int& series, int& point) const;

    // Called with the series, the point's index and whether the right button was pressed.
    std::function<void(int, int, bool)> OnPointClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct TSeries {
        std::string Name;
        QColor Color;
        std::vector<TPoint> Points;
        std::vector<QLineSeries*> Lines; // one per run of points without a gap
    };
    QLineSeries* NewLine(TSeries& series);
    // Sets the axes from the running extent of the points below.
    void UpdateRanges();


    QChart* Chart_;
    QValueAxis* AxisX_;
    QValueAxis* AxisY_;
    std::vector<TSeries> Series_;
    int FirstX_ = 1;
    int LastX_ = 0;
    // The extent of every point added since the last Clear: the largest x, and the lowest and
    // highest value (HasY_ false while no point has one).
    int MaxX_ = 1;
    bool HasY_ = false;
    double LowY_ = 0;
    double HighY_ = 0;
};
