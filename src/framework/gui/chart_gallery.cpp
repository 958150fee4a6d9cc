/*
 * Lists sample charts as icons and reports which one the user picks. Charts_ and the list rows run
 * in parallel, filled by AddChart and emptied by ClearCharts, so a row number is also the index of
 * its chart. New rows stay blank until UpdateIcons draws them, so it has to be called after the
 * charts are added.
 */
#include "framework/gui/chart_gallery.h"

#include "framework/gui/chart_view.h"

#include <QAbstractAxis>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QIcon>
#include <QPainter>
#include <QPieSeries>
#include <QPixmap>

namespace {

// The icon shows the plot alone, filling the icon: at this size a title, legend, axis labels
// and the usual margins would leave no room for the series.
QIcon ChartIcon(const TQORChart& sample, QSize size, qreal devicePixelRatio)
{
    // Worked on as a copy, so that hiding the titles and legend leaves the sample itself
    // unchanged.
    TQORChart look(sample);
    look.Title.Visible = false;
    look.Foot.Visible = false;
    look.Legend.Visible = false;

    QGraphicsScene scene;
    auto* chart = new QChart;
    // The scene takes ownership of the chart and deletes it when the function ends.
    scene.addItem(chart);
    FillQChart(*chart, look);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    if (chart->layout())
        chart->layout()->setContentsMargins(0, 0, 0, 0);
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsVisible(false);
        axis->setTitleVisible(false);
    }
    for (QAbstractSeries* series : chart->series())
        if (auto* pie = qobject_cast<QPieSeries*>(series))
            pie->setPieSize(0.95);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    chart->setGeometry(area);
    scene.setSceneRect(area);
    // Layout changes are posted as events, and rendering follows before the event loop could
    // deliver them. Without this flush and the activation below, the plot could be drawn at its
    // old geometry.
    QCoreApplication::sendPostedEvents();
    if (chart->layout())
        chart->layout()->activate();

    // At ratio 1.5 a 100 by 80 icon gets 150 by 120 pixels, while the painter still works in 100
    // by 80 units.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, area, area);
    }
    return QIcon(pixmap);
}

} // namespace

TQORChartGalleryPanel::TQORChartGalleryPanel(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setWordWrap(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(ChartIconSize());
    setSpacing(4);
    connect(this, &QListWidget::currentRowChanged, this, [this] { emit ChangeChart(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit SelectedChartEvent();
    });
}

TQORChartGalleryPanel::~TQORChartGalleryPanel() = default;

void TQORChartGalleryPanel::ClearCharts()
{
    {
        // Clearing the list would announce a new row while Charts_ still holds the old charts.
        // Signals wait until both are empty, and listeners then get one ChangeChart.
        const QSignalBlocker quiet(this);
        clear();
    }
    Charts_.clear();
    emit ChangeChart();
}

// Takes ownership of the chart, which must not be null. The returned reference stays valid while
// more charts are added, because only the pointers move, and ends with ClearCharts.
TQORChart& TQORChartGalleryPanel::AddChart(std::unique_ptr<TQORChart> chart)
{
    chart->View3D.View3D = View3D_;
    Charts_.push_back(std::move(chart));
    addItem(new QListWidgetItem);
    return *Charts_.back();
}

void TQORChartGalleryPanel::SetSelectedIndex(int index)
{
    // An index out of range clears the selection: with three charts, 3 becomes -1.
    setCurrentRow(index >= 0 && index < ChartCount() ? index : -1);
}

TQORChart* TQORChartGalleryPanel::SelectedChart()
{
    const int row = currentRow();
    return row >= 0 && row < ChartCount() ? Charts_[static_cast<std::size_t>(row)].get() : nullptr;
}

void TQORChartGalleryPanel::SetView3D(bool on)
{
    View3D_ = on;
    // Charts are drawn flat, so the icons stay as they are.
    for (auto& chart : Charts_)
        chart->View3D.View3D = on;
}

void TQORChartGalleryPanel::UpdateIcons()
{
    const qreal ratio = devicePixelRatioF();
    for (int i = 0; i < ChartCount(); ++i) {
        const TQORChart& sample = Chart(i);
        QListWidgetItem* it = item(i);
        it->setIcon(ChartIcon(sample, ChartIconSize(), ratio));
        // Only the first title line becomes the caption; the test is needed because front() on an
        // empty list is undefined.
        it->setText(sample.Title.Text.empty() ? QString() : QString::fromStdString(sample.Title.Text.front()));
        it->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
}
