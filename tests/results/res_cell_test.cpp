// Result cells computed with and without a result manager: every statistic kind, margins,
// base options, missing values, waves, the layer base, copies and the demo survey against a
// direct computation over the decoded columns.
#include "results/res_cell.h"
#include "results/gen_elems.h"
#include "results/res_manager.h"

#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/survey_fixture.h"
#include "results/cell_elems.h"
#include "support/cross_table.h"
#include "support/lang_fixture.h"
#include "demo_survey/demo_survey.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks single result cells and small cross tables against figures worked out by hand on twelve
// records. The fixture writes the survey to a temporary folder, opens it again and builds filter
// elements over its columns. A test puts elements into row, column and layer lines, makes a cell
// from them and computes it with a result manager, which counts how often it built a layer base.
// Range elements count their preparations and are shared by a test's cells, so counts carry over
// from cell to cell within a test. Missing, empty and undefined marks are compared as ordinary
// numbers, which NaN would not allow.
constexpr double M = MUZMissingValue;

// Only sex is declared as a question. The region and hours are plain record columns that the
// fixture reaches by column name, so a renamed column must be changed both in the data and in the
// calls to Range.
std::string CellDefinition()
{
    return "def environ languages = plk, enu; end;\r\n"
           "def survey namespace = tests; id = cells; name = \"Cells\"; wizards = general; end;\r\n"
           "def recordset id = resp; name = \"Respondents\";\r\n"
           "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n"
           "def weights noWeight = 1; population = 1000;\r\n"
           "  def weight id = wt; name = \"Weight\"; column = weight; population = 1000; end;\r\n"
           "end;\r\n"
           "def waves\r\n"
           "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/6/30; end;\r\n"
           "  def wave id = w2; name = \"W2\"; dateStart = 2024/7/1; dateEnd = 2024/12/31; end;\r\n"
           "end;\r\n"
           "def data\r\n"
           "  def question id = sex; name = \"Sex\";\r\n"
           "    def responseList column = sex;\r\n"
           "      def response id = m; name = \"M\"; code = 1; end;\r\n"
           "      def response id = f; name = \"F\"; code = 2; end;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "end;\r\n";
}

// Twelve respondents in two waves: sex, region (1..4, one missing), hours (one missing) and
// the weight (region 4 holds one respondent of weight 0).
TSurveyFileData CellSurveyData()
{
    TSurveyFileData data;
    data.DefinitionText = CellDefinition();
    data.Date = 45000.5;
    // One column map per wave, and the worked figures number the records straight through both:
    // respondent 7 is the first of the second wave. The weights add up to 9.5 and 7, hence the
    // layer weight of 16.5. Changing any number here shifts expected values in nearly every test
    // below.
    data.Recsets.push_back(MakeRecset(
        "resp", {{{"sex", {1, 1, 2, 2, 1, 2, 1}},
                  {"reg", {1, 2, 1, 2, 3, 3, 1}},
                  {"hours", {2, 3, 1, 4, 0, 5, M}},
                  {"weight", {1, 2, 0.5, 1.5, 1, 2.5, 1}}},
                 {{"sex", {2, 1, 2, 1, 2}},
                  {"reg", {1, 2, M, 4, 2}},
                  {"hours", {2, 1, 3, 6, 2}},
                  {"weight", {3, 1, 2, 0, 1}}}}));
    return data;
}

// The fixture owns the survey and every element made through its helpers, and hands out plain
// pointers. Google Test builds a new fixture for each test, so settings made on a shared element,
// such as the substitution flag on Hours, do not leak into other tests.
class ResCellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string file = Folder.File("cells.wsv");
        WriteSurveyFile(file, CellSurveyData());
        Survey = OpenSurvey(file, Messages);
        // A fatal failure here makes Google Test skip the test body, so no test runs with the
        // element pointers still null.
        ASSERT_EQ(Survey->RecsetList().Count(), 1);
        ASSERT_EQ(Survey->RecsetList()[0]->GetRecCount(), 12);
        Weight = Survey->WeightList()->FindByID("wt");
        ASSERT_NE(Weight, nullptr);
        BasedOn = std::make_unique<TMURDataBasedOn>(Survey->RecsetList()[0]);
        Male = Range("sex", 1, 1);
        Female = Range("sex", 2, 2);
        North = Range("reg", 1, 1);
        South = Range("reg", 2, 2);
        Zero = Range("reg", 4, 4);
        // The range takes in both ends, so respondent 4 with 0 hours counts as answered and only
        // respondent 6 drops out. Marking the element usable lets a mean take its values; North,
        // left unmarked, gives a not applicable cell in the same place.
        Hours = Range("hours", 0, 24);
        Hours->Use = IMURResponseRole::TSummaryUse::Usable;
    }

    // Both bounds belong to the range, so equal bounds pick a single code. The concrete type is
    // returned because tests set its flags and read its preparation count, which the base class
    // pointer in the list would not offer.
    TRangeElem* Range(const char* column, double lo, double hi)
    {
        Elems.push_back(std::make_unique<TRangeElem>(Survey.get(), &Select, column, lo, hi));
        return static_cast<TRangeElem*>(Elems.back().get());
    }
    TMURResElem* Keep(std::unique_ptr<TMURResElem> e)
    {
        Elems.push_back(std::move(e));
        return Elems.back().get();
    }
    // The exclude flag decides whether records with a missing value on one of the cell's lines
    // leave the bases. For male by north the layer base is 14.5 with it and 16.5 without it, as
    // respondent 9 (weight 2) has no region.
    TMURResElem* StatElem(const TMUZStatClass& kind, bool exclude = true)
    {
        return Keep(std::make_unique<TStatElem>(Survey.get(), &Plain, kind, exclude));
    }
    // Statistic and base option elements are passed in the lines just like filters, so a caller
    // chooses the statistic by adding its element to the rows or columns.
    std::unique_ptr<TMURRes> Cell(const std::vector<TMURResElem*>& rows,
                                  const std::vector<TMURResElem*>& cols,
                                  const std::vector<TMURResElem*>& layers = {})
    {
        return RefCell(Survey.get(), Weight, BasedOn.get(), rows, cols, layers);
    }

    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    std::unique_ptr<TMURSurvey> Survey;
    ScopedLanguage English{"enu"};
    TMUZWeight* Weight = nullptr;
    std::unique_ptr<TMURDataBasedOn> BasedOn;
    TSelectPar Select{nullptr};
    TPlainPar Plain{nullptr};
    // Declared after the survey and the parameters the elements point to, so it is destroyed
    // before them. The elements live on the heap, so pointers handed out earlier stay valid when
    // the vector grows.
    std::vector<std::unique_ptr<TMURResElem>> Elems;
    TRangeElem* Male = nullptr;
    TRangeElem* Female = nullptr;
    TRangeElem* North = nullptr;
    TRangeElem* South = nullptr;
    TRangeElem* Zero = nullptr;
    TRangeElem* Hours = nullptr;
};

// Weights 1, 2, .5, 1.5, 1, 2.5, 1 | 3, 1, 2, 0, 1; the layer weighs 16.5 (12 records);
// respondent 9 lacks the region, respondent 6 the hours. Male: 0 1 4 6 8 10 (weight 6);
// north: 0 2 6 7 (5.5); male north: 0 6 (2); female south: 3 11 with hours 4 and 2.
TEST_F(ResCellTest, EveryKindMarginsAndBaseOptionsAsWorkedOutByHand)
{
    TMarginsElem rowMargins(Survey.get());
    TMarginsElem colMargins(Survey.get());
    TMURResElem* PlainElem = Keep(std::make_unique<TMURResElem>(Survey.get(), -1, &Plain));
    // A base option of 0 means that no base element is added to the cell. N and NW are the base
    // the statistic itself works on, so they follow the kind: for male by north they are 4 and 5.5
    // for a column percent, but 6 and 6 for a row percent.
    struct TCase {
        const char* Name;
        const TMUZStatClass* Kind;
        std::vector<TMURResElem*> Rows;
        std::vector<TMURResElem*> Cols;
        std::uint8_t BaseOpt;
        bool Exclude;
        double Value, N, NW, RowBaseW, ColBaseW, CellW;
        bool NotComputable, NotApplicable, NotDefined, Partial;
    };
    const double E = MUZEmptyValue;
    // In the column mean, respondents 3 and 11 give 1.5 * 4 + 1 * 2 = 8 over a weight of 2.5. The
    // squares give 1.5 * 16 + 1 * 4 = 28, so the variance is (28 - 25.6) / 1.5 = 1.6, the divisor
    // being the weight less 1. The column base is narrowed by the outer row line, female, while
    // the row base is not: it holds all records with both hours and a region, 16.5 - 1 - 2 = 13.5.
    const TCase cases[] = {
        {"weighted count", &TMUZStatCntW::Class(), {Male}, {North}, 0, true,
         2, E, E, 6, 5.5, 2, false, false, false, false},
        {"actual count", &TMUZStatCntA::Class(), {Male}, {North}, 0, true,
         2, E, E, 6, 5.5, 2, false, false, false, false},
        {"column percent", &TMUZStatPctCol::Class(), {Male}, {North}, 0, true,
         2 / 5.5, 4, 5.5, 6, 5.5, 2, false, false, false, false},
        {"row percent", &TMUZStatPctRow::Class(), {Male}, {North}, 0, true,
         2 / 6.0, 6, 6, 6, 5.5, 2, false, false, false, false},
        {"layer percent (the missing region leaves the layer)", &TMUZStatPctLayer::Class(),
         {Male}, {North}, 0, true, 2 / 14.5, 11, 14.5, 6, 5.5, 2, false, false, false, true},
        {"layer percent, missing values kept", &TMUZStatPctLayer::Class(), {Male}, {North}, 0,
         false, 2 / 16.5, 12, 16.5, 6, 5.5, 2, false, false, false, false},
        {"index", &TMUZStatIndex::Class(), {Male}, {North}, 0, true,
         14.5 * 2 * 100 / (5.5 * 6), 11, 14.5, 6, 5.5, 2, false, false, false, true},
        {"estimate", &TMUZStatEst::Class(), {Male}, {North}, 0, true,
         2 / 14.5 * 1000, 11, 14.5, 6, 5.5, 2, false, false, false, true},
        {"column mean", &TMUZStatMeanCol::Class(), {Female, Hours}, {South}, 0, true,
         8 / 2.5, 2, 2.5, 13.5, 2.5, 0, false, false, false, false},
        {"column variance", &TMUZStatVarianceCol::Class(), {Female, Hours}, {South}, 0, true,
         (28 - 64 / 2.5) / 1.5, 2, 2.5, 13.5, 2.5, 0, false, false, false, false},
        {"column standard deviation", &TMUZStatStdDevCol::Class(), {Female, Hours}, {South}, 0,
         true, std::sqrt((28 - 64 / 2.5) / 1.5), 2, 2.5, 13.5, 2.5, 0, false, false, false, false},
        {"column sum", &TMUZStatSumCol::Class(), {Female, Hours}, {South}, 0, true,
         8, 2, 2.5, 13.5, 2.5, 0, false, false, false, false},
        {"mean without a response line", &TMUZStatMeanCol::Class(), {PlainElem}, {South}, 0, true,
         MUZUndefinedValue, 0, 0, 14.5, 5.5, 0, false, false, true, false},
        {"mean of a response without values", &TMUZStatMeanCol::Class(), {Female, North},
         {South}, 0, true, E, 0, 0, 5.5, 2.5, 0, false, true, false, false},
        {"column base of weight 0", &TMUZStatPctCol::Class(), {Male}, {Zero}, 0, true,
         M, 1, 0, 6, 0, 0, true, false, false, false},
        {"column base of weight 0, base option 1", &TMUZStatPctCol::Class(), {Male}, {Zero}, 1,
         true, 1, 1, 0, 6, 0, 0, false, false, false, false},
        {"base option 1", &TMUZStatPctCol::Class(), {Male}, {North}, 1, true,
         4, 4, 5.5, 6, 5.5, 2, false, false, false, false},
        {"base option 2", &TMUZStatPctCol::Class(), {Male}, {North}, 2, true,
         5.5, 4, 5.5, 6, 5.5, 2, false, false, false, false},
        {"base option 3", &TMUZStatPctCol::Class(), {Male}, {North}, 3, true,
         2 / 5.5, 4, 5.5, 6, 5.5, 2, false, false, false, false},
        {"margins row, weighted count", &TMUZStatCntW::Class(), {&rowMargins}, {North}, 0, true,
         5.5, E, E, 14.5, 5.5, 5.5, false, false, false, false},
        {"margins row, column percent shows the column base", &TMUZStatPctCol::Class(),
         {&rowMargins}, {North}, 0, true, 4, 4, 5.5, 14.5, 5.5, 5.5, false, false, false, false},
        {"margins column, row percent shows the row base", &TMUZStatPctRow::Class(), {Male},
         {&colMargins}, 0, true, 6, 6, 6, 6, 16.5, 6, false, false, false, false},
    };
    // Base option 1 shows N and option 2 shows NW in place of the statistic, while option 3 leaves
    // the percent as it is. That is why the column of weight 0, where the percent cannot be
    // computed, still shows 1 under option 1: one record is there, only its weight is 0.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TMURResElem*> cols = c.Cols;
        cols.push_back(StatElem(*c.Kind, c.Exclude));
        if (c.BaseOpt)
            cols.push_back(Keep(std::make_unique<TBaseElem>(Survey.get(), &Plain, c.BaseOpt)));
        auto cell = Cell(c.Rows, cols);
        // A new manager for each case starts the build count at 0, so the check at the end of the
        // loop proves one layer build per cell, whatever earlier cases did.
        TMURResManager manager(Survey.get(), BasedOn.get());
        cell->Compute(&manager);
        EXPECT_DOUBLE_EQ(cell->Value, c.Value);
        EXPECT_DOUBLE_EQ(cell->N, c.N);
        EXPECT_DOUBLE_EQ(cell->NW, c.NW);
        EXPECT_DOUBLE_EQ(cell->RowBaseW, c.RowBaseW);
        EXPECT_DOUBLE_EQ(cell->ColBaseW, c.ColBaseW);
        // Means, variances and sums leave the cell weight at 0; the records they work on show in N
        // and NW instead.
        EXPECT_DOUBLE_EQ(cell->CellW, c.CellW);
        EXPECT_EQ(cell->NotComputable, c.NotComputable);
        EXPECT_EQ(cell->NotApplicable, c.NotApplicable);
        EXPECT_EQ(cell->NotDefined, c.NotDefined);
        // Set when missing values took records out of the statistic's own base. The layer percent
        // loses respondent 9 and is partial; the column percent is not, because everyone in north
        // has a sex.
        EXPECT_EQ(cell->Partial, c.Partial);
        EXPECT_EQ(manager.LayerBuildCount(), 1);
    }
}

TEST_F(ResCellTest, EdgeCases)
{
    {
        SCOPED_TRACE("one record of weight 1: a mean, no variance; a variance not computable");
        // Male north with hours: respondent 0 (hours 2, weight 1); 6 lacks the hours.
        auto mean = Cell({Male, Hours}, {North, StatElem(TMUZStatMeanCol::Class())});
        auto var = Cell({Male, Hours}, {North, StatElem(TMUZStatVarianceCol::Class())});
        TMURResManager manager(Survey.get(), BasedOn.get());
        mean->Compute(&manager);
        var->Compute(&manager);
        EXPECT_EQ(mean->Value, 2);
        EXPECT_EQ(mean->NW, 1);
        // The variance divides by the weight less 1, which is 0 for a single record of weight 1.
        // The mean is still good, so only its variance is missing, while a cell that shows the
        // variance itself is not computable.
        EXPECT_EQ(mean->Variance, M);
        EXPECT_TRUE(mean->Partial); // respondent 6 left the column base
        EXPECT_TRUE(var->NotComputable);
        EXPECT_EQ(var->Value, M);
    }
    {
        SCOPED_TRACE("too few waves: !DEF without a record pass");
        // A new element rather than the shared Male, whose preparation count the cells of the
        // block above have already raised; here it must start at 0 to show that no records were
        // read.
        TRangeElem* male = Range("sex", 1, 1);
        auto cell = Cell({male}, {North, StatElem(TMUZStatCntW::Class()),
                                  Keep(std::make_unique<TWavesElem>(Survey.get(), &Plain, 0))});
        TMURResManager manager(Survey.get(), BasedOn.get());
        cell->Compute(&manager);
        EXPECT_TRUE(cell->NotDefined);
        EXPECT_EQ(cell->Value, MUZUndefinedValue);
        EXPECT_EQ(manager.LayerBuildCount(), 0);
        EXPECT_EQ(male->Preparations, 0);
    }
    {
        SCOPED_TRACE("no manager: no value");
        TRangeElem* male = Range("sex", 1, 1);
        auto cell = Cell({male}, {North, StatElem(TMUZStatCntW::Class())});
        EXPECT_FALSE(cell->IsDataIndependent());
        cell->Compute(nullptr);
        // Accepts either outcome, a cell without a value or one holding the missing mark; what
        // must not appear is a real figure.
        EXPECT_FALSE(cell->HasValue() && cell->Value != M);
        EXPECT_EQ(male->Preparations, 0);
    }
    {
        SCOPED_TRACE("no statistic and no base option: !DEF");
        auto cell = Cell({Male}, {North});
        TMURResManager manager(Survey.get(), BasedOn.get());
        cell->Compute(&manager);
        EXPECT_TRUE(cell->NotDefined);
        EXPECT_TRUE(cell->ShowsBase());
    }
    {
        SCOPED_TRACE("a share statistic narrows its own base by the outer lines too");
        // The row share runs along columns: the row lines walk from the innermost (hours);
        // the row base is narrowed by female, not by hours; the column base by female.
        auto share = Cell({Female, Hours}, {North, StatElem(TMUZStatShareRow::Class())});
        TMURResManager manager(Survey.get(), BasedOn.get());
        share->Compute(&manager);
        EXPECT_DOUBLE_EQ(share->RowBaseW, 8.5); // 2 3 5 7 11 (9 lacks the region)
        EXPECT_DOUBLE_EQ(share->ColBaseW, 3.5); // 2 7
        // Weight times hours for the women in north is 0.5 * 1 + 3 * 2 = 6.5. Over all women with
        // a region it is 0.5 + 6 + 12.5 + 6 + 2 = 27, so the share is of hours and not of records.
        EXPECT_DOUBLE_EQ(share->Value, 6.5 / 27);
    }
}

// Uses the library's own statistic, base and margins elements instead of the test doubles, to show
// that a cell finds their roles by itself. The figures repeat male by north from the case table.
TEST_F(ResCellTest, TheGeneralStatisticBaseAndMarginsElementsAreRecognised)
{
    auto kind = TMUZStatPctCol::Class().CreateStat();
    TMURResElem* stat = Keep(std::make_unique<TMURResStat>(Survey.get(), kind.get(), 0, nullptr));
    TMURResElem* base = Keep(std::make_unique<TMURResBase>(Survey.get(), 2, 0, nullptr));
    TMURResElem* margins = Keep(std::make_unique<TMURResMargins>(Survey.get()));
    auto cell = Cell({Male}, {North, stat});
    cell->ExcludeSysMis = true; // the statistic element has no statistics parameter
    TMURResManager manager(Survey.get(), BasedOn.get());
    cell->Compute(&manager);
    // The cell must point to the very statistic object given to the element, not to an equal one.
    EXPECT_EQ(cell->Stat, kind.get());
    EXPECT_DOUBLE_EQ(cell->Value, 2 / 5.5);
    auto withBase = Cell({Male}, {North, stat, base});
    withBase->Compute(&manager);
    EXPECT_EQ(withBase->BaseOpt, 2);
    EXPECT_DOUBLE_EQ(withBase->Value, 5.5);
    auto onMargins = Cell({margins}, {North, stat});
    onMargins->Compute(&manager);
    EXPECT_TRUE(onMargins->HasRowMargins());
    EXPECT_DOUBLE_EQ(onMargins->Value, 4); // the column base N: 0 2 6 7
}

TEST_F(ResCellTest, TheFinishingStepRunsWhenAnElementFails)
{
    TRangeElem* failing = Range("sex", 1, 1);
    failing->Throws = true;
    auto cell = Cell({failing}, {North, StatElem(TMUZStatPctCol::Class()),
                                 Keep(std::make_unique<TBaseElem>(Survey.get(), &Plain, 2))});
    TMURResManager manager(Survey.get(), BasedOn.get());
    // The error must still reach the caller. Base option 2 makes the finishing step visible,
    // because that step writes the base weight into the value even when the computation broke off.
    EXPECT_THROW(cell->Compute(&manager), std::runtime_error);
    EXPECT_EQ(cell->Value, 0); // base option 2: NW, set by the finishing step
}

TEST_F(ResCellTest, ACopyKeepsASubstitutedStatisticAfterItsSourceIsGone)
{
    // With this flag the column percent asked for is replaced by a column mean, and the cell then
    // owns the new statistic. A copy that merely shared the pointer would be left dangling once
    // the source is destroyed.
    Hours->Subst = true;
    auto source = Cell({Female, Hours}, {South, StatElem(TMUZStatPctCol::Class())});
    source->SubstituteStat();
    ASSERT_TRUE(source->OwnsStat());
    auto copy = std::unique_ptr<TMURRes>(static_cast<TMURRes*>(source->CreateCopy().release()));
    source.reset();
    TMURResManager manager(Survey.get(), BasedOn.get());
    copy->Compute(&manager);
    EXPECT_TRUE(copy->Stat->InheritsFrom(TMUZStatMeanCol::Class()));
    // The same mean as in the case table, women in south with 4 and 2 hours, so the copy has kept
    // the statistic and both of its lines.
    EXPECT_DOUBLE_EQ(copy->Value, 8 / 2.5);
    EXPECT_EQ(copy->RowElems().Count(), 2);
    EXPECT_EQ(copy->ColElems().Count(), 2);
}

TEST_F(ResCellTest, TheLayerBaseIsBuiltOncePerRunAndAgainForOtherLayerElements)
{
    TMURResElem* stat = StatElem(TMUZStatPctCol::Class());
    // Hours is the layer here, so respondent 6 leaves every base: north falls from 5.5 to 4.5 and
    // male north from 2 to 1.
    TCrossTable table =
        LayOutCrossTable(Survey.get(), Weight, BasedOn.get(), {{Male, Female}},
                         {{North, South}, {stat}}, {Hours});
    TMURResManager manager(Survey.get(), BasedOn.get());
    for (auto& cell : table.Cells)
        cell->Compute(&manager);
    EXPECT_EQ(manager.LayerBuildCount(), 1);
    // Male stands in more than one cell but is prepared once, because all the cells share a
    // manager and a layer. The count is read before the cell with another layer is computed.
    EXPECT_EQ(Male->Preparations, 1);
    // Layer: respondents with hours (all but 6): male north is respondent 0 alone.
    EXPECT_DOUBLE_EQ(table.At(0, 0).Value, 1 / 4.5);
    auto other = Cell({Male}, {North, stat}, {Female});
    other->Compute(&manager);
    EXPECT_EQ(manager.LayerBuildCount(), 2);
    // The column base weighs 0.5 + 3 = 3.5, so this is a true zero percent and not the missing
    // mark that a base of weight 0 would give.
    EXPECT_EQ(other->Value, 0); // no man within a layer of women; the column base is 2 7
}

TEST_F(ResCellTest, TheRolesFollowTheElementsTheCellHasWhenComputed)
{
    // Cells of a few elements and of more; a statistics element in the place of the last
    // element after a computation decides whether missing values are left out.
    for (std::size_t lines : {1u, 12u}) {
        SCOPED_TRACE(lines);
        // The same element repeated gives cells of 2 and of 13 elements without changing which
        // records pass.
        const std::vector<TMURResElem*> rows(lines, Hours);
        auto cell = Cell(rows, {North});
        // The cell's own setting says to keep missing values, while the statistic element added
        // below says to leave them out. The answer can therefore change only through the elements.
        cell->ExcludeSysMis = false;
        TMURResManager manager(Survey.get(), BasedOn.get());
        cell->Compute(&manager);
        EXPECT_FALSE(cell->ExcludesMissing());
        TMURResElemList& elems = cell->Elems();
        const int last = elems.Count() - 1;
        TMURResElem* replaced = elems.GetElem(last);
        TMURResElemRef stat(Survey.get(), StatElem(TMUZStatCntW::Class()));
        elems.Delete(last);
        elems.AddRef(&stat);
        // Asked before the cell is computed again, so an answer remembered from the first
        // computation would show up as wrong here.
        EXPECT_TRUE(cell->ExcludesMissing());
        cell->Compute(&manager);
        EXPECT_TRUE(cell->ExcludesMissing());
        // The reference is a local of the loop body and is destroyed before the cell, so it is
        // taken out of the list before the body ends. The old element goes back in its place, and
        // the answer must return to false without another computation.
        elems.Delete(last);
        elems.AddRef(replaced);
        EXPECT_FALSE(cell->ExcludesMissing());
    }
}

TEST_F(ResCellTest, SumsWorkedOutBeforehandGiveTheSameCells)
{
    // Every kind over nested rows, and at the end cells of another layer (whose base is
    // built anew while the cells are prepared).
    std::vector<TMURResElem*> kinds;
    for (const TMUZStatClass* kind :
         {&TMUZStatCntW::Class(), &TMUZStatCntA::Class(), &TMUZStatPctCol::Class(),
          &TMUZStatPctRow::Class(), &TMUZStatPctLayer::Class(), &TMUZStatIndex::Class(),
          &TMUZStatEst::Class(), &TMUZStatMeanCol::Class()})
        kinds.push_back(StatElem(*kind));
    // Cells hold their results, so each run needs a table of its own, laid out the same way for a
    // comparison cell by cell. The lines also bring in special outcomes: a mean on north is not
    // applicable, and the Zero column has a base of weight 0.
    auto layOut = [&] {
        TCrossTable table = LayOutCrossTable(Survey.get(), Weight, BasedOn.get(),
                                             {{Male, Female}, {North, Hours}},
                                             {kinds, {South, Zero}}, {});
        TCrossTable other = LayOutCrossTable(Survey.get(), Weight, BasedOn.get(), {{Male}},
                                             {kinds, {South}}, {Hours});
        for (auto& cell : other.Cells)
            table.Cells.push_back(std::move(cell));
        return table;
    };
    TCrossTable plain = layOut();
    TCrossTable prepared = layOut();
    TMURResManager plainManager(Survey.get(), BasedOn.get());
    // The last argument chooses whether sums are prepared for the whole table first. This run,
    // without preparation, is the reference for the other two.
    ComputeCells(plain, plainManager, false);
    TMURResManager manager(Survey.get(), BasedOn.get());
    ComputeCells(prepared, manager, true);
    ExpectSameCells(plain, prepared);
    // A manager that knows the sums and kept bases of the cells computed one by one prepares
    // the same table from what it knows.
    TCrossTable again = layOut();
    // Uses the manager of the first run on purpose. Sums it already holds must be neither added a
    // second time nor mixed up with those of the other layer.
    ComputeCells(again, plainManager, true);
    ExpectSameCells(plain, again);
}

} // namespace
