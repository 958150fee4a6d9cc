#include "shell/report/rep_panes.h"

#include "framework/lang.h"
#include "parameters/par_list.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_chart.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "shell/report/chart_pane.h"
#include "shell/report/pivot.h"
#include "shell/report/rep_window.h"
#include "shell/report/table_commands.h"
#include "shell/report/table_pane.h"

#include <QBoxLayout>

#include <functional>
#include <utility>

TMURRepPane_Frame::TMURRepPane_Frame(QWidget* parent, TMURRepElem& element)
    : QWidget(parent), Element_(element)
{
    Element_.Pane = this;
}

TMURRepPane_Frame::~TMURRepPane_Frame()
{
    if (Element_.Pane == this)
        Element_.Pane = nullptr;
}

TMURRepWindow_Form* TMURRepPane_Frame::GetRepWindow() const
{
    return MURRepWindowOf(Element_.GetReport());
}

TMURRepElemAnalysis* TMURRepPane_Frame::GetAnalysisElem() const
{
    return TMURRepElemAnalysis::FindElemAnalysis(&Element_);
}

TMURRepElemTable* TMURRepPane_Frame::GetPaneTableElem() const
{
    for (TMURRepElem* elem = &Element_; elem; elem = elem->ParentElem())
        if (auto* table = dynamic_cast<TMURRepElemTable*>(elem))
            return table;
    return nullptr;
}

TMURRepPaneTable_Frame::TMURRepPaneTable_Frame(QWidget* parent, TMURRepElemTable& table)
    : TMURRepPaneLayers_Pane(parent, table)
{
    GridPane = new TMURTableGridPane(View_Panel, table);
    GridPane->setObjectName("TableGrid_Pane");
    GridPane->OnModified = [this] {
        if (TMURRepWindow_Form* window = GetRepWindow())
            window->SetModified(true);
    };
    // The column dock above the grid, the row dock left of it.
    ColsDock_Panel = new TMURPivotDockSite(View_Panel, TMURPivotDockKind::Columns, table);
    RowsDock_Panel = new TMURPivotDockSite(View_Panel, TMURPivotDockKind::Rows, table);
    RowsDock_Panel->setFixedWidth(160);
    for (TMURPivotDockSite* dock : {ColsDock_Panel, RowsDock_Panel}) {
        dock->setLineWidth(5);
        dock->setBackgroundRole(QPalette::Dark);
        dock->setAutoFillBackground(true);
    }
    View_Panel->layout()->addWidget(ColsDock_Panel);
    auto* beside = new QHBoxLayout;
    beside->setContentsMargins(0, 0, 0, 0);
    beside->setSpacing(0);
    beside->addWidget(RowsDock_Panel);
    beside->addWidget(GridPane, 1);
    static_cast<QBoxLayout*>(View_Panel->layout())->addLayout(beside, 1);
    HidePivotDocks();
    Commands = new TMURTableCommands(*this);
    UpdateLayerN();
}

TMURRepPaneTable_Frame::~TMURRepPaneTable_Frame() { delete Commands; }

TMURRepElemTable& TMURRepPaneTable_Frame::Table() const
{
    return static_cast<TMURRepElemTable&>(Element());
}

void TMURRepPaneTable_Frame::Recalculate(bool rebuild)
{
    ++Calculations;
    // The grid pane shows the result and marks the window modified; under the calculation
    // lock the table is only marked uncalculated and shown again.
    if (GridPane->Recalculate(rebuild) == TMURTableCalcResult::Skipped) {
        Table().Calculated = false;
        GridPane->RebuildGrid(false);
    }
    RefreshHeaderCombos();
    UpdateLayerN();
    RefreshChartPanes();
}

void TMURRepPaneTable_Frame::SelectionChanged() { Recalculate(true); }

std::string TMURRepPaneTable_Frame::GetParMenuCaption(const TMURPar& par) const
{
    const std::string caption = TMURRepPaneLayers_Pane::GetParMenuCaption(par);
    const char* where = Table().ColParams().IndexOf(&par) >= 0   ? "<PLK>w kolumnach<ENU>in columns"
                        : Table().RowParams().IndexOf(&par) >= 0 ? "<PLK>w wierszach<ENU>in rows"
                        : Table().LayerParams().IndexOf(&par) >= 0 ? "<PLK>w warstwach<ENU>in layers"
                                                                    : nullptr;
    return where ? caption + " - " + Tr(where) : caption;
}

void TMURRepPaneTable_Frame::RefreshGrid()
{
    GridPane->RebuildGrid(false);
    RecalcIfSignificance();
    RefreshChartPanes();
}

void TMURRepPaneTable_Frame::RefreshChartPanes()
{
    TMURRepWindow_Form* window = GetRepWindow();
    for (int i = 0; i < Table().ChildCount(); ++i) {
        auto* chart = dynamic_cast<TMURRepElemChart*>(Table().GetChild(i));
        if (!chart)
            continue;
        auto* pane = dynamic_cast<TMURRepPaneChart_Frame*>(chart->Pane);
        if (!pane && window && parentWidget())
            pane = dynamic_cast<TMURRepPaneChart_Frame*>(window->ShowElementPane(*chart, parentWidget(), false));
        if (pane)
            pane->RebuildSeries();
    }
}

void TMURRepPaneTable_Frame::RecalcIfSignificance()
{
    const TMURParStats* stats = Table().GetStatsPar();
    if (!stats || !(stats->SigMeans || stats->SigPct))
        return;
    Table().ValuesLoaded = false;
    Recalculate(true);
}

void TMURRepPaneTable_Frame::HidePivotDocks()
{
    ColsDock_Panel->hide();
    RowsDock_Panel->hide();
}

void TMURRepPaneTable_Frame::RefreshPane()
{
    // Showing the table again changes nothing the report saves.
    std::function<void()> modified = std::exchange(GridPane->OnModified, nullptr);
    GridPane->RebuildGrid(false);
    GridPane->OnModified = std::move(modified);
}

void TMURRepPaneTable_Frame::UpdateControls()
{
    TMURRepPaneLayers_Pane::UpdateControls();
    RefreshPane();
}

TMURRepPane_Frame* MURCreateElementPane(QWidget* parent, TMURRepElem& element)
{
    if (auto* table = dynamic_cast<TMURRepElemTable*>(&element))
        return new TMURRepPaneTable_Frame(parent, *table);
    if (dynamic_cast<TMURRepElemAnalysis*>(&element))
        return new TMURRepPaneAnalysis_Frame(parent, element);
    if (auto* chart = dynamic_cast<TMURRepElemChart*>(&element))
        return new TMURRepPaneChart_Frame(parent, *chart);
    return nullptr;
}
