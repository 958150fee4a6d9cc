/*
 * Puts one report table into a grid widget and keeps widget, model and table in step while it is
 * built, calculated, edited, selected and copied. The table changes first, Model_->Reload then
 * reads it, and after that spans and sizes are set on the grid. Recalculate chains RebuildGrid and
 * Calculate and folds their notices into one OnRebuilt call. Typed text returns through the
 * model's OnCellEdited, which reports the change and refreshes the analysis' other tables.
 * Refreshing_ blocks edits during a rebuild, and mouse presses and releases carry the grid's line
 * sizes back to the table.
 */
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
#include "framework/gui/dialog_form.h"
#include "reports/gui/copy_dialog.h"
#include "shell/report/table_cell_edit.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// A table whose values are loaded keeps its layout and stored sizes; any other is built from
// scratch. The callbacks are set before the first RebuildGrid, so the rule against editing during
// a rebuild already holds there.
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
    Grid_->SetGridLineColor(ToQColor(clSilver));
    Grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    Model_->EditingAllowed = [this] { return DockingEnabled && !Refreshing_; };
    Model_->OnCellEdited = [this](bool changed) { CellEdited(changed); };
    connect(Grid_, &TQORGrid::CopyRequested, this, [this](bool all) { CopySelection(all); });
    // Connected after setModel, because Qt gives a view a new selection model with each model.
    connect(Grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TMURTableGridPane::CurrentChanged);
    // The grid itself is watched for keys, the viewports of its four views for the mouse, since Qt
    // delivers mouse events to the viewport.
    Grid_->installEventFilter(this);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(Grid_), static_cast<QAbstractItemView*>(Grid_->CornerView()),
                                    static_cast<QAbstractItemView*>(Grid_->TopView()), static_cast<QAbstractItemView*>(Grid_->LeftView())})
        view->viewport()->installEventFilter(this);
    // Read once, so that both decisions below agree even if the calls between them change the
    // flag.
    const bool loaded = Table_.ValuesLoaded;
    RebuildGrid(!loaded);
    if (loaded) {
        // Runs before the stored sizes are applied, because RebuildGrid and Calculate may both fit
        // the columns and would overwrite them.
        Calculate();
        // The stored sizes of the visible lines, as far as both the arrays and the grid reach.
        for (int col = 0; col < Model_->columnCount(); ++col) {
            // The stored arrays follow the table's own line numbers, not the visible ones: if
            // GetDataCol(3) gives 5, visible column 3 takes ColWidths[5].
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
    // The first result cell, column by column.
    int col = 1, row = 1;
    Table_.FindFirstResult(col, row);
    // The position found may lie outside a table with too few rows or columns, so it is checked
    // before use.
    if (row < Model_->rowCount() && col < Model_->columnCount())
        Grid_->setCurrentIndex(Model_->index(row, col));
}

// Hands over one size for each visible line, in visible order, header lines included.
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

// Searches row by row, unlike the constructor, which goes column by column. Without any result the
// cursor is set on cell (1, 1), provided the table has more than one row and column.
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

// With rebuild set, hidden lines are shown again and the grid is built anew; otherwise only the
// labels are renewed. Both ways end in a model reset, newly fitted cells, a rebuilt notice and a
// modified notice.
void TMURTableGridPane::RebuildGrid(bool rebuild)
{
    // Comes before Refreshing_ is set: from then on the model refuses edits, and a text still open
    // in the editor could no longer be taken.
    EndCellEdit();
    TQORUpdatesLock frozen(Grid_);
    Refreshing_ = true;
    const QModelIndex current = Grid_->currentIndex();
    // Kept as plain numbers, since the index itself doesn't outlive the reset in Reload.
    const int currentCol = current.column();
    const int currentRow = current.row();
    try {
        if (rebuild) {
            Table_.ShowAllRowsAndCols();
            Table_.BuildGrid(true);
        }
        Table_.SetGridLabels();
    } catch (...) {
        // Without this the pane would refuse every edit after a failed rebuild. The reload lets
        // the views follow whatever the table holds by then.
        Refreshing_ = false;
        Model_->Reload();
        throw;
    }
    const TMURPrefsBorders& borders = MURPrefsBorders();
    Grid_->SetBorderColors(ToQColor(borders.MinorColor), ToQColor(borders.MajorColor));
    Model_->Reload();
    // Header counts and spans are applied only after Reload, when the model's counts match the
    // table again.
    Grid_->SetFrozen(Table_.FirstDataRow(), Table_.FirstDataCol());
    Grid_->ApplySpans();
    FitCells();
    if (rebuild) {
        // The old position is kept only if it still lies in the data area and holds a result. A
        // cursor in column 6 of a table that shrinks to 5 columns fails 6 < 5 and moves to the
        // first result.
        if (currentCol >= Table_.FirstDataCol() && currentRow >= Table_.FirstDataRow() &&
            currentCol < Model_->columnCount() && currentRow < Model_->rowCount() &&
            dynamic_cast<TMURRes*>(Table_.GetCellObject(currentCol, currentRow)))
            Grid_->setCurrentIndex(Model_->index(currentRow, currentCol));
        else
            SelectFirstResult();
    }
    // Unless the notice is deferred, OnRebuilt runs while Refreshing_ is still set, so no cell can
    // be edited before it returns.
    NotifyRebuilt();
    Refreshing_ = false;
    MarkModified();
}

void TMURTableGridPane::NotifyRebuilt()
{
    if (DeferRebuilt_)
        RebuiltPending_ = true;
    else if (OnRebuilt)
        OnRebuilt();
}

// The model is reloaded even when the calculation was skipped or threw, but the cells are fitted
// only when it wasn't skipped. The modified notice is further limited to tables whose values
// weren't loaded.
TMURTableCalcResult TMURTableGridPane::Calculate()
{
    EndCellEdit();
    TMURTableCalcResult result;
    {
        // The cells change under the views while they are computed; they learn it once below.
        TQORUpdatesLock frozen(Grid_);
        // Declared before the scoped object that refers to it, so it is destroyed after it.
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

// Builds the grid, computes it, then renews labels and sizes with the values in place. An
// exception passes on to the caller, after the deferral has ended and without storing sizes.
TMURTableCalcResult TMURTableGridPane::Recalculate(bool rebuild)
{
    EndCellEdit();
    TQORWaitCursor busy;
    // One repaint when all is done, and the pane around the grid told once.
    TQORUpdatesLock frozen(Grid_);
    // Only the call that switches the flag on may end the deferral; a nested one finds it set and
    // leaves the notice to the outer call. The two rebuilds below thus lead to one OnRebuilt.
    const bool outermost = !std::exchange(DeferRebuilt_, true);
    const auto endDeferral = [&] {
        if (!outermost)
            return;
        // Cleared before NotifyRebuilt, which would otherwise just mark the notice as pending
        // again.
        DeferRebuilt_ = false;
        if (std::exchange(RebuiltPending_, false))
            NotifyRebuilt();
    };
    TMURTableCalcResult result;
    try {
        RebuildGrid(rebuild);
        result = Calculate();
        RebuildGrid(false);
    } catch (...) {
        endDeferral();
        throw;
    }
    endDeferral();
    StoreSizes();
    return result;
}

// Replaces widths and heights set by hand, so callers that want to keep stored sizes must apply
// them afterwards.
void TMURTableGridPane::FitCells()
{
    const TMURPrefsGrid& prefs = MURPrefsGrid();
    Grid_->AutoSizeColumns(prefs.ResultsMaxWidth, prefs.FixedMaxWidth);
    Grid_->ResetRowHeights();
}

// True only if the arrays have an entry for each of the table's lines, hidden ones included, and
// the visible ones equal the grid's sizes. It changes nothing, which makes it cheap to ask on each
// press and release.
bool TMURTableGridPane::SizesAsStored() const
{
    const int cols = Model_->columnCount();
    const int rows = Model_->rowCount();
    if (cols != Table_.GetVisibleColCount() || rows != Table_.GetVisibleRowCount() ||
        Table_.ColWidths.size() != static_cast<std::size_t>(Table_.GetColCount()) ||
        Table_.RowHeights.size() != static_cast<std::size_t>(Table_.GetRowCount()))
        return false;
    for (int col = 0; col < cols; ++col) {
        // A negative line number turns into a huge unsigned value here, fails the check against
        // the size and counts as not stored.
        const auto stored = static_cast<std::size_t>(Table_.GetDataCol(col));
        if (stored >= Table_.ColWidths.size() || Table_.ColWidths[stored] != Grid_->columnWidth(col))
            return false;
    }
    for (int row = 0; row < rows; ++row) {
        const auto stored = static_cast<std::size_t>(Table_.GetDataRow(row));
        if (stored >= Table_.RowHeights.size() || Table_.RowHeights[stored] != Grid_->rowHeight(row))
            return false;
    }
    return true;
}

// This table is left out of the refresh because setData has already sent dataChanged for its
// cells. Tables without a pane are passed over.
void TMURTableGridPane::CellEdited(bool changed)
{
    if (!changed)
        return;
    MarkModified();
    // The other tables of the analysis show their recomputed cells.
    for (TMURRepElemTable* table : MURAnalysisTables(Table_))
        if (table != &Table_ && table->Pane)
            table->Pane->RefreshPane();
}

// The cursor can't enter heading rows, so they would stay out of sight when moving up. With
// headings in rows 5 and 6, a move from row 8 to row 7 takes top from 7 to 5 and scrolls there.
// The first data row is the limit.
void TMURTableGridPane::CurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (!current.isValid() || !previous.isValid() || current.row() >= previous.row())
        return;
    // Moving up: the heading rows right above the new row come into sight with it.
    int top = current.row();
    while (top - 1 >= Table_.FirstDataRow() && Model_->IsHeadingRow(top - 1))
        --top;
    if (top < current.row())
        Grid_->scrollTo(Model_->index(top, current.column()));
}

void TMURTableGridPane::SelectAll()
{
    EndCellEdit();
    const int lastCol = Model_->columnCount() - 1;
    const int lastRow = Model_->rowCount() - 1;
    // Keeps the range in order for a table of headers only: with two header columns and nothing
    // after them, lastCol is 1 and firstCol becomes 1 instead of 2.
    const int firstCol = std::min(Table_.FirstDataCol(), lastCol);
    const int firstRow = std::min(Table_.FirstDataRow(), lastRow);
    if (lastCol < 0 || lastRow < 0)
        return;
    QItemSelectionModel* selection = Grid_->selectionModel();
    // The last cell first, so that it is the anchor of the widened selection.
    selection->setCurrentIndex(Model_->index(lastRow, lastCol), QItemSelectionModel::ClearAndSelect);
    selection->select(QItemSelection(Model_->index(firstRow, firstCol), Model_->index(lastRow, lastCol)),
                      QItemSelectionModel::ClearAndSelect);
}

// Tells whether the press was used up. False leaves it to the view: near a sizing edge, so that a
// line can be dragged, on data cells, and beyond the last line, where columnAt or rowAt gives -1.
bool TMURTableGridPane::SelectByFixedCell(const QTableView& view, const QPoint& pos)
{
    bool vertical = false;
    if (Grid_->SizingEdgeAt(view, pos, vertical) >= 0)
        return false;
    const int col = view.columnAt(pos.x());
    const int row = view.rowAt(pos.y());
    const int firstCol = Table_.FirstDataCol();
    const int firstRow = Table_.FirstDataRow();
    const int lastCol = Model_->columnCount() - 1;
    const int lastRow = Model_->rowCount() - 1;
    if (col < 0 || row < 0 || (col >= firstCol && row >= firstRow))
        return false;
    EndCellEdit();
    if (col < firstCol && row < firstRow) {
        SelectAll();
        return true;
    }
    // A table without data cells has nothing to select, yet the press on its header still counts
    // as handled.
    if (firstCol > lastCol || firstRow > lastRow)
        return true;
    QModelIndex current;
    QItemSelection whole;
    if (row < firstRow) {
        // The column's data cells; the first of them that is not a heading becomes current.
        for (int r = firstRow; r <= lastRow && !current.isValid(); ++r)
            if (!Model_->IsHeadingRow(r))
                current = Model_->index(r, col);
        whole.select(Model_->index(firstRow, col), Model_->index(lastRow, col));
    } else {
        // A heading row holds no cell to select.
        if (Model_->IsHeadingRow(row))
            return true;
        current = Model_->index(row, firstCol);
        whole.select(current, Model_->index(row, lastCol));
    }
    QItemSelectionModel* selection = Grid_->selectionModel();
    // NoUpdate moves the cursor without touching the selection, which the next call sets as a
    // whole. In a column with headings only, current stays invalid and the cursor remains where it
    // was.
    if (current.isValid())
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selection->select(whole, QItemSelectionModel::ClearAndSelect);
    return true;
}

TMURTableRange TMURTableGridPane::SelectedRange() const
{
    // The rectangle as selected, heading rows (which take no selection of their own) included.
    TMURTableRange range;
    const QItemSelection selection = Grid_->selectionModel()->selection();
    const QModelIndex current = Grid_->currentIndex();
    if (selection.isEmpty()) {
        // Before any cell was chosen the grid stands on its first cell after the header
        // columns and rows, never on the label column and row that number the grid.
        const bool chosen = current.isValid();
        range.Left = range.Right = chosen ? current.column() : Table_.FirstDataCol();
        range.Top = range.Bottom = chosen ? current.row() : Table_.FirstDataRow();
        return range;
    }
    // Starts from the first part and widens to the box around all of them: columns 2 to 3 in rows
    // 4 to 5 plus column 5 in row 8 give columns 2 to 5, rows 4 to 8, with the unselected cells
    // between.
    range.Left = selection.front().left();
    range.Right = selection.front().right();
    range.Top = selection.front().top();
    range.Bottom = selection.front().bottom();
    for (const QItemSelectionRange& part : selection) {
        range.Left = std::min(range.Left, part.left());
        range.Right = std::max(range.Right, part.right());
        range.Top = std::min(range.Top, part.top());
        range.Bottom = std::max(range.Bottom, part.bottom());
    }
    return range;
}

// With all set, the whole table is selected before the dialog opens and stays selected if the user
// cancels. False means nothing was copied.
bool TMURTableGridPane::CopySelection(bool all)
{
    EndCellEdit();
    if (all)
        SelectAll();
    if (ShowModalForm<TMURCopyDialogForm>(this) != QDialog::Accepted)
        return false;
    Table_.CopySelectionToClipboard(SelectedRange(), TMURCopyDialogForm::GetCopyOptions());
    return true;
}

// A press brings the stored sizes in line with the grid, so a difference found at the release
// arose while the button was down, as when a line is dragged, and only then is the table reported
// as modified. The release itself is always passed on.
bool TMURTableGridPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped so that it can't spoil the exact comparison with Ctrl.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_A && mods == Qt::ControlModifier && !Grid_->IsEditing()) {
            SelectAll();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched != Grid_) {
        // Most presses find the sizes stored already: the table's arrays are then left alone.
        if (!Table_.WidthsStored || !SizesAsStored())
            StoreSizes();
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The parent of a viewport is its view, which SelectByFixedCell needs to turn the position
        // into a column and row. A used-up press is kept from the view, whose own handling could
        // replace the new selection.
        auto* view = qobject_cast<QTableView*>(watched->parent());
        if (mouse->button() == Qt::LeftButton && view &&
            SelectByFixedCell(*view, mouse->position().toPoint()))
            return true;
    } else if (event->type() == QEvent::MouseButtonRelease && watched != Grid_) {
        if (!SizesAsStored()) {
            StoreSizes();
            MarkModified();
        }
    }
    return QWidget::eventFilter(watched, event);
}
