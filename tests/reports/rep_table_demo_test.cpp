// A table of the demo survey laid out from the program's own parameters, computed and shown:
// every cell's value, flags and text against a direct pass over the decoded columns, and the
// header texts.
#include "rep_table_fixture.h"

#include "datakit/questions.h"
#include "datakit/responses.h"
#include "datakit/storage/recsets.h"
#include "datakit/undefined_values.h"
#include "deflang/def_scanner.h"
#include "framework/lang.h"
#include "parameters/base_par.h"
#include "parameters/question_par.h"
#include "parameters/waves_par.h"
#include "reports/rep_table_calc.h"
#include "results/res_sort.h"
#include "results/selectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

// What a cell must hold.
struct TExpected {
    double Value = 0;
    // Such a cell stores MUZMissingValue and shows "--".
    bool NotComputable = false;
    // Such a cell stores MUZEmptyValue and shows nothing.
    bool NotApplicable = false;
    // The text then comes from FormatBaseValue and not from the statistic of the column, although
    // the column is one of percentages or means.
    bool ShowsBase = false; // the value is a record count shown as a base
};

class RepTableDemo : public ::testing::Test {
protected:
    // The waves parameter with the items w1 and w2.
    TMURParWaves& Waves()
    {
        // The text is the body of a definition without its opening words. NextToken makes the
        // first token current before ReadBody takes over, and the parameter then owns the
        // selection that was read.
        auto& waves = F.New<TMURParWaves>();
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>("list = w1, w2; end;", &msgs);
        scanner->NextToken();
        auto selection = std::make_unique<TMURSubParWaves>(&F.Survey, &waves);
        selection->ReadBody(*scanner, &F.Survey);
        EXPECT_EQ(msgs.Count(), 0);
        waves.SubPars().AddNew(std::move(selection));
        return waves;
    }
    // One value per record in record order, so the same index in two columns means the same
    // respondent. The vector is sized beforehand because ReadColumn fills the space it is given.
    std::vector<double> Column(const char* name) const
    {
        TMUBRecset* recset = F.Survey.RecsetList()[0];
        std::vector<double> values(static_cast<std::size_t>(recset->GetRecCount()));
        recset->ReadColumn(name, values);
        return values;
    }

    ScopedLanguage English{"enu"};
    TTableFixture F{DemoReportSurvey()};
};

// The table is computed by the program, then each expected cell is worked out again by plain loops
// over the columns, with no use of the table's own masks or groups. The grid sizes are asserted
// before the comparison, since the arithmetic that turns a column and row into a region,
// statistic, sex and line relies on them.
TEST_F(RepTableDemo, EveryCellEqualsADirectPass)
{
    auto& sex = F.Question({"sex"});
    auto& lines = F.Question({"agegrp", "tvhours"});
    auto& region = F.Question({"region"});
    TMURParStats& stats =
        F.Stats({&TMUZStatCntW::Class(), &TMUZStatPctCol::Class(), &TMUZStatMeanCol::Class()});
    // The margins add one total row at the top of the data and one total column for each of the
    // three statistics at its left.
    stats.RowMargins = true;
    stats.ColMargins = true;
    // The direct pass takes its column bases over all records of the sex and region, also those
    // with no defined age or hours, which goes with this setting.
    stats.ExcludeSysMis = false;
    // The expected texts are built from the value and its percent sign alone, so both significance
    // options are off.
    stats.SigPct = false;
    stats.SigMeans = false;
    auto& waves = Waves();
    F.Table->AddRowParam(&sex, false);
    F.Table->AddRowParam(&lines, false);
    F.Table->AddColParam(&region, false);
    F.Table->AddColParam(&stats, false);
    F.Table->AddLayerParam(&waves, false);
    // The items: the other waves together, then each wave.
    ASSERT_EQ(waves.GetCount(), 3);
    ASSERT_EQ(waves.GetItemLabelAt(2), "Wave 2 (Jul-Dec 2024)");
    F.Table->Selections().SetSelected(waves, 2);
    F.Table->BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);
    // ---- the direct pass ----
    TMUBRecset* recset = F.Survey.RecsetList()[0];
    const std::vector<double> sexCol = Column("sex"), age = Column("age"), regionCol = Column("region"),
                              hours = Column("tvhours"), weight = Column("weight");
    const std::size_t n = sexCol.size();
    ASSERT_GE(recset->GetBlockCount(), 2);
    // Blocks are numbered from 0 and layer items have the combined "other waves" item in front, so
    // selected item 2 corresponds to block 1.
    const TMUBCaseRange wave2 = recset->GetBlockRange(1);
    // Both ends of the range belong to the wave.
    auto inLayer = [&](std::size_t i) {
        return static_cast<std::int32_t>(i) >= wave2.First && static_cast<std::int32_t>(i) <= wave2.Last;
    };
    // A record without a defined weight adds nothing to weighted sums, but the plain count below
    // still includes it. Bases and weighted counts can therefore differ for the same records.
    auto w = [&](std::size_t i) { return IsDefinedValue(weight[i]) ? weight[i] : 0.0; };
    using TPred = std::function<bool(std::size_t)>;
    auto sumW = [&](const TPred& p) {
        double s = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (inLayer(i) && p(i))
                s += w(i);
        return s;
    };
    auto count = [&](const TPred& p) {
        double c = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (inLayer(i) && p(i))
                c += 1;
        return c;
    };
    // The row lines: per age group its range; per TV-hours value (distinct values of the
    // column within 0..24, ascending) that value.
    const std::pair<double, double> ages[] = {{15, 24}, {25, 34}, {35, 44}, {45, 59}, {60, 1e300}};
    std::set<double> distinct;
    for (double h : hours)
        if (IsDefinedValue(h) && h >= 0 && h <= 24)
            distinct.insert(h);
    const std::vector<double> hourValues(distinct.begin(), distinct.end());
    // The age groups are of an ordinal question: their responses give no values for means.
    TMUZQuestion* agegrp = F.Survey.Data()->FindQuestion("agegrp", false);
    for (int i = 0; i < agegrp->Responses().GetCount(); ++i) {
        if (auto* r = dynamic_cast<TMUZResponse*>(agegrp->Responses().GetItem(i))) {
            ASSERT_TRUE(r->HasAttr(MUZAttr_NoMean));
        }
    }

    struct TLine {
        TPred Select;
        // A mean belongs to a whole question and is shown on its first line only. The first age
        // line is 0 and the first hours line is 1; the remaining lines of both questions are 2.
        int Mean; // 0: no value at all (not computable), 1: TV hours, 2: not applicable
    };
    std::vector<TLine> itemLines;
    for (std::size_t a = 0; a < 5; ++a) {
        const auto [lo, hi] = ages[a];
        itemLines.push_back({[&age, lo, hi](std::size_t i) { return IsDefinedValue(age[i]) && age[i] >= lo && age[i] <= hi; },
                             a == 0 ? 0 : 2});
    }
    for (std::size_t j = 0; j < hourValues.size(); ++j) {
        const double v = hourValues[j];
        // Exact comparison of doubles is enough here, because v was taken from this same column.
        // It is captured by value, as the predicate outlives the pass of the loop that made it.
        itemLines.push_back({[&hours, v](std::size_t i) { return hours[i] == v; }, j == 0 ? 1 : 2});
    }

    // Weighted mean over the valid hours of the records in the base. Hours 2 and 5 with weights 1
    // and 3 give (2 + 15) / 4 = 4.25. A total weight under 1e-8 counts as no data, which also
    // avoids dividing by zero.
    auto meanOf = [&](const TPred& base) {
        double sx = 0, nw = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (inLayer(i) && base(i) && IsDefinedValue(hours[i]) && hours[i] >= 0 && hours[i] <= 24) {
                sx += hours[i] * w(i);
                nw += w(i);
            }
        TExpected e;
        if (nw < 1e-8)
            e.NotComputable = true;
        else
            e.Value = sx / nw;
        return e;
    };
    // One cell: rowSel null for the total row, colSel null for a total column.
    auto expected = [&](const TLine* line, const TPred* sexSel, const TPred* regionSel, int kind) {
        const TPred any = [](std::size_t) { return true; };
        const TPred& s = sexSel ? *sexSel : any;
        const TPred& r = regionSel ? *regionSel : any;
        TExpected e;
        if (!line) {
            // The total row: counts as they are; percent and mean show the column base.
            if (kind == 0)
                e.Value = sumW(r);
            else {
                // The base is the number of records, not the sum of their weights.
                e.Value = count(r);
                e.ShowsBase = true;
            }
            return e;
        }
        const TPred cell = [&](std::size_t i) { return s(i) && r(i) && line->Select(i); };
        const TPred column = [&](std::size_t i) { return s(i) && r(i); };
        if (kind == 0) {
            e.Value = sumW(cell);
        } else if (kind == 1) {
            // The percentage is held as a fraction: a weighted count of 30 in a column of 120 is
            // 0.25. The base leaves out the row line but keeps both sex and region, so each sex
            // has its own 100 percent.
            const double base = sumW(column);
            if (base < 1e-8)
                e.NotComputable = true;
            else
                e.Value = sumW(cell) / base;
        } else if (line->Mean == 0) {
            e.NotComputable = true;
        } else if (line->Mean == 2) {
            e.NotApplicable = true;
        } else {
            // The mean runs over the whole column and not over the cell: the line it stands on, a
            // single hours value, must not narrow the records.
            e = meanOf(column);
        }
        return e;
    };

    // ---- the grid ----
    const int firstCol = F.Table->FirstDataCol(), firstRow = F.Table->FirstDataRow();
    // Columns 1 and 2 hold the headers of the sex and of the lines beneath it; rows 1 to 3 hold
    // the region heading, the region names and the statistics.
    ASSERT_EQ(firstCol, 3);
    ASSERT_EQ(firstRow, 4);
    ASSERT_EQ(F.Table->MarginColCount(), 3);
    ASSERT_EQ(F.Table->MarginRowCount(), 1);
    // Three leading columns, three totals, then five regions with three statistics each.
    ASSERT_EQ(F.Table->GetColCount(), 3 + 3 + 15);
    const int block = 2 + static_cast<int>(itemLines.size()); // two headings and the items
    // Four leading rows, the total row, and three blocks: one for the "Sex" heading itself, then
    // male and female. If the column had 10 distinct hours, a block would be 2 + 15 = 17 rows and
    // the table 4 + 1 + 51 = 56.
    ASSERT_EQ(F.Table->GetRowCount(), 4 + 1 + 3 * block);

    const TPred sexes[] = {[&](std::size_t i) { return sexCol[i] == 1; }, [&](std::size_t i) { return sexCol[i] == 2; }};
    std::vector<TPred> regions;
    // The code is captured by value because it changes with each pass; the column can be captured
    // by reference, since it outlives the predicates.
    for (int code = 1; code <= 5; ++code)
        regions.push_back([&regionCol, code](std::size_t i) { return regionCol[i] == code; });

    const TFormatSettings& format = GetLangManager().FormatSettings();
    TMUZStat* kinds[] = {stats.Stats.GetItem(0), stats.Stats.GetItem(1), stats.Stats.GetItem(2)};
    // The flags are looked at before the number, because a flagged cell holds a marker value that
    // must not be formatted.
    auto text = [&](const TExpected& e, int kind) -> std::string {
        if (e.NotApplicable)
            return "";
        if (e.NotComputable)
            return "--";
        if (e.ShowsBase)
            return FormatBaseValue(recset, 0, format, e.Value);
        const int decimals = kind == 1 ? stats.DecPlacesPct : kind == 2 ? stats.DecPlacesMeans : -1;
        std::string t = kinds[kind]->FormatValue(format, decimals, e.Value);
        // The sign is not part of what FormatValue returns, so it is added here when both the
        // statistic and the setting ask for it.
        if (kinds[kind]->ShowsPctSign() && stats.GetShowPctSign())
            t += "%";
        return t;
    };

    int checked = 0;
    for (int col = firstCol; col < F.Table->GetColCount(); ++col) {
        const bool totalCol = col < firstCol + 3;
        // After the three totals the columns go in groups of three. Column 13 is (13 - 6) % 3 = 1,
        // the percentage, and (13 - 6) / 3 = 2, the third region, East.
        const int kind = totalCol ? col - firstCol : (col - firstCol - 3) % 3;
        const TPred* regionSel = totalCol ? nullptr : &regions[static_cast<std::size_t>((col - firstCol - 3) / 3)];
        for (int row = firstRow; row < F.Table->GetRowCount(); ++row) {
            SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
            TMURRes* res = F.Table->StoredResult(col, row);
            const TMURTableCell& cell = F.Table->StoredCell(col, row);
            TExpected e;
            if (row == firstRow) {
                e = expected(nullptr, nullptr, regionSel, kind);
                if (totalCol && kind == 0)
                    e.Value = sumW([](std::size_t) { return true; });
            } else {
                const int inBlock = (row - firstRow - 1) % block;
                const int sexBlock = (row - firstRow - 1) / block; // 0: under the "Sex" heading
                const int item = inBlock <= 5 ? inBlock - 1 : inBlock - 2;
                // The block under the "Sex" heading repeats all the lines but belongs to no
                // response, so it holds no results in any row.
                if (sexBlock == 0 || inBlock == 0 || inBlock == 6) {
                    EXPECT_EQ(res, nullptr); // heading lines hold no result cells
                    continue;
                }
                e = expected(&itemLines[static_cast<std::size_t>(item)], &sexes[sexBlock - 1], regionSel, kind);
            }
            ASSERT_NE(res, nullptr);
            EXPECT_EQ(res->NotComputable, e.NotComputable);
            EXPECT_EQ(res->NotApplicable, e.NotApplicable);
            EXPECT_FALSE(res->NotDefined);
            // Counts and bases must match exactly. Percentages and means come out of a division,
            // so they are allowed a relative error of 1e-9, or the same absolute error for values
            // below 1.
            if (e.NotComputable)
                EXPECT_EQ(cell.Value, MUZMissingValue);
            else if (e.NotApplicable)
                EXPECT_EQ(cell.Value, MUZEmptyValue);
            else if (kind == 0 || e.ShowsBase)
                EXPECT_EQ(cell.Value, e.Value);
            else
                EXPECT_NEAR(cell.Value, e.Value, 1e-9 * std::max(1.0, std::fabs(e.Value)));
            EXPECT_EQ(cell.Text, text(e, kind));
            ++checked;
        }
    }
    // 18 columns by the total row and the item lines of two sexes. It guards against cells being
    // passed over unnoticed by the continue above.
    EXPECT_EQ(checked, 18 * (1 + 2 * static_cast<int>(itemLines.size())));

    // ---- header texts ----
    struct THeader {
        int Col, Row;
        const char* Text;
    };
    // The brackets in a row label hold the response's value for means: "--" for the age groups,
    // which give none, and the hours themselves for the others. "hours [0]" in row 12 relies on 0
    // being the smallest value in the column.
    const THeader columnHeaders[] = {
        {3, 1, "Total"}, {6, 1, "Region"},
        {3, 2, "CntW"}, {4, 2, "Col %"}, {5, 2, "Col Mean"},
        {6, 2, "North"}, {9, 2, "South"}, {12, 2, "East"}, {15, 2, "West"}, {18, 2, "Centre"},
        {6, 3, "CntW"}, {7, 3, "Col %"}, {8, 3, "Col Mean"}, {9, 3, "CntW"}, {20, 3, "Col Mean"},
        {1, 4, "Total"}, {1, 5, "Sex"}, {2, 5, "Age"}, {2, 6, "15-24 [--]"}, {2, 10, "60+ [--]"},
        {2, 11, "TV viewing (hours a day)"}, {2, 12, "hours [0]"},
    };
    for (const THeader& h : columnHeaders)
        EXPECT_EQ(F.Table->StoredCell(h.Col, h.Row).Text, h.Text) << h.Col << "," << h.Row;
    // Each block of the row headers repeats the lines under its sex.
    const int male = firstRow + 1 + block, female = male + block;
    EXPECT_EQ(F.Table->StoredCell(1, male).Text, "male");
    EXPECT_EQ(F.Table->StoredCell(1, female).Text, "female");
    for (const int start : {firstRow + 1, male, female}) {
        EXPECT_EQ(F.Table->StoredCell(2, start).Text, "Age");
        // Six lines down: the "Age" heading and its five groups come before it, and the hours
        // follow from the seventh.
        EXPECT_EQ(F.Table->StoredCell(2, start + 6).Text, "TV viewing (hours a day)");
        for (std::size_t j = 0; j < hourValues.size(); ++j)
            EXPECT_EQ(F.Table->StoredCell(2, start + 7 + static_cast<int>(j)).Text,
                      "hours [" + std::to_string(static_cast<int>(hourValues[j])) + "]");
        // The sex label spans its block.
        for (int r = start; r < start + block - 1; ++r)
            EXPECT_TRUE(F.Table->StoredCell(1, r).MergedBelow) << r;
        EXPECT_FALSE(F.Table->StoredCell(1, start + block - 1).MergedBelow);
    }
    // "Region" spans its fifteen columns, each region its three.
    for (int c = 6; c < 20; ++c)
        EXPECT_TRUE(F.Table->StoredCell(c, 1).MergedRight) << c;
    EXPECT_TRUE(F.Table->StoredCell(3, 1).MergedRight);
    EXPECT_TRUE(F.Table->StoredCell(4, 1).MergedRight);
    EXPECT_FALSE(F.Table->StoredCell(5, 1).MergedRight);
    EXPECT_TRUE(F.Table->StoredCell(6, 2).MergedRight);
    EXPECT_FALSE(F.Table->StoredCell(8, 2).MergedRight);

    // The layer N is the wave's count.
    EXPECT_TRUE(F.Table->LayerNSet);
    // Both figures cover every record of the wave, whatever its sex or region: the first counts
    // records, the second adds their weights.
    EXPECT_EQ(F.Table->LayerNA, wave2.Count());
    EXPECT_EQ(F.Table->LayerNW, sumW([](std::size_t) { return true; }));
}

// A sort key on a data column is found again after the layer selection changed.
TEST_F(RepTableDemo, SortKeysSurviveAnotherLayerSelection)
{
    auto& lines = F.Question({"agegrp"});
    auto& region = F.Question({"region"});
    TMURParStats& stats = F.Stats({&TMUZStatCntW::Class()});
    auto& waves = Waves();
    F.Table->AddRowParam(&lines, false);
    F.Table->AddColParam(&region, false);
    F.Table->AddLayerParam(&stats, false);
    F.Table->AddLayerParam(&waves, false);
    F.Table->BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);
    // The statistics are in the layers here, so each region takes a single column and South, the
    // second region, is one past the first.
    const int south = F.Table->FirstDataCol() + 1;
    // The key is made from the computed table while the default wave is selected. It has to
    // describe the column in a way that still fits after the grid is rebuilt for another wave.
    F.Table->SortParams().ColKeys->AddNew(F.Table->CreateSortKey(MURSortOrientRows, south, MURSortDescending));
    for (int wave : {1, 2}) {
        SCOPED_TRACE(wave);
        F.Table->Selections().SetSelected(waves, wave);
        F.Table->BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);
        // Rebuilding must neither lose the key nor add a second one, and the key must be matched
        // to the same column again.
        ASSERT_EQ(F.Table->SortParams().ColKeys->Count(), 1);
        EXPECT_EQ(F.Table->SortParams().ColKeys->GetSortDataInfo(0)->MatchedLine, south);
        // The age lines are shown in descending order of their South counts.
        std::vector<double> shown;
        // Sorting changes the order of the lines on view, so this loop goes through visible rows
        // and GetCellObject, not through the stored cells. Lines whose object is no result, such
        // as the heading, are left out.
        for (int v = F.Table->FirstDataRow(); v < F.Table->GetVisibleRowCount(); ++v)
            if (F.Table->GetCellObject(south, v) && dynamic_cast<TMURRes*>(F.Table->GetCellObject(south, v)))
                shown.push_back(F.Table->GetCellValue(south, v));
        // Checked before the order, because an empty list would pass as sorted.
        ASSERT_EQ(shown.size(), 5u);
        // Ascending when read backwards means descending as shown; equal counts next to each other
        // are accepted.
        EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
    }
}

} // namespace

// The responses of a user-defined question carry no values: a mean over them is not defined
// on every response line, whatever the column.
TEST_F(RepTableDemo, MeansOverAUserDefinedQuestionAreNotDefined)
{
    // The definition has two responses, females and people with higher education, which may
    // overlap. ReadBody turns it into a single question, and that question supplies the two result
    // lines.
    TQORMsgList msgs;
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(
        "def userDef name = \"Mine\"; def subpar expr = sex = female; end; "
        "def subpar expr = educ = higher; end; end; end;",
        &msgs);
    scanner->NextToken();
    auto& mine = F.Add(std::make_unique<TMURParDefQuestions>(&F.Survey));
    mine.ReadBody(*scanner, &F.Survey);
    ASSERT_EQ(msgs.Count(), 0);
    ASSERT_EQ(mine.Questions.size(), 1u);
    auto& region = F.Question({"region"});
    TMURParStats& stats = F.Stats({&TMUZStatMeanCol::Class()});
    // The cell text is compared with "!DEF" alone, so the significance of means is switched off.
    stats.SigMeans = false;
    F.Table->AddRowParam(&mine, false);
    F.Table->AddColParam(&region, false);
    F.Table->AddColParam(&stats, false);
    F.Table->BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(*F.Table), TMURTableCalcResult::Calculated);
    int cells = 0;
    for (int col = F.Table->FirstDataCol(); col < F.Table->GetColCount(); ++col)
        for (int row = F.Table->FirstDataRow(); row < F.Table->GetRowCount(); ++row)
            if (TMURRes* res = F.Table->StoredResult(col, row)) {
                ++cells;
                // The state is NotDefined, not NotComputable: the latter is what the age groups
                // give, whose question has responses marked as unfit for means.
                EXPECT_TRUE(res->NotDefined) << col << ", " << row;
                EXPECT_EQ(F.Table->StoredCell(col, row).Text, "!DEF") << col << ", " << row;
            }
    // Two responses by five regions. The total shows that the loop did find result cells and that
    // no margin cells are among them.
    EXPECT_EQ(cells, 2 * 5);
}
