#include "shell/report/rep_panes.h"

#include "framework/lang.h"
#include "parameters/par_list.h"
#include "reports/rep_analysis.h"
#include "reports/rep_chart.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "shell/report/rep_window.h"
#include "shell/report/table_commands.h"
#include "shell/report/table_pane.h"

#include <QLabel>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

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

TMURRepPanePlain_Frame::TMURRepPanePlain_Frame(QWidget* parent, TMURRepElem& element)
    : TMURRepPane_Frame(parent, element)
{
    auto* layout = new QVBoxLayout(this);
    Caption_Label = new QLabel(this);
    Caption_Label->setObjectName("Caption_Label");
    Caption_Label->setAlignment(Qt::AlignCenter);
    layout->addWidget(Caption_Label);
    RefreshPane();
}

void TMURRepPanePlain_Frame::UpdateControls() { RefreshPane(); }

void TMURRepPanePlain_Frame::RefreshPane() { Caption_Label->setText(Q(Element().GetCaption())); }

TMURRepPaneTable_Frame::TMURRepPaneTable_Frame(QWidget* parent, TMURRepElemTable& table)
    : TMURRepPaneLayers_Pane(parent, table)
{
    GridPane = new TMURTableGridPane(View_Panel, table);
    GridPane->setObjectName("TableGrid_Pane");
    GridPane->OnModified = [this] {
        if (TMURRepWindow_Form* window = GetRepWindow())
            window->SetModified(true);
    };
    View_Panel->layout()->addWidget(GridPane);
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
        RefreshGrid();
    }
    RefreshHeaderCombos();
    UpdateLayerN();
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

void TMURRepPaneTable_Frame::RefreshGrid() { GridPane->RebuildGrid(false); }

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
    if (dynamic_cast<TMURRepElemChart*>(&element))
        return new TMURRepPanePlain_Frame(parent, element);
    return nullptr;
}
