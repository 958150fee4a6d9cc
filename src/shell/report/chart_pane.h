#pragma once
// The pane of a chart element: the chart built from the parent table's cells, with the
// table's layer headers and a tool bar for 2D / 3D, the orthogonal view, the chart settings,
// a move mode (the chart pans with the right mouse button), series in columns or rows, saving
// and applying chart templates, and copying the chart to the clipboard.
//
// The pane keeps a chart model of its own that the view shows. Every change the user makes
// is stored back into the element as its template text and marks the report modified.
// 3D and the orthogonal view stay flags of the model: the chart is drawn flat.
#include "shell/report/rep_panes.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QChartView;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TMURRepElemChart;
class TMURRepPaneTable_Frame;
class TQORChart;

class TMURRepPaneChart_Frame : public TMURRepPaneLayers_Pane {
    Q_OBJECT
public:
    TMURRepPaneChart_Frame(QWidget* parent, TMURRepElemChart& element);
    ~TMURRepPaneChart_Frame() override;

    TMURRepElemChart& GetChartElem() const;
    // The model the view shows.
    TQORChart& Chart() const { return *Chart_; }

    void SetTexts();
    // The inherited refresh, the parent table's pane made sure of, the layer controls and the
    // series built again from the table; after a language switch the whole chart is built
    // again in the new language.
    void RefreshPane() override;
    void UpdateControls() override;
    // A layer header's choice changes the table, whose calculation rebuilds this chart. The
    // other parameter hooks act on the analysis's tables, whose layer headers this pane
    // follows.
    void SelectionChanged() override;

    // The series built from the table again into the chart (the selectors' looks kept); a
    // chart with nothing to plot is hidden behind the no-data notice. The layer N follows.
    void RebuildSeries();
    // Hides the chart and shows the notice that the table holds no data for it.
    void ShowNoDataNotice();
    // Rebuilds the selectors of the plotted lines from the chart's series: line k (counting
    // the plotted lines that hold a result cell) gets the look of the series tagged k, when
    // there is one; tags[i] is the tag of the chart's series i.
    void StoreSeriesLooks(const std::vector<int>& tags);
    // The chart's text kept in the element as its template.
    void StoreTemplate();

    // The chart drawn at 640 x 480 on white (the pane's chart itself unchanged).
    QImage CopyImage() const;
    QByteArray CopySvg() const;

    // Enabling and checking of the actions.
    void ChartEdit_ActionListUpdate();
    // The parameter menu, a "Chart" heading and the copy actions.
    QMenu* BuildAnalysisMenu();

    void ChartDimChange_ActionExecute();
    void ChartOrthogonalChange_ActionExecute();
    void ChartOptions_ActionExecute();
    void ChartMoveMode_ActionExecute();
    void ChartSeriesInCols_ActionExecute();
    void ChartSeriesInRows_ActionExecute();
    void ChartTemplate_ActionExecute();
    void ChartTemplateApply_ActionExecute();
    void ChartCopyAsBMP_ActionExecute();
    void ChartCopyAsSVG_ActionExecute();

    QChartView* ChartView;
    QLabel* NoData_Label;
    QToolBar* Chart_ToolBar;
    QToolButton* ChartCopyAs_ToolButton;
    QMenu* ChartCopyAs_PopupMenu;
    QAction* ChartDimChange_Action;
    QAction* ChartOrthogonalChange_Action;
    QAction* ChartOptions_Action;
    QAction* ChartMoveMode_Action;
    QAction* ChartSeriesInCols_Action;
    QAction* ChartSeriesInRows_Action;
    QAction* ChartTemplate_Action;
    QAction* ChartTemplateApply_Action;
    QAction* ChartCopyAsBMP_Action;
    QAction* ChartCopyAsSVG_Action;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    // The view shows the model again; hidden with the notice when it has no series.
    void ShowChart();
    void MarkModified();
    void SetSeriesIn(std::uint8_t seriesIn);
    // The table's pane, made hidden when it has none.
    TMURRepPaneTable_Frame* TablePane() const;

    std::unique_ptr<TQORChart> Chart_;
    std::string Language_;
    QPoint PanFrom_;
    bool Panning_ = false;
};
