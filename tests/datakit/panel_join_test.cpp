/*
 * Checks the join that gives each respondent the range of panel records carrying the same key,
 * searched block by block. An in-memory record set supplies keys and blocks, and the fixture puts
 * the respondents at index 0 and the panel at index 1 of a list. A join is created for a panel
 * index and has to be built before its ranges, its count of unassigned records and the first of
 * them are read. Written-out cases pin down the rules, and a plain linear search then serves as
 * the reference for 300 random layouts.
 */
#include "datakit/storage/panel_join.h"

#include "datakit/undefined_values.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>

namespace {

// A missing key can be recognised with ==, unlike NaN, which equals nothing. The plain search
// therefore tests for both.
constexpr double M = MUZMissingValue;

// A record set with its key column and its block sizes held in memory.
class TMemRecset : public TMUBRecset {
public:
    // Turns block sizes into adjoining ranges with inclusive ends: {2, 1} gives {0, 1} and {2, 2}.
    // A size of 0 gives a range whose end is one below its start, which stands for an empty block.
    TMemRecset(std::string id, TDynDoubleArr keys, std::vector<std::int32_t> blockSizes)
        : TMUBRecset(nullptr), Keys(std::move(keys))
    {
        ID = std::move(id);
        std::int32_t first = 0;
        for (std::int32_t n : blockSizes) {
            Blocks.push_back({first, first + n - 1});
            first += n;
        }
    }

    // Fills as many values as the caller has made room for; asking for more than there are keys
    // throws. The names are recorded so that a test can tell which columns were read and how
    // often.
    void ReadColumn(const std::string& name, TDynDoubleArr& values) override
    {
        ColumnsRead.push_back(name);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = name == "respid" ? Keys.at(i) : 999; // any other column is wrong
    }
    // Follows the keys and not the blocks, so a test can set blocks that reach outside the record
    // set.
    std::int32_t GetRecCount() const override { return static_cast<std::int32_t>(Keys.size()); }
    std::int32_t GetBlockCount() const override { return static_cast<std::int32_t>(Blocks.size()); }
    TMUBCaseRange GetBlockRange(std::int32_t block) const override { return Blocks.at(block); }

    TDynDoubleArr Keys;
    std::vector<TMUBCaseRange> Blocks;
    TDynStringArr ColumnsRead;
};

// The list owns both record sets. The two pointers are plain views into it and are valid as long
// as the fixture lives.
struct TJoinFixture {
    TMUBRecsetList list;
    TMemRecset* resp;
    TMemRecset* panel;

    TJoinFixture(TDynDoubleArr respKeys, std::vector<std::int32_t> respBlocks,
                 TDynDoubleArr panelKeys, std::vector<std::int32_t> panelBlocks)
    {
        resp = static_cast<TMemRecset*>(list.AddNew(
            std::make_unique<TMemRecset>("resp", std::move(respKeys), std::move(respBlocks))));
        panel = static_cast<TMemRecset*>(list.AddNew(
            std::make_unique<TMemRecset>("tvpanel", std::move(panelKeys), std::move(panelBlocks))));
        // The panel names the key column, and the same column is then read from the respondents as
        // well.
        panel->Join = "respid";
    }
};

struct JoinCase {
    const char* what;
    TDynDoubleArr respKeys;
    std::vector<std::int32_t> respBlocks;
    TDynDoubleArr panelKeys;
    std::vector<std::int32_t> panelBlocks;
    // One range per respondent, with inclusive ends. An empty range has its end one below its
    // start, such as {3, 2}.
    TMUBCaseRangeArr ranges;
    std::int32_t unassigned;
    // Zero-based position in the whole panel, or -1 when no record is left over.
    std::int32_t firstUnassigned;
};

// Each search starts behind the last hit. With respondents 1, 9, 2 and panel 1, 2, 2, key 1 takes
// record 0, key 9 finds nothing and gets {3, 2}, and key 2 still starts at record 1 and takes {1,
// 2}. With respondents 1, 2 and panel 2, 1, key 1 takes record 1, so key 2 starts at 2, finds
// nothing, and record 0 stays unassigned. Respondents whose block the panel lacks get an empty
// range behind the whole panel.
const JoinCase kJoinCases[] = {
    {"ordered panel, respondents sharing a key share its range",
     {5, 5, 7}, {3}, {5, 5, 5, 7}, {4}, {{0, 2}, {0, 2}, {3, 3}}, 0, -1},
    {"respondent without panel records: empty range, the next search goes on behind the last hit",
     {1, 9, 2}, {3}, {1, 2, 2}, {3}, {{0, 0}, {3, 2}, {1, 2}}, 0, -1},
    {"no panel records at all",
     {1, 2}, {2}, {}, {0}, {{0, -1}, {0, -1}}, 0, -1},
    {"panel out of respondent order",
     {1, 2}, {2}, {2, 1}, {2}, {{1, 1}, {2, 1}}, 1, 0},
    {"keys that no respondent has",
     {1, 3}, {2}, {1, 2, 2, 3, 4}, {5}, {{0, 0}, {3, 3}}, 3, 1},
    {"missing keys never join",
     {1, M, M, 2}, {4}, {1, M, 2}, {3}, {{0, 0}, {3, 2}, {3, 2}, {2, 2}}, 1, 1},
    {"a block boundary starts a fresh search",
     {4, 4}, {1, 1}, {4, 4, 4}, {2, 1}, {{0, 1}, {2, 2}}, 0, -1},
    {"each block is searched only within itself",
     {4, 6}, {1, 1}, {4, 6, 6}, {2, 1}, {{0, 0}, {2, 2}}, 1, 1},
    {"respondents in a block the panel lacks get empty ranges",
     {1, 2}, {1, 1}, {1}, {1}, {{0, 0}, {1, 0}}, 0, -1},
    {"panel records in a block the respondents lack belong to no one",
     {1}, {1}, {1, 1}, {1, 1}, {{0, 0}}, 1, 1},
    {"a key found again later after a miss",
     {3, 1, 2}, {3}, {1, 2, 3}, {3}, {{2, 2}, {3, 2}, {3, 2}}, 2, 0},
};

TEST(PanelJoin, GivesEachRespondentTheRangeOfItsPanelRecords)
{
    for (const JoinCase& c : kJoinCases) {
        SCOPED_TRACE(c.what);
        TJoinFixture f(c.respKeys, c.respBlocks, c.panelKeys, c.panelBlocks);
        TMURRespInPanels join(&f.list, 1);
        TQORMsgList messages;
        join.Build(&messages);
        EXPECT_EQ(join.Ranges(), c.ranges);
        EXPECT_EQ(join.UnassignedCount(), c.unassigned);
        EXPECT_EQ(join.FirstUnassigned(), c.firstUnassigned);
        // However many records are left over, they give one message, and none when the panel is
        // fully joined.
        EXPECT_EQ(messages.Count(), c.unassigned > 0 ? 1 : 0);
        // Also checks the cost: the key column is read once from each set and no other column is
        // touched.
        EXPECT_EQ(f.resp->ColumnsRead, TDynStringArr{"respid"});
        EXPECT_EQ(f.panel->ColumnsRead, TDynStringArr{"respid"});
    }
}

TEST(PanelJoin, WarnsAboutUnjoinedRecordsNamingThePanel)
{
    ScopedLanguage lang("enu");
    // Keys 2, 2 and 4 have no respondent, so records 1, 2 and 4 are left over: 3 of 5, the first
    // being record 1. The message uses the same zero-based number as FirstUnassigned.
    TJoinFixture f({1, 3}, {2}, {1, 2, 2, 3, 4}, {5});
    TMURRespInPanels join(&f.list, 1);
    TQORMsgList messages;
    join.Build(&messages);
    ASSERT_EQ(messages.Count(), 1);
    const TQORMsg& msg = *messages.GetMsg(0);
    EXPECT_TRUE(msg.IsA(TMUBWarning_PanelRecordsNotJoined));
    EXPECT_TRUE(msg.IsOfKind({&TQORMsgKind_Warning}));
    EXPECT_EQ(msg.GetText(),
              "Record set \"tvpanel\": 3 of 5 records belong to no respondent (the first of "
              "them: record 1).");

    // Without a message list the count is still kept.
    TMURRespInPanels quiet(&f.list, 1);
    quiet.Build();
    EXPECT_EQ(quiet.UnassignedCount(), 3);
}

TEST(PanelJoin, BuildsNothingForAnIndexOutsideTheListOrInTheKit)
{
    TJoinFixture f({1}, {1}, {1}, {1});
    // The list holds two sets, so 2 is just past its end and -1 lies before it. Neither throws;
    // the join simply stays empty.
    for (const std::int32_t index : {2, -1}) {
        TMURRespInPanels join(&f.list, index);
        join.Build();
        EXPECT_TRUE(join.Ranges().empty());
    }
    // Index 1 names a real panel with a matching key, so the empty result comes from this type's
    // own Build and not from the data.
    TMUBRespInPanels kit(&f.list, 1);
    kit.Build();
    EXPECT_TRUE(kit.Ranges().empty());
    EXPECT_EQ(kit.PanelIndex(), 1);
}

TEST(PanelJoin, RefusesBlocksOutsideTheRecordSet)
{
    ScopedLanguage lang("enu");
    struct Case {
        const char* what;
        TMUBCaseRange respBlock;
        TMUBCaseRange panelBlock;
    };
    // Both sets have two records, so valid positions are 0 and 1. The last case ends two below its
    // start, which differs from an empty block, where the end is exactly one below.
    const Case cases[] = {
        {"respondent block past the end", {0, 2}, {0, 1}},
        {"panel block past the end", {0, 1}, {1, 2}},
        {"negative start", {-1, 0}, {0, 1}},
        {"inverted block", {0, 1}, {1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TJoinFixture f({1, 2}, {}, {1, 2}, {});
        // The blocks are set directly, because the constructor can only make adjoining ranges that
        // start at 0.
        f.resp->Blocks = {c.respBlock};
        f.panel->Blocks = {c.panelBlock};
        TMURRespInPanels join(&f.list, 1);
        EXPECT_THROW(join.Build(), EMUBRecsetError);
    }
}

} // namespace

// The join written plainly: every search walks the panel block from its start record.
struct TPlainJoin {
    TMUBCaseRangeArr Ranges;
    std::int32_t Unassigned = 0;
    std::int32_t FirstUnassigned = -1;
};

// The reference for the random test. It follows the rules in the simplest form and favours clarity
// over speed, so a change of the join's rules has to be made here too.
TPlainJoin PlainJoin(const TMemRecset& resp, const TMemRecset& panel)
{
    const auto joinKey = [](double k) { return k != M && !std::isnan(k); };
    const auto panelCount = static_cast<std::int32_t>(panel.Keys.size());
    TPlainJoin out;
    // The starting value is the empty range behind the whole panel. It remains for respondents in
    // blocks that the panel does not have.
    out.Ranges.assign(resp.Keys.size(), TMUBCaseRange{panelCount, panelCount - 1});
    std::vector<bool> joined(panel.Keys.size(), false);
    // Blocks are paired by position. Surplus panel blocks are not searched, so their records count
    // as unassigned.
    const std::size_t blocks = std::min(resp.Blocks.size(), panel.Blocks.size());
    for (std::size_t q = 0; q < blocks; ++q) {
        const TMUBCaseRange rb = resp.Blocks[q];
        const TMUBCaseRange pb = panel.Blocks[q];
        std::int32_t start = pb.First;
        for (std::int32_t i = rb.First; i <= rb.Last; ++i) {
            const double key = resp.Keys[static_cast<std::size_t>(i)];
            // A respondent with the key of the one before shares its range, even an empty one.
            // Without this step the search would start behind that range and miss it. NaN never
            // equals its neighbour, but its own search ends empty as well.
            if (i > rb.First && key == resp.Keys[static_cast<std::size_t>(i - 1)]) {
                out.Ranges[static_cast<std::size_t>(i)] = out.Ranges[static_cast<std::size_t>(i - 1)];
                continue;
            }
            std::int32_t j = start;
            // A missing or NaN key runs to the end of the block, because the key test fails at
            // each record.
            while (j <= pb.Last && !(joinKey(key) && panel.Keys[static_cast<std::size_t>(j)] == key))
                ++j;
            if (j > pb.Last) {
                // A miss gives the empty range just behind the block and leaves the start where it
                // was, so the next key can still be found.
                out.Ranges[static_cast<std::size_t>(i)] = {pb.Last + 1, pb.Last};
                continue;
            }
            std::int32_t last = j;
            // The run stops at the block's end even if the next block goes on with the same key.
            while (last < pb.Last && panel.Keys[static_cast<std::size_t>(last + 1)] == key)
                ++last;
            out.Ranges[static_cast<std::size_t>(i)] = {j, last};
            for (std::int32_t k = j; k <= last; ++k)
                joined[static_cast<std::size_t>(k)] = true;
            // The search moves behind the run and does not go back, so a key that lies before the
            // last hit is not found any more.
            start = last + 1;
        }
    }
    for (std::size_t k = 0; k < joined.size(); ++k)
        if (!joined[k]) {
            if (out.FirstUnassigned < 0)
                out.FirstUnassigned = static_cast<std::int32_t>(k);
            ++out.Unassigned;
        }
    return out;
}

// Random layouts of every kind the join meets: panels in respondent order, in ascending key
// order or with their runs shuffled, respondents without panel records, panel keys no respondent has, missing,
// NaN and negative-zero keys, respondents sharing keys, several blocks; the survey's two
// panels join the same respondents.
TEST(PanelJoin, AgreesWithAPlainSearchOnRandomLayouts)
{
    // The fixed seed makes a failing round repeatable, and the round's number is in the trace.
    std::mt19937 rng(4242);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const bool shuffled = round % 3 == 1;
        // Every third layout has ascending join keys only, panels included (searched by
        // bisection).
        const bool ascending = round % 3 == 2;
        const int blocks = 1 + pick(3);
        TDynDoubleArr respKeys;
        std::vector<std::int32_t> respBlocks;
        std::array<TDynDoubleArr, 2> panelKeys;
        std::array<std::vector<std::int32_t>, 2> panelBlocks;
        for (int q = 0; q < blocks; ++q) {
            // May be 0, so empty blocks occur too.
            const int n = pick(12);
            std::vector<double> keys;
            for (int i = 0; i < n; ++i) {
                const int kind = pick(20);
                // Of 20 draws, one gives a missing key, one NaN, one negative zero and one repeats
                // the previous key; the rest are whole numbers from 0 to 7. The small range makes
                // repeated keys frequent.
                const double key = kind == 0 ? M
                                   : kind == 1 ? std::nan("")
                                   : kind == 2 ? -0.0
                                   : kind == 3 && !keys.empty() ? keys.back()
                                               : static_cast<double>(pick(8));
                keys.push_back(key);
            }
            if (ascending) {
                // Missing and NaN keys are replaced before the sort, since NaN has no place in the
                // order that std::sort requires.
                for (double& key : keys)
                    if (key == M || std::isnan(key))
                        key = static_cast<double>(pick(8));
                std::sort(keys.begin(), keys.end());
            }
            respKeys.insert(respKeys.end(), keys.begin(), keys.end());
            respBlocks.push_back(n);
            for (int p = 0; p < 2; ++p) {
                std::vector<TDynDoubleArr> runs;
                // About three in four respondents get a run of one to three records. A zero key
                // may change its sign on the way, because -0.0 and 0.0 compare equal and have to
                // join.
                for (double key : keys)
                    if (pick(4) != 0)
                        runs.push_back(TDynDoubleArr(static_cast<std::size_t>(1 + pick(3)),
                                                     key == -0.0 && pick(2) ? 0.0 : key));
                // Up to two single records are added. Their keys reach to 9 while the respondents'
                // end at 7, so 8 and 9 belong to no one.
                for (int extra = pick(3); extra > 0; --extra)
                    runs.push_back({pick(5) == 0 ? M : static_cast<double>(pick(10))});
                // Whole runs change places, so the records of one run stay together.
                if (shuffled)
                    std::shuffle(runs.begin(), runs.end(), rng);
                if (ascending) {
                    // In this layout a missing key can only come from the single added records, so
                    // changing the first element changes the whole run. 3.5 matches no respondent,
                    // because their keys are whole numbers.
                    for (TDynDoubleArr& run : runs)
                        if (run[0] == M)
                            run[0] = 3.5;
                    std::stable_sort(runs.begin(), runs.end(),
                                     [](const TDynDoubleArr& a, const TDynDoubleArr& b) {
                                         return a[0] < b[0];
                                     });
                }
                std::int32_t size = 0;
                for (const TDynDoubleArr& run : runs) {
                    panelKeys[static_cast<std::size_t>(p)].insert(
                        panelKeys[static_cast<std::size_t>(p)].end(), run.begin(), run.end());
                    size += static_cast<std::int32_t>(run.size());
                }
                panelBlocks[static_cast<std::size_t>(p)].push_back(size);
            }
        }
        TJoinFixture f(respKeys, respBlocks, panelKeys[0], panelBlocks[0]);
        auto* second = static_cast<TMemRecset*>(f.list.AddNew(
            std::make_unique<TMemRecset>("radiopanel", panelKeys[1], panelBlocks[1])));
        second->Join = "respid";
        // The second panel joins the same respondents with its own keys, which shows that the
        // index and not the first panel decides.
        for (std::int32_t index : {1, 2}) {
            TMURRespInPanels join(&f.list, index);
            join.Build();
            const TPlainJoin plain = PlainJoin(*f.resp, index == 1 ? *f.panel : *second);
            EXPECT_EQ(join.Ranges(), plain.Ranges);
            EXPECT_EQ(join.UnassignedCount(), plain.Unassigned);
            EXPECT_EQ(join.FirstUnassigned(), plain.FirstUnassigned);
        }
    }
}
