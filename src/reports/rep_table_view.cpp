// The visible view of a table: visible-to-stored maps, cell texts, colours, fonts, borders,
// hiding of empty lines, comments, the neighbour search and the significance pass.
#include "reports/rep_table.h"

#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "parameters/base_par.h"
#include "parameters/par_list.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_settings.h"
#include "reports/rep_table_text.h"
#include "results/gen_elems.h"
#include "results/res_cell.h"
#include "results/res_sort.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------
// Visible maps

void TMURRepElemTable::RenewVisibleMaps() const
{
    // Rebuilt only on demand: whatever changes the order or a hidden flag sets VisibleDirty_, and
    // the visible lookups call this first.
    if (!VisibleDirty_)
        return;
    auto renew = [](const std::vector<std::int32_t>& order, int count, const std::vector<char>& hidden,
                    std::vector<std::int32_t>& visible, std::vector<std::int32_t>& before) {
        visible.clear();
        before.assign(static_cast<std::size_t>(count) + 1, 0);
        // An order whose length differs from the line count does not fit the grid, so the stored
        // order is used instead.
        const bool useOrder = order.size() == static_cast<std::size_t>(count);
        for (int p = 0; p < count; ++p) {
            const int stored = useOrder ? order[static_cast<std::size_t>(p)] : p;
            const bool shown = stored >= 0 && stored < count &&
                               !(static_cast<std::size_t>(stored) < hidden.size() &&
                                 hidden[static_cast<std::size_t>(stored)]);
            if (shown)
                visible.push_back(stored);
            before[static_cast<std::size_t>(p) + 1] = static_cast<std::int32_t>(visible.size());
        }
    };
    renew(SortParams_->ColOrder, ColCount_, ColHidden_, VisCols_, VisColsBefore_);
    renew(SortParams_->RowOrder, RowCount_, RowHidden_, VisRows_, VisRowsBefore_);
    VisibleDirty_ = false;
}

// A position outside the view gives 0, which is also a real stored column, so callers check the
// range first where the difference matters.
int TMURRepElemTable::GetDataCol(int visibleCol) const
{
    RenewVisibleMaps();
    return visibleCol >= 0 && visibleCol < static_cast<int>(VisCols_.size())
               ? VisCols_[static_cast<std::size_t>(visibleCol)]
               : 0;
}

int TMURRepElemTable::GetDataRow(int visibleRow) const
{
    RenewVisibleMaps();
    return visibleRow >= 0 && visibleRow < static_cast<int>(VisRows_.size())
               ? VisRows_[static_cast<std::size_t>(visibleRow)]
               : 0;
}

// Takes a display position, hidden columns counted, not a stored column. A hidden position gives
// the place of the next shown one: in the example in RenewVisibleMaps, positions 1 and 2 both give
// 1. Positions past the end give the visible count.
int TMURRepElemTable::GetVisibleCol(int position) const
{
    RenewVisibleMaps();
    position = std::clamp(position, 0, static_cast<int>(VisColsBefore_.size()) - 1);
    return VisColsBefore_[static_cast<std::size_t>(position)];
}

int TMURRepElemTable::GetVisibleRow(int position) const
{
    RenewVisibleMaps();
    position = std::clamp(position, 0, static_cast<int>(VisRowsBefore_.size()) - 1);
    return VisRowsBefore_[static_cast<std::size_t>(position)];
}

int TMURRepElemTable::GetVisibleColCount() const
{
    RenewVisibleMaps();
    return static_cast<int>(VisCols_.size());
}

int TMURRepElemTable::GetVisibleRowCount() const
{
    RenewVisibleMaps();
    return static_cast<int>(VisRows_.size());
}

bool TMURRepElemTable::IsColHidden(int storedCol) const
{
    return storedCol >= 0 && storedCol < static_cast<int>(ColHidden_.size()) &&
           ColHidden_[static_cast<std::size_t>(storedCol)];
}

bool TMURRepElemTable::IsRowHidden(int storedRow) const
{
    return storedRow >= 0 && storedRow < static_cast<int>(RowHidden_.size()) &&
           RowHidden_[static_cast<std::size_t>(storedRow)];
}

// The flag belongs to the stored column and so stays with it when a sort moves the column.
void TMURRepElemTable::SetColHidden(int storedCol, bool hidden)
{
    if (storedCol < 0 || storedCol >= static_cast<int>(ColHidden_.size()))
        return;
    ColHidden_[static_cast<std::size_t>(storedCol)] = hidden;
    VisibleDirty_ = true;
}

void TMURRepElemTable::SetRowHidden(int storedRow, bool hidden)
{
    if (storedRow < 0 || storedRow >= static_cast<int>(RowHidden_.size()))
        return;
    RowHidden_[static_cast<std::size_t>(storedRow)] = hidden;
    VisibleDirty_ = true;
}

// ---------------------------------------------------------------------------------------
// Cell queries

namespace {

bool InVisible(const TMURRepElemTable& table, int col, int row)
{
    return col >= 0 && row >= 0 && col < table.GetVisibleColCount() && row < table.GetVisibleRowCount();
}

bool MarksShown(const TMURParStats* stats)
{
    return stats && (stats->SigPct || stats->SigMeans || stats->RecsetDiff);
}

} // namespace

TQORObject* TMURRepElemTable::GetCellObject(int col, int row) const
{
    if (!InVisible(*this, col, row))
        return nullptr;
    return StoredCell(GetDataCol(col), GetDataRow(row)).Object;
}

double TMURRepElemTable::GetCellValue(int col, int row) const
{
    if (!InVisible(*this, col, row))
        return 0;
    return StoredCell(GetDataCol(col), GetDataRow(row)).Value;
}

// Writes the grid's copy of the value and, for a result cell, renews the stored text to match.
// SetCellText and SetCellNumber change one of the two alone.
void TMURRepElemTable::SetCellValue(int col, int row, double value)
{
    if (!InVisible(*this, col, row))
        return;
    TMURTableCell& cell = StoredCell(GetDataCol(col), GetDataRow(row));
    cell.Value = value;
    if (auto* res = dynamic_cast<TMURRes*>(cell.Object))
        cell.Text = MURCellDisplayText(*res, value);
}

void TMURRepElemTable::SetCellText(int col, int row, const std::string& text)
{
    if (InVisible(*this, col, row))
        StoredCell(GetDataCol(col), GetDataRow(row)).Text = text;
}

void TMURRepElemTable::SetCellNumber(int col, int row, double value)
{
    if (InVisible(*this, col, row))
        StoredCell(GetDataCol(col), GetDataRow(row)).Value = value;
}

// Visible neighbours may lie apart in storage after a sort or with hidden columns between them, so
// each stored boundary on the way must be merged: stored columns 6 and 3 side by side need the
// flags of 3, 4 and 5. Positions below 1 answer false, which lets callers pass col - 1 without a
// check.
bool TMURRepElemTable::IsMergedWithRight(int col, int row) const
{
    if (col < 1 || col >= GetVisibleColCount() - 1 || row < 0 || row >= GetVisibleRowCount())
        return false;
    const int a = GetDataCol(col), b = GetDataCol(col + 1);
    const int storedRow = GetDataRow(row);
    for (int c = std::min(a, b); c < std::max(a, b); ++c)
        if (!StoredCell(c, storedRow).MergedRight)
            return false;
    return true;
}

// Works like IsMergedWithRight, but along the stored rows.
bool TMURRepElemTable::IsMergedWithBelow(int col, int row) const
{
    if (row < 1 || row >= GetVisibleRowCount() - 1 || col < 0 || col >= GetVisibleColCount())
        return false;
    const int a = GetDataRow(row), b = GetDataRow(row + 1);
    const int storedCol = GetDataCol(col);
    for (int r = std::min(a, b); r < std::max(a, b); ++r)
        if (!StoredCell(storedCol, r).MergedBelow)
            return false;
    return true;
}

std::string TMURRepElemTable::GetCellText(int col, int row) const
{
    if (!InVisible(*this, col, row))
        return {};
    // A cell covered by its left or upper neighbour shows nothing; the text appears in the first
    // visible cell of the merged block.
    if (IsMergedWithRight(col - 1, row) || IsMergedWithBelow(col, row - 1))
        return {};
    const int sc = GetDataCol(col), sr = GetDataRow(row);
    const TMURTableCell& cell = StoredCell(sc, sr);
    // A group's label is stored in its first row, so it must be fetched when another row of the
    // group is shown on top: for stored rows 4 to 6 with the text in 4, row 6 finds 5 empty and
    // takes the text of 4. The walk ends at the first unmerged boundary, which keeps out the label
    // of another group.
    if (col < FirstDataCol_ && row != sr) {
        // The group label of a moved row: the nearest text above joined to this cell.
        if (!cell.Text.empty())
            return cell.Text;
        for (int r = sr - 1; r >= 0 && StoredCell(sc, r).MergedBelow; --r)
            if (!StoredCell(sc, r).Text.empty())
                return StoredCell(sc, r).Text;
        return {};
    }
    // The same for a moved column, whose label lies to the left in storage.
    if (row < FirstDataRow_ && col != sc) {
        if (!cell.Text.empty())
            return cell.Text;
        for (int c = sc - 1; c >= 0 && StoredCell(c, sr).MergedRight; --c)
            if (!StoredCell(c, sr).Text.empty())
                return StoredCell(c, sr).Text;
        return {};
    }
    const auto* res = dynamic_cast<const TMURRes*>(cell.Object);
    if (!res)
        return cell.Text;
    // While one of the options in MarksShown is on, the text ends in two blanks that the stored
    // text lacks; code comparing the two has to allow for them.
    if (res->BaseOpt == 0)
        return MarksShown(GetStatsPar()) ? cell.Text + "  " : cell.Text;
    // Only cells with a nonzero BaseOpt get this far. With GetBaseDiff on, a cell that is not
    // Partial is blanked here, while its number stays readable through GetCellValue.
    if (TMURRepElemAnalysis* analysis = GetAnalysis()) {
        auto* base = dynamic_cast<TMURParDefBase*>(
            analysis->ParList().FindNthOfClass(TMURParDefBase::MetaClass(), false, 0));
        if (base && base->GetBaseDiff() && !res->Partial)
            return {};
    }
    return cell.Text;
}

// Joins the header texts from the top row down, such as "Sex: Women". It reads stored texts
// because GetCellText blanks covered cells, and in each header row walks left to the nearest text,
// where a merged label stands. A header column gives an empty caption.
std::string TMURRepElemTable::GetColCaption(int col) const
{
    std::string caption;
    const int sc = GetDataCol(col);
    for (int r = 1; r < FirstDataRow_; ++r) {
        std::string text;
        for (int c = sc; c >= FirstDataCol_ && text.empty(); --c)
            text = StoredCell(c, r).Text;
        if (!text.empty())
            caption += (caption.empty() ? "" : ": ") + text;
    }
    return caption;
}

// Mirrors GetColCaption: header columns from left to right, in each one up to the nearest text,
// but not above the first data row.
std::string TMURRepElemTable::GetRowCaption(int row) const
{
    std::string caption;
    const int sr = GetDataRow(row);
    for (int c = 1; c < FirstDataCol_; ++c) {
        std::string text;
        for (int r = sr; r >= FirstDataRow_ && text.empty(); --r)
            text = StoredCell(c, r).Text;
        if (!text.empty())
            caption += (caption.empty() ? "" : ": ") + text;
    }
    return caption;
}

// Searches column by column, top to bottom in each. With no result in view it still gives 1, 1, so
// a caller that needs a real result must check the cell.
void TMURRepElemTable::FindFirstResult(int& col, int& row) const
{
    const int cols = GetVisibleColCount(), rows = GetVisibleRowCount();
    for (int c = 1; c < cols; ++c)
        for (int r = 1; r < rows; ++r)
            if (dynamic_cast<TMURRes*>(GetCellObject(c, r))) {
                col = c;
                row = r;
                return;
            }
    col = 1;
    row = 1;
}

// ---------------------------------------------------------------------------------------
// Colours, fonts, alignment

TColor TMURRepElemTable::GetCellColor(int col, int row) const
{
    return GetCellColor(col, row, IsEditableCell(col, row));
}

// Editable wins over the header test. The position is visible while FirstDataCol_ and
// FirstDataRow_ are stored bounds; they can be compared because sort ranges start behind the
// header lines and HideEmptyRowsAndCols leaves those lines shown.
TColor TMURRepElemTable::GetCellColor(int col, int row, bool editable) const
{
    const TMURPrefsGrid& grid = MURPrefsGrid();
    if (editable)
        return grid.EditCellColor;
    if (col < FirstDataCol_ || row < FirstDataRow_)
        return grid.FixedCellColor;
    return grid.ResultsCellColor;
}

TColor TMURRepElemTable::GetCellFontColor(int col, int row) const
{
    return GetCellFontColor(col, row, IsEditableCell(col, row));
}

TColor TMURRepElemTable::GetCellFontColor(int col, int row, bool editable) const
{
    const TMURPrefsGrid& grid = MURPrefsGrid();
    if (editable)
        return grid.EditFontColor;
    if (col < FirstDataCol_ || row < FirstDataRow_)
        return grid.FixedFontColor;
    const auto* res = dynamic_cast<const TMURRes*>(GetCellObject(col, row));
    if (!res)
        return grid.ResultsFontColor;
    // Tested before Partial, so a cell that is both gets the base colour when both options are on.
    if (grid.UseBaseFontColor && res->ShowsBase())
        return grid.BaseFontColor;
    if (grid.UseBaseDiffFontColor && res->Partial)
        return grid.BaseDiffFontColor;
    return grid.ResultsFontColor;
}

int TMURRepElemTable::GetCellFontStyle(int col, int row) const
{
    if (auto* elem = dynamic_cast<TMURResElem*>(GetCellObject(col, row)); elem && elem->IsHeading())
        return 1;
    if (col == 1 && row == FirstDataRow_ && MarginRows_ > 0)
        return 1;
    if (row == 1 && col == FirstDataCol_ && MarginCols_ > 0)
        return 1;
    return 0;
}

int TMURRepElemTable::GetCellAlignment(int col, int row) const
{
    // The order of the tests settles overlaps: the corner cell follows row 0, and column 0 is
    // decided before its cells are looked at.
    if (row == 0)
        return 2;
    if (col == 0)
        return 0;
    if (dynamic_cast<TMURRes*>(GetCellObject(col, row)))
        return 1;
    if (row < FirstDataRow_)
        return 2;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Borders

bool TMURRepElemTable::IsHeadingRow(int row) const
{
    // One heading in a header column makes the whole row a heading row; a row outside the view is
    // none.
    if (row < 0 || row >= GetVisibleRowCount())
        return false;
    for (int c = 1; c < FirstDataCol_; ++c)
        if (auto* elem = dynamic_cast<TMURResElem*>(GetCellObject(c, row)); elem && elem->IsHeading())
            return true;
    return false;
}

// Gives 2 for a major line, 1 for a minor one and 0 for none. Merged cells have no line between
// them, and in the corner only the last header row has one below it.
int TMURRepElemTable::GetBottomBorder(int col, int row) const
{
    if (IsMergedWithBelow(col, row) || (col < FirstDataCol_ && row < FirstDataRow_ - 1))
        return 0;
    const TMURPrefsBorders& borders = MURPrefsBorders();
    if (borders.MajorVisibleInRows) {
        if (row == GetVisibleRowCount() - 1 || row < FirstDataRow_)
            return 2;
        if (MarginRows_ > 0 && row == FirstDataRow_ + MarginRows_ - 1)
            return 2;
        const bool inMargins = MarginRows_ > 0 && row >= FirstDataRow_ && row < FirstDataRow_ + MarginRows_;
        const int n = inMargins ? MarginRowDepth_ : RowHeaderDepth();
        const bool heading = IsHeadingRow(row) || IsHeadingRow(row + 1);
        // A major line is drawn where a group of an outer level ends; the innermost level counts
        // only next to a heading row. With n = 2, the end of a group in column 1 gives 2, while a
        // change in column 2 alone falls through to the minor line.
        for (int i = 1; i <= n; ++i)
            if (!IsMergedWithBelow(i, row) && (i < n || heading))
                return 2;
    }
    return borders.MinorVisibleInRows ? 1 : 0;
}

int TMURRepElemTable::GetRightBorder(int col, int row) const
{
    if (IsMergedWithRight(col, row) || (col < FirstDataCol_ - 1 && row < FirstDataRow_))
        return 0;
    const TMURPrefsBorders& borders = MURPrefsBorders();
    if (borders.MajorVisibleInCols) {
        if (col == GetVisibleColCount() - 1 || col < FirstDataCol_)
            return 2;
        if (MarginCols_ > 0 && col == FirstDataCol_ + MarginCols_ - 1)
            return 2;
        const bool inMargins = MarginCols_ > 0 && col >= FirstDataCol_ && col < FirstDataCol_ + MarginCols_;
        const int n = inMargins ? MarginColDepth_ : ColHeaderDepth();
        // Only outer groups give a major line here; unlike for rows, the innermost level is left
        // out altogether.
        for (int i = 1; i < n; ++i)
            if (!IsMergedWithRight(col, i))
                return 2;
    }
    return borders.MinorVisibleInCols ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Layer N, hiding, editing

std::string TMURRepElemTable::GetBaseNText(double n) const
{
    // -1 asks for the table's own layer N, and the text is empty when none is set. Numbers are
    // printed without decimals, so 250 gives "N = 250".
    if (n == -1) {
        if (!LayerNSet)
            return {};
        n = LayerNA;
    }
    return "N = " + Format("%1.0n", {n}, GetLangManager().FormatSettings());
}

void TMURRepElemTable::ShowAllRowsAndCols()
{
    std::fill(ColHidden_.begin(), ColHidden_.end(), 0);
    std::fill(RowHidden_.begin(), RowHidden_.end(), 0);
    VisibleDirty_ = true;
}

namespace {

// The unweighted base of a cell: count cells keep theirs in CellN (N carries the
// not-applicable marker there).
double UnweightedBase(const TMURRes& res)
{
    if (res.Stat && res.Stat->ClassType().InheritsFrom(&TMUZStatCnt::Class()))
        return res.CellN;
    return res.N;
}

} // namespace

// A line without a single result does not count as empty and so stays visible. Cells without a
// value are passed over, and a line of nothing else is empty. Mode 1 looks for an unweighted base
// above 0, other modes for a nonzero value: a line of zero percents on a base of 50 stays in mode
// 1 and goes in the others.
bool TMURRepElemTable::LineIsEmpty(bool row, int line, int mode) const
{
    bool anyResult = false;
    const int count = row ? ColCount_ : RowCount_;
    for (int k = 0; k < count; ++k) {
        TMURRes* res = row ? StoredResult(k, line) : StoredResult(line, k);
        if (!res)
            continue;
        anyResult = true;
        if (res->NotDefined || res->IsOptLimitItem())
            return false;
        if (!res->HasValue())
            continue;
        if (mode == 1 ? UnweightedBase(*res) > 0 : StoredCell(row ? k : line, row ? line : k).Value != 0)
            return false;
    }
    return anyResult;
}

// Works on stored lines and reads hidden cells too, so hiding rows does not change what the column
// pass finds. Lines hidden earlier stay hidden unless the fallback below shows them all.
void TMURRepElemTable::HideEmptyRowsAndCols()
{
    TMURParStats* stats = GetStatsPar();
    if (!stats || stats->HideRowsCols == 0)
        return;
    const int mode = stats->HideRowsCols;
    bool anyRow = false;
    for (int r = RowCount_ - 1; r >= FirstDataRow_; --r) {
        bool heading = false;
        for (int c = 1; c < FirstDataCol_ && !heading; ++c)
            if (TMURResElem* elem = StoredElem(c, r))
                heading = elem->IsHeading();
        // Heading rows are not hidden, but they do not count towards anyRow either, so a table
        // left with headings alone is shown in full.
        if (heading)
            continue;
        if (LineIsEmpty(true, r, mode))
            SetRowHidden(r, true);
        else
            anyRow = true;
    }
    // With no row left to show, the flags of all data rows are cleared again, those set before
    // this call included.
    if (!anyRow)
        for (int r = FirstDataRow_; r < RowCount_; ++r)
            SetRowHidden(r, false);
    bool anyCol = false;
    for (int c = ColCount_ - 1; c >= FirstDataCol_; --c) {
        if (LineIsEmpty(false, c, mode))
            SetColHidden(c, true);
        else
            anyCol = true;
    }
    if (!anyCol)
        for (int c = FirstDataCol_; c < ColCount_; ++c)
            SetColHidden(c, false);
}

bool TMURRepElemTable::IsEditableCell(int col, int row) const
{
    auto* res = dynamic_cast<TMURRes*>(GetCellObject(col, row));
    return res && MURCellIsEditable(*res);
}

// Updates the visible data cells that depend on the edited one. Those that need no data are
// computed at once and copied into the grid; the others are marked not applicable and blanked, as
// their old values no longer hold.
void TMURRepElemTable::RecalcDependentCells(TMURRes* changed)
{
    if (!changed)
        return;
    const int cols = GetVisibleColCount(), rows = GetVisibleRowCount();
    for (int c = FirstDataCol_; c < cols; ++c)
        for (int r = FirstDataRow_; r < rows; ++r) {
            auto* res = dynamic_cast<TMURRes*>(GetCellObject(c, r));
            if (!res || res == changed || !MURCellDependsOnPlanCell(*res, *changed))
                continue;
            if (res->IsDataIndependent()) {
                res->Compute(nullptr);
                SetCellValue(c, r, res->Value);
            } else {
                res->NotApplicable = true;
                SetCellText(c, r, {});
                SetCellNumber(c, r, MUZEmptyValue);
            }
        }
}

// ---------------------------------------------------------------------------------------
// Neighbour search and significance

namespace {

// Whether two cells compute the same statistic kind: the same kind of the survey, or kinds of
// one class (a column or row percent that became a mean holds a mean kind of its own).
bool SameStatKind(const TMUZStat* a, const TMUZStat* b)
{
    return a == b || (a && b && &a->ClassType() == &b->ClassType());
}

} // namespace

// Steps from the cell to the first data cell with the same statistic kind and base option; that
// candidate alone decides between a neighbour and null. With both steps 0 the start cell is
// returned. outCol and outRow stay at the start unless a neighbour is found.
TMURRes* TMURRepElemTable::FindNeighbourResult(int col, int row, int stepCol, int stepRow,
                                               int& outCol, int& outRow) const
{
    outCol = col;
    outRow = row;
    auto* start = dynamic_cast<TMURRes*>(GetCellObject(col, row));
    if (stepCol == 0 && stepRow == 0)
        return start;
    if (!start)
        return nullptr;
    const int cols = GetVisibleColCount(), rows = GetVisibleRowCount();
    int c = col + stepCol, r = row + stepRow;
    for (; c >= FirstDataCol_ && c < cols && r >= FirstDataRow_ && r < rows; c += stepCol, r += stepRow) {
        auto* other = dynamic_cast<TMURRes*>(GetCellObject(c, r));
        if (!other || !SameStatKind(other->Stat, start->Stat) || other->BaseOpt != start->BaseOpt)
            continue;
        // Stepping along a row compares the column elements, along a column the row elements.
        const TMURResElemList& a = stepCol != 0 ? start->ColElems() : start->RowElems();
        const TMURResElemList& b = stepCol != 0 ? other->ColElems() : other->RowElems();
        if (a.Count() != b.Count())
            return nullptr;
        // Pairs are compared from the last element back. The first pair that restricts records may
        // differ; those after it must have the same parameter and index. From North, Men the cell
        // North, Women is a neighbour, since only the last pair differs; South, Women is not, as
        // the second restricting pair differs too.
        int restricting = 0;
        for (int k = a.Count() - 1; k >= 0; --k) {
            TMURResElem* ea = GetTargetElem(a.GetElem(k));
            TMURResElem* eb = GetTargetElem(b.GetElem(k));
            TMURPar* pa = ea ? ea->GetPar() : nullptr;
            TMURPar* pb = eb ? eb->GetPar() : nullptr;
            if (!pa || !pb || &pa->ClassType() != &pb->ClassType())
                return nullptr;
            if (!pa->ParClass().RestrictsRecords())
                continue;
            ++restricting;
            if (restricting >= 2 && (pa != pb || ea->GetIndex() != eb->GetIndex()))
                return nullptr;
        }
        outCol = c;
        outRow = r;
        return other;
    }
    return nullptr;
}

// Each cell's test searches through FindNeighbourResult in visible positions, so its outcome can
// depend on the current sort and hiding.
void TMURRepElemTable::TestSignificance()
{
    const int cols = GetVisibleColCount(), rows = GetVisibleRowCount();
    for (int c = 1; c < cols; ++c)
        for (int r = 1; r < rows; ++r)
            if (auto* res = dynamic_cast<TMURRes*>(GetCellObject(c, r)))
                MURCellTestSignificance(*res, c, r, *this);
}

// ---------------------------------------------------------------------------------------
// Comments

std::string TMURRepElemTable::GetComments(int style) const
{
    std::string text;
    if (LayerNSet)
        text += Tr(SMURTable_NotWeighted) + " = " +
                Format("%1.0n", {static_cast<double>(LayerNA)}, GetLangManager().FormatSettings()) +
                "\r\n\r\n";
    TMURRepElemAnalysis* analysis = GetAnalysis();
    if (!analysis)
        return text;
    TMURParList& list = analysis->ParList();
    // The placement is handed to every parameter for the questions and taken back on every way
    // out.
    struct TPlacementGuard {
        TMURParList& List;
        ~TPlacementGuard()
        {
            for (int i = 0; i < List.Count(); ++i) {
                TMURPar* par = List.GetPar(i);
                par->ColList = nullptr;
                par->RowList = nullptr;
                par->LayerList = nullptr;
                par->Selections = nullptr;
            }
        }
    } guard{list};
    // The guard already exists here, so an exception in a description also clears the pointers.
    // They are borrowed from the table and end up null, not at their earlier values.
    for (int i = 0; i < list.Count(); ++i) {
        TMURPar* par = list.GetPar(i);
        par->ColList = ColParams_.get();
        par->RowList = RowParams_.get();
        par->LayerList = LayerParams_.get();
        par->Selections = Selections_.get();
    }
    for (int i = 0; i < list.Count(); ++i) {
        TMURPar* par = list.GetPar(i);
        const bool inLines = ColParams_->IndexOf(par) >= 0 || RowParams_->IndexOf(par) >= 0;
        std::string line;
        // A parameter in the rows or columns is described in full if it allows that, one in the
        // layers by its selected item. A parameter in neither place adds no line.
        if (par->ShowsFullDescription() && inLines)
            line = par->GetDescription(style, -1);
        else if (LayerParams_->IndexOf(par) >= 0)
            line = par->GetItemDescription(style, Selections_->GetSelected(*par));
        if (!line.empty())
            text += line + "\r\n";
    }
    return text;
}
