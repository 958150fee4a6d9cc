// Significance marks of computed cells against a plain computation over the decoded columns,
// and the texts, number masks and chart values of cells.
#include "results/res_cell_text.h"
#include "results/gen_elems.h"
#include "results/res_manager.h"
#include "results/res_signif.h"

#include "datakit/media/media_ind.h"
#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/prefs_stats.h"
#include "parameters/stats_par.h"
#include "parameters/survey_fixture.h"
#include "results/cell_elems.h"
#include "support/cross_table.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

// Checks the significance marks, texts, number masks and chart values of result cells. A fixture
// writes a survey of 200 constructed respondents, opens it, and builds cells from range,
// statistic, base and margins elements that it owns. The mark tests compute a cell first and then
// call its significance test. They compare the mark with a plain recomputation from the decoded
// columns or with marks listed by hand. The text tests mostly skip the computing and pass a value
// straight to the formatting calls. Media hooks, preferences and language settings are global, so
// the tests that change them put them back.
constexpr double M = MUZMissingValue;
// The two-sided bound of the standard normal distribution at alpha 0.05.
constexpr double ZBound = 1.959964;

// The survey definition as text, written into the survey file by SetUp. Each weight's id is also
// the name of its column, so the tests use one string both to find the weight and to read its
// values. Each population equals the sum of that weight over the 200 respondents: 200 for w1 and
// wv, 200000 for wk and wm. The overlap, group and hours columns are not declared here; the tests
// reach them by column name through range elements.
std::string Definition()
{
    return "def environ languages = plk, enu; end;\r\n"
           "def survey namespace = tests; id = signif; name = \"Signif\"; wizards = general; end;\r\n"
           "def recordset id = resp; name = \"Respondents\";\r\n"
           "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n"
           "def weights noWeight = 1; population = 1000;\r\n"
           "  def weight id = w1; name = \"One\"; column = w1; population = 200; end;\r\n"
           "  def weight id = wv; name = \"Varying\"; column = wv; population = 200; end;\r\n"
           "  def weight id = wk; name = \"Thousands\"; column = wk; population = 200000; end;\r\n"
           "  def weight id = wm; name = \"Thousand\"; column = wm; population = 200000; end;\r\n"
           "end;\r\n"
           "def waves\r\n"
           "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/12/31; end;\r\n"
           "end;\r\n"
           "def data\r\n"
           "  def question id = sex; name = \"Sex\";\r\n"
           "    def responseList column = row;\r\n"
           "      def response id = m; name = \"M\"; code = 1; end;\r\n"
           "      def response id = f; name = \"F\"; code = 2; end;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "end;\r\n";
}

// The column variables of the count test: with unit weights, row 1 (100 respondents) and
// code 1 of the column (100 respondents) share X of them, out of Total = 200.
const std::vector<int> Overlaps = {60, 57, 56, 50, 44, 43};
// Names the column of an overlap, so 57 gives "c57". The count test takes the number back out by
// dropping the first character, so the prefix must stay one character long.
std::string OverlapColumn(int x) { return "c" + std::to_string(x); }

// The groups of the means test and their hours, unit weights.
// 1..3: six cases with variance 1.2 and means 1, 2.5, 2.25 (pooled t of 2 against 1: 2.372,
// of 3 against 1: 1.976; df 10, the table's critical t 2.228).
// 4..6: eleven cases, variances 1, 16, 16 and means 10, 10 + 2.3 se, 10 + 2.05 se with
// se = sqrt(17 / 11) (Welch df 11.25, critical t between 2.201 and 2.179).
// 7: six equal values (no variance); 8: one case (its variance cannot be computed).
const double WelchSE = std::sqrt(17.0 / 11);
// Builds the hours of each group from a few repeated values, which makes mean and variance exact
// by hand. The map is ordered by group number, and SurveyColumns relies on that order to place the
// groups one after the other from respondent 0.
std::map<int, std::vector<double>> GroupHours()
{
    // Three values at low and three at low + 2 put the mean at low + 1 with every deviation 1. The
    // squares sum to 6, and 6 / 5 gives the variance 1.2 whatever low is.
    auto six = [](double low) {
        return std::vector<double>{low, low, low, low + 2, low + 2, low + 2};
    };
    // Five values below the mean, five above and one on it. The squares sum to 10 times spread
    // squared, and dividing by 11 - 1 leaves spread squared: a spread of 4 gives variance 16.
    auto eleven = [](double mean, double spread) {
        std::vector<double> v(5, mean - spread);
        v.insert(v.end(), 5, mean + spread);
        v.push_back(mean);
        return v;
    };
    return {{1, six(0)},
            {2, six(1.5)},
            {3, six(1.25)},
            {4, eleven(10, 1)},
            {5, eleven(10 + 2.3 * WelchSE, 4)},
            {6, eleven(10 + 2.05 * WelchSE, 4)},
            {7, std::vector<double>(6, 5)},
            {8, {3}}};
}

// 200 respondents: "row" 1 for the first 100; per overlap x a column whose code 1 holds the
// first x respondents of row 1 and the first 100 - x of row 2; the groups and their hours
// from respondent 0 on (the rest in group 0 with 1 hour); weights 1, 1.6 for the first 50
// respondents and 0.8 for the rest, and both times 1000.
TColumns SurveyColumns()
{
    // Every column must end up with exactly this many entries, because all of them belong to one
    // record set and position i is respondent i in each.
    constexpr int n = 200;
    TColumns columns;
    auto& row = columns["row"];
    for (int i = 0; i < n; ++i)
        row.push_back(i < 100 ? 1 : 2);
    for (int x : Overlaps) {
        auto& col = columns[OverlapColumn(x)];
        // For x = 57, code 1 goes to respondents 0 to 56 of row 1 and to 100 to 142 of row 2,
        // which is 57 + 43 = 100. The column total thus stays at 100 for every x and only the
        // shared cell changes, so the expected count is 50 in all overlap columns.
        for (int i = 0; i < n; ++i)
            col.push_back(i < 100 ? (i < x ? 1 : 2) : (i - 100 < 100 - x ? 1 : 2));
    }
    auto& grp = columns["grp"];
    auto& hours = columns["hours"];
    // The groups take 6 + 6 + 6 + 11 + 11 + 11 + 6 + 1 = 58 respondents. Another group or longer
    // value lists must stay within 200 in total, or these two columns become longer than the
    // others.
    for (const auto& [group, values] : GroupHours())
        for (double v : values) {
            grp.push_back(group);
            hours.push_back(v);
        }
    // The remaining 142 respondents get group 0, which no range element of the tests selects, so
    // their hours never enter a tested mean.
    while (grp.size() < n) {
        grp.push_back(0);
        hours.push_back(1);
    }
    // The varying weight sums to 50 * 1.6 + 150 * 0.8 = 200, the same as the unit weight, so its
    // marks differ through the distribution of the weights and not through their sum. The heavier
    // respondents all lie in row 1.
    for (int i = 0; i < n; ++i) {
        columns["w1"].push_back(1);
        columns["wv"].push_back(i < 50 ? 1.6 : 0.8);
        columns["wk"].push_back(i < 50 ? 1600 : 800);
        columns["wm"].push_back(1000);
    }
    return columns;
}

// A neighbour search over a grid of objects (null: no cell): stepping goes to the next
// position in the direction and answers the result cell there; anything else ends the line.
class TGridSearch : public IMURNeighbourSearch {
public:
    std::vector<std::vector<TQORObject*>> Grid; // [col][row]

    // Bounds-checked access. The column is checked before its rows are looked at, since the row
    // count is read from that column. A position outside the grid and an empty position both
    // answer null, so callers cannot tell them apart.
    TQORObject* At(int c, int r) const
    {
        if (c < 0 || r < 0 || c >= static_cast<int>(Grid.size()) ||
            r >= static_cast<int>(Grid[static_cast<std::size_t>(c)].size()))
            return nullptr;
        return Grid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
    }
    // Makes exactly one step and does not skip empty positions, so a null entry parts a line into
    // blocks. The new position is written out even when nothing is found there. With both steps 0
    // it answers whatever object stands at the position, result cell or not; with a real step an
    // object that is not a result cell counts as the end of the line.
    TQORObject* FindNeighbourResult(int col, int row, int stepCols, int stepRows, int& outCol,
                                    int& outRow) override
    {
        ++Calls;
        outCol = col + stepCols;
        outRow = row + stepRows;
        TQORObject* obj = At(outCol, outRow);
        if (stepCols == 0 && stepRows == 0)
            return obj;
        return dynamic_cast<TMURRes*>(obj) ? obj : nullptr;
    }
    // Number of searches made, so that a test can show that a cell was rejected before any
    // neighbour was looked for.
    int Calls = 0;
};

// Owns everything the cells point to. Members are destroyed in reverse order of declaration, so
// the elements go before the statistic kinds they refer to, and both go before the parameter and
// the survey. Cells are local to the tests and are gone before any of these.
class ResCellTextTest : public ::testing::Test {
protected:
    // Writes the survey to a temporary folder and opens it again, so the cells work on columns
    // read from a file. The options set here are the common starting point: level 0.05 with both
    // significance tests on. Tests that need something else change the parameter themselves.
    void SetUp() override
    {
        TSurveyFileData data;
        data.DefinitionText = Definition();
        data.Date = 45000.5;
        data.Recsets.push_back(MakeRecset("resp", {SurveyColumns()}));
        const std::string file = Folder.File("signif.wsv");
        WriteSurveyFile(file, data);
        Survey = OpenSurvey(file, Messages);
        ASSERT_TRUE(Survey);
        ASSERT_EQ(Survey->RecsetList()[0]->GetRecCount(), 200);
        BasedOn = std::make_unique<TMURDataBasedOn>(Survey->RecsetList()[0]);
        Stats = std::make_unique<TMURParStats>(Survey.get());
        Stats->SigLevel = 0.05;
        Stats->SigPct = true;
        Stats->SigMeans = true;
        Stats->ExcludeSysMis = false;
        // The bounds are wide enough to take in every hours value, so this element restricts no
        // respondents and serves as the variable whose mean is taken. It is marked usable for
        // summaries, and the means tests put it on one axis of their cells.
        Hours = Range("hours", -1e9, 1e9);
        Hours->Use = IMURResponseRole::TSummaryUse::Usable;
    }

    TMUZWeight* Weight(const char* id) const { return Survey->WeightList()->FindByID(id); }
    // Creates an element selecting the respondents whose column value lies from lo to hi, and
    // keeps it for the length of the test. The returned pointer stays valid when the vector grows,
    // because only the owning pointers move and not the elements.
    TRangeElem* Range(const std::string& column, double lo, double hi)
    {
        Elems.push_back(std::make_unique<TRangeElem>(Survey.get(), &Select, column, lo, hi));
        return static_cast<TRangeElem*>(Elems.back().get());
    }
    TMURResElem* Keep(std::unique_ptr<TMURResElem> e)
    {
        Elems.push_back(std::move(e));
        return Elems.back().get();
    }
    // A statistic element of the statistics parameter (or of another parameter).
    TMURResElem* StatElem(const TMUZStatClass& kind, TMURPar* par = nullptr)
    {
        Kinds.push_back(kind.CreateStat());
        return Keep(std::make_unique<TMURResStat>(Survey.get(), Kinds.back().get(), 0,
                                                  par ? par : Stats.get()));
    }
    // Builds a cell without computing it. Its value and bases are there only after Compute, while
    // the formatting calls can be given a value directly.
    std::unique_ptr<TMURRes> Cell(TMUZWeight* weight, const std::vector<TMURResElem*>& rows,
                                  const std::vector<TMURResElem*>& cols)
    {
        return RefCell(Survey.get(), weight, BasedOn.get(), rows, cols);
    }
    // Reads a column in respondent order for the plain computation. The array gets its full size
    // of one entry per record before the read.
    TDynDoubleArr Column(const std::string& name) const
    {
        TMUBRecset* recset = Survey->RecsetList()[0];
        TDynDoubleArr values(static_cast<std::size_t>(recset->GetRecCount()));
        recset->ReadColumn(name, values);
        return values;
    }

    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    std::unique_ptr<TMURSurvey> Survey;
    ScopedLanguage English{"enu"};
    std::unique_ptr<TMURDataBasedOn> BasedOn;
    std::unique_ptr<TMURParStats> Stats;
    TSelectPar Select{nullptr};
    TPlainPar Plain{nullptr};
    std::vector<std::unique_ptr<TMUZStat>> Kinds;
    std::vector<std::unique_ptr<TMURResElem>> Elems;
    TRangeElem* Hours = nullptr;
};

// The count test as written: sizes of the row, the column, the cell and the layer summed
// directly from the decoded columns; weighted sizes brought to the case count.
int PlainCountMark(const TDynDoubleArr& w, const std::function<bool(std::size_t)>& inRow,
                   const std::function<bool(std::size_t)>& inCol, bool counted)
{
    double total = 0, r = 0, c = 0, x = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        // For a statistic that counts cases the weights are ignored and each respondent adds 1.
        // The factor k below is then exactly 1.
        const double wi = counted ? 1 : w[i];
        total += wi;
        r += inRow(i) ? wi : 0;
        c += inCol(i) ? wi : 0;
        x += inRow(i) && inCol(i) ? wi : 0;
    }
    // Brings the weighted sizes back to the scale of 200 cases. With the weights in thousands the
    // total is 200000 and k is 0.001, which gives the same z as the weights around 1. Without it z
    // would grow with the square root of the weight scale.
    const double k = static_cast<double>(w.size()) / total;
    total *= k, r *= k, c *= k, x *= k;
    const double eps = 1e-6;
    // An empty row or column, or one that holds everybody, has no variation to test against. One
    // of the factors below would be 0 and z a division by zero, so these cases answer no mark. The
    // small tolerance absorbs rounding in the summed weights.
    if (total <= eps || r <= eps || c <= eps || r >= total - eps || c >= total - eps)
        return 0;
    // The expected size if row and column were independent, and its distance from the actual size
    // in standard errors. For an overlap of 60 with unit weights: e = 100 * 100 / 200 = 50, the
    // standard error is sqrt(50 * 0.5 * 0.5) = 3.5355, and z = 10 / 3.5355 = 2.83, so the mark is
    // 1.
    const double e = r * c / total;
    const double z = (x - e) / std::sqrt(e * (1 - r / total) * (1 - c / total));
    return z >= ZBound ? 1 : z <= -ZBound ? -1 : 0;
}

TEST_F(ResCellTextTest, CountTestOfComputedCellsAgainstThePlainComputation)
{
    // All six kinds go through the same count test, so the mark depends on the sizes behind the
    // cell and not on the number it shows. The only difference is in TMUZStatCntA, which is
    // compared with the plain computation over unweighted cases.
    const TMUZStatClass* kinds[] = {&TMUZStatCntW::Class(), &TMUZStatCntA::Class(),
                                    &TMUZStatPctCol::Class(), &TMUZStatPctRow::Class(),
                                    &TMUZStatPctLayer::Class(), &TMUZStatIndex::Class()};
    const TDynDoubleArr row = Column("row");
    // An empty grid: the count test is given no neighbours and must reach its mark from the cell
    // alone.
    TGridSearch none;
    // The marks per weight, in the same order, to compare the weights.
    std::map<std::string, std::vector<int>> marks;
    for (const char* weightID : {"w1", "wv", "wk"}) {
        SCOPED_TRACE(weightID);
        TMUZWeight* weight = Weight(weightID);
        ASSERT_NE(weight, nullptr);
        const TDynDoubleArr w = Column(weightID);
        TMURResManager manager(Survey.get(), BasedOn.get());
        for (const TMUZStatClass* kind : kinds) {
            TMURResElem* stat = StatElem(*kind);
            for (int r = 1; r <= 2; ++r) {
                TRangeElem* rowElem = Range("row", r, r);
                // Every overlap column's two codes, and a column of everybody (C = Total).
                std::vector<std::pair<std::string, int>> cols;
                for (int x : Overlaps)
                    for (int code = 1; code <= 2; ++code)
                        cols.emplace_back(OverlapColumn(x), code);
                // Code 0 stands for both codes of "row" together, which is all 200 respondents.
                // The column is then as large as the layer and the mark must be 0.
                cols.emplace_back("row", 0);
                for (const auto& [name, code] : cols) {
                    SCOPED_TRACE(kind->GetID() + " row " + std::to_string(r) + " " + name +
                                 " code " + std::to_string(code));
                    TRangeElem* colElem = code ? Range(name, code, code) : Range(name, 1, 2);
                    auto cell = Cell(weight, {rowElem}, {colElem, stat});
                    // Computing comes first, because the significance test works from the sizes
                    // this call leaves in the cell.
                    cell->Compute(&manager);
                    ASSERT_TRUE(cell->HasValue());
                    cell->TestSignificance(0, 0, none);
                    const TDynDoubleArr col = Column(name);
                    // A copy under a plain name, since before C++20 a lambda cannot capture a
                    // structured binding.
                    const int c = code;
                    const int expected = PlainCountMark(
                        w, [&](std::size_t i) { return row[i] == r; },
                        [&](std::size_t i) { return c == 0 || col[i] == c; },
                        kind == &TMUZStatCntA::Class());
                    EXPECT_EQ(cell->SigMark, expected);
                    // Appended in loop order, which is the same for every weight: 6 kinds, 2 rows
                    // and 13 columns give 156 marks. The vectors can therefore be compared entry
                    // by entry after the loops.
                    marks[weightID].push_back(cell->SigMark);
                    // With unit weights the overlaps give the marks worked out by hand:
                    // z = (X - 50) / 3.5355 for X of row 1 in code 1.
                    if (std::string(weightID) == "w1" && c == 1 && r == 1) {
                        // Cuts the overlap out of the column name, so "c57" gives 57. The
                        // condition on code 1 keeps the column "row" away from here, whose name
                        // holds no number.
                        const int x = std::stoi(name.substr(1));
                        EXPECT_EQ(cell->SigMark, x >= 57 ? 1 : x <= 43 ? -1 : 0) << x;
                    }
                    if (c == 0) {
                        EXPECT_EQ(cell->SigMark, 0);
                    }
                }
            }
        }
    }
    // Every weight times 1000 gives the same marks.
    EXPECT_EQ(marks["wk"], marks["wv"]);
    // The varying weights mark some cells of their own.
    EXPECT_NE(marks["wv"], marks["w1"]);
}

TEST_F(ResCellTextTest, LevelOfTheParameterAndCellsTheCountTestPassesOver)
{
    TMURResElem* pct = StatElem(TMUZStatPctCol::Class());
    TRangeElem* male = Range("row", 1, 1);
    TRangeElem* col60 = Range("c60", 1, 1);
    TRangeElem* col57 = Range("c57", 1, 1);
    TMarginsElem margins(Survey.get());
    TGridSearch none;
    TMURResManager manager(Survey.get(), BasedOn.get());
    // A cell to build, the options to set before it is built, and the mark it must get. Both steps
    // are functions because they have to run inside the loop, after the options were reset.
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TMURRes>()> Make;
        std::function<void()> Options;
        int Mark;
    };
    // Declared ahead of the cases because their lambdas hold it by reference. Elements made with
    // it do not belong to the statistics parameter, so that parameter's significance options do
    // not apply to them.
    TPlainPar other{Survey.get()};
    const TCase cases[] = {
        {"X 60, z 2.83", [&] { return Cell(Weight("w1"), {male}, {col60, pct}); }, [] {}, 1},
        {"X 60 at level 0.01 (bound 2.576)", [&] { return Cell(Weight("w1"), {male}, {col60, pct}); },
         [&] { Stats->SigLevel = 0.01; }, 1},
        {"X 57, z 1.98", [&] { return Cell(Weight("w1"), {male}, {col57, pct}); }, [] {}, 1},
        {"X 57 at level 0.01", [&] { return Cell(Weight("w1"), {male}, {col57, pct}); },
         [&] { Stats->SigLevel = 0.01; }, 0},
        {"count test off", [&] { return Cell(Weight("w1"), {male}, {col60, pct}); },
         [&] { Stats->SigPct = false; }, 0},
        {"a base option",
         [&] {
             return Cell(Weight("w1"), {male},
                         {col60, pct, Keep(std::make_unique<TMURResBase>(Survey.get(), 1, 0, nullptr))});
         },
         [] {}, 0},
        {"a margins row", [&] { return Cell(Weight("w1"), {&margins}, {col60, StatElem(TMUZStatCntW::Class())}); },
         [] {}, 0},
        {"a margins column", [&] { return Cell(Weight("w1"), {male}, {&margins, StatElem(TMUZStatCntW::Class())}); },
         [] {}, 0},
        {"a statistic of another parameter",
         [&] { return Cell(Weight("w1"), {male}, {col60, StatElem(TMUZStatPctCol::Class(), &other)}); },
         [] {}, 0},
        {"a mean kind", [&] { return Cell(Weight("w1"), {male, Hours}, {col60, StatElem(TMUZStatMeanCol::Class())}); },
         [] {}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Reset before every case, so that a level or a switch changed by one case does not reach
        // the next.
        Stats->SigPct = true;
        Stats->SigLevel = 0.05;
        c.Options();
        auto cell = c.Make();
        cell->Compute(&manager);
        // A value that is no mark. If the significance test returned early without writing, the 7
        // would stay, so the cases that expect 0 also show that an old mark is cleared.
        cell->SigMark = 7;
        cell->TestSignificance(0, 0, none);
        EXPECT_EQ(cell->SigMark, c.Mark);
    }
    Stats->SigLevel = 0.05;
    {
        SCOPED_TRACE("a cell without value");
        auto cell = Cell(Weight("w1"), {male}, {col60, pct});
        cell->Compute(&manager);
        // The same cell got mark 1 in the first case and its computed sizes are still in place.
        // The flag alone must be enough to take the mark away.
        cell->NotComputable = true;
        cell->TestSignificance(0, 0, none);
        EXPECT_EQ(cell->SigMark, 0);
    }
}

// Computes every cell as a television indicator would: the value sum and its base.
class TIndicatorHooks : public TMURMediaHooks {
public:
    bool ComputeTVIndicator(TMURRes& cell, TMURCellRecords& records) override
    {
        (void)records;
        cell.Value = 60;
        // The hook leaves the sum and its base, and the division happens after it returns true: 60
        // / 100 is the 0.6 the test reads.
        cell.N = cell.NW = 100;
        return true;
    }
};

TEST_F(ResCellTextTest, ACellAMediaIndicatorComputedGetsNoCountMark)
{
    TIndicatorHooks hooks;
    // The hooks are a global pointer to a local object. The guard below is declared after that
    // object and so is destroyed before it, which resets the pointer in time even when an ASSERT
    // leaves the test early.
    SetMediaHooks(&hooks);
    struct TRestore {
        ~TRestore() { SetMediaHooks(nullptr); }
    } restore;
    TMURResManager manager(Survey.get(), BasedOn.get());
    // Men in code 1 of c60 would be marked with an ordinary percentage, at z 2.83. The missing
    // mark is therefore due to the way the cell was computed and not to its sizes.
    auto cell = Cell(Weight("w1"), {Range("row", 1, 1)}, {Range("c60", 1, 1), StatElem(TMUZStatMediaIndCol::Class())});
    cell->Compute(&manager);
    ASSERT_TRUE(cell->HasValue());
    EXPECT_DOUBLE_EQ(cell->Value, 0.6);
    // The hook fills only the value and the cell's own base. The layer total, which the count test
    // needs, stays at 0.
    EXPECT_EQ(cell->LayerBaseW, 0);
    TGridSearch none;
    cell->TestSignificance(0, 0, none);
    EXPECT_EQ(cell->SigMark, 0);
}

// Computes every cell as a television indicator reading the cell's records would: the value
// sum is their count, over a base of 100.
class TRecordCountHooks : public TMURMediaHooks {
public:
    bool ComputeTVIndicator(TMURRes& cell, TMURCellRecords& records) override
    {
        // Counts the records flagged for this cell, so the value is right only if the flags are
        // available at the moment the hook is called.
        cell.Value = static_cast<double>(records.Flags().PopCount());
        cell.N = cell.NW = 100;
        return true;
    }
};

TEST_F(ResCellTextTest, AnIndicatorReadsTheCellsRecordsAlsoAfterTheTableWasPrepared)
{
    TRecordCountHooks hooks;
    SetMediaHooks(&hooks);
    struct TRestore {
        ~TRestore() { SetMediaHooks(nullptr); }
    } restore;
    // The men are the first 100 records, code 1 of c60 the first 60 of them: 60 records.
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared with its table" : "computed alone");
        // A manager for each pass, so nothing prepared or computed in one pass can serve the
        // other.
        TMURResManager manager(Survey.get(), BasedOn.get());
        auto cell = Cell(Weight("w1"), {Range("row", 1, 1)},
                         {Range("c60", 1, 1), StatElem(TMUZStatPctCol::Class())});
        if (prepared)
            manager.PrepareCells({cell.get()});
        cell->Compute(&manager);
        ASSERT_TRUE(cell->HasValue());
        EXPECT_DOUBLE_EQ(cell->Value, 0.6);
    }
}

// The pooled or Welch t statistic and degrees of freedom of two groups, from their values.
struct TPlainT {
    double T = 0;
    double DF = 0;
};
// The result is positive when the first group has the higher mean, in line with the sign of the
// marks. Both groups need at least two values and may not both be constant, otherwise a variance
// or the statistic divides by zero. The test calls it only for groups 1 to 6, which meet this.
TPlainT PlainT(const std::vector<double>& a, const std::vector<double>& b, bool pooled)
{
    auto moments = [](const std::vector<double>& v, double& mean, double& var) {
        mean = 0;
        for (double x : v)
            mean += x;
        mean /= static_cast<double>(v.size());
        var = 0;
        for (double x : v)
            var += (x - mean) * (x - mean);
        var /= static_cast<double>(v.size()) - 1;
    };
    double ma, va, mb, vb;
    moments(a, ma, va);
    moments(b, mb, vb);
    const double na = static_cast<double>(a.size()), nb = static_cast<double>(b.size());
    if (pooled) {
        // One variance for both groups, weighted by their degrees of freedom. For groups 2 and 1:
        // (5 * 1.2 + 5 * 1.2) / 10 = 1.2, and t = 1.5 / sqrt(1.2 * (1/6 + 1/6)) = 2.372 with 10
        // degrees of freedom.
        const double sp = ((na - 1) * va + (nb - 1) * vb) / (na + nb - 2);
        return {(ma - mb) / std::sqrt(sp * (1 / na + 1 / nb)), na + nb - 2};
    }
    // The Welch form keeps the variances apart. For groups 5 and 4 the parts are 16 / 11 and 1 /
    // 11, which gives about 11.25 degrees of freedom instead of the 20 of the pooled form.
    const double qa = va / na, qb = vb / nb;
    return {(ma - mb) / std::sqrt(qa + qb),
            (qa + qb) * (qa + qb) / (qa * qa / (na - 1) + qb * qb / (nb - 1))};
}

// First confirms by plain computation that the groups lie on the intended sides of the critical
// values. Then it runs the cells through every way of choosing the reference cell, along rows and
// columns and with two weights, against one list of marks per option set.
TEST_F(ResCellTextTest, MeansTestAlongALineAgainstAPrintedTTable)
{
    const auto hours = GroupHours();
    {
        SCOPED_TRACE("the t statistics of the groups against the table's critical values");
        const TPlainT t21 = PlainT(hours.at(2), hours.at(1), true);
        const TPlainT t31 = PlainT(hours.at(3), hours.at(1), true);
        EXPECT_EQ(t21.DF, 10);
        EXPECT_GT(t21.T, 2.228);
        EXPECT_LT(t31.T, 2.228);
        EXPECT_GT(t31.T, ZBound); // a normal bound would have marked it
        const TPlainT t54 = PlainT(hours.at(5), hours.at(4), false);
        const TPlainT t64 = PlainT(hours.at(6), hours.at(4), false);
        EXPECT_GT(t54.DF, 11);
        EXPECT_LT(t54.DF, 12);
        // The degrees of freedom lie between 11 and 12, so the critical value lies between 2.201
        // and 2.179. Group 5 exceeds the larger bound and group 6 stays under the smaller one, so
        // both outcomes hold without interpolating in the table.
        EXPECT_GT(t54.T, 2.201);
        EXPECT_LT(t64.T, 2.179);
    }
    // The line: groups 1 2 3 | 4 5 6 | 7 1 | 8 1, blocks parted by empty positions.
    const std::vector<int> line = {1, 2, 3, 0, 4, 5, 6, 0, 7, 1, 0, 8, 1};
    // One way of choosing the reference cell. With NOn it is the cell at position NPos of the
    // block, counted from 1; without it the neighbour, the previous one or with Dir the next one.
    // Marks has an entry for every position of the line, and the entries at empty positions are
    // not read.
    struct TCase {
        const char* Name;
        bool NOn;
        int NPos;
        bool Dir;
        std::vector<int> Marks; // per position of the line
    };
    // A mark of 1 means a higher mean than the reference. In the first case group 2 is marked
    // against group 1 and group 3 is not. Group 1 against group 7 stays unmarked although the
    // means are 1 and 5, because group 7 has no variance. Position 4 lies past the end of every
    // block, so nothing is marked there.
    const TCase cases[] = {
        {"each against the first", true, 1, false, {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"each against the second", true, 2, false, {-1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"beyond the line", true, 4, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"against the previous", false, 1, false, {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"against the next", false, 1, true, {-1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // With wm every respondent weighs 1000 and the marks must stay the same, so the test has to
    // work with numbers of cases. Were the weights taken as cases, each group of six would count
    // as 6000 and group 3 against group 1 would reach a t of about 62.
    for (const char* weightID : {"w1", "wm"})
        for (const bool alongRow : {true, false})
            for (const TCase& c : cases) {
                SCOPED_TRACE(std::string(c.Name) + (alongRow ? ", along the row " : ", along the column ") +
                             weightID);
                Stats->SigMeansDim = alongRow ? 1 : 0;
                Stats->SigMeansNOn = c.NOn;
                Stats->SigMeansNPos = c.NPos;
                Stats->SigMeansDir = c.Dir;
                TMURResManager manager(Survey.get(), BasedOn.get());
                TGridSearch search;
                std::vector<std::unique_ptr<TMURRes>> cells;
                TMURResElem* mean = StatElem(alongRow ? TMUZStatMeanCol::Class() : TMUZStatMeanRow::Class());
                const std::size_t n = line.size();
                // The grid is indexed by column first. A line along the row is thus many columns
                // with one entry each, and a line along the column is one column with many
                // entries.
                search.Grid.assign(alongRow ? n : 1, std::vector<TQORObject*>(alongRow ? 1 : n, nullptr));
                for (std::size_t k = 0; k < n; ++k) {
                    if (!line[k]) {
                        // A null entry keeps cells, line and marks on the same index, and the grid
                        // entry left null ends the block for the search.
                        cells.push_back(nullptr);
                        continue;
                    }
                    TRangeElem* group = Range("grp", line[k], line[k]);
                    cells.push_back(alongRow ? Cell(Weight(weightID), {Hours}, {group, mean})
                                             : Cell(Weight(weightID), {group, mean}, {Hours}));
                    cells.back()->Compute(&manager);
                    (alongRow ? search.Grid[k][0] : search.Grid[0][k]) = cells.back().get();
                }
                ASSERT_DOUBLE_EQ(cells[1]->Value, 2.5);
                if (std::string(weightID) == "w1") {
                    // The variance is checked only for the unit weight; under wm this single case
                    // carries a weight of 1000.
                    ASSERT_EQ(cells[11]->Variance, M); // one case of weight 1
                }
                // A second loop, because a cell may be compared with one that comes later in the
                // line. All cells must be computed and placed in the grid before the first one is
                // tested.
                for (std::size_t k = 0; k < n; ++k) {
                    if (!cells[k])
                        continue;
                    const int col = alongRow ? static_cast<int>(k) : 0;
                    const int row = alongRow ? 0 : static_cast<int>(k);
                    cells[k]->TestSignificance(col, row, search);
                    EXPECT_EQ(cells[k]->SigMark, c.Marks[k]) << "position " << k;
                }
            }
}

TEST_F(ResCellTextTest, MeansTestOffOrOnAMarginsLine)
{
    TMarginsElem margins(Survey.get());
    TMURResManager manager(Survey.get(), BasedOn.get());
    TMURResElem* mean = StatElem(TMUZStatMeanCol::Class());
    auto first = Cell(Weight("w1"), {Hours}, {Range("grp", 1, 1), mean});
    auto second = Cell(Weight("w1"), {Hours}, {Range("grp", 2, 2), mean});
    auto onMargins = Cell(Weight("w1"), {&margins}, {Range("grp", 2, 2), mean});
    for (auto* cell : {first.get(), second.get(), onMargins.get()})
        cell->Compute(&manager);
    TGridSearch search;
    search.Grid = {{first.get()}, {second.get()}};
    // Only the direction of the line is set here. With two cells the first position and the
    // previous neighbour are the same cell, so both ways of choosing the reference give the same
    // mark for the second.
    Stats->SigMeansDim = 1;
    second->TestSignificance(1, 0, search);
    EXPECT_EQ(second->SigMark, 1);
    // The cell still carries the 1 from the call before, so this also shows that a switched-off
    // test clears the mark.
    Stats->SigMeans = false;
    second->TestSignificance(1, 0, search);
    EXPECT_EQ(second->SigMark, 0);
    Stats->SigMeans = true;
    // The column mean on a margins row shows the column base: not tested.
    search.Grid = {{first.get()}, {onMargins.get()}};
    // The counter already holds the searches of the earlier calls. From 0 it shows that the
    // margins cell is turned away before any neighbour is asked for.
    search.Calls = 0;
    onMargins->TestSignificance(1, 0, search);
    EXPECT_EQ(onMargins->SigMark, 0);
    EXPECT_EQ(search.Calls, 0);
}

// ---- texts ----

// Thousands grouped by a blank and a decimal comma.
TFormatSettings CommaSettings()
{
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = ' ';
    return fs;
}

TEST_F(ResCellTextTest, TextsMasksAndChartValues)
{
    // The state set on the cell by hand. It is independent of the value passed to the formatting
    // calls, which is how the table can combine a flag with an ordinary number.
    enum TFlag { None, NA, NC, ND };
    TMarginsElem margins(Survey.get());
    TRangeElem* male = Range("row", 1, 1);
    // One cell layout with its options and value, followed by the six outputs expected for it.
    // BaseOpt 0 adds no base element; 1, 2 and 3 show the actual base, the weighted base and the
    // name of the record set.
    struct TCase {
        const char* Name;
        const TMUZStatClass* Kind; // null: no statistic element
        std::uint8_t BaseOpt;
        int Margins; // 1 row, 2 column
        TFlag Flag;
        int DecPct, DecMeans, ShowPctSign;
        bool Comma;
        double Value;
        const char* Display;
        const char* Format;  // display mode, percent signs asked for
        const char* Raw;     // raw mode
        const char* General; // display mode, general numbers
        const char* Mask;
        double Chart;
    };
    const TMUZStatClass* pct = &TMUZStatPctCol::Class();
    const TMUZStatClass* mean = &TMUZStatMeanCol::Class();
    const TMUZStatClass* cnt = &TMUZStatCntW::Class();
    // GetDisplayText and the chart value follow the cell's flags, while FormatCellValue goes by
    // the value it is given: a cell flagged not applicable with 0.25 displays nothing and charts
    // 0, but formats as "25.0%". Percentages are scaled by 100 except in raw mode, and estimates
    // are divided by 1000 even there, so 12345 reads "12.345". Bases are grouped and rounded in
    // raw mode too.
    const TCase cases[] = {
        {"percent, sign on", pct, 0, 0, None, 1, 2, 1, false, 0.25, "25.0%", "25.0%", "0.25", "25", "0.0%", 25},
        {"percent, sign off", pct, 0, 0, None, 1, 2, 0, false, 0.25, "25.0", "25.0%", "0.25", "25", "0.0%", 25},
        {"percent, no decimals", pct, 0, 0, None, 0, 2, 1, false, 0.25, "25%", "25%", "0.25", "25", "0%", 25},
        {"percent, three decimals", pct, 0, 0, None, 3, 2, 0, false, 0.123456, "12.346", "12.346%",
         "0.123456", "12.3456", "0.000%", 12.3456},
        {"percent, comma", pct, 0, 0, None, 1, 2, 1, true, 0.25, "25,0%", "25,0%", "0,25", "25", "0,0%", 25},
        {"mean, two decimals", mean, 0, 0, None, 1, 2, 1, false, 3.14159, "3.14", "3.14", "3.14159",
         "3.14159", "0.00", 3.14159},
        {"mean, no decimals", mean, 0, 0, None, 1, 0, 1, false, 3.14159, "3", "3", "3.14159", "3.14159",
         "0", 3.14159},
        {"weighted count", cnt, 0, 0, None, 1, 2, 1, false, 1234.4, "1,234", "1234", "1234.4", "1234.4",
         "#,##0", 1234.4},
        {"estimate in thousands", &TMUZStatEst::Class(), 0, 0, None, 1, 2, 1, false, 12345, "12", "12",
         "12.345", "12.345", "#,##0", 12.345},
        {"share", &TMUZStatShareCol::Class(), 0, 0, None, 1, 2, 1, false, 0.5, "50.0%", "50.0%", "0.5", "50",
         "0.0%", 50},
        {"not applicable", pct, 0, 0, NA, 1, 2, 1, false, MUZEmptyValue, "", "", "", "", "0.0%", 0},
        {"not applicable, whatever its value", pct, 0, 0, NA, 1, 2, 1, false, 0.25, "", "25.0%", "0.25",
         "25", "0.0%", 0},
        {"not computable", pct, 0, 0, NC, 1, 2, 1, false, M, "--", "--", "--", "--", "0.0%", 0},
        {"not defined", pct, 0, 0, ND, 1, 2, 1, false, MUZUndefinedValue, "!DEF", "!DEF", "!DEF", "!DEF",
         "0.0%", 0},
        {"not defined, whatever its value", mean, 0, 0, ND, 1, 2, 1, false, 2, "!DEF", "2.00", "2", "2",
         "0.00", 0},
        {"actual base", pct, 1, 0, None, 1, 2, 1, false, 1234, "1,234", "1,234", "1,234", "1234", "#,##0",
         1234},
        {"weighted base", pct, 2, 0, None, 1, 2, 1, false, 1234.6, "1,235", "1,235", "1,235", "1234.6",
         "#,##0", 1234.6},
        {"weighted base, comma", pct, 2, 0, None, 1, 2, 1, true, 1234.6, "1 235", "1 235", "1 235",
         "1234,6", "# ##0", 1234.6},
        {"record set", pct, 3, 0, None, 1, 2, 1, false, 0.25, "Respondents", "Respondents", "Respondents",
         "Respondents", "#,##0", 0.25},
        {"base of a cell without a value", pct, 1, 0, None, 1, 2, 1, false, M, "--", "--", "--", "--",
         "#,##0", 0},
        {"column percent on a margins row", pct, 0, 1, None, 1, 2, 1, false, 1234, "1,234", "1,234",
         "1,234", "1234", "#,##0", 1234},
        {"row percent on a margins column", &TMUZStatPctRow::Class(), 0, 2, None, 1, 2, 1, false, 1234,
         "1,234", "1,234", "1,234", "1234", "#,##0", 1234},
        {"column percent on a margins column", pct, 0, 2, None, 1, 2, 1, false, 0.25, "25.0%", "25.0%",
         "0.25", "25", "0.0%", 25},
        {"margins row without statistic", nullptr, 0, 1, None, 1, 2, 1, false, 1234, "1,234", "1,234",
         "1,234", "1234", "#,##0", 1234},
        {"no statistic", nullptr, 0, 0, None, 1, 2, 1, false, 5, "", "!DEF", "!DEF", "!DEF", "", 5},
        {"a media kind without indicator", &TMUZStatMediaIndCol::Class(), 0, 0, None, 1, 2, 1, false, 0.3,
         "!DEF", "!DEF", "!DEF", "!DEF", "", 0.3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Stats->DecPlacesPct = c.DecPct;
        Stats->DecPlacesMeans = c.DecMeans;
        Stats->ShowPctSign = static_cast<std::uint8_t>(c.ShowPctSign);
        // The two branches have unrelated pointer types, so one is cast to the common base to give
        // the conditional a type.
        std::vector<TMURResElem*> rows{c.Margins == 1 ? static_cast<TMURResElem*>(&margins) : male};
        std::vector<TMURResElem*> cols;
        if (c.Margins == 2)
            cols.push_back(&margins);
        if (c.Kind)
            cols.push_back(StatElem(*c.Kind));
        if (c.BaseOpt)
            cols.push_back(Keep(std::make_unique<TMURResBase>(Survey.get(), c.BaseOpt, 0, nullptr)));
        auto cell = Cell(Weight("w1"), rows, cols);
        // The cell is never computed in this test. Its flags come from the table alone, and the
        // value is handed to each call.
        cell->NotApplicable = c.Flag == NA;
        cell->NotComputable = c.Flag == NC;
        cell->NotDefined = c.Flag == ND;
        const TFormatSettings fs = c.Comma ? CommaSettings() : TFormatSettings();
        EXPECT_EQ(cell->GetDisplayText(c.Value, fs), c.Display);
        // The two flags are general numbers and percent sign. Asking for the sign here overrides
        // the parameter, so "percent, sign off" still formats as "25.0%" while its display text is
        // "25.0".
        EXPECT_EQ(cell->FormatCellValue(fs, MUZCellTextDisplay, false, true, c.Value), c.Format);
        EXPECT_EQ(cell->FormatCellValue(fs, MUZCellTextRaw, false, false, c.Value), c.Raw);
        EXPECT_EQ(cell->FormatCellValue(fs, MUZCellTextDisplay, true, false, c.Value), c.General);
        EXPECT_EQ(cell->GetNumberMask(fs), c.Mask);
        EXPECT_DOUBLE_EQ(cell->GetChartValue(c.Value), c.Chart);
    }
}

TEST_F(ResCellTextTest, TextsFollowTheGlobalSettingsWhereTheParameterLeavesThemOpen)
{
    TMURPrefsStats& prefs = MURPrefsStats();
    // A full copy of the global preferences, written back at the end. The checks in between are
    // EXPECTs, which go on after a failure; an ASSERT would return before the settings are
    // restored.
    const TMURPrefsStats saved = prefs;
    auto cell = Cell(Weight("w1"), {Range("row", 1, 1)}, {StatElem(TMUZStatPctCol::Class())});
    Stats->DecPlacesPct = 2;
    // The value 2 leaves the percent sign to the preferences, while the number of decimals still
    // comes from the parameter. That is why the text changes between "50.00%" and "50.00" with the
    // preference alone.
    Stats->ShowPctSign = 2;
    prefs.ShowPctSign = true;
    EXPECT_EQ(cell->GetDisplayText(0.5, TFormatSettings()), "50.00%");
    prefs.ShowPctSign = false;
    EXPECT_EQ(cell->GetDisplayText(0.5, TFormatSettings()), "50.00");
    // A statistic element of another parameter: the preferences decide everything.
    TPlainPar other{Survey.get()};
    auto plain = Cell(Weight("w1"), {Range("row", 1, 1)}, {StatElem(TMUZStatPctCol::Class(), &other)});
    prefs.DecPlacesPct = 0;
    prefs.ShowPctSign = true;
    EXPECT_EQ(plain->GetDisplayText(0.5, TFormatSettings()), "50%");
    // Without settings the language manager's are used.
    TQORLangManager& lang = GetLangManager();
    const TFormatSettings langSaved = lang.FormatSettings();
    lang.SetFormatSettings(CommaSettings());
    // 0.255 is 25.5 percent and rounds to 26 with no decimals. The raw text below keeps all digits
    // and shows the decimal comma, which proves that the language manager's settings are in use.
    EXPECT_EQ(plain->GetDisplayText(0.255), "26%");
    EXPECT_EQ(plain->FormatCellValue(MUZCellTextRaw, false, false, 0.255), "0,255");
    lang.SetFormatSettings(langSaved);
    prefs = saved;
}

TEST_F(ResCellTextTest, TheLimitItemOfTheOptimisation)
{
    // Without press elements no cell may be typed into: the limit item shows "--" and charts 0.
    auto limit = Cell(Weight("w1"), {Keep(std::make_unique<TMURResElemOpt>(Survey.get(), 1, nullptr))},
                      {StatElem(TMUZStatCntW::Class())});
    // The same element type with option 0 instead of 1. It is the counterpart that shows the
    // dashes come from the limit option and not from the element or the count statistic.
    auto value = Cell(Weight("w1"), {Keep(std::make_unique<TMURResElemOpt>(Survey.get(), 0, nullptr))},
                      {StatElem(TMUZStatCntW::Class())});
    EXPECT_TRUE(limit->IsOptLimitItem());
    EXPECT_FALSE(value->IsOptLimitItem());
    EXPECT_FALSE(limit->IsEditable());
    // The value 1 is passed in and still not shown, so the dashes do not depend on the value. The
    // chart value becomes 0 for the same cell.
    EXPECT_EQ(limit->GetDisplayText(1), "--");
    EXPECT_EQ(limit->FormatCellValue(MUZCellTextDisplay, false, false, 1), "--");
    EXPECT_EQ(limit->GetChartValue(1), 0);
    EXPECT_EQ(value->GetDisplayText(1), "1");
    EXPECT_EQ(value->GetChartValue(1), 1);
}

// Binds, per cell, the indicator a map names (the kinds are shared by the cells).
class TBindingHooks : public TMURMediaHooks {
public:
    void BindMediaIndicator(TMURRes& cell) override
    {
        // A cell missing from the map gets a null entry from the subscript and is bound to no
        // indicator, so it does not keep the one bound for the cell before. The cast requires that
        // every cell reaching this hook has a media kind, which holds for the cells of the test
        // below.
        static_cast<TMUZStatMedia*>(cell.Stat)->SetMediaInd(Indicators[&cell]);
    }
    std::map<const TMURRes*, const TMUZMediaInd*> Indicators;
};

TEST_F(ResCellTextTest, AKindSharedByCellsIsBoundToEachCellsIndicatorFirst)
{
    // Two indicators known to the kinds by their addresses only: a percentage and a mean.
    alignas(16) std::uint64_t storage[2] = {};
    const auto* pctInd = reinterpret_cast<const TMUZMediaInd*>(&storage[0]);
    const auto* meanInd = reinterpret_cast<const TMUZMediaInd*>(&storage[1]);
    // The query tells the indicators apart by comparing addresses and never reads through them, as
    // no real indicator lives in that storage. It holds local variables by reference, so the guard
    // below must replace it before they go out of scope.
    SetMediaIndStatQuery([&](const TMUZMediaInd& ind, int decimals) {
        TMUZMediaIndStatAnswers a;
        a.DisplayFormat = MUZDecimalsFormat(decimals);
        a.PctCalcs = a.ShowsPctSign = &ind == pctInd;
        a.Means = &ind == meanInd;
        return a;
    });
    TBindingHooks hooks;
    SetMediaHooks(&hooks);
    struct TRestore {
        ~TRestore()
        {
            SetMediaHooks(nullptr);
            InstallMediaIndStatQuery();
        }
    } restore;
    Stats->DecPlacesPct = 1;
    Stats->DecPlacesMeans = 2;
    Stats->ShowPctSign = 1;
    TMURResElem* kind = StatElem(TMUZStatMediaIndCol::Class());
    auto pct = Cell(Weight("w1"), {Range("row", 1, 1)}, {kind});
    auto mean = Cell(Weight("w1"), {Range("row", 2, 2)}, {kind});
    // Both cells must really share one kind object. With a kind each, a binding left over from the
    // other cell could not show up and the checks below would prove nothing.
    ASSERT_EQ(pct->Stat, mean->Stat);
    // Filled only now because the keys are the addresses of the finished cells.
    hooks.Indicators = {{pct.get(), pctInd}, {mean.get(), meanInd}};
    const TFormatSettings fs;
    // The calls alternate between the two cells, so the shared kind is bound to the other cell's
    // indicator before nearly every check. The second round also begins with the percentage cell
    // right after the mean cell was used last, which covers the first call of the list.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(pct->GetDisplayText(0.25, fs), "25.0%");
        EXPECT_EQ(mean->GetDisplayText(3.14159, fs), "3.14");
        EXPECT_EQ(pct->FormatCellValue(fs, MUZCellTextDisplay, false, true, 0.25), "25.0%");
        EXPECT_EQ(mean->FormatCellValue(fs, MUZCellTextDisplay, false, true, 3.14159), "3.14");
        EXPECT_EQ(pct->GetNumberMask(fs), "0.0%");
        EXPECT_EQ(mean->GetNumberMask(fs), "0.00");
        EXPECT_DOUBLE_EQ(pct->GetChartValue(0.25), 25);
        EXPECT_DOUBLE_EQ(mean->GetChartValue(3.14159), 3.14159);
    }
    // A cell whose indicator the hooks do not know: "!DEF".
    auto unknown = Cell(Weight("w1"), {Range("row", 1, 2)}, {kind});
    // The kind was last bound to the mean indicator. Reading "!DEF" instead of a number shows that
    // this binding was dropped for the unknown cell.
    EXPECT_EQ(unknown->GetDisplayText(0.25, fs), "!DEF");
    EXPECT_EQ(unknown->FormatCellValue(fs, MUZCellTextDisplay, false, true, 0.25), "!DEF");
}

} // namespace
