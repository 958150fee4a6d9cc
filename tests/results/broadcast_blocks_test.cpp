// Radio and television cells over more records than one block holds (two blocks, and two
// and a part): the cells computed with 1, 2, 3 and 8 threads are the same bits, as a table
// computes them.
#include "results/res_cell.h"
#include "results/res_manager.h"

#include "broadcast_cells.h"
#include "broadcast_fixture.h"
#include "datakit/stat_kinds.h"
#include "parameters/survey_fixture.h"
#include "support/lang_fixture.h"
#include "support/msg_dump.h"
#include "thread_count.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Writes a survey file with as many records as the test parameter says, opens it, and computes
// nine radio and television cells from it under several thread counts. SetUp hands the opened
// survey to the builders inherited from TBroadcastCells, which the test body then uses to make its
// cells. The run with one thread gives the reference figures, and each later run is compared with
// it field by field.
class BroadcastBlocks : public ::testing::TestWithParam<std::size_t>, protected TBroadcastCells {
protected:
    void SetUp() override
    {
        RegisterResultElements();
        const std::string file = Folder.File("broadcast.wsv");
        WriteSurveyFile(file, BroadcastSurveyDataOf(GetParam()));
        Survey = OpenSurvey(file, Messages);
        ASSERT_NE(GetSurveyRadio(Survey.get()), nullptr) << DumpMsgs(Messages);
        ASSERT_NE(GetSurveyTV(Survey.get()), nullptr) << DumpMsgs(Messages);
        // With fewer records the cells might not span several blocks and the comparison would show
        // nothing, so the count is a fatal check: gtest skips the test body when SetUp fails this
        // way.
        ASSERT_EQ(Survey->RecsetList()[0]->GetRecCount(), static_cast<int>(GetParam()));
        Attach(Survey.get());
    }

    // Members are destroyed in reverse order, so the survey goes before the message list it was
    // opened with and the folder holding its file.
    TTempFolder Folder;
    TQORMsgList Messages{100, 100};
    std::unique_ptr<TMURSurvey> Survey;
    ScopedLanguage Language{"ENU"};
};

TEST_P(BroadcastBlocks, CellsAreTheSameBitsForEveryNumberOfThreads)
{
    auto pct = [&] { return Stat(TMUZStatMediaIndCol::Class()); };
    // Each entry holds a function instead of a finished cell, so every run builds new cells and
    // cannot pick up a value left in them by an earlier run.
    const std::pair<const char*, std::function<std::unique_ptr<TMURRes>()>> cases[] = {
        {"radio share", [&] { return Cell({RadioStations({"r01"})}, {pct(), RadioInd("share"), RadioQs({1, 2, 3, 4})}); }},
        {"radio share, r02 partly missing",
         [&] { return Cell({RadioStations({"r02"})}, {pct(), RadioInd("share"), RadioQs({1, 2})}); }},
        {"radio mean time", [&] { return Cell({RadioStations({"r01"})}, {pct(), RadioInd("meanTime"), RadioQs({1, 2})}); }},
        {"radio average quarter-hour",
         [&] { return Cell({RadioStations({"r01", "r02"})}, {pct(), RadioInd("avgQ"), RadioQs({1, 2, 3, 4})}); }},
        {"radio quarter-hour reach in the car",
         [&] { return Cell({RadioStations({"r01"})}, {pct(), RadioInd("qs"), RadioQs({1, 2}), Set<TMURResRadioPlaces>(4)}); }},
        {"tv reach", [&] { return Cell({TVStations({"tv1"})}, {pct(), TVInd("rch")}); }},
        {"tv reach in a layer", [&] { return Cell({Stat(TMUZStatCntW::Class())}, {}, {TVStations({"tv2"}), TVInd("rch")}); }},
        {"tv amr", [&] { return Cell({TVStations({"tv1"})}, {pct(), TVInd("amr")}); }},
        {"tv share", [&] { return Cell({TVStations({"tv2"})}, {pct(), TVInd("shr"), TVQs({1, 2, 3, 4, 5, 6, 7, 8})}); }},
    };
    struct TFigures {
        double Value, N, NW;
        bool Partial;
    };
    const auto compute = [&](int threads) {
        const TThreads scope(threads);
        std::vector<std::unique_ptr<TMURRes>> cells;
        std::vector<TMURRes*> table;
        for (const auto& c : cases) {
            cells.push_back(c.second());
            table.push_back(cells.back().get());
        }
        TMURResManager manager(Survey.get(), BasedOn.get());
        manager.PrepareCells(table);
        std::vector<TFigures> figures;
        for (TMURRes* cell : table) {
            cell->Compute(&manager);
            figures.push_back({cell->Value, cell->N, cell->NW, cell->Partial});
        }
        return figures;
    };
    const std::vector<TFigures> one = compute(1);
    // Guards against empty agreement, since cells that are all zero or missing would also match
    // bit for bit. A NaN fails here too, because NaN > 0 is false.
    for (std::size_t k = 0; k < one.size(); ++k)
        EXPECT_TRUE(one[k].Value > 0 && one[k].Value != MUZMissingValue) << cases[k].first << ": " << one[k].Value;
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        const std::vector<TFigures> many = compute(threads);
        for (std::size_t k = 0; k < one.size(); ++k) {
            SCOPED_TRACE(cases[k].first);
            // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal. The fields
            // are compared one at a time because padding after Partial could differ between equal
            // structs.
            EXPECT_EQ(std::memcmp(&one[k].Value, &many[k].Value, sizeof(double)), 0) << one[k].Value << " " << many[k].Value;
            EXPECT_EQ(std::memcmp(&one[k].N, &many[k].N, sizeof(double)), 0);
            EXPECT_EQ(std::memcmp(&one[k].NW, &many[k].NW, sizeof(double)), 0);
            EXPECT_EQ(one[k].Partial, many[k].Partial);
        }
    }
}

// 65537 is 65536 + 1, and 140000 is 2 * 65536 + 8928.
INSTANTIATE_TEST_SUITE_P(RecordCounts, BroadcastBlocks, ::testing::Values(65537, 140000));

} // namespace
