// Passes over the records in fixed blocks: every block runs once whatever the number of
// threads, a stop between blocks ends a pass within one block per thread, and a table computed
// with 1, 2, 3 and 8 threads gives the same bits in every figure of every cell, at record
// counts around the block size.
#include "results/res_blocks.h"
#include "results/res_cell.h"
#include "results/res_manager.h"

#include "datakit/question_tree.h"
#include "datakit/storage/column_decoder.h"
#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "framework/services.h"
#include "parameters/analysis_recsets.h"
#include "parameters/question_par.h"
#include "parameters/survey_fixture.h"
#include "results/cell_elems.h"
#include "results/res_slot_sums.h"
#include "support/cross_table.h"
#include "support/lang_fixture.h"
#include "surveywriter/column_writer.h"
#include "thread_count.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Asks to stop from the n-th question on.
class TStopFrom : public IQORAbortCheck {
public:
    explicit TStopFrom(int from) : From(from) {}
    bool AbortRequested() override { return ++Calls >= From; }
    int From;
    int Calls = 0;
};

TEST(ResBlocks, EveryBlockRunsOnceAndAStopEndsThePassWithinABlockPerThread)
{
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        const TThreads scope(threads);
        for (std::size_t blocks : {0u, 1u, 7u, 40u}) {
            std::vector<std::atomic<int>> runs(blocks);
            MURForBlocks(blocks, [&](std::size_t block) { ++runs[block]; });
            for (std::size_t b = 0; b < blocks; ++b)
                EXPECT_EQ(runs[b].load(), 1) << "block " << b << " of " << blocks;
        }
        // The stop raises from the second question on: the first round (one block per
        // thread) runs, the pass ends before the next.
        TStopFrom stop(2);
        const TQORScopedAbortCheck installed(stop);
        std::atomic<int> ran{0};
        EXPECT_THROW(MURForBlocks(40, [&](std::size_t) { ++ran; }, [] { CheckEscKey(); }),
                     EEscKeyPressed);
        EXPECT_GE(ran.load(), 1);
        EXPECT_LE(ran.load(), 2 * threads);
    }
}

// A thread held in a long block does not hold the others to its round: while the first
// block another thread takes lasts, the calling thread goes on to blocks of the next rounds,
// each round let start by its stop check.
TEST(ResBlocks, ALongBlockOfOneThreadDoesNotHoldTheOthersToItsRound)
{
    for (int threads : {2, 3}) {
        SCOPED_TRACE(threads);
        const TThreads scope(threads);
        const auto caller = std::this_thread::get_id();
        std::atomic<int> callerBlocks{0}, checks{0};
        std::atomic<bool> held{false}, gaveUp{false};
        std::vector<std::atomic<int>> runs(40);
        MURForBlocks(
            runs.size(),
            [&](std::size_t block) {
                ++runs[block];
                if (std::this_thread::get_id() == caller) {
                    // Long enough for the other threads to join early in the pass.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    ++callerBlocks;
                    return;
                }
                // The first block of another thread that leaves the caller blocks enough to
                // go on with lasts until the caller has run two more.
                if (block >= runs.size() / 2 || held.exchange(true))
                    return;
                const int from = callerBlocks.load();
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (callerBlocks.load() < from + 2 && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                gaveUp = callerBlocks.load() < from + 2;
            },
            [&] { ++checks; });
        EXPECT_FALSE(gaveUp.load());
        for (std::size_t b = 0; b < runs.size(); ++b)
            EXPECT_EQ(runs[b].load(), 1) << "block " << b;
        // One check for each round after the first, however the blocks fell to the threads.
        EXPECT_EQ(checks.load(), static_cast<int>((runs.size() + threads - 1) / threads) - 1);
    }
}

// Blocks that fail: the fault of the lowest failing block goes on, though a later block
// fails first.
TEST(ResBlocks, TheFaultOfTheLowestFailingBlockGoesOn)
{
    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        const TThreads scope(threads);
        try {
            MURForBlocks(20, [](std::size_t block) {
                if (block == 0)
                    return;
                if (block == 1)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                throw std::runtime_error(std::to_string(block));
            });
            ADD_FAILURE() << "no fault went on";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "1");
        }
    }
}

TEST(ResBlocks, TwoTasksSideBySideBothRunAndTheFirstFaultGoesOn)
{
    struct TCase {
        const char* Name;
        bool FirstFails, SecondFails;
        const char* Raised; // empty: none
    };
    const TCase cases[] = {
        {"both succeed", false, false, ""},
        {"the first fails", true, false, "first"},
        {"the second fails", false, true, "second"},
        {"both fail", true, true, "first"},
    };
    for (int threads : {1, 2, 8}) {
        const TThreads scope(threads);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", threads " + std::to_string(threads));
            std::atomic<int> firstRan{0}, secondRan{0};
            std::atomic<int> blocks{0};
            std::string raised;
            try {
                MURSideBySide(
                    [&] {
                        // Passes inside either task still take their blocks.
                        MURForBlocks(5, [&](std::size_t) { ++blocks; });
                        ++firstRan;
                        if (c.FirstFails)
                            throw std::runtime_error("first");
                    },
                    [&] {
                        MURForBlocks(3, [&](std::size_t) { ++blocks; });
                        ++secondRan;
                        if (c.SecondFails)
                            throw std::runtime_error("second");
                    });
            } catch (const std::runtime_error& e) {
                raised = e.what();
            }
            EXPECT_EQ(firstRan.load(), 1);
            EXPECT_EQ(secondRan.load(), 1);
            EXPECT_EQ(blocks.load(), 8);
            EXPECT_EQ(raised, c.Raised);
        }
    }
    // An empty second task is skipped.
    int ran = 0;
    MURSideBySide([&] { ++ran; }, {});
    EXPECT_EQ(ran, 1);
}

TEST(ResBlocks, AStopEndsAColumnsSplitIntoSlotsBetweenBlocks)
{
    TDynDoubleArr values(4 * MURBlockRecords);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i % 7);
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        const TThreads scope(threads);
        TStopFrom stop(1);
        const TQORScopedAbortCheck installed(stop);
        TMURColumnSlots slots;
        EXPECT_THROW(BuildColumnSlots(values, slots, [] { CheckEscKey(); }), EEscKeyPressed);
        EXPECT_EQ(stop.Calls, 1);
    }
}

constexpr double M = MUZMissingValue;

std::string BlocksDefinition()
{
    return "def environ languages = plk, enu; end;\r\n"
           "def survey namespace = tests; id = blocks; name = \"Blocks\"; wizards = general; end;\r\n"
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

// n respondents in two waves (the first holding the odd one): sex, region 1..4 (3% missing),
// hours 0..24 (5% missing) and a weight spread over three orders of magnitude (some 0), from a
// fixed generator.
TSurveyFileData BlocksSurveyData(std::size_t n)
{
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    auto next = [&](std::uint64_t range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (state >> 33) % range;
    };
    TColumns waves[2];
    for (std::size_t i = 0; i < n; ++i) {
        TColumns& c = waves[i < (n + 1) / 2 ? 0 : 1];
        c["sex"].push_back(static_cast<double>(1 + next(2)));
        c["reg"].push_back(next(100) < 3 ? M : static_cast<double>(1 + next(4)));
        c["hours"].push_back(next(100) < 5 ? M : static_cast<double>(next(25)));
        const std::uint64_t w = next(1000);
        c["weight"].push_back(w < 10 ? 0.0 : 0.01 + static_cast<double>(w) * w / 977.0);
    }
    TSurveyFileData data;
    data.DefinitionText = BlocksDefinition();
    data.Date = 45000.5;
    std::vector<TColumns> blocks{waves[0]};
    if (!waves[1].empty())
        blocks.push_back(waves[1]);
    data.Recsets.push_back(MakeRecset("resp", blocks));
    return data;
}

class ResBlocksTable : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override
    {
        const std::string file = Folder.File("blocks.wsv");
        WriteSurveyFile(file, BlocksSurveyData(GetParam()));
        Survey = OpenSurvey(file, Messages);
        ASSERT_EQ(Survey->RecsetList().Count(), 1);
        ASSERT_EQ(Survey->RecsetList()[0]->GetRecCount(), static_cast<int>(GetParam()));
        Weight = Survey->WeightList()->FindByID("wt");
        ASSERT_NE(Weight, nullptr);
        BasedOn = std::make_unique<TMURDataBasedOn>(Survey->RecsetList()[0]);
        Male = Range("sex", 1, 1);
        Female = Range("sex", 2, 2);
        North = Range("reg", 1, 1);
        South = Range("reg", 2, 3);
        Hours = Range("hours", 0, 24);
        Hours->Use = IMURResponseRole::TSummaryUse::Usable;
        Long = Range("hours", 12, 24);
        Long->Use = IMURResponseRole::TSummaryUse::Usable;
    }
    TRangeElem* Range(const char* column, double lo, double hi)
    {
        Elems.push_back(std::make_unique<TRangeElem>(Survey.get(), &Select, column, lo, hi));
        return static_cast<TRangeElem*>(Elems.back().get());
    }
    TMURResElem* StatElem(const TMUZStatClass& kind, bool exclude)
    {
        Elems.push_back(std::make_unique<TStatElem>(Survey.get(), &Plain, kind, exclude));
        return Elems.back().get();
    }
    // Every general kind with and without missing values, over nested rows; then, unless
    // left out, a table of another layer.
    TCrossTable LayOut(bool otherLayer = true)
    {
        std::vector<TMURResElem*> kinds;
        for (bool exclude : {true, false})
            for (const TMUZStatClass* kind :
                 {&TMUZStatCntW::Class(), &TMUZStatCntA::Class(), &TMUZStatPctCol::Class(),
                  &TMUZStatPctRow::Class(), &TMUZStatPctLayer::Class(), &TMUZStatIndex::Class(),
                  &TMUZStatEst::Class(), &TMUZStatMeanCol::Class(), &TMUZStatVarianceCol::Class(),
                  &TMUZStatMeanRow::Class()})
                kinds.push_back(StatElem(*kind, exclude));
        TCrossTable table = LayOutCrossTable(Survey.get(), Weight, BasedOn.get(),
                                             {{Male, Female}, {North, Hours}},
                                             {kinds, {South, Long}}, {});
        if (!otherLayer)
            return table;
        TCrossTable layer = LayOutCrossTable(Survey.get(), Weight, BasedOn.get(), {{Male, Hours}},
                                             {kinds, {South}}, {North});
        for (auto& cell : layer.Cells)
            table.Cells.push_back(std::move(cell));
        return table;
    }

    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    std::unique_ptr<TMURSurvey> Survey;
    ScopedLanguage English{"enu"};
    TMUZWeight* Weight = nullptr;
    std::unique_ptr<TMURDataBasedOn> BasedOn;
    TSelectPar Select{nullptr};
    TPlainPar Plain{nullptr};
    std::vector<std::unique_ptr<TMURPar>> Pars;
    std::vector<std::unique_ptr<TMURResElem>> Elems;
    TRangeElem* Male = nullptr;
    TRangeElem* Female = nullptr;
    TRangeElem* North = nullptr;
    TRangeElem* South = nullptr;
    TRangeElem* Hours = nullptr;
    TRangeElem* Long = nullptr;
};

TEST_P(ResBlocksTable, CellsAreTheSameBitsForEveryNumberOfThreads)
{
    auto compute = [&](int threads, bool prepared) {
        const TThreads scope(threads);
        TCrossTable table = LayOut();
        TMURResManager manager(Survey.get(), BasedOn.get());
        ComputeCells(table, manager, prepared);
        return table;
    };
    for (bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "cell by cell");
        const TCrossTable one = compute(1, prepared);
        for (int threads : {2, 3, 8}) {
            SCOPED_TRACE(threads);
            const TCrossTable many = compute(threads, prepared);
            ExpectSameCells(one, many);
            for (std::size_t k = 0; k < one.Cells.size(); ++k)
                EXPECT_EQ(one.Cells[k]->Variance, many.Cells[k]->Variance) << k;
        }
    }
}

TEST_P(ResBlocksTable, AManagerStoppedByEscComputesTheTableAgainInFull)
{
    const TThreads scope(1);
    // One layer: the preparation goes on to its pass.
    TCrossTable fresh = LayOut(false);
    // How often the table's preparation asks.
    TStopFrom never(1 << 30);
    {
        TMURResManager manager(Survey.get(), BasedOn.get());
        {
            const TQORScopedAbortCheck installed(never);
            std::vector<TMURRes*> cells;
            for (auto& cell : fresh.Cells)
                cells.push_back(cell.get());
            manager.PrepareCells(cells);
        }
        ComputeCells(fresh, manager, false);
    }
    // An Esc at the first, a middle and the last question of the preparation (the last in
    // the pass that adds up the sums it noted); the same manager then computes the table as
    // a new one does, with no sum that the stopped preparation noted answered as zero. (A
    // table of one block asks nothing.)
    for (int from : {1, (never.Calls + 1) / 2, never.Calls}) {
        if (from < 1 || from > never.Calls)
            continue;
        SCOPED_TRACE(from);
        TCrossTable table = LayOut(false);
        TMURResManager manager(Survey.get(), BasedOn.get());
        {
            TStopFrom stop(from);
            const TQORScopedAbortCheck installed(stop);
            EXPECT_THROW(ComputeCells(table, manager, true), EEscKeyPressed);
        }
        ComputeCells(table, manager, true);
        ExpectSameCells(fresh, table);
    }
}

TEST_P(ResBlocksTable, AnEscDuringTheSlotSplitStopsItAndTheManagerComputesTheTableAfterwards)
{
    const TThreads scope(1);
    RegisterResultElements();
    // Rows by the responses of a question, whose records the manager takes from its column
    // split into slots.
    auto par = std::make_unique<TMURParDefQuestions>(Survey.get());
    par->Questions = {Survey->Data()->FindQuestion("sex", false)};
    ASSERT_NE(par->Questions[0], nullptr);
    TCrossDim sexes;
    for (int i = 0; i < par->GetCount(); ++i)
        sexes.push_back(KeepElem(Elems, par->CreateResElemAt(i)));
    Pars.push_back(std::move(par));
    const TCrossDim kinds{StatElem(TMUZStatCntW::Class(), true), StatElem(TMUZStatPctCol::Class(), true),
                          StatElem(TMUZStatMeanCol::Class(), false)};
    const auto layOut = [&] {
        return LayOutCrossTable(Survey.get(), Weight, BasedOn.get(), {sexes}, {kinds, {North, Hours}}, {});
    };
    TCrossTable fresh = layOut();
    TStopFrom never(1 << 30);
    {
        const TQORScopedAbortCheck installed(never);
        TMURResManager manager(Survey.get(), BasedOn.get());
        ComputeCells(fresh, manager, true);
    }
    // The split of the column asks between its blocks: an Esc there stops it, and the same
    // manager then splits the column and computes the table in full.
    if (MURBlockCount(GetParam()) > 1) {
        TCrossTable table = layOut();
        TMURResManager manager(Survey.get(), BasedOn.get());
        {
            TStopFrom stop(1);
            const TQORScopedAbortCheck installed(stop);
            EXPECT_THROW(manager.SplitColumn(0, "sex"), EEscKeyPressed);
            EXPECT_EQ(stop.Calls, 1);
        }
        const TMURColumnSplit& split = manager.SplitColumn(0, "sex");
        ASSERT_EQ(split.Codes.size(), 2u);
        EXPECT_EQ(split.Code(1)->PopCount() + split.Code(2)->PopCount(), GetParam());
        ComputeCells(table, manager, true);
        ExpectSameCells(fresh, table);
    }
    // An Esc at any question of the table, the split's among them, ends it there; the same
    // manager then computes it in full.
    for (int from = 1; from <= never.Calls; ++from) {
        SCOPED_TRACE(from);
        TCrossTable table = layOut();
        TMURResManager manager(Survey.get(), BasedOn.get());
        {
            TStopFrom stop(from);
            const TQORScopedAbortCheck installed(stop);
            EXPECT_THROW(ComputeCells(table, manager, true), EEscKeyPressed);
            EXPECT_EQ(stop.Calls, from);
        }
        ComputeCells(table, manager, true);
        ExpectSameCells(fresh, table);
    }
}

// A weight column whose first block names a table entry that does not exist: the table's
// preparation selects the weight beside the split of its question columns, and the fault must
// still reach the cells, with any number of threads, and not leave them weighted by 1.
TEST(ResBlocksDamage, AWeightThatFailsBesideTheColumnReadIsRaisedByTheCells)
{
    ScopedLanguage english("enu");
    RegisterResultElements();
    TTempFolder folder;
    TSurveyFileData data = BlocksSurveyData(70000);
    for (auto& [name, bytes] : data.Recsets[0].Blocks[0].Columns)
        if (name == "weight") {
            std::vector<double> weights(static_cast<std::size_t>(data.Recsets[0].Blocks[0].RecordCount));
            for (std::size_t r = 0; r < weights.size(); ++r)
                weights[r] = 0.5 * static_cast<double>(r % 3 + 1);
            bytes = EncodeColumnBlock(weights, cdlfFlt8, cdcfIDX_8);
            bytes[ReadColBlockHead(bytes).CodesPos + 20000] = 200;
        }
    const std::string file = folder.File("damaged.wsv");
    WriteSurveyFile(file, data);
    TQORMsgList messages(100, 100);
    const auto survey = OpenSurvey(file, messages);
    TMUZWeight* weight = survey->WeightList()->FindByID("wt");
    ASSERT_NE(weight, nullptr);
    TMURDataBasedOn basedOn(survey->RecsetList()[0]);
    auto par = std::make_unique<TMURParDefQuestions>(survey.get());
    par->Questions = {survey->Data()->FindQuestion("sex", false)};
    ASSERT_NE(par->Questions[0], nullptr);
    std::vector<std::unique_ptr<TMURResElem>> elems;
    TCrossDim sexes;
    for (int i = 0; i < par->GetCount(); ++i)
        sexes.push_back(KeepElem(elems, par->CreateResElemAt(i)));
    TPlainPar plain{nullptr};
    elems.push_back(std::make_unique<TStatElem>(survey.get(), &plain, TMUZStatCntW::Class(), true));
    const TCrossDim kinds{elems.back().get()};
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        const TThreads scope(threads);
        survey->WeightList()->ClearCache();
        TCrossTable table = LayOutCrossTable(survey.get(), weight, &basedOn, {sexes}, {kinds}, {});
        TMURResManager manager(survey.get(), &basedOn);
        try {
            ComputeCells(table, manager, true);
            ADD_FAILURE() << "a table with a damaged weight was computed";
        } catch (const EMUZColDataError& e) {
            EXPECT_EQ(e.RawMessage(), SMUZColData_BadIndex);
        }
    }
}

// A table of a million respondents: 16 blocks a pass.
class ResBlocksMillion : public ResBlocksTable {};

TEST_P(ResBlocksMillion, AnEscStopsTheTableAtTheNextBlock)
{
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        const TThreads scope(threads);
        // How often the whole table asks.
        TStopFrom never(1 << 30);
        {
            const TQORScopedAbortCheck installed(never);
            TCrossTable table = LayOut();
            TMURResManager manager(Survey.get(), BasedOn.get());
            ComputeCells(table, manager, true);
        }
        // At least between the rounds of blocks of the first pass.
        ASSERT_GE(never.Calls, 16 / threads - 1);
        // An Esc at the question halfway ends the table there: no block, cell or pass asks
        // again.
        for (int from : {1, never.Calls / 2, never.Calls}) {
            SCOPED_TRACE(from);
            TStopFrom stop(from);
            const TQORScopedAbortCheck installed(stop);
            TCrossTable table = LayOut();
            TMURResManager manager(Survey.get(), BasedOn.get());
            EXPECT_THROW(ComputeCells(table, manager, true), EEscKeyPressed);
            EXPECT_EQ(stop.Calls, from);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Million, ResBlocksMillion, ::testing::Values(1000000));

INSTANTIATE_TEST_SUITE_P(RecordCounts, ResBlocksTable,
                         ::testing::Values(1, 65535, 65536, 65537, 200000));

} // namespace
