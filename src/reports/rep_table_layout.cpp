// Placing parameters, laying a table out from them and building its grid: header texts, merge
// flags, header elements and the result cells of the data area.
#include "reports/rep_table.h"

#include "datakit/stat_kinds.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/press_pars.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table_text.h"
#include "results/gen_elems.h"
#include "results/res_cell.h"
#include "results/res_sort.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace {

// Both language parts take the same two arguments in the same order: the cell count, already
// turned into text by CalcLayout, and then the limit.
const char* const SMURTable_TooLarge =
    "<PLK>Tabela byłaby zbyt duża (%s komórek; najwyżej %s).<ENU>The table would be too large "
    "(%s cells; at most %s).";

// Restricting parameters are left out of the margin passes, and one at a deeper level keeps the
// levels before it from showing group heads.
bool Restricts(const TMURPar& par) { return par.ParClass().RestrictsRecords(); }

} // namespace

// The item grid of one parameter at one level for one set of options; every call of the level
// with the same options answers the same grid, so it is asked for once per build. Elements are
// created only when the build creates elements; each is owned by the first cell that takes it.
struct TMURRepElemTable::TLevelCache {
    // Count runs along the table's lines, Depth across the header. For rows BuildLevel crosses the
    // two over when it fills them, because the swapped dimensions come back exchanged.
    int Count = 0; // items
    int Depth = 0;
    // Flat grid in the same order as Raw, filled only in a run that writes texts. An empty string
    // stands for no label of its own.
    std::vector<std::string> Labels;
    // Runs parallel to Raw. An entry turns null once a cell has taken the element, while Raw keeps
    // the plain pointer for the cells that just refer to it.
    std::vector<std::unique_ptr<TMURResElem>> Elems; // not yet taken
    std::vector<TMURResElem*> Raw;
    // Set before the grid is asked for, so that a parameter that returns no grid is not asked
    // again.
    bool HasElems = false;
};

// Settings and caches of one walk through the levels of the rows or the columns. With neither
// CreateElements nor WriteTexts the walk is a count pass: it touches no cell and yields just the
// number of lines.
struct TMURRepElemTable::TBuildRun {
    bool Rows = false;
    bool CreateElements = false;
    bool WriteTexts = false;
    bool ShowCodes = false;
    // When false, the level of Stats is passed over, which gives margins that are not split by
    // statistic.
    bool IncludeStats = true;
    // Marks a margin pass: restricting parameters are passed over, and the items of Stats no
    // longer hand their statistic to the deeper levels.
    bool SkipRestricting = false;
    TMURParStats* Stats = nullptr;
    // A count pass stops walking once it passes the limit.
    std::int64_t Limit = MURMaxTableGridCells + 1;
    // The key holds the level, Listed, GroupHeads and Expansion. Codes and LabelOption are missing
    // from it because they are fixed for a run, so a cache must not be shared between runs.
    std::map<std::tuple<int, bool, bool, bool>, TLevelCache> Levels;
    // A count pass's lines of a level under a handed statistic, each counted once.
    std::map<std::pair<int, const TMUZStat*>, int> Sizes;
};

// ---------------------------------------------------------------------------------------
// Placement

void TMURRepElemTable::PlacePar(TMURParList& list, TMURPar* par, bool withAxes)
{
    // A null or empty parameter is ignored without notice, so callers need not test it first.
    if (!par || par->IsEmpty())
        return;
    list.AddRef(par);
    // Only a question split into its response axes asks for the parameters of its further
    // axes; a grid question left whole keeps its combined items in one parameter.
    if (!withAxes || !par->AxisParsPending)
        return;
    // Axis parameters go directly behind their parameter and in axis order: with the parameter at
    // 2, the first lands at 3 and the second at 4. The position advances only for an axis that
    // yields a parameter, so no gap arises.
    const int axes = par->GetExtraAxisCount();
    int at = list.IndexOf(par);
    for (int i = 1; i <= axes; ++i) {
        TMURPar* axisPar = par->CreateAxisPar(i);
        if (!axisPar)
            continue;
        list.InsertRef(++at, axisPar);
    }
}

void TMURRepElemTable::AddColParam(TMURPar* par, bool withAxes) { PlacePar(*ColParams_, par, withAxes); }
void TMURRepElemTable::AddRowParam(TMURPar* par, bool withAxes) { PlacePar(*RowParams_, par, withAxes); }
void TMURRepElemTable::AddLayerParam(TMURPar* par, bool withAxes)
{
    PlacePar(*LayerParams_, par, withAxes);
}

// Exchanges the lists without a third one. With columns A, B and row C, the columns grow to A, B,
// C, the rows become A, B, and the first two columns are then deleted, leaving C. At each step a
// parameter is still held by at least one of the lists.
void TMURRepElemTable::SwapRowAndColParams()
{
    TMURParList& cols = ColParams();
    TMURParList& rows = RowParams();
    const int formerCols = cols.Count();
    for (int i = 0; i < rows.Count(); ++i)
        cols.AddRef(rows.GetPar(i));
    rows.Clear();
    for (int i = 0; i < formerCols; ++i)
        rows.AddRef(cols.GetPar(i));
    // Index 0 is deleted repeatedly because the remaining entries move up after each deletion.
    for (int i = 0; i < formerCols; ++i)
        cols.Delete(0);
}

bool TMURRepElemTable::HasParamOfClass(const TQORClass& cls) const
{
    for (const TMURParList* list : {ColParams_.get(), RowParams_.get(), LayerParams_.get()})
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetPar(i)->ClassType().InheritsFrom(&cls))
                return true;
    return false;
}

// May answer null; GetStatsPar and BuildGrid both allow for a table without an analysis.
TMURRepElemAnalysis* TMURRepElemTable::GetAnalysis() const
{
    return TMURRepElemAnalysis::FindElemAnalysis(const_cast<TMURRepElemTable*>(this));
}

// Takes the first statistics parameter of the analysis's list, not of the table's own lists, so it
// can be found without being placed in the table. Callers compare the pointer with their placed
// parameters to see where it stands, and must expect null.
TMURParStats* TMURRepElemTable::GetStatsPar() const
{
    TMURRepElemAnalysis* analysis = GetAnalysis();
    if (!analysis)
        return nullptr;
    return static_cast<TMURParStats*>(
        analysis->ParList().FindNthOfClass(TMURParStats::MetaClass(), false, 0));
}

// ---------------------------------------------------------------------------------------
// Item options and depths

TMURItemFlags TMURRepElemTable::LevelOptions(bool rows, int level, const TMUZStat* handed) const
{
    // A row parameter's items run down a column, so rows are tested against the column direction
    // and columns against the row direction.
    const TMURParList& list = rows ? *RowParams_ : *ColParams_;
    const TMUZStatDirection dir = rows ? MUZDirCols : MUZDirRows;
    // Group heads are held back while a deeper level still restricts records.
    bool later = false;
    for (int m = level + 1; m < list.Count() && !later; ++m)
        later = Restricts(*list.GetPar(m));

    // Whether some relevant statistic summarises along the direction, and whether some fails to.
    bool anySummarises = false;
    bool anyFails = false;
    if (TMURParStats* stats = GetStatsPar()) {
        auto summarises = [&](int index, bool value) {
            return rows ? stats->SummarizesAlongCols(index, value)
                        : stats->SummarizesAlongRows(index, value);
        };
        // Three cases decide which statistics count. In a layer it is the selected one; below a
        // statistics level it is the one handed down; otherwise -1 asks over the whole list, and
        // then both flags can be true.
        if (LayerParams_->IndexOf(stats) >= 0) {
            const int selected = Selections_->GetSelected(*stats);
            anySummarises = summarises(selected, true);
            anyFails = summarises(selected, false);
        } else if (handed) {
            anySummarises = handed->SummarizesAlong(dir);
            anyFails = !anySummarises;
        } else {
            anySummarises = summarises(-1, true);
            anyFails = summarises(-1, false);
        }
    }

    TMURItemFlags flags;
    // With one statistic that summarises and one that does not, both group heads and listed items
    // appear. If all of them summarise, only the heads remain. Without a statistics parameter both
    // flags stay false, so the items are listed and no heads are shown.
    flags.GroupHeads = !later && anySummarises;
    flags.Listed = !(!later && flags.GroupHeads && !anyFails);
    // Press titles are split by weekday when an indicator that uses days is shown.
    bool days = false;
    for (int i = 0; i < LayerParams_->Count() && !days; ++i)
        if (auto* inds = dynamic_cast<TMURParPressInds*>(LayerParams_->GetPar(i)))
            days = inds->IndicatorUsesDays(Selections_->GetSelected(*inds));
    // A layer shows one selected indicator, whereas a parameter placed in rows or columns shows
    // its whole list, hence -1 here.
    for (const TMURParList* placed : {ColParams_.get(), RowParams_.get()})
        for (int i = 0; i < placed->Count() && !days; ++i)
            if (auto* inds = dynamic_cast<TMURParPressInds*>(placed->GetPar(i)))
                days = inds->IndicatorUsesDays(-1);
    flags.Expansion = days;
    return flags;
}

// Header rows taken by one column parameter, 0 for an index out of range. No statistic is handed
// in, so the depth is judged over the whole statistics list or the layer's selection.
int TMURRepElemTable::GetColParDepth(int index) const
{
    if (index < 0 || index >= ColParams_->Count())
        return 0;
    const TMURItemFlags flags = LevelOptions(false, index, nullptr);
    return std::max(ColParams_->GetPar(index)->GetItemDims(flags.Listed, flags.GroupHeads,
                                                          flags.Expansion)
                        .Depth,
                    0);
}

// Row counterpart of GetColParDepth. In the swapped grid the header depth is the Count member, not
// Depth.
int TMURRepElemTable::GetRowParDepth(int index) const
{
    if (index < 0 || index >= RowParams_->Count())
        return 0;
    return std::max(RowParams_->GetPar(index)->GetItemDimsSwapped(LevelOptions(true, index, nullptr)).Count, 0);
}

namespace {

int ParAt(int line, bool exact, int count, const std::function<int(int)>& depth)
{
    int start = 1;
    for (int k = 0; k < count; ++k) {
        const int d = depth(k);
        if (d > 0 && line >= start && line < start + d && (!exact || line == start + d - 1))
            return k;
        start += d;
    }
    return -1;
}

} // namespace

int TMURRepElemTable::GetColParAt(int headerRow, bool exact) const
{
    return ParAt(headerRow, exact, ColParams_->Count(), [&](int k) { return GetColParDepth(k); });
}

int TMURRepElemTable::GetRowParAt(int headerCol, bool exact) const
{
    return ParAt(headerCol, exact, RowParams_->Count(), [&](int k) { return GetRowParDepth(k); });
}

// ---------------------------------------------------------------------------------------
// The level builder

int TMURRepElemTable::BuildLevel(TBuildRun& run, const TMUZStat* handed, int level,
                                 int firstLine, int current)
{
    const TMURParList& list = run.Rows ? *RowParams_ : *ColParams_;
    // Past the last level nothing is used up; the caller sees the unchanged line and gives its
    // item one line.
    if (level >= list.Count())
        return current;
    TMURPar* par = list.GetPar(level);
    // A level passed over takes no header line: firstLine goes on unchanged.
    if ((run.SkipRestricting && Restricts(*par)) || (par == run.Stats && !run.IncludeStats))
        return BuildLevel(run, handed, level + 1, firstLine, current);

    const bool writing = run.WriteTexts || run.CreateElements;
    // A level is met again under every item of the levels before it, and a count pass finds
    // the same lines there each time (what a level holds depends on the level and the handed
    // statistic alone): they are counted once, so that a parameter placed many times costs its
    // levels, not the product of their items.
    const std::pair<int, const TMUZStat*> sizeKey{level, handed};
    if (!writing)
        if (const auto known = run.Sizes.find(sizeKey); known != run.Sizes.end())
            return current + known->second;
    // Sizes holds the difference from this start and not an end line, because the same level is
    // met again from other starting lines.
    const int start = current;

    TMURItemFlags flags = LevelOptions(run.Rows, level, handed);
    flags.Codes = run.ShowCodes;
    flags.LabelOption = run.SkipRestricting;
    TLevelCache& cache =
        run.Levels[std::make_tuple(level, flags.Listed, flags.GroupHeads, flags.Expansion)];
    // Stands for "not asked yet". A parameter whose dimensions really are 0 and 0 passes this test
    // again and is simply asked once more.
    if (cache.Labels.empty() && cache.Count == 0 && cache.Depth == 0) {
        if (run.Rows) {
            // Count and Depth change places here, so that the code below can treat Count as items
            // and Depth as header lines for both directions.
            const TMURItemDims dims = par->GetItemDimsSwapped(flags);
            cache.Depth = std::max(dims.Count, 0);
            cache.Count = std::max(dims.Depth, 0);
        } else {
            const TMURItemDims dims = par->GetItemDims(flags.Listed, flags.GroupHeads, flags.Expansion);
            cache.Count = std::max(dims.Count, 0);
            cache.Depth = std::max(dims.Depth, 0);
        }
        if (run.WriteTexts && cache.Count > 0)
            cache.Labels = run.Rows ? par->GetItemLabelGridSwapped(flags) : par->GetItemLabelGrid(flags);
    }
    if (run.CreateElements && !cache.HasElems && cache.Count > 0) {
        cache.HasElems = true;
        std::unique_ptr<TMURResElemBasicList> grid =
            run.Rows ? par->CreateResElemGridSwapped(flags)
                     : par->CreateResElemGrid(flags.Listed, flags.GroupHeads, flags.Expansion);
        // Extract hands over ownership. An object of another class is destroyed with item, but its
        // null still goes into both vectors, since a dropped entry would shift the positions of
        // those after it.
        if (grid)
            while (grid->Count() > 0) {
                std::unique_ptr<TQORObject> item = grid->Extract(0);
                auto* elem = dynamic_cast<TMURResElem*>(item.get());
                if (elem)
                    item.release();
                cache.Elems.emplace_back(elem);
                cache.Raw.push_back(elem);
            }
    }
    const int n = cache.Count;
    const int d = cache.Depth;
    // Position of (item, depth) in the parameter's grid: items outer in the column grid, the
    // depth outer in the swapped grid of the rows.
    auto at = [&](int i, int r) {
        // With 3 items and depth 2, item 1 at depth 1 is entry 1 * 2 + 1 = 3 for columns and 1 * 3
        // + 1 = 4 for rows.
        return static_cast<std::size_t>(run.Rows ? r * n + i : i * d + r);
    };
    auto cell = [&](int line, int header) -> TMURTableCell& {
        return run.Rows ? StoredCell(header, line) : StoredCell(line, header);
    };

    // A parameter without items still takes its one line and builds its deeper levels once,
    // but that pass writes no label and takes no element.
    const int passes = std::max(n, 1);
    for (int i = 0; i < passes; ++i) {
        const TMUZStat* stat = handed;
        // Items of the statistics parameter match its statistics by index. The one found here is
        // handed down and can change the flags, and so the number of lines, of the deeper levels.
        if (par == run.Stats && !run.SkipRestricting && i < n && i < run.Stats->Stats.Count())
            stat = run.Stats->Stats.GetItem(i);
        // The deeper levels go first, because the number of lines they use is the span that this
        // item's header cells must cover.
        int next = BuildLevel(run, stat, level + 1, firstLine + d, current);
        // Nothing below used a line, so the item gets one of its own; without this, the items
        // would be written over each other.
        if (next == current)
            next = current + 1;
        if (writing && n > 0) {
            for (int j = current; j < next; ++j)
                for (int r = 0; r < d; ++r) {
                    const int header = firstLine + r;
                    // Outside the grid StoredCell returns a shared spare cell, so such positions
                    // are skipped and neither linked by merge flags nor given an element to own.
                    if (!InGrid(run.Rows ? header : j, run.Rows ? j : header))
                        continue;
                    TMURTableCell& target = cell(j, header);
                    if (run.WriteTexts) {
                        const std::size_t k = at(i, r);
                        // Only the first line of a span carries the label. The lines after it stay
                        // blank, which makes them join the cell before.
                        const std::string label =
                            j == current && k < cache.Labels.size() ? cache.Labels[k] : std::string();
                        if (!label.empty())
                            target.Text = label;
                        else if (j - 1 >= 1) {
                            TMURTableCell& before = cell(j - 1, header);
                            (run.Rows ? before.MergedBelow : before.MergedRight) = true;
                        }
                    }
                    if (run.CreateElements) {
                        // The span's first cell owns the element; the rest of the span, and
                        // later spans of the level, refer to it.
                        const std::size_t k = at(i, r);
                        if (k < cache.Raw.size() && cache.Raw[k]) {
                            target.Object = cache.Raw[k];
                            if (j == current && cache.Elems[k])
                                target.Owned = std::move(cache.Elems[k]);
                        }
                    }
                }
        }
        current = next;
        // Leaving here skips the entry into Sizes, so a count cut off at the limit is not
        // remembered as a level's full size. The outer levels see the same excess and stop as
        // well.
        if (!writing && current > run.Limit)
            return current;
    }
    if (!writing)
        run.Sizes.emplace(sizeKey, current - start);
    return current;
}

// ---------------------------------------------------------------------------------------
// Layout

void TMURRepElemTable::LayoutCounts(std::int64_t& marginCols, std::int64_t& dataCols,
                                    std::int64_t& marginRows, std::int64_t& dataRows,
                                    int& colDepth, int& rowDepth, int& marginColDepth,
                                    int& marginRowDepth)
{
    // Depths are summed per parameter, while line counts come from count passes of BuildLevel, so
    // that the sizes follow the same walk that later writes the headers.
    TMURParStats* stats = GetStatsPar();
    colDepth = 0;
    rowDepth = 0;
    for (int k = 0; k < ColParams_->Count(); ++k)
        colDepth += GetColParDepth(k);
    for (int k = 0; k < RowParams_->Count(); ++k)
        rowDepth += GetRowParDepth(k);

    auto count = [&](bool rows, bool skip, bool includeStats) {
        TBuildRun run;
        run.Rows = rows;
        run.Stats = stats;
        run.SkipRestricting = skip;
        run.IncludeStats = includeStats;
        return static_cast<std::int64_t>(BuildLevel(run, nullptr, 0, 1, 0));
    };
    auto margins = [&](bool rows, std::int64_t& lines, int& depth) {
        lines = 0;
        depth = 0;
        const TMURParList& list = rows ? *RowParams_ : *ColParams_;
        bool anyRestricts = false;
        for (int k = 0; k < list.Count(); ++k)
            anyRestricts = anyRestricts || Restricts(*list.GetPar(k));
        // Margins need a statistics parameter, the margin switch for the direction and at least
        // one restricting parameter. Without one of these, lines and depth stay 0.
        if (!stats || !(rows ? stats->ColMargins : stats->RowMargins) || !anyRestricts)
            return;
        // The margin keeps its statistics level unless all statistics lie along the direction; in
        // that case one undivided margin serves them.
        const bool split = !stats->Stats.AllAlong(rows ? MUZDirCols : MUZDirRows);
        // If the margin pass finds no level to walk, the margin still takes one line.
        lines = std::max<std::int64_t>(count(rows, true, split), 1);
        for (int k = 0; k < list.Count(); ++k) {
            const TMURPar* par = list.GetPar(k);
            // Must pass over the same levels as the count pass above, or the depth would not fit
            // the lines counted.
            if (Restricts(*par) || (par == stats && !split))
                continue;
            depth += rows ? GetRowParDepth(k) : GetColParDepth(k);
        }
        // The extra line is for the margin caption, which stands before the margin's levels:
        // depths 2 and 1 give 4. With no level left the depth stays 0.
        if (depth > 0)
            ++depth;
    };
    margins(false, marginCols, marginColDepth);
    margins(true, marginRows, marginRowDepth);
    dataCols = std::max<std::int64_t>(count(false, false, true), 1);
    dataRows = std::max<std::int64_t>(count(true, false, true), 1);
}

// Works in local 64-bit values and assigns the members only after the size test, so a layout that
// is refused leaves the former one as it was.
void TMURRepElemTable::CalcLayout()
{
    std::int64_t marginCols = 0, dataCols = 1, marginRows = 0, dataRows = 1;
    int colDepth = 0, rowDepth = 0, marginColDepth = 0, marginRowDepth = 0;
    LayoutCounts(marginCols, dataCols, marginRows, dataRows, colDepth, rowDepth, marginColDepth,
                 marginRowDepth);
    const std::int64_t firstCol = rowDepth + 1;
    const std::int64_t firstRow = colDepth + 1;
    const std::int64_t cols = std::max<std::int64_t>(firstCol + marginCols + dataCols, 2);
    const std::int64_t rows = std::max<std::int64_t>(firstRow + marginRows + dataRows, 2);
    // The sides are tested before the product, so the multiplication is reached only with two
    // factors that are within the limit.
    const bool tooLarge = cols > MURMaxTableGridCells || rows > MURMaxTableGridCells ||
                          cols * rows > MURMaxTableGridCells;
    if (tooLarge) {
        // A count pass stops once it is past the limit, so for a side that is too long the real
        // total is unknown and the text says just "more than the limit".
        const std::string cells = cols > MURMaxTableGridCells || rows > MURMaxTableGridCells
                                      ? std::string("> ") + std::to_string(MURMaxTableGridCells)
                                      : std::to_string(cols * rows);
        throw EMURTableLayout(SMURTable_TooLarge, {cells, std::to_string(MURMaxTableGridCells)});
    }
    FirstDataCol_ = static_cast<std::int32_t>(firstCol);
    FirstDataRow_ = static_cast<std::int32_t>(firstRow);
    MarginCols_ = static_cast<std::int32_t>(marginCols);
    MarginRows_ = static_cast<std::int32_t>(marginRows);
    MarginColDepth_ = marginColDepth;
    MarginRowDepth_ = marginRowDepth;
    DataColCount_ = static_cast<std::int32_t>(dataCols);
    DataRowCount_ = static_cast<std::int32_t>(dataRows);
    ColCount_ = static_cast<std::int32_t>(cols);
    RowCount_ = static_cast<std::int32_t>(rows);
}

// ---------------------------------------------------------------------------------------
// Grid cells

bool TMURRepElemTable::InGrid(int col, int row) const
{
    // The size test also answers false while the counts are already those of a new layout and the
    // cells still those of the old one, as between CalcLayout and the resize in BuildGrid.
    return col >= 0 && row >= 0 && col < ColCount_ && row < RowCount_ &&
           Cells_.size() == static_cast<std::size_t>(ColCount_) * static_cast<std::size_t>(RowCount_);
}

TMURTableCell& TMURRepElemTable::StoredCell(int col, int row)
{
    // A position outside yields a spare cell, emptied at each such call. What is written to it is
    // lost, and a reference kept from an earlier call sees it emptied.
    if (!InGrid(col, row)) {
        static TMURTableCell outside;
        outside = TMURTableCell();
        return outside;
    }
    // Cells are stored column by column: with 10 rows, column 2 and row 3 is entry 23.
    return Cells_[static_cast<std::size_t>(col) * static_cast<std::size_t>(RowCount_) +
                  static_cast<std::size_t>(row)];
}

const TMURTableCell& TMURRepElemTable::StoredCell(int col, int row) const
{
    return const_cast<TMURRepElemTable*>(this)->StoredCell(col, row);
}

// Object holds header elements as well as results, so the cast decides: a header cell or an empty
// cell gives null here, just as a result cell does in StoredElem.
TMURRes* TMURRepElemTable::StoredResult(int col, int row) const
{
    if (!InGrid(col, row))
        return nullptr;
    return dynamic_cast<TMURRes*>(StoredCell(col, row).Object);
}

TMURResElem* TMURRepElemTable::StoredElem(int col, int row) const
{
    if (!InGrid(col, row))
        return nullptr;
    return dynamic_cast<TMURResElem*>(StoredCell(col, row).Object);
}

// Drops the objects but leaves texts, values and merge flags in place; BuildGrid replaces the
// cells themselves afterwards.
void TMURRepElemTable::FreeCells()
{
    // Result cells refer to the header elements: they go first.
    for (TMURTableCell& cell : Cells_)
        if (dynamic_cast<TMURRes*>(cell.Object)) {
            cell.Owned.reset();
            cell.Object = nullptr;
        }
    // Several cells of a span point to an element that one of them owns. The first loop inspects
    // the objects through these pointers and so must be finished before an element is destroyed;
    // this loop only clears them.
    for (TMURTableCell& cell : Cells_) {
        cell.Owned.reset();
        cell.Object = nullptr;
    }
}

void TMURRepElemTable::ReleaseCells()
{
    // The cells go before the layer elements, because the results in them hold references to those
    // elements.
    FreeCells();
    LayerElems_.clear();
    ValuesLoaded = false;
}

void TMURRepElemTable::SetLayerNA(std::int32_t n)
{
    // Both setters raise the same flag, so LayerNSet alone does not tell which of LayerNA and
    // LayerNW was given.
    LayerNA = n;
    LayerNSet = true;
}

void TMURRepElemTable::SetLayerNW(double x)
{
    LayerNW = x;
    LayerNSet = true;
}

// ---------------------------------------------------------------------------------------
// Headers

void TMURRepElemTable::ClearHeaderTexts()
{
    // Starts at 1 in both directions, which spares the grid labels in column 0 and row 0. The two
    // loops cover the row headers and then the column headers.
    for (int col = 1; col < FirstDataCol_ && col < ColCount_; ++col)
        for (int row = 1; row < RowCount_; ++row)
            StoredCell(col, row).Text.clear();
    for (int row = 1; row < FirstDataRow_ && row < RowCount_; ++row)
        for (int col = 1; col < ColCount_; ++col)
            StoredCell(col, row).Text.clear();
}

// Writes the headers of one direction in two walks: the margin lines first, under a caption of
// their own, then the data lines behind them. The members set by CalcLayout and cells of matching
// size must be in place.
void TMURRepElemTable::BuildHeaders(bool rows, bool createElements)
{
    TMURParStats* stats = GetStatsPar();
    const int margins = rows ? MarginRows_ : MarginCols_;
    const int firstData = rows ? FirstDataRow_ : FirstDataCol_;
    const int firstHeader = 1;
    auto cell = [&](int line, int header) -> TMURTableCell& {
        return rows ? StoredCell(header, line) : StoredCell(line, header);
    };
    auto newRun = [&] {
        TBuildRun run;
        run.Rows = rows;
        run.CreateElements = createElements;
        run.WriteTexts = true;
        run.Stats = stats;
        run.ShowCodes = stats && stats->GetShowCodesForMeans();
        return run;
    };
    const int headerDepth = rows ? RowHeaderDepth() : ColHeaderDepth();
    // The caption needs the first header line, so without header depth no margin header is
    // written.
    if (margins > 0 && stats && headerDepth >= 1) {
        const TMUZStatDirection dir = rows ? MUZDirCols : MUZDirRows;
        // The caption is the N text if the layer's selected statistic lies along the direction, or
        // if all statistics do; otherwise it is the total text.
        bool nLabel = false;
        if (LayerParams_->IndexOf(stats) >= 0) {
            const int selected = Selections_->GetSelected(*stats);
            nLabel = selected >= 0 && selected < stats->Stats.Count() &&
                     stats->Stats.GetItem(selected)->IsAlong(dir);
        }
        if (!nLabel)
            nLabel = stats->Stats.AllAlong(dir);
        const bool split = !nLabel;
        cell(firstData, firstHeader).Text = nLabel ? MURTableText(SMURTable_MarginN) : MURTableText(SMURTable_MarginTotal);
        // Each margin line owns an element of its own, unlike item spans, which share one. The
        // lines are merged under the caption written on the first; the last is not marked, or it
        // would merge into the data.
        for (int m = 0; m < margins; ++m) {
            TMURTableCell& target = cell(firstData + m, firstHeader);
            if (createElements) {
                auto element = std::make_unique<TMURResMargins>(Survey());
                target.Object = element.get();
                target.Owned = std::move(element);
            }
            if (m + 1 < margins)
                (rows ? target.MergedBelow : target.MergedRight) = true;
        }
        TBuildRun run = newRun();
        // Starts one header line deeper, below the caption. The result of the walk is not needed,
        // as the number of margin lines is already fixed by the layout.
        run.SkipRestricting = true;
        run.IncludeStats = split;
        BuildLevel(run, nullptr, 0, firstHeader + 1, firstData);
        for (int m = 0; m < margins; ++m)
            for (int h = firstHeader; h <= headerDepth - 1; ++h) {
                TMURTableCell& here = cell(firstData + m, h);
                if (!cell(firstData + m, h + 1).Object)
                    (rows ? here.MergedRight : here.MergedBelow) = true;
            }
    }
    // A new run is needed: the margin walk cached grids made with LabelOption, and their elements
    // are already owned by margin cells.
    TBuildRun run = newRun();
    BuildLevel(run, nullptr, 0, firstHeader, firstData + margins);
}

void TMURRepElemTable::BuildColHeaders(bool createElements) { BuildHeaders(false, createElements); }
void TMURRepElemTable::BuildRowHeaders(bool createElements) { BuildHeaders(true, createElements); }

void TMURRepElemTable::SetGridLabels()
{
    for (int row = 1; row < RowCount_; ++row)
        StoredCell(0, row).Text = std::to_string(row);
    for (int col = 1; col < ColCount_; ++col) {
        std::string letters;
        // Letters count from 1 without a zero, hence n - 1 in both places: column 26 gives Z, 27
        // gives AA and 28 gives AB.
        for (int n = col; n > 0; n = (n - 1) / 26)
            letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
        StoredCell(col, 0).Text = letters;
    }
}

void TMURRepElemTable::ResizeWidthsAndHeights()
{
    // Keeps the sizes already set, cuts off surplus ones and repeats the last for new lines: 64
    // and 80 grown to four columns give 64, 80, 80, 80. The given first size is used only for an
    // empty list.
    auto grow = [](std::vector<std::int32_t>& sizes, int count, std::int32_t first) {
        const auto n = static_cast<std::size_t>(std::max(count, 0));
        if (sizes.size() >= n) {
            sizes.resize(n);
            return;
        }
        if (sizes.empty() && n > 0)
            sizes.push_back(first);
        while (sizes.size() < n)
            sizes.push_back(sizes.back());
    };
    grow(ColWidths, ColCount_, 64);
    grow(RowHeights, RowCount_, 16);
}

// ---------------------------------------------------------------------------------------
// Building

void TMURRepElemTable::BuildGrid(bool resetValues)
{
    if (TMURRepElemAnalysis* analysis = GetAnalysis())
        analysis->ParList().NotifyParListChanged();

    // Values and hidden flags that stay, by stored position.
    const int oldCols = ColCount_, oldRows = RowCount_;
    // Copied out before CalcLayout changes the counts. If the cells do not match the old counts
    // the list stays empty, and no value is put back later.
    std::vector<double> oldValues;
    if (!resetValues && Cells_.size() == static_cast<std::size_t>(oldCols) * static_cast<std::size_t>(oldRows)) {
        oldValues.reserve(Cells_.size());
        for (const TMURTableCell& cell : Cells_)
            oldValues.push_back(cell.Value);
    }

    // A refused layout raises here, before anything is freed.
    CalcLayout();

    // The old results refer to header and layer elements, so the cells are freed before the layer
    // elements.
    FreeCells();
    LayerElems_.clear();
    // One entry goes in for each layer parameter, null if it has no typed element, so that
    // positions in LayerElems_ match those in LayerParams_.
    for (int i = 0; i < LayerParams_->Count(); ++i) {
        TMURPar* par = LayerParams_->GetPar(i);
        std::unique_ptr<TMURResElem> elem;
        if (par->GetCount() > 0) {
            std::unique_ptr<TMURResElemBasic> basic = par->CreateResElemAt(Selections_->GetSelected(*par));
            if (auto* typed = dynamic_cast<TMURResElem*>(basic.get())) {
                basic.release();
                elem.reset(typed);
            }
        }
        LayerElems_.push_back(std::move(elem));
    }

    // Clearing first makes every cell a new one; a resize alone would carry old texts and merge
    // flags into the new layout.
    Cells_.clear();
    Cells_.resize(static_cast<std::size_t>(ColCount_) * static_cast<std::size_t>(RowCount_));
    if (resetValues) {
        ColHidden_.assign(static_cast<std::size_t>(ColCount_), 0);
        RowHidden_.assign(static_cast<std::size_t>(RowCount_), 0);
        ValuesLoaded = false;
        WidthsStored = false;
    } else {
        // Values return to the same column and row, not the same entry. The old row count is the
        // stride for reading: column 2, row 3 was entry 23 with 10 rows and is entry 27 with 12.
        for (int col = 0; col < std::min(oldCols, ColCount_) && !oldValues.empty(); ++col)
            for (int row = 0; row < std::min(oldRows, RowCount_); ++row)
                StoredCell(col, row).Value =
                    oldValues[static_cast<std::size_t>(col) * static_cast<std::size_t>(oldRows) +
                              static_cast<std::size_t>(row)];
        // Hidden flags stay with their line numbers, and lines that are new start out shown.
        ColHidden_.resize(static_cast<std::size_t>(ColCount_), 0);
        RowHidden_.resize(static_cast<std::size_t>(RowCount_), 0);
    }
    SortParams_->Reset(true, true, ColCount_, RowCount_, false);
    // The keys stay; the lines they were resolved to belong to the old layout, and none of the
    // new one is theirs until the keys are applied to it (a layout built and not computed, under
    // the calculation lock, is not sorted).
    for (TMURSortDataInfoList* keys : {SortParams_->ColKeys.get(), SortParams_->RowKeys.get()})
        for (int i = 0; i < keys->Count(); ++i)
            keys->GetSortDataInfo(i)->MatchedLine = -1;
    VisibleDirty_ = true;

    ClearHeaderTexts();
    // Headers must be built with their elements before the result loop below, which collects them
    // from the header cells.
    BuildRowHeaders(true);
    BuildColHeaders(true);

    TMURRepElemAnalysis* analysis = GetAnalysis();
    TMUZWeight* weight = analysis ? analysis->ParList().Weight : nullptr;
    TMURDataBasedOn* basedOn = analysis ? analysis->ParList().DataBasedOn : nullptr;
    TMUBSurvey* survey = Survey();
    // Covers the margin lines too, since they lie between the first data line and the data proper.
    // The column's elements are gathered once and used for all its rows.
    for (int col = FirstDataCol_; col < ColCount_; ++col) {
        std::vector<TMURResElem*> colElems;
        bool colCaptionOnly = false;
        for (int row = 0; row < FirstDataRow_; ++row)
            if (TMURResElem* elem = StoredElem(col, row)) {
                colElems.push_back(elem);
                colCaptionOnly = colCaptionOnly || elem->IsCaptionOnly();
            }
        for (int row = FirstDataRow_; row < RowCount_; ++row) {
            // A line headed by a caption-only element gets no result in its cells; the same holds
            // for rows below.
            if (colCaptionOnly)
                continue;
            std::vector<TMURResElem*> rowElems;
            bool captionOnly = false;
            for (int hc = 0; hc < FirstDataCol_ && !captionOnly; ++hc)
                if (TMURResElem* elem = StoredElem(hc, row)) {
                    rowElems.push_back(elem);
                    captionOnly = elem->IsCaptionOnly();
                }
            if (captionOnly)
                continue;
            // The result gets references, because one header element serves many cells. The
            // elements stay owned by the header cells and LayerElems_, which must therefore
            // outlive the results.
            auto res = std::make_unique<TMURRes>(survey, weight, basedOn);
            for (TMURResElem* elem : colElems)
                res->AddColElem(std::make_unique<TMURResElemRef>(survey, elem));
            for (TMURResElem* elem : rowElems)
                res->AddRowElem(std::make_unique<TMURResElemRef>(survey, elem));
            for (const auto& layer : LayerElems_)
                if (layer)
                    res->AddLayerElem(std::make_unique<TMURResElemRef>(survey, layer.get()));
            res->SubstituteStat();
            TMURTableCell& cell = StoredCell(col, row);
            // A result that does not depend on data is finished here, without records. The others
            // leave with an empty text and with the value put back above, if there was one.
            if (res->IsDataIndependent()) {
                res->Compute(nullptr);
                cell.Value = res->Value;
                cell.Text = MURCellDisplayText(*res, res->Value);
            }
            // The pointer is taken before the move, which leaves res empty.
            cell.Object = res.get();
            cell.Owned = std::move(res);
        }
    }
}
