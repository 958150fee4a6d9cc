// Result cells over a grid question on a small survey worked out by hand: the grid filter of a
// cell's brand and rating elements, a mean over a brand's ratings, and a summary on an element
// off the last axis.
#include "results/res_cell.h"
#include "results/gen_elems.h"
#include "results/res_manager.h"

#include "datakit/question_tree.h"
#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "support/cross_table.h"
#include "parameters/survey_fixture.h"
#include "support/lang_fixture.h"
#include "thread_count.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr double M = MUZMissingValue;

std::string GridDefinition()
{
    return "def environ languages = plk, enu; end;\r\n"
           "def survey namespace = tests; id = grid; name = \"Grid\"; wizards = general; end;\r\n"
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
           "  def question id = rate; name = \"Rating\"; scale = interval;\r\n"
           "    def responseGrid columnMask = \"rate_*\";\r\n"
           "      def responseAxis id = brand; name = \"Brand\";\r\n"
           "        def response id = a; name = \"A\"; columnText = \"a\"; end;\r\n"
           "        def response id = b; name = \"B\"; columnText = \"b\"; end;\r\n"
           "      end;\r\n"
           "      def responseAxis id = score; name = \"Score\";\r\n"
           "        def response id = s1; name = \"1\"; code = 1; end;\r\n"
           "        def response id = s2; name = \"2\"; code = 2; end;\r\n"
           "        def response id = s3; name = \"3\"; code = 3; end;\r\n"
           "      end;\r\n"
           "    end;\r\n"
           "  end;\r\n"
           "end;\r\n";
}

// Eight respondents in two waves rating brands A and B from 1 to 3 (a missing rating each).
TSurveyFileData GridSurveyData()
{
    TSurveyFileData data;
    data.DefinitionText = GridDefinition();
    data.Date = 45000.5;
    data.Recsets.push_back(MakeRecset("resp", {{{"rate_a", {1, 2, 3, 2, M}},
                                                {"rate_b", {3, 3, 1, M, 2}},
                                                {"weight", {1, 2, 0.5, 1.5, 1}}},
                                               {{"rate_a", {2, 3, 1}},
                                                {"rate_b", {1, 2, 3}},
                                                {"weight", {2, 1, 3}}}}));
    return data;
}

// n respondents from a fixed generator rating A and B (3% of the ratings missing), weights over
// three orders of magnitude, half in each wave.
TSurveyFileData GridSurveyDataOf(std::size_t n)
{
    std::uint64_t state = 0x853C49E6748FEA9BULL;
    auto next = [&](std::uint64_t range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>((state >> 33) % range);
    };
    TColumns waves[2];
    for (std::size_t i = 0; i < n; ++i) {
        TColumns& c = waves[i < (n + 1) / 2 ? 0 : 1];
        for (const char* column : {"rate_a", "rate_b"})
            c[column].push_back(next(100) < 3 ? M : 1 + next(3));
        const double w = next(1000);
        c["weight"].push_back(0.01 + w * w / 977.0);
    }
    TSurveyFileData data;
    data.DefinitionText = GridDefinition();
    data.Date = 45000.5;
    data.Recsets.push_back(MakeRecset("resp", {waves[0], waves[1]}));
    return data;
}

class ResCellGrid : public ::testing::Test {
protected:
    void SetUp() override { Open(GridSurveyData(), 8); }
    void Open(const TSurveyFileData& data, std::size_t records)
    {
        RegisterResultElements();
        const std::string file = Folder.File("grid.wsv");
        WriteSurveyFile(file, data);
        Survey = OpenSurvey(file, Messages);
        ASSERT_EQ(Survey->RecsetList()[0]->GetRecCount(), static_cast<int>(records));
        Weight = Survey->WeightList()->FindByID("wt");
        BasedOn = std::make_unique<TMURDataBasedOn>(Survey->RecsetList()[0]);
        Brands = std::make_unique<TMURParDefQuestions>(Survey.get());
        Brands->Questions = {Survey->Data()->FindQuestion("rate", false)};
        ASSERT_TRUE(Brands->SetSplitResponseAxes(true));
        Scores.reset(static_cast<TMURParDefResponseAxis*>(Brands->CreateAxisPar(1)));
        Stats = std::make_unique<TMURParStats>(Survey.get());
        Stats->Stats.Clear();
        Stats->AddStatsOfClasses({&TMUZStatCntW::Class(), &TMUZStatMeanRow::Class()});
        Stats->ExcludeSysMis = true;
        for (int i = 0; i < Brands->GetCount(); ++i)
            Brand.push_back(Keep(Brands->CreateResElemAt(i)));
        for (int i = 0; i < Scores->GetCount(); ++i)
            Score.push_back(Keep(Scores->CreateResElemAt(i)));
        for (int k = 0; k < Stats->Stats.Count(); ++k)
            Stat.push_back(Keep(Stats->CreateResElem({k, 0}, true, false, false)));
        ASSERT_EQ(Brand.size(), 2u);
        ASSERT_EQ(Score.size(), 3u);
        ASSERT_EQ(Stat.size(), 2u);
    }

    TMURResElem* Keep(std::unique_ptr<TMURResElemBasic> basic) { return KeepElem(Elems, std::move(basic)); }
    std::unique_ptr<TMURRes> Cell(const std::vector<TMURResElem*>& rows, const std::vector<TMURResElem*>& cols)
    {
        return RefCell(Survey.get(), Weight, BasedOn.get(), rows, cols);
    }

    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    ScopedLanguage English{"enu"};
    std::unique_ptr<TMURSurvey> Survey;
    TMUZWeight* Weight = nullptr;
    std::unique_ptr<TMURDataBasedOn> BasedOn;
    std::unique_ptr<TMURParDefQuestions> Brands;
    std::unique_ptr<TMURParDefResponseAxis> Scores;
    std::unique_ptr<TMURParStats> Stats;
    std::vector<std::unique_ptr<TMURResElem>> Elems;
    // The elements of the brands, the scores and the two statistics (count, row mean).
    std::vector<TMURResElem*> Brand, Score, Stat;
};

// Records (rating of A, rating of B, weight): (1 3 1) (2 3 2) (3 1 .5) (2 - 1.5) (- 2 1) |
// (2 1 2) (3 2 1) (1 3 3). A is rated by 7 records weighing 11, B by 7 weighing 10.5.
TEST_F(ResCellGrid, GridCellsMeansAndAnElementOffTheLastAxisAsWorkedOutByHand)
{
    // Sums of weight x rating and weight x rating squared over the records that rate a brand.
    const double sumA = 1 * 1 + 2 * 2 + .5 * 3 + 1.5 * 2 + 2 * 2 + 1 * 3 + 3 * 1;
    const double sumA2 = 1 * 1 + 2 * 4 + .5 * 9 + 1.5 * 4 + 2 * 4 + 1 * 9 + 3 * 1;
    const double sumB = 1 * 3 + 2 * 3 + .5 * 1 + 1 * 2 + 2 * 1 + 1 * 2 + 3 * 3;
    const double sumB2 = 1 * 9 + 2 * 9 + .5 * 1 + 1 * 4 + 2 * 1 + 1 * 4 + 3 * 9;
    const double E = MUZEmptyValue;
    struct TCase {
        int Stat, Brand, Score;
        double Value, N, NW, RowN, RowW, ColN, ColW, Variance;
        bool Partial;
    };
    // The rows hold a brand, the columns the statistic and a score: a count is the weight of
    // the records giving the brand that score; a row mean, on the score that heads the score
    // axis's column group, is the brand's mean rating over the row, the column base the records
    // giving the score.
    const TCase cases[] = {
        {0, 0, 0, 1 + 3, E, E, 7, 11, 7, 11, M, false},
        {0, 0, 1, 2 + 1.5 + 2, E, E, 7, 11, 7, 11, M, false},
        {0, 0, 2, .5 + 1, E, E, 7, 11, 7, 11, M, false},
        {0, 1, 0, .5 + 2, E, E, 7, 10.5, 7, 10.5, M, false},
        {0, 1, 1, 1 + 1, E, E, 7, 10.5, 7, 10.5, M, false},
        {0, 1, 2, 1 + 2 + 3, E, E, 7, 10.5, 7, 10.5, M, false},
        {1, 0, 0, sumA / 11, 7, 11, 7, 11, 2, 1 + 3, (sumA2 - sumA * sumA / 11) / 10, true},
        {1, 1, 0, sumB / 10.5, 7, 10.5, 7, 10.5, 2, .5 + 2, (sumB2 - sumB * sumB / 10.5) / 9.5, true},
    };
    TMURResManager manager(Survey.get(), BasedOn.get());
    for (const TCase& c : cases) {
        SCOPED_TRACE("statistic " + std::to_string(c.Stat) + ", brand " + std::to_string(c.Brand) + ", score " +
                     std::to_string(c.Score));
        auto cell = Cell({Brand[static_cast<std::size_t>(c.Brand)]},
                         {Stat[static_cast<std::size_t>(c.Stat)], Score[static_cast<std::size_t>(c.Score)]});
        cell->Compute(&manager);
        EXPECT_FALSE(cell->NotComputable || cell->NotDefined || cell->NotApplicable);
        EXPECT_NEAR(cell->Value, c.Value, 1e-12);
        EXPECT_EQ(cell->N, c.N);
        EXPECT_NEAR(cell->NW, c.NW, 1e-12);
        EXPECT_EQ(cell->RowBaseN, c.RowN);
        EXPECT_NEAR(cell->RowBaseW, c.RowW, 1e-12);
        EXPECT_EQ(cell->ColBaseN, c.ColN);
        EXPECT_NEAR(cell->ColBaseW, c.ColW, 1e-12);
        if (c.Variance != M) {
            EXPECT_NEAR(cell->Variance, c.Variance, 1e-12);
        }
        EXPECT_EQ(cell->Partial, c.Partial);
    }

    // A row mean on the other scores, which head no column group: nothing to show.
    for (std::size_t b = 0; b < Brand.size(); ++b)
        for (std::size_t k = 1; k < Score.size(); ++k) {
            SCOPED_TRACE("brand " + std::to_string(b) + ", score " + std::to_string(k));
            auto cell = Cell({Brand[b]}, {Stat[1], Score[k]});
            cell->Compute(&manager);
            EXPECT_TRUE(cell->NotApplicable);
            EXPECT_EQ(cell->Value, MUZEmptyValue);
        }

    // A mean over the brand axis, which is not the grid's last axis: not defined.
    for (TMURResElem* s : Score) {
        auto cell = Cell({s}, {Stat[1], Brand[0]});
        cell->Compute(&manager);
        EXPECT_TRUE(cell->NotDefined);
        EXPECT_EQ(cell->Value, MUZUndefinedValue);
    }
}

// The grid's counts, row means and their variances over more records than one block holds are
// the same bits with 1, 2, 3 and 8 threads, as a table computes them.
class ResCellGridBlocks : public ResCellGrid, public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override { Open(GridSurveyDataOf(GetParam()), GetParam()); }
};

TEST_P(ResCellGridBlocks, CellsAreTheSameBitsForEveryNumberOfThreads)
{
    const auto compute = [&](int threads) {
        const TThreads scope(threads);
        TCrossTable table = LayOutCrossTable(Survey.get(), Weight, BasedOn.get(), {Brand}, {Stat, Score}, {});
        TMURResManager manager(Survey.get(), BasedOn.get());
        ComputeCells(table, manager, true);
        std::vector<std::array<double, 4>> figures;
        for (const auto& cell : table.Cells)
            figures.push_back({cell->Value, cell->NW, cell->ColBaseW, cell->Variance});
        return figures;
    };
    const auto one = compute(1);
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        const auto many = compute(threads);
        ASSERT_EQ(many.size(), one.size());
        for (std::size_t k = 0; k < one.size(); ++k)
            for (std::size_t f = 0; f < 4; ++f)
                EXPECT_EQ(std::memcmp(&one[k][f], &many[k][f], sizeof(double)), 0)
                    << "cell " << k << ", figure " << f << ": " << one[k][f] << " " << many[k][f];
    }
}

INSTANTIATE_TEST_SUITE_P(RecordCounts, ResCellGridBlocks, ::testing::Values(65537, 140000));

} // namespace
