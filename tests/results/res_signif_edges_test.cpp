// Significance marks of computed cells at the edges of the tests, against figures worked out
// beforehand from the twelve respondents below: cells that hold none or all of their row,
// a layer of four respondents, an empty row, levels on either side of z; mean cells whose
// weights sum to less than one record, summary kinds that are no means, and the mean of the
// total column.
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
#include "support/cross_table.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string Definition()
{
    return "def environ languages = plk, enu; end;\r\n"
           "def survey namespace = tests; id = sigedges; name = \"Edges\"; wizards = general; "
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
           "    def responseList column = r;\r\n"
           "      def response id = r1; name = \"R1\"; code = 1; end;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "end;\r\n";
}

// Twelve respondents.
// Groups g of the means: 1 (six of weight 1, x 0 0 0 2 2 2: mean 1, variance 1.2), 2 (three
// of weight 0.3, x 5 6 7: mean 6 on a weighted base of 0.9, no variance), 3 (three of weight
// 0.5, x 4 6 8: mean 6, variance (58 - 9^2 / 1.5) / 0.5 = 8). All twelve: mean 20.4 / 8.4 =
// 2.428571, variance (103 - 20.4^2 / 8.4) / 7.4 = 7.223938.
// Lines of the count test, counted without weights: rows r (1 for the first four), columns
// c1 (1 for respondents 4 to 7, none of row 1) and c2 (1 for the first four, all of row 1),
// layer l (1 for respondents 0, 1, 4 and 5).
TColumns Columns()
{
    return {
        {"g", {1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3}},
        {"x", {0, 0, 0, 2, 2, 2, 5, 6, 7, 4, 6, 8}},
        {"w", {1, 1, 1, 1, 1, 1, 0.3, 0.3, 0.3, 0.5, 0.5, 0.5}},
        {"r", {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"c1", {2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2}},
        {"c2", {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"l", {1, 1, 2, 2, 1, 1, 2, 2, 2, 2, 2, 2}},
    };
}

// A line of objects along a row or a column: stepping answers the result cell at the next
// position, nothing past the ends; both steps 0 answer the object there.
class TLineSearch : public IMURNeighbourSearch {
public:
    std::vector<TMURRes*> Line;
    bool AlongRow = true;
    int Calls = 0;
    TQORObject* FindNeighbourResult(int col, int row, int stepCols, int stepRows, int& outCol,
                                    int& outRow) override
    {
        ++Calls;
        outCol = col + stepCols;
        outRow = row + stepRows;
        const int pos = AlongRow ? outCol : outRow;
        if ((AlongRow ? outRow : outCol) != 0 || pos < 0 || pos >= static_cast<int>(Line.size()))
            return nullptr;
        return Line[static_cast<std::size_t>(pos)];
    }
};

class ResSignifEdgesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSurveyFileData data;
        data.DefinitionText = Definition();
        data.Date = 45000.5;
        data.Recsets.push_back(MakeRecset("resp", {Columns()}));
        const std::string file = Folder.File("sigedges.wsv");
        WriteSurveyFile(file, data);
        Survey = OpenSurvey(file, Messages);
        ASSERT_TRUE(Survey);
        ASSERT_EQ(Survey->RecsetList()[0]->GetRecCount(), 12);
        ASSERT_NE(Weight(false), nullptr);
        ASSERT_NE(Weight(true), nullptr);
        BasedOn = std::make_unique<TMURDataBasedOn>(Survey->RecsetList()[0]);
        Stats = std::make_unique<TMURParStats>(Survey.get());
        Stats->SigPct = true;
        Stats->SigMeans = true;
        X = Range("x", -1e9, 1e9);
        X->Use = IMURResponseRole::TSummaryUse::Usable;
    }
    TMUZWeight* Weight(bool weighted) const
    {
        return Survey->WeightList()->FindByID(weighted ? "w" : "off");
    }
    TRangeElem* Range(const std::string& column, double lo, double hi)
    {
        Elems.push_back(std::make_unique<TRangeElem>(Survey.get(), &Select, column, lo, hi));
        return static_cast<TRangeElem*>(Elems.back().get());
    }
    TMURResElem* StatElem(const TMUZStatClass& kind)
    {
        Kinds.push_back(kind.CreateStat());
        Elems.push_back(
            std::make_unique<TMURResStat>(Survey.get(), Kinds.back().get(), 0, Stats.get()));
        return Elems.back().get();
    }

    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    std::unique_ptr<TMURSurvey> Survey;
    ScopedLanguage English{"enu"};
    std::unique_ptr<TMURDataBasedOn> BasedOn;
    std::unique_ptr<TMURParStats> Stats;
    TSelectPar Select{nullptr};
    std::vector<std::unique_ptr<TMUZStat>> Kinds;
    std::vector<std::unique_ptr<TMURResElem>> Elems;
    TRangeElem* X = nullptr;
};

} // namespace

TEST_F(ResSignifEdgesTest, CountTestOfCellsWithNoneOrAllOfTheirRow)
{
    // z = (X - E) / sqrt(E (1 - R / Total) (1 - C / Total)), E = R C / Total, against the
    // two-sided normal bound of the level: 1.6449 at 0.1, 1.9600 at 0.05, 2.0537 at 0.04,
    // 3.2905 at 0.001, 3.4808 at 0.0005.
    struct TCase {
        const char* Name;
        int Row;
        const char* Col;
        bool Layer;
        double Alpha;
        int Mark;         // every kind but the estimate
        int EstimateMark; // the estimate takes the whole record set as its layer base
    };
    const TCase cases[] = {
        // Total 12, R 4, C 4, X 0: E 1.333, z -1.732.
        {"none of the row, at 0.05", 1, "c1", false, 0.05, 0, 0},
        {"none of the row, at 0.1", 1, "c1", false, 0.1, -1, -1},
        // X = C = R = 4: z 3.464.
        {"all of the row, at 0.001", 1, "c2", false, 0.001, 1, 1},
        {"all of the row, at 0.0005", 1, "c2", false, 0.0005, 0, 0},
        // Total 12, R 8, C 4, X 0: E 2.667, z -3.464.
        {"none of the larger row", 2, "c2", false, 0.001, -1, -1},
        // The layer of four: R 2, C 2, X 2: E 1, z 2.0; the estimate's Total 12: z 3.464.
        {"a layer of four, at 0.05", 1, "c2", true, 0.05, 1, 1},
        {"a layer of four, at 0.04", 1, "c2", true, 0.04, 0, 1},
        // A row without respondents: R 0, no test (the row percent and the index have no
        // value at all).
        {"an empty row", 3, "c1", false, 0.3, 0, 0},
    };
    const TMUZStatClass* kinds[] = {&TMUZStatCntW::Class(),     &TMUZStatCntA::Class(),
                                    &TMUZStatPctCol::Class(),   &TMUZStatPctRow::Class(),
                                    &TMUZStatPctLayer::Class(), &TMUZStatIndex::Class(),
                                    &TMUZStatEst::Class()};
    TLineSearch none;
    for (const TCase& c : cases)
        for (const TMUZStatClass* kind : kinds) {
            SCOPED_TRACE(std::string(c.Name) + ", " + kind->GetID());
            Stats->SigLevel = c.Alpha;
            TMURResManager manager(Survey.get(), BasedOn.get());
            std::vector<TMURResElem*> layers;
            if (c.Layer)
                layers.push_back(Range("l", 1, 1));
            auto cell =
                RefCell(Survey.get(), Weight(false), BasedOn.get(), {Range("r", c.Row, c.Row)},
                        {Range(c.Col, 1, 1), StatElem(*kind)}, layers);
            cell->Compute(&manager);
            cell->SigMark = 7;
            cell->TestSignificance(0, 0, none);
            EXPECT_EQ(cell->SigMark, kind == &TMUZStatEst::Class() ? c.EstimateMark : c.Mark);
        }
}

TEST_F(ResSignifEdgesTest, MeansAlongARowWithTheTotalColumnAndATooLightGroup)
{
    // The line: the mean of the total column, then groups 1, 2 and 3 (column means of x,
    // weighted). Two-sided p values (the variance test picks pooled or Welch at the level):
    //   3 against 1: pooled t 3.989, df 7, p 0.00527 (alpha up to 0.17); Welch t 2.953,
    //     df 2.306, p 0.0827 (alpha above 0.17).
    //   1 against the total: pooled p 0.234 (alpha up to 0.166); Welch p 0.1306 above.
    //   3 against the total: pooled p 0.0620 (alpha up to 0.38).
    // Group 2 weighs 0.9 in all: it has a mean but no variance, so it is neither tested nor
    // a reference.
    struct TCase {
        const char* Name;
        double Alpha;
        bool NOn;
        int NPos;
        bool Next;
        std::vector<int> Marks; // total, 1, 2, 3
    };
    const TCase cases[] = {
        {"previous, 0.3", 0.3, false, 1, false, {0, -1, 0, 0}},
        {"next, 0.3", 0.3, false, 1, true, {1, 0, 0, 0}},
        {"next, 0.1", 0.1, false, 1, true, {0, 0, 0, 0}},
        {"the first, 0.1", 0.1, true, 1, false, {0, 0, 0, 1}},
        {"the first, 0.05", 0.05, true, 1, false, {0, 0, 0, 0}},
        {"the first, 0.3", 0.3, true, 1, false, {0, -1, 0, 1}},
        {"the second, 0.01", 0.01, true, 2, false, {0, 0, 0, 1}},
        {"the second, 0.005", 0.005, true, 2, false, {0, 0, 0, 0}},
        {"the second, 0.3", 0.3, true, 2, false, {1, 0, 0, 1}},
        // The third is the light group: nobody is compared.
        {"the third, 0.3", 0.3, true, 3, false, {0, 0, 0, 0}},
    };
    TMarginsElem margins(Survey.get());
    TMURResManager manager(Survey.get(), BasedOn.get());
    TMURResElem* mean = StatElem(TMUZStatMeanCol::Class());
    std::vector<std::unique_ptr<TMURRes>> cells;
    cells.push_back(RefCell(Survey.get(), Weight(true), BasedOn.get(), {X}, {&margins, mean}));
    for (int g = 1; g <= 3; ++g)
        cells.push_back(
            RefCell(Survey.get(), Weight(true), BasedOn.get(), {X}, {Range("g", g, g), mean}));
    TLineSearch search;
    for (auto& cell : cells) {
        cell->Compute(&manager);
        ASSERT_TRUE(cell->HasValue());
        search.Line.push_back(cell.get());
    }
    struct TFigures {
        double Mean, Variance, N;
    };
    const TFigures figures[] = {{20.4 / 8.4, 53.457142857142856 / 7.4, 12},
                                {1, 1.2, 6},
                                {6, MUZMissingValue, 3},
                                {6, 8, 3}};
    for (std::size_t k = 0; k < cells.size(); ++k) {
        EXPECT_NEAR(cells[k]->Value, figures[k].Mean, 1e-12) << k;
        if (figures[k].Variance == MUZMissingValue)
            EXPECT_EQ(cells[k]->Variance, MUZMissingValue) << k;
        else
            EXPECT_NEAR(cells[k]->Variance, figures[k].Variance, 1e-12) << k;
        EXPECT_EQ(cells[k]->N, figures[k].N) << k;
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Stats->SigLevel = c.Alpha;
        Stats->SigMeansDim = 1;
        Stats->SigMeansNOn = c.NOn;
        Stats->SigMeansNPos = c.NPos;
        Stats->SigMeansDir = c.Next;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            cells[k]->TestSignificance(static_cast<int>(k), 0, search);
            EXPECT_EQ(cells[k]->SigMark, c.Marks[k]) << "position " << k;
        }
    }
}

TEST_F(ResSignifEdgesTest, OnlyMeansAreComparedAndOnlyWhereTheyShowAMean)
{
    // Groups 3 and 1 differ at 0.05 (p 0.00527). The other summary kinds over the same
    // records are no means; the row mean on the total column shows its base.
    Stats->SigLevel = 0.05;
    Stats->SigMeansNOn = false;
    Stats->SigMeansDir = false;
    struct TCase {
        const TMUZStatClass* Kind;
        int Mark;
    };
    const TCase alongColumns[] = {
        {&TMUZStatMeanCol::Class(), 1},   {&TMUZStatVarianceCol::Class(), 0},
        {&TMUZStatStdDevCol::Class(), 0}, {&TMUZStatSumCol::Class(), 0},
        {&TMUZStatShareRow::Class(), 0},
    };
    for (const TCase& c : alongColumns) {
        SCOPED_TRACE(c.Kind->GetID());
        Stats->SigMeansDim = 1;
        TMURResManager manager(Survey.get(), BasedOn.get());
        TMURResElem* stat = StatElem(*c.Kind);
        auto first =
            RefCell(Survey.get(), Weight(true), BasedOn.get(), {X}, {Range("g", 1, 1), stat});
        auto third =
            RefCell(Survey.get(), Weight(true), BasedOn.get(), {X}, {Range("g", 3, 3), stat});
        first->Compute(&manager);
        third->Compute(&manager);
        ASSERT_TRUE(third->HasValue());
        TLineSearch search;
        search.Line = {first.get(), third.get()};
        third->TestSignificance(1, 0, search);
        EXPECT_EQ(third->SigMark, c.Mark);
    }
    {
        SCOPED_TRACE("row means down a column, the total column");
        Stats->SigMeansDim = 0;
        TMURResManager manager(Survey.get(), BasedOn.get());
        TMURResElem* stat = StatElem(TMUZStatMeanRow::Class());
        TMarginsElem margins(Survey.get());
        std::vector<std::unique_ptr<TMURRes>> cells;
        for (TMURResElem* col : {static_cast<TMURResElem*>(X), static_cast<TMURResElem*>(&margins)})
            for (int g : {1, 3})
                cells.push_back(RefCell(Survey.get(), Weight(true), BasedOn.get(),
                                        {Range("g", g, g), stat}, {col}));
        for (auto& cell : cells)
            cell->Compute(&manager);
        TLineSearch search;
        search.AlongRow = false;
        search.Line = {cells[0].get(), cells[1].get()};
        cells[1]->TestSignificance(0, 1, search);
        EXPECT_EQ(cells[1]->SigMark, 1);
        search.Line = {cells[2].get(), cells[3].get()};
        search.Calls = 0;
        cells[3]->TestSignificance(0, 1, search);
        EXPECT_EQ(cells[3]->SigMark, 0);
        EXPECT_EQ(search.Calls, 0);
    }
}

TEST_F(ResSignifEdgesTest, TextsOfComputedCellsByKind)
{
    // Percent and share kinds take the percent decimals, the mean, variance, standard
    // deviation and sum kinds the mean decimals, the counts, the estimate and the index their
    // own; only percents and shares carry the percent sign. Weighted figures: row r = 2 (weight
    // 4.4) by column c1 = 1 (weight 2.6, all of it in the row), of 8.4 in all; x of group 3
    // (weight 1.5: sum 9, mean 6, variance 8) and of group 2 (weight 0.9: a mean, no variance).
    Stats->DecPlacesPct = 2;
    Stats->DecPlacesMeans = 3;
    Stats->ShowPctSign = 1;
    struct TCase {
        const TMUZStatClass* Kind;
        bool Summary; // rows x by columns of group Group; otherwise rows r by columns c1
        int Group;
        int Row;
        double Value;
        const char* Display;
        const char* Mask;
        double Chart;
    };
    const double m = MUZMissingValue;
    const TCase cases[] = {
        {&TMUZStatPctCol::Class(), false, 0, 2, 1.0, "100.00%", "0.00%", 100},
        {&TMUZStatPctRow::Class(), false, 0, 2, 2.6 / 4.4, "59.09%", "0.00%", 2.6 / 4.4 * 100},
        {&TMUZStatPctLayer::Class(), false, 0, 2, 2.6 / 8.4, "30.95%", "0.00%", 2.6 / 8.4 * 100},
        {&TMUZStatCntW::Class(), false, 0, 2, 2.6, "3", "#,##0", 2.6},
        {&TMUZStatCntA::Class(), false, 0, 2, 4, "4", "#,##0", 4},
        {&TMUZStatIndex::Class(), false, 0, 2, 8.4 * 2.6 * 100 / (2.6 * 4.4), "191", "0",
         8.4 * 2.6 * 100 / (2.6 * 4.4)},
        // 2.6 / 8.4 of the weight's population of 500, shown in thousands.
        {&TMUZStatEst::Class(), false, 0, 2, 2.6 / 8.4 * 500, "0", "#,##0", 2.6 / 8.4 / 2},
        {&TMUZStatMeanCol::Class(), true, 3, 0, 6, "6.000", "0.000", 6},
        {&TMUZStatVarianceCol::Class(), true, 3, 0, 8, "8.000", "0.000", 8},
        {&TMUZStatStdDevCol::Class(), true, 3, 0, std::sqrt(8.0), "2.828", "0.000", std::sqrt(8.0)},
        {&TMUZStatSumCol::Class(), true, 3, 0, 9, "9.000", "0.000", 9},
        // The share of group 3's sum in the sum of everybody's x (20.4).
        {&TMUZStatShareRow::Class(), true, 3, 0, 9 / 20.4, "44.12%", "0.00%", 9 / 20.4 * 100},
        {&TMUZStatMeanCol::Class(), true, 2, 0, 6, "6.000", "0.000", 6},
        // Below a weight of 1 + 1e-8 the other summary kinds have no value.
        {&TMUZStatVarianceCol::Class(), true, 2, 0, m, "--", "0.000", 0},
        {&TMUZStatSumCol::Class(), true, 2, 0, m, "--", "0.000", 0},
        // A group without respondents, an empty row.
        {&TMUZStatMeanCol::Class(), true, 4, 0, m, "--", "0.000", 0},
        {&TMUZStatPctRow::Class(), false, 0, 3, m, "--", "0.00%", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind->GetID() + (c.Summary ? " of group " + std::to_string(c.Group)
                                                  : " of row " + std::to_string(c.Row)));
        TMURResManager manager(Survey.get(), BasedOn.get());
        auto cell =
            c.Summary ? RefCell(Survey.get(), Weight(true), BasedOn.get(), {X},
                                {Range("g", c.Group, c.Group), StatElem(*c.Kind)})
                      : RefCell(Survey.get(), Weight(true), BasedOn.get(),
                                {Range("r", c.Row, c.Row)}, {Range("c1", 1, 1), StatElem(*c.Kind)});
        cell->Compute(&manager);
        if (c.Value == m) {
            EXPECT_TRUE(cell->NotComputable);
            EXPECT_EQ(cell->Value, m);
        } else {
            ASSERT_TRUE(cell->HasValue());
            EXPECT_NEAR(cell->Value, c.Value, 1e-9);
        }
        const TFormatSettings fs;
        EXPECT_EQ(cell->GetDisplayText(cell->Value, fs), c.Display);
        EXPECT_EQ(cell->GetNumberMask(fs), c.Mask);
        EXPECT_NEAR(cell->GetChartValue(cell->Value), c.Chart, 1e-9);
    }
    // Without the percent sign the same percent reads without it; the share too.
    Stats->ShowPctSign = 0;
    TMURResManager manager(Survey.get(), BasedOn.get());
    auto share = RefCell(Survey.get(), Weight(true), BasedOn.get(), {X},
                         {Range("g", 3, 3), StatElem(TMUZStatShareRow::Class())});
    share->Compute(&manager);
    EXPECT_EQ(share->GetDisplayText(share->Value, TFormatSettings()), "44.12");
}
