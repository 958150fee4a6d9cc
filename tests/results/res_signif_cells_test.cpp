// The sizes and marks of the significance tests of computed cells against figures worked out
// separately from the columns below: missing values kept or left out, a layer, nested rows
// (a percent narrows its own base by the inner row only), the estimate's base, weights.
#include "results/gen_elems.h"
#include "results/res_cell_text.h"
#include "results/res_manager.h"
#include "results/res_signif.h"

#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/stats_par.h"
#include "parameters/survey_fixture.h"
#include "results/cell_elems.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr double M = MUZMissingValue;

std::string Definition()
{
    return "def environ languages = plk, enu; end;\r\n"
           "def survey namespace = tests; id = sigcells; name = \"Sig\"; wizards = general; "
           "end;\r\n"
           "def recordset id = resp; name = \"Respondents\";\r\n"
           "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\r\n"
           "def weights noWeight = 1; population = 1000;\r\n"
           "  def weight id = w; name = \"W\"; column = w; population = 500; end;\r\n"
           "end;\r\n"
           "def waves\r\n"
           "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/12/31; end;\r\n"
           "end;\r\n"
           "def data\r\n"
           "  def question id = q; name = \"Q\";\r\n"
           "    def responseList column = a;\r\n"
           "      def response id = r1; name = \"R1\"; code = 1; end;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "end;\r\n";
}

// 30 respondents: rows a (three of them missing), columns b, layers l (the first 20 in 1),
// weights w (summing to 38.5: 25.5 in layer 1, 13 in layer 2) and a value x (one missing).
TColumns Columns()
{
    // The three missing values of a stand at positions 10, 12 and 14, all in column b = 1 and
    // layer 1. Leaving them out lowers that column's base from 15 to 12 and keeps b = 2 at 15; by
    // weight the total falls by 3, from 38.5 to 35.5.
    return {
        {"a", {1, 2, 1, 2, 1, 2, 1, 2, 2, 1, M, 2, M, 2, M,
               2, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 2, 2, 1, 2}},
        {"b", {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1,
               2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
        {"l", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
               1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"w", {1.5, 1, 2, 1, 0.5, 0.5, 1.5, 2, 1.5, 0.5, 2,   1.5, 0.5, 1.5, 0.5,
               1,   2, 2, 1, 1.5, 1,   0.5, 2, 1,   1.5, 1.5, 1,   2,   1.5, 1}},
        {"x", {1, 1, 1, 3, 2, 3, 3, M, 2, 5, 1, 5, 2, 4, 4,
               5, 3, 5, 4, 5, 3, 1, 1, 3, 4, 3, 4, 4, 5, 2}},
    };
}

// A line of cells along a row: stepping answers the next result cell, nothing past the ends.
class TRowSearch : public IMURNeighbourSearch {
public:
    std::vector<TMURRes*> Line;
    TQORObject* FindNeighbourResult(int col, int row, int stepCols, int stepRows, int& outCol,
                                    int& outRow) override
    {
        // The position is reported even when no cell is found there. The line lies in row 0, so a
        // step to another row answers null.
        outCol = col + stepCols;
        outRow = row + stepRows;
        if (outRow != 0 || outCol < 0 || outCol >= static_cast<int>(Line.size()))
            return nullptr;
        return Line[static_cast<std::size_t>(outCol)];
    }
};

class ResSignifCellsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSurveyFileData data;
        data.DefinitionText = Definition();
        data.Date = 45000.5;
        data.Recsets.push_back(MakeRecset("resp", {Columns()}));
        const std::string file = Folder.File("sigcells.wsv");
        WriteSurveyFile(file, data);
        Survey = OpenSurvey(file, Messages);
        ASSERT_TRUE(Survey);
        ASSERT_EQ(Survey->RecsetList()[0]->GetRecCount(), 30);
        BasedOn = std::make_unique<TMURDataBasedOn>(Survey->RecsetList()[0]);
        Stats = std::make_unique<TMURParStats>(Survey.get());
        // Both tests are switched on for the whole fixture; which one a cell goes through then
        // depends on its statistic.
        Stats->SigLevel = 0.05;
        Stats->SigPct = true;
        Stats->SigMeans = true;
    }
    TMUZWeight* Weight(bool weighted) const
    {
        // The unweighted case is also an entry of the weight list, found under the id "off".
        return Survey->WeightList()->FindByID(weighted ? "w" : "off");
    }
    TRangeElem* Range(const std::string& column, double value)
    {
        // Both bounds are the same value, so the element selects the records holding exactly that
        // value. The fixture owns it and callers get a plain pointer, which stays valid as the
        // vector grows.
        Elems.push_back(std::make_unique<TRangeElem>(Survey.get(), &Select, column, value, value));
        return static_cast<TRangeElem*>(Elems.back().get());
    }
    TMURResElem* StatElem(const TMUZStatClass& kind)
    {
        // The element keeps a pointer to the statistic, so Kinds holds it for as long as the
        // element lives.
        Kinds.push_back(kind.CreateStat());
        Elems.push_back(
            std::make_unique<TMURResStat>(Survey.get(), Kinds.back().get(), 0, Stats.get()));
        return Elems.back().get();
    }
    std::unique_ptr<TMURRes> Cell(bool weighted, const std::vector<TMURResElem*>& rows,
                                  const std::vector<TMURResElem*>& cols, TMURResElem* layer)
    {
        // The cell owns only references; the elements themselves belong to the fixture, which lets
        // several cells use the same one. The order of the row vector is the nesting order, outer
        // row first.
        auto cell = std::make_unique<TMURRes>(Survey.get(), Weight(weighted), BasedOn.get());
        if (layer)
            cell->AddLayerElem(std::make_unique<TMURResElemRef>(Survey.get(), layer));
        for (TMURResElem* e : rows)
            cell->AddRowElem(std::make_unique<TMURResElemRef>(Survey.get(), e));
        for (TMURResElem* e : cols)
            cell->AddColElem(std::make_unique<TMURResElemRef>(Survey.get(), e));
        return cell;
    }

    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    std::unique_ptr<TMURSurvey> Survey;
    ScopedLanguage English{"enu"};
    std::unique_ptr<TMURDataBasedOn> BasedOn;
    std::unique_ptr<TMURParStats> Stats;
    TSelectPar Select{nullptr};
    // Declared before Elems and so destroyed after it: the elements point at these statistics, and
    // at Stats and Select above.
    std::vector<std::unique_ptr<TMUZStat>> Kinds;
    std::vector<std::unique_ptr<TMURResElem>> Elems;
};

} // namespace

TEST_F(ResSignifCellsTest, CountTestSizesAndMarks)
{
    // Layout: 0 rows a; 1 and 2 a layer l = 1 or 2 over rows a; 3 and 4 nested rows, l = 1 or 2
    // outside a. z at alpha 0.05 against 1.959964; weighted sizes are brought to the case
    // count of the layer (30 / 38.5, 20 / 25.5 or 10 / 13) before z is taken.
    struct TCase {
        // Total, R, C and X are the layer, row and column bases and the cell's own size. They are
        // weighted sums, except for the actual count, which is tested on numbers of cases.
        const char* Name;
        const TMUZStatClass* Kind;
        bool Weighted, ExcludeMissing;
        int Layout, Row, Col;
        double Total, R, C, X;
        int Mark;
    };
    const TMUZStatClass* colPct = &TMUZStatPctCol::Class();
    const TMUZStatClass* rowPct = &TMUZStatPctRow::Class();
    const TMUZStatClass* cntW = &TMUZStatCntW::Class();
    const TMUZStatClass* est = &TMUZStatEst::Class();
    // First case: 13 * 15 / 30 = 6.5 expected, so z = 2.5 / sqrt(6.5 * 17/30 * 15/30) = 1.84.
    // First weighted case: the raw sums give z 3.03; scaling every size by 30 / 38.5 multiplies z
    // by the root of that, 0.883, which gives 2.68.
    const TCase cases[] = {
        {"missing rows kept: z 1.84", colPct, false, false, 0, 1, 1, 30, 13, 15, 9, 0},
        {"missing rows left out of every base: z 2.50", colPct, false, true, 0, 1, 1, 27, 13, 12, 9,
         1},
        {"the other row: z -2.50", colPct, false, true, 0, 2, 1, 27, 14, 12, 3, -1},
        {"the other column: z -2.50", colPct, false, true, 0, 1, 2, 27, 13, 15, 4, -1},
        {"layer 1: z 1.952 just inside the bound", colPct, false, false, 1, 1, 1, 20, 6, 10, 5, 0},
        {"estimate in layer 1 on the whole base: z 2.91", est, false, false, 1, 1, 1, 30, 6, 10, 5,
         1},
        {"nested column percent: row base by the inner row, z 1.43", colPct, false, true, 3, 1, 1,
         27, 13, 7, 5, 0},
        {"nested row percent: row base by both rows, z 2.17", rowPct, false, true, 3, 1, 1, 27, 6,
         12, 5, 1},
        {"nested weighted count: as the row percent", cntW, false, true, 3, 1, 1, 27, 6, 12, 5, 1},
        {"nested index: as the column percent", &TMUZStatIndex::Class(), false, true, 3, 1, 1, 27,
         13, 7, 5, 0},
        {"weighted: z 2.68 at the scale 30 / 38.5", colPct, true, false, 0, 1, 1, 38.5, 17, 20,
         13.5, 1},
        {"actual count of weighted data: the counts", &TMUZStatCntA::Class(), true, false, 0, 1, 1,
         30, 13, 15, 9, 0},
        {"weighted, missing left out: z 3.18 at 30 / 38.5", cntW, true, true, 0, 1, 1, 35.5, 17, 17,
         13.5, 1},
        {"weighted layer percent in layer 2: z 1.22 at 10 / 13", &TMUZStatPctLayer::Class(), true,
         true, 2, 1, 1, 13, 9, 7, 6, 0},
        {"weighted estimate in layer 2: z 2.89 at 10 / 13", est, true, true, 2, 2, 2, 35.5, 4, 6, 3,
         1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The statistic element reads this through its pointer to Stats, so it has to be set
        // before the cell is computed.
        Stats->ExcludeSysMis = c.ExcludeMissing;
        TMURResManager manager(Survey.get(), BasedOn.get());
        const int layerItem = c.Layout == 1 || c.Layout == 3 ? 1 : 2;
        TMURResElem* layer = c.Layout == 1 || c.Layout == 2 ? Range("l", layerItem) : nullptr;
        std::vector<TMURResElem*> rows;
        // The outer row goes in first. For the column percent, l = 1 then narrows the column base
        // to 7 while the row base stays at 13; for the row percent it narrows the row base to 6
        // and the column base stays at 12.
        if (c.Layout >= 3)
            rows.push_back(Range("l", layerItem));
        rows.push_back(Range("a", c.Row));
        auto cell = Cell(c.Weighted, rows, {Range("b", c.Col), StatElem(*c.Kind)}, layer);
        cell->Compute(&manager);
        ASSERT_TRUE(cell->HasValue());
        // No test gives 7, so an expected 0 proves that the mark was written and not merely left
        // alone.
        cell->SigMark = 7;
        // An empty line of neighbours is enough, as the count test works from the cell's own
        // bases.
        TRowSearch none;
        cell->TestSignificance(0, 0, none);
        // The actual count is checked against the unweighted sizes even in a weighted cell: 30,
        // 13, 15 and 9, where the weighted sizes are 38.5, 17, 20 and 13.5.
        const bool counted = c.Kind == &TMUZStatCntA::Class();
        EXPECT_NEAR(counted ? cell->LayerBaseN : cell->LayerBaseW, c.Total, 1e-9);
        EXPECT_NEAR(counted ? cell->RowBaseN : cell->RowBaseW, c.R, 1e-9);
        EXPECT_NEAR(counted ? cell->ColBaseN : cell->ColBaseW, c.C, 1e-9);
        EXPECT_NEAR(counted ? cell->CellN : cell->CellW, c.X, 1e-9);
        EXPECT_EQ(cell->SigMark, c.Mark);
    }
}

TEST_F(ResSignifCellsTest, MeansTestWithVaryingWeights)
{
    // The column means of x in b = 1 and b = 2 (the missing x of b = 2 left out), the second
    // compared with the first. Unweighted: 2.6667 (variance 1.8095, 15 cases) and 3.5 (2.1154,
    // 14), p 0.121. Weighted: 2.475 (1.9467, weight 20) and 3.7576 (1.7439, weight 16.5) on
    // the same 15 and 14 cases, p 0.0172: marked.
    struct TCase {
        bool Weighted;
        double Mean1, Variance1, Mean2, Variance2;
        int Mark;
    };
    const TCase cases[] = {
        {false, 2.6666666666666665, 1.809523809523809, 3.5, 2.1153846153846154, 0},
        {true, 2.475, 1.9467105263157893, 3.757575757575758, 1.7438905180840665, 1},
    };
    TRangeElem* x = Range("x", 0);
    // The bounds are opened wide so that the row takes in every x that is present, not just the
    // value 0 it was created with.
    x->Lo = -1e9;
    x->Hi = 1e9;
    x->Use = IMURResponseRole::TSummaryUse::Usable;
    // Dimension 1 compares along the row. With no fixed reference column and the direction off,
    // each cell is compared with the one before it.
    Stats->SigMeansDim = 1;
    Stats->SigMeansNOn = false;
    Stats->SigMeansDir = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Weighted ? "weighted" : "unweighted");
        TMURResManager manager(Survey.get(), BasedOn.get());
        TMURResElem* mean = StatElem(TMUZStatMeanCol::Class());
        auto first = Cell(c.Weighted, {x}, {Range("b", 1), mean}, nullptr);
        auto second = Cell(c.Weighted, {x}, {Range("b", 2), mean}, nullptr);
        // Both cells are computed before either is tested, because the comparison needs the mean,
        // variance and case count of the neighbour as well.
        first->Compute(&manager);
        second->Compute(&manager);
        EXPECT_NEAR(first->Value, c.Mean1, 1e-12);
        EXPECT_NEAR(first->Variance, c.Variance1, 1e-12);
        // N counts cases in the weighted run too: 15 here, although their weights sum to 20.
        EXPECT_EQ(first->N, 15);
        EXPECT_NEAR(second->Value, c.Mean2, 1e-12);
        EXPECT_NEAR(second->Variance, c.Variance2, 1e-12);
        EXPECT_EQ(second->N, 14);
        TRowSearch search;
        // The places in the line must agree with the column numbers given to TestSignificance: the
        // second cell is tested at 1 and finds the first at 0.
        search.Line = {first.get(), second.get()};
        second->TestSignificance(1, 0, search);
        EXPECT_EQ(second->SigMark, c.Mark);
        // The step back from column 0 leads off the line, so there is no reference and the mark is
        // 0 even in the weighted run, where the pair differs.
        first->TestSignificance(0, 0, search);
        EXPECT_EQ(first->SigMark, 0);
    }
}
