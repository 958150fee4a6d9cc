/*
 * Turns a report table into answers for a Qt grid, asking the table element for texts, colours and
 * borders at the time of the call. Renew fills the cached part, and Reload wraps it in a model
 * reset so that the views are told when the counts change. An edit reaches setData as text, with a
 * picked drop-down item sent ahead of it; it goes on to the table's editing rules and ends in
 * dataChanged and OnCellEdited. The editor chosen for a cell is kept between calls, so several
 * questions about one edit share a single lookup.
 */
#include "shell/report/table_model.h"

#include "framework/colors.h"
#include "framework/gui/chart_view.h"
#include "framework/gui/grid.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "results/res_cell.h"
#include "results/res_sort.h"
#include "results/selectors.h"

#include <QSize>
#include <QStringList>

#include <algorithm>
#include <limits>

TMURTableModel::TMURTableModel(TMURRepElemTable& table, QObject* parent)
    : QAbstractTableModel(parent), Table_(table)
{
    Renew();
}

// Must follow a change of the table's layout: until then rowCount, columnCount and the caches
// still describe the old one. The reset makes indexes and selections held by the views invalid, so
// a caller that wants to keep the current cell has to note its column and row first.
void TMURTableModel::Reload()
{
    beginResetModel();
    Renew();
    endResetModel();
}

// The order matters: DataCellAt relies on the new Rows_ and Cols_, and MarkOf on RecsetMarks_ and
// SigMarks_, so these are set before the loop over the data cells. The kept editor is dropped too,
// since its column and row may now name another cell.
void TMURTableModel::Renew()
{
    Rows_ = Table_.GetVisibleRowCount();
    Cols_ = Table_.GetVisibleColCount();
    const TMURParStats* stats = Table_.GetStatsPar();
    RecsetMarks_ = stats && stats->RecsetDiff;
    SigMarks_ = stats && (stats->SigMeans || stats->SigPct);
    LabelBack_ = ToQColor(clBtnFace);
    LabelFore_ = ToQColor(clWindowText);
    ColKeyMarks_.clear();
    RowKeyMarks_.clear();
    EditorCol_ = EditorRow_ = -1;
    HeadingRows_.assign(static_cast<std::size_t>(std::max(Rows_, 0)), 0);
    // Header rows keep the 0 assigned above, so IsHeadingRow answers false for them.
    for (int row = Table_.FirstDataRow(); row < Rows_; ++row)
        HeadingRows_[static_cast<std::size_t>(row)] = Table_.IsHeadingRow(row);
    const int firstCol = Table_.FirstDataCol();
    const int firstRow = Table_.FirstDataRow();
    const int dataCols = std::max(Cols_ - firstCol, 0);
    const int dataRows = std::max(Rows_ - firstRow, 0);
    const bool marks = RecsetMarks_ || SigMarks_;
    Editable_.assign(static_cast<std::size_t>(dataCols) * static_cast<std::size_t>(dataRows), 0);
    // Left empty when the table asks for no marks; the range check in CellMark then yields an
    // empty mark for each cell.
    Marks_.assign(marks ? Editable_.size() : 0, 0);
    for (int col = firstCol; col < Cols_; ++col)
        for (int row = firstRow; row < Rows_; ++row) {
            const std::size_t at = DataCellAt(col, row);
            Editable_[at] = Table_.IsEditableCell(col, row);
            if (marks)
                Marks_[at] = MarkOf(col, row);
        }
    const TMURRepElemAnalysis* analysis = Table_.GetAnalysis();
    // A pivoted analysis shows no sort pictures: both key lists were cleared above and stay empty.
    if (analysis && analysis->PivotMode)
        return;
    // A key marks the label cell of its line when the line is shown.
    const TMURTableSortParams& sort = Table_.SortParams();
    auto collect = [&](const TMURSortDataInfoList* keys, bool cols,
                       std::vector<std::pair<int, int>>& marks) {
        if (!keys)
            return;
        for (int i = 0; i < keys->Count(); ++i) {
            const TMURSortDataInfo* key = keys->GetSortDataInfo(i);
            if (!key)
                continue;
            const int line = key->MatchedLine;
            const int pos = cols ? sort.GetColPos(line) : sort.GetRowPos(line);
            // A key that matched no line, or whose line has no position or is hidden, has no label
            // cell on screen to mark.
            if (line <= 0 || pos < 0 || (cols ? Table_.IsColHidden(line) : Table_.IsRowHidden(line)))
                continue;
            // SortPicture compares with visible numbers, so the position is translated here. An
            // ascending key at position 4 for which GetVisibleCol gives 3 is stored as {3, 1}.
            const int visible = cols ? Table_.GetVisibleCol(pos) : Table_.GetVisibleRow(pos);
            marks.push_back({visible, key->SortOrder == MURSortAscending ? 1 : -1});
        }
    };
    collect(sort.ColKeys.get(), true, ColKeyMarks_);
    collect(sort.RowKeys.get(), false, RowKeyMarks_);
}

int TMURTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Rows_;
}

int TMURTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Cols_;
}

bool TMURTableModel::IsHeadingRow(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < HeadingRows_.size() && HeadingRows_[static_cast<std::size_t>(row)];
}

// Header cells and heading rows get no flags at all, which keeps the cursor and the selection off
// them. Editability needs both the cached answer of the table and the consent of EditingAllowed,
// asked afresh on each call, so a refusal takes effect without a Reload.
Qt::ItemFlags TMURTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= Rows_ || index.column() >= Cols_)
        return Qt::NoItemFlags;
    const int col = index.column();
    const int row = index.row();
    if (col < Table_.FirstDataCol() || row < Table_.FirstDataRow() || IsHeadingRow(row))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsEditable(col, row) && (!EditingAllowed || EditingAllowed()))
        f |= Qt::ItemIsEditable;
    return f;
}

// Cells are numbered down each column in turn. With two header columns, two header rows and Rows_
// at 10, a column holds 8 data cells, so column 3, row 4 lies at (3 - 2) * 8 + (4 - 2) = 10. Any
// cell outside the data area gets the largest size_t, which fails the size checks of the callers.
std::size_t TMURTableModel::DataCellAt(int col, int row) const
{
    const int firstCol = Table_.FirstDataCol();
    const int firstRow = Table_.FirstDataRow();
    if (col < firstCol || row < firstRow || col >= Cols_ || row >= Rows_)
        return std::numeric_limits<std::size_t>::max();
    const auto dataRows = static_cast<std::size_t>(Rows_ - firstRow);
    return static_cast<std::size_t>(col - firstCol) * dataRows + static_cast<std::size_t>(row - firstRow);
}

bool TMURTableModel::IsEditable(int col, int row) const
{
    const std::size_t at = DataCellAt(col, row);
    return at < Editable_.size() && Editable_[at];
}

// Holds one editor at a time: the returned reference shows another cell's editor once a different
// cell is asked for. Setting EditorCol_ and EditorRow_ to -1 forces a new choice.
const TMURCellEditor& TMURTableModel::EditorAt(int col, int row) const
{
    if (col != EditorCol_ || row != EditorRow_) {
        Editor_ = MURCellEditorOf(Table_, col, row);
        EditorCol_ = col;
        EditorRow_ = row;
    }
    return Editor_;
}

// The result tells whether the typed text was valid, not whether anything changed; that goes to
// OnCellEdited. A combo choice is only remembered here and takes effect with the next EditRole
// call.
bool TMURTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int col = index.column();
    const int row = index.row();
    if (role == QORGridComboChoiceRole) {
        Chosen_ = value.toInt();
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    const TMURCellEditor& editor = EditorAt(col, row);
    const TMURPrice* chosen = nullptr;
    if (editor.Kind == QORGridEditCombo && Chosen_ >= 0 && static_cast<std::size_t>(Chosen_) < editor.Prices.size())
        chosen = editor.Prices[static_cast<std::size_t>(Chosen_)];
    // Used up by this edit, so that a later text isn't paired with an old choice.
    Chosen_ = -1;
    bool changed = false;
    const bool valid = MURTakeCellEdit(Table_, col, row, value.toString().toStdString(), chosen, changed);
    // The edit may have altered what the editor offers, so the next question chooses it anew.
    EditorCol_ = EditorRow_ = -1;
    // The edited cell and the ones recomputed with it: every data cell may show another text.
    emit dataChanged(this->index(Table_.FirstDataRow(), Table_.FirstDataCol()),
                     this->index(Rows_ - 1, Cols_ - 1), {Qt::DisplayRole});
    if (OnCellEdited)
        OnCellEdited(changed);
    return valid;
}

// At most one mark fits a cell, and the record-set mark wins: a cell that uses another record set
// and has SigMark 1 shows '*' while both kinds are on. Cells without a result object get 0.
char TMURTableModel::MarkOf(int col, int row) const
{
    auto* res = dynamic_cast<TMURRes*>(Table_.GetCellObject(col, row));
    if (!res)
        return 0;
    if (RecsetMarks_ && res->UsesOtherRecset())
        return '*';
    if (SigMarks_ && res->SigMark == 1)
        return '+';
    if (SigMarks_ && res->SigMark == -1)
        return '-';
    return 0;
}

QString TMURTableModel::CellMark(int col, int row) const
{
    const std::size_t at = DataCellAt(col, row);
    if (at >= Marks_.size() || !Marks_[at])
        return {};
    return QString(QLatin1Char(Marks_[at]));
}

// Looks only in row 0 for column keys and column 0 for row keys; the cell where they meet has no
// picture. If two keys share a line, the earlier one in the list decides.
int TMURTableModel::SortPicture(int col, int row) const
{
    if (row == 0 && col > 0)
        for (const auto& [line, direction] : ColKeyMarks_)
            if (line == col)
                return direction;
    if (col == 0 && row > 0)
        for (const auto& [line, direction] : RowKeyMarks_)
            if (line == row)
                return direction;
    return 0;
}

// Row 0 and column 0 are never merged, nor are data cells. With three header columns and four
// header rows the corner at (1, 1) spans 2 by 3, and the cells it covers answer (1, 1).
QSize TMURTableModel::CellSpan(int col, int row) const
{
    const int headerCols = Table_.FirstDataCol();
    const int headerRows = Table_.FirstDataRow();
    if (col == 0 || row == 0 || (col >= headerCols && row >= headerRows))
        return {1, 1};
    // The corner over the row headers and beside the column headers is one cell; a table with
    // parameters on one axis only has no corner, and its first header cell is an ordinary one.
    if (col == 1 && row == 1 && headerCols > 1 && headerRows > 1)
        return {headerCols - 1, headerRows - 1};
    if (col < headerCols && row < headerRows)
        return {1, 1};
    // Only the first cell of a run gives its width. If columns 2 and 3 are merged with their right
    // neighbours and column 1 isn't, column 2 gives 3, while column 3 fails this test because
    // column 2 is merged with it.
    if (Table_.IsMergedWithRight(col, row) && !Table_.IsMergedWithRight(col - 1, row)) {
        int width = 1;
        while (col + width < Cols_ && Table_.IsMergedWithRight(col + width - 1, row))
            ++width;
        return {width, 1};
    }
    // Reached only when no horizontal range starts here, so outside the corner a range grows in
    // one direction, never both.
    if (Table_.IsMergedWithBelow(col, row) && !Table_.IsMergedWithBelow(col, row - 1)) {
        int height = 1;
        while (row + height < Rows_ && Table_.IsMergedWithBelow(col, row + height - 1))
            ++height;
        return {1, height};
    }
    return {1, 1};
}

// Label cells take the two fixed colours unless they carry a sort picture; the others ask the
// table, passing the cached editability because the colour depends on it.
QVariant TMURTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Rows_ || index.column() >= Cols_)
        return {};
    const int col = index.column();
    const int row = index.row();
    const bool label = col == 0 || row == 0;
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(Table_.GetCellText(col, row));
    case Qt::EditRole:
        return QString::fromStdString(MURCellEditText(Table_, col, row, EditorAt(col, row).Kind));
    case QORGridEditorRole:
        return EditorAt(col, row).Kind;
    case QORGridComboItemsRole: {
        QStringList items;
        for (const std::string& item : EditorAt(col, row).Items)
            items << QString::fromStdString(item);
        return items;
    }
    case Qt::BackgroundRole:
        // The label cell of a sorting key's line stands out beside its picture.
        if (label)
            return SortPicture(col, row) ? ToQColor(clMoneyGreen) : LabelBack_;
        return ToQColor(Table_.GetCellColor(col, row, IsEditable(col, row)));
    case Qt::ForegroundRole:
        return label ? LabelFore_ : ToQColor(Table_.GetCellFontColor(col, row, IsEditable(col, row)));
    case Qt::TextAlignmentRole:
        switch (Table_.GetCellAlignment(col, row)) {
        case 1:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case 2:
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    case QORGridFontStyleRole:
        return Table_.GetCellFontStyle(col, row);
    case QORGridRightBorderRole:
        return Table_.GetRightBorder(col, row);
    case QORGridBottomBorderRole:
        return Table_.GetBottomBorder(col, row);
    case QORGridMarkRole:
        return CellMark(col, row);
    case QORGridSortRole:
        return SortPicture(col, row);
    case QORGridSpanRole:
        return CellSpan(col, row);
    default:
        return {};
    }
}
