#include "shell/report/rep_panes.h"

#include "reports/rep_analysis.h"
#include "reports/rep_chart.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "shell/report/rep_window.h"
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
    : TMURRepPane_Frame(parent, table)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    GridPane = new TMURTableGridPane(this, table);
    GridPane->setObjectName("TableGrid_Pane");
    GridPane->OnModified = [this] {
        if (TMURRepWindow_Form* window = GetRepWindow())
            window->SetModified(true);
    };
    layout->addWidget(GridPane);
}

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
}

void TMURRepPaneTable_Frame::RefreshGrid() { GridPane->RebuildGrid(false); }

void TMURRepPaneTable_Frame::RefreshPane()
{
    // Showing the table again changes nothing the report saves.
    std::function<void()> modified = std::exchange(GridPane->OnModified, nullptr);
    GridPane->RebuildGrid(false);
    GridPane->OnModified = std::move(modified);
}

void TMURRepPaneTable_Frame::UpdateControls() { RefreshPane(); }

TMURRepPane_Frame* MURCreateElementPane(QWidget* parent, TMURRepElem& element)
{
    if (auto* table = dynamic_cast<TMURRepElemTable*>(&element))
        return new TMURRepPaneTable_Frame(parent, *table);
    if (dynamic_cast<TMURRepElemAnalysis*>(&element) || dynamic_cast<TMURRepElemChart*>(&element))
        return new TMURRepPanePlain_Frame(parent, element);
    return nullptr;
}
