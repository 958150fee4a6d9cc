#include "framework/gui/chart_gallery.h"

#include "framework/gui/chart_view.h"

#include <QIcon>
#include <QPixmap>

namespace {

// The icon shows the plot alone: at this size a title, legend and axis labels would leave no
// room for the series.
QIcon ChartIcon(const TQORChart& sample, qreal devicePixelRatio)
{
    TQORChart look(sample);
    look.Title.Visible = false;
    look.Foot.Visible = false;
    look.Legend.Visible = false;
    for (TQORChartAxis* axis : {&look.LeftAxis, &look.RightAxis, &look.TopAxis, &look.BottomAxis}) {
        axis->Labels = false;
        axis->Title.Visible = false;
    }
    for (TQORChartAxis& axis : look.CustomAxes) {
        axis.Labels = false;
        axis.Title.Visible = false;
    }
    QPixmap pixmap = QPixmap::fromImage(RenderChart(look, TQORChartGalleryPanel::ChartIconSize(), devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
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
        const QSignalBlocker quiet(this);
        clear();
    }
    Charts_.clear();
    emit ChangeChart();
}

TQORChart& TQORChartGalleryPanel::AddChart(std::unique_ptr<TQORChart> chart)
{
    chart->View3D.View3D = View3D_;
    Charts_.push_back(std::move(chart));
    addItem(new QListWidgetItem);
    return *Charts_.back();
}

void TQORChartGalleryPanel::SetSelectedIndex(int index)
{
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
        it->setIcon(ChartIcon(sample, ratio));
        it->setText(sample.Title.Text.empty() ? QString() : QString::fromStdString(sample.Title.Text.front()));
        it->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
}
