#include "shell/report/table_pane.h"

#include "framework/gui/chart_view.h"
#include "framework/gui/controls.h"
#include "framework/gui/esc_abort.h"
#include "framework/gui/grid.h"
#include "framework/services.h"
#include "reports/rep_settings.h"
#include "reports/rep_table.h"
#include "results/res_cell.h"
#include "shell/report/table_model.h"
#include "framework/gui/app_project_form.h"

#include <QVBoxLayout>

TMURTableGridPane::TMURTableGridPane(QWidget* parent, TMURRepElemTable& table)
    : QWidget(parent), Table_(table), Model_(new TMURTableModel(table, this)),
      Grid_(new TQORGrid(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid_);
    Grid_->setObjectName("Table_StringGrid");
    Grid_->setModel(Model_);
    Grid_->setGridStyle(Qt::SolidLine);
    const bool loaded = Table_.ValuesLoaded;
    RebuildGrid(!loaded);
    if (loaded) {
        Calculate();
        // The stored sizes of the visible lines, as far as both the arrays and the grid reach.
        for (int col = 0; col < Model_->columnCount(); ++col) {
            const int stored = Table_.GetDataCol(col);
            if (stored >= 0 && static_cast<std::size_t>(stored) < Table_.ColWidths.size())
                Grid_->setColumnWidth(col, Table_.ColWidths[static_cast<std::size_t>(stored)]);
        }
        for (int row = 0; row < Model_->rowCount(); ++row) {
            const int stored = Table_.GetDataRow(row);
            if (stored >= 0 && static_cast<std::size_t>(stored) < Table_.RowHeights.size())
                Grid_->setRowHeight(row, Table_.RowHeights[static_cast<std::size_t>(stored)]);
        }
    }
    StoreSizes();
    SelectFirstResult();
}

void TMURTableGridPane::StoreSizes()
{
    std::vector<int> widths, heights;
    for (int col = 0; col < Model_->columnCount(); ++col)
        widths.push_back(Grid_->columnWidth(col));
    for (int row = 0; row < Model_->rowCount(); ++row)
        heights.push_back(Grid_->rowHeight(row));
    Table_.StoreSizes(widths, heights);
}

TMURTableGridPane::~TMURTableGridPane() = default;

void TMURTableGridPane::EndCellEdit()
{
    Grid_->EndEdit();
}

void TMURTableGridPane::MarkModified()
{
    if (OnModified)
        OnModified();
}

void TMURTableGridPane::SelectFirstResult()
{
    // The first data row holding a result, each row from the left.
    for (int r = Table_.FirstDataRow(); r < Model_->rowCount(); ++r)
        for (int c = Table_.FirstDataCol(); c < Model_->columnCount(); ++c)
            if (dynamic_cast<TMURRes*>(Table_.GetCellObject(c, r))) {
                Grid_->setCurrentIndex(Model_->index(r, c));
                return;
            }
    if (Model_->rowCount() > 1 && Model_->columnCount() > 1)
        Grid_->setCurrentIndex(Model_->index(1, 1));
}

void TMURTableGridPane::RebuildGrid(bool rebuild)
{
    EndCellEdit();
    TQORUpdatesLock frozen(Grid_);
    Refreshing_ = true;
    const QModelIndex current = Grid_->currentIndex();
    const int currentCol = current.column();
    const int currentRow = current.row();
    try {
        if (rebuild) {
            Table_.ShowAllRowsAndCols();
            Table_.BuildGrid(true);
        }
        Table_.SetGridLabels();
    } catch (...) {
        Refreshing_ = false;
        Model_->Reload();
        throw;
    }
    const TMURPrefsBorders& borders = MURPrefsBorders();
    Grid_->SetBorderColors(ToQColor(borders.MinorColor), ToQColor(borders.MajorColor));
    Model_->Reload();
    Grid_->SetFrozen(Table_.FirstDataRow(), Table_.FirstDataCol());
    Grid_->ApplySpans();
    FitCells();
    if (rebuild) {
        if (currentCol >= Table_.FirstDataCol() && currentRow >= Table_.FirstDataRow() &&
            currentCol < Model_->columnCount() && currentRow < Model_->rowCount() &&
            dynamic_cast<TMURRes*>(Table_.GetCellObject(currentCol, currentRow)))
            Grid_->setCurrentIndex(Model_->index(currentRow, currentCol));
        else
            SelectFirstResult();
    }
    Refreshing_ = false;
    MarkModified();
}

TMURTableCalcResult TMURTableGridPane::Calculate()
{
    EndCellEdit();
    TMURTableCalcResult result;
    {
        // The cells change under the views while they are computed; they learn it once below.
        TQORUpdatesLock frozen(Grid_);
        TQOREscAbortCheck esc;
        TQORScopedAbortCheck scopedEsc(esc);
        try {
            result = MURCalculateTable(Table_);
        } catch (...) {
            Model_->Reload();
            throw;
        }
        Model_->Reload();
        Grid_->ApplySpans();
        if (result != TMURTableCalcResult::Skipped) {
            FitCells();
            if (!Table_.ValuesLoaded)
                MarkModified();
        }
    }
    return result;
}

TMURTableCalcResult TMURTableGridPane::Recalculate(bool rebuild)
{
    EndCellEdit();
    TQORWaitCursor busy;
    // One repaint when all is done.
    TQORUpdatesLock frozen(Grid_);
    RebuildGrid(rebuild);
    const TMURTableCalcResult result = Calculate();
    RebuildGrid(false);
    StoreSizes();
    return result;
}

void TMURTableGridPane::FitCells()
{
    const TMURPrefsGrid& prefs = MURPrefsGrid();
    Grid_->AutoSizeColumns(prefs.ResultsMaxWidth, prefs.FixedMaxWidth);
    Grid_->ResetRowHeights();
}
