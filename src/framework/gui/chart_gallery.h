#pragma once
// A gallery of sample charts: an icon list in which each item shows one chart model drawn
// small (at the device pixel ratio of the screen the list is on) with the first line of the
// chart's title under it. Moving the selection reports ChangeChart; a double click on an item
// reports SelectedChart.
#include "framework/chart.h"

#include <QListWidget>

#include <memory>
#include <vector>

class TQORChartGalleryPanel : public QListWidget {
    Q_OBJECT
public:
    explicit TQORChartGalleryPanel(QWidget* parent = nullptr);
    ~TQORChartGalleryPanel() override;

    // Removes every sample.
    void ClearCharts();
    // Appends a sample (its 3D flag set to the gallery's) and answers it; its icon is drawn by
    // UpdateIcons.
    TQORChart& AddChart(std::unique_ptr<TQORChart> chart);
    int ChartCount() const { return static_cast<int>(Charts_.size()); }
    TQORChart& Chart(int index) { return *Charts_.at(static_cast<std::size_t>(index)); }
    const TQORChart& Chart(int index) const { return *Charts_.at(static_cast<std::size_t>(index)); }

    // The selected sample, or none.
    int SelectedIndex() const { return currentRow(); }
    void SetSelectedIndex(int index);
    TQORChart* SelectedChart();

    // The 3D flag of every sample, now and of those added later.
    bool View3D() const { return View3D_; }
    void SetView3D(bool on);

    // Draws the icons and item texts again from the samples.
    void UpdateIcons();

    // The size of an icon in device-independent pixels.
    static QSize ChartIconSize() { return {112, 84}; }

signals:
    // The selection moved to another sample (or to none).
    void ChangeChart();
    // A sample was chosen by a double click.
    void SelectedChartEvent();

private:
    std::vector<std::unique_ptr<TQORChart>> Charts_;
    bool View3D_ = false;
};
