// The result manager's columns split into slots: the records a response element selects and
// lacks data for, taken from the slots, equal those its group computes; sums added up in one
// pass over the slots equal the sums scanned from the bitsets cell by cell.
#include "results/res_cell.h"
#include "results/res_manager.h"
#include "results/res_slot_sums.h"

#include "datakit/question_tree.h"
#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "parameters/demo_survey_suite.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "results/gen_elems.h"
#include "results/res_blocks.h"
#include "support/cross_table.h"
#include "thread_count.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <random>

namespace {

class ResSlots : public TDemoSurveySuite<700, 500> {
protected:
    void SetUp() override
    {
        RegisterResultElements();
        TDemoSurveySuite::SetUp();
    }

    TMURResElem* Keep(std::unique_ptr<TMURResElemBasic> basic) { return KeepElem(Elems, std::move(basic)); }
    TCrossDim Question(const std::string& id, bool listed = true)
    {
        auto par = std::make_unique<TMURParDefQuestions>(Survey);
        par->Questions = {Survey->Data()->FindQuestion(id, false)};
        EXPECT_NE(par->Questions[0], nullptr) << id;
        TCrossDim dim;
        if (listed)
            for (int i = 0; i < par->GetCount(); ++i)
                dim.push_back(Keep(par->CreateResElemAt(i)));
        else
            dim.push_back(Keep(par->CreateResElem({0, 1}, false, false, true)));
        Pars.push_back(std::move(par));
        return dim;
    }
    TCrossDim Stats(const std::vector<const TMUZStatClass*>& kinds, bool exclude)
    {
        auto par = std::make_unique<TMURParStats>(Survey);
        par->Stats.Clear();
        par->AddStatsOfClasses(kinds);
        par->ExcludeSysMis = exclude;
        TCrossDim dim;
        for (int k = 0; k < par->Stats.Count(); ++k)
            dim.push_back(Keep(par->CreateResElem({k, 0}, true, false, false)));
        Pars.push_back(std::move(par));
        return dim;
    }

    std::vector<std::unique_ptr<TMURPar>> Pars;
    std::vector<std::unique_ptr<TMURResElem>> Elems;
};

TEST_F(ResSlots, ResponseRecordsFromSlotsEqualTheirGroups)
{
    TCrossDim all;
    for (const char* id : {"agegrp", "sex", "region", "educ", "tvhours"})
        for (TMURResElem* e : Question(id))
            all.push_back(e);
    all.push_back(Question("tvhours", false).front()); // the response with its value list
    ASSERT_GT(all.size(), 20u);
    for (int r = 0; r < 2; ++r) {
        TMURDataBasedOn basedOn(Survey->RecsetList()[r]);
        TMURResManager manager(Survey, &basedOn);
        TMURRes cell(Survey, nullptr, &basedOn);
        for (TMURResElem* e : all) {
            SCOPED_TRACE(e->GetIndex());
            e->SetRes(&cell);
            e->Reset();
            const TMURElemBits& bits = manager.ElemBits(*e, r);
            ASSERT_TRUE(bits.HasGroup);
            // The same element's records through its group, as without the manager.
            e->Reset();
            ASSERT_NE(e->PrepareGroup(), nullptr);
            const auto slot = static_cast<std::size_t>(r);
            EXPECT_TRUE(*bits.Selected == TMURBits::FromBytes(e->GetSelectedFlags()[slot]))
                << "selected, record set " << r;
            EXPECT_TRUE(*bits.Missing == TMURBits::FromBytes(e->GetMissingFlags()[slot]))
                << "missing, record set " << r;
            e->Reset();
            e->SetRes(nullptr);
        }
    }
}

TEST_F(ResSlots, ColumnSlotsKeepEveryDistinctValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaNs of other payloads too (one of them any bit pattern the slotting might reserve).
    const double otherNan = std::bit_cast<double>(std::uint64_t{0x7ff8dead0000beefULL});
    const double signedNan = -nan;
    const TDynDoubleArr values{1,   2,        MUZMissingValue, 1,         300.5,    nan, MUZEmptyValue,
                               300.5, 2,      nan,             -0.0,      0,        otherNan,
                               otherNan, signedNan, 1};
    TMURColumnSlots slots;
    ASSERT_TRUE(BuildColumnSlots(values, slots));
    ASSERT_EQ(slots.Slot.size(), values.size());
    // 1, 2, missing, 300.5, NaN, empty, and zero (both signs compare equal).
    EXPECT_EQ(slots.Values.size(), 7u);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = slots.Values[slots.Slot[i]];
        EXPECT_TRUE(v == values[i] || (std::isnan(v) && std::isnan(values[i]))) << i;
        for (std::size_t s = 0; s < slots.Bits.size(); ++s)
            EXPECT_EQ(slots.Bits[s]->Test(i), s == slots.Slot[i]) << i;
    }
    // More distinct values than slots: refused.
    TDynDoubleArr many(TMURColumnSlots::MaxSlots + 1);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = 0.5 + static_cast<double>(i);
    EXPECT_FALSE(BuildColumnSlots(many, slots));
}

TEST(ResColumnSlots, SlotsOverBlocksFollowRecordOrderForEveryNumberOfThreads)
{
    // Three blocks and a bit: the first block holds 1 and 2 only, the second meets -0 and 0
    // (one slot), 7 and a missing value, the third a NaN, 2 and 9 first; the last records
    // take 1 and 7 again.
    const std::size_t n = 3 * MURBlockRecords + 5;
    TDynDoubleArr values(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t block = i / MURBlockRecords;
        const std::size_t k = i % MURBlockRecords % 5;
        if (block == 0)
            values[i] = k < 3 ? 1.0 : 2.0;
        else if (block == 1)
            values[i] = k == 0 ? -0.0 : k == 1 ? 0.0 : k == 2 ? 7.0 : k == 3 ? MUZMissingValue : 1.0;
        else if (block == 2)
            values[i] = k == 0 ? std::numeric_limits<double>::quiet_NaN() : k == 1 ? 2.0 : 9.0;
        else
            values[i] = k % 2 ? 1.0 : 7.0;
    }
    std::vector<TMURColumnSlots> runs;
    for (int threads : {1, 2, 3, 8}) {
        const TThreads scope(threads);
        TMURColumnSlots slots;
        ASSERT_TRUE(BuildColumnSlots(values, slots)) << threads;
        runs.push_back(std::move(slots));
    }
    const TMURColumnSlots& one = runs.front();
    ASSERT_EQ(one.Values.size(), 7u);
    EXPECT_EQ(one.Values[0], 1.0);
    EXPECT_EQ(one.Values[1], 2.0);
    EXPECT_TRUE(one.Values[2] == 0.0 && std::signbit(one.Values[2])); // met first as -0
    EXPECT_EQ(one.Values[3], 7.0);
    EXPECT_EQ(one.Values[4], MUZMissingValue);
    EXPECT_TRUE(std::isnan(one.Values[5]));
    EXPECT_EQ(one.Values[6], 9.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = one.Values[one.Slot[i]];
        ASSERT_TRUE(v == values[i] || (std::isnan(v) && std::isnan(values[i]))) << i;
        for (std::size_t s = 0; s < one.Bits.size(); ++s)
            ASSERT_EQ(one.Bits[s]->Test(i), s == one.Slot[i]) << i;
    }
    for (std::size_t r = 1; r < runs.size(); ++r) {
        EXPECT_TRUE(runs[r].Slot == one.Slot) << r;
        for (std::size_t s = 0; s < one.Bits.size(); ++s)
            EXPECT_TRUE(*runs[r].Bits[s] == *one.Bits[s]) << r << " slot " << s;
    }
    // 150 distinct values in each of two blocks, 300 in the column: refused.
    TDynDoubleArr many(2 * MURBlockRecords);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<double>(i % 150 + (i < MURBlockRecords ? 0 : 150));
    TMURColumnSlots slots;
    EXPECT_FALSE(BuildColumnSlots(many, slots));
}

TEST(ResColumnSlots, ColumnsSplitTogetherGetTheSlotsEachGetsAlone)
{
    // Columns of other lengths side by side: several blocks, one short block, none at all, and
    // one with more distinct values than slots between them.
    const std::vector<std::size_t> lengths{2 * MURBlockRecords + 7, 300, 0, 2 * MURBlockRecords,
                                           MURBlockRecords + 1};
    std::vector<TDynDoubleArr> values;
    for (std::size_t c = 0; c < lengths.size(); ++c) {
        TDynDoubleArr column(lengths[c]);
        for (std::size_t i = 0; i < column.size(); ++i)
            column[i] = c == 3 ? static_cast<double>(i % 300)
                               : static_cast<double>((i * (c + 3) / 7 + i / MURBlockRecords) % (c + 5));
        if (!column.empty())
            column[column.size() / 2] = MUZMissingValue;
        values.push_back(std::move(column));
    }
    std::vector<TMURColumnSlots> alone(values.size());
    std::vector<bool> aloneBuilt;
    for (std::size_t c = 0; c < values.size(); ++c)
        aloneBuilt.push_back(BuildColumnSlots(values[c], alone[c]));
    EXPECT_EQ(aloneBuilt, (std::vector<bool>{true, true, true, false, true}));
    for (int threads : {1, 3, 8}) {
        const TThreads scope(threads);
        std::vector<TMURColumnSlots> together(values.size());
        std::vector<const TDynDoubleArr*> in;
        std::vector<TMURColumnSlots*> out;
        for (std::size_t c = 0; c < values.size(); ++c) {
            in.push_back(&values[c]);
            out.push_back(&together[c]);
        }
        EXPECT_EQ(BuildColumnsSlots(in, out), aloneBuilt) << threads;
        for (std::size_t c = 0; c < values.size(); ++c) {
            EXPECT_EQ(together[c].Slot, alone[c].Slot) << threads << " column " << c;
            EXPECT_EQ(together[c].Values, alone[c].Values) << threads << " column " << c;
            ASSERT_EQ(together[c].Bits.size(), alone[c].Bits.size()) << threads << " column " << c;
            for (std::size_t s = 0; s < alone[c].Bits.size(); ++s)
                EXPECT_TRUE(*together[c].Bits[s] == *alone[c].Bits[s]) << threads << " column " << c;
        }
    }
}

TEST(ResColumnSlots, ColumnsInTableFormGetTheSlotsOfTheirValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Stretches that do not follow the blocks of a pass, one of them empty; tables with -0 and
    // 0, two NaNs, the missing value, and entries that no record names.
    const std::size_t n = 2 * MURBlockRecords + 100;
    const std::vector<std::pair<std::size_t, std::size_t>> ranges{
        {0, 1000}, {1000, 1000}, {1000, MURBlockRecords + 7}, {MURBlockRecords + 7, n}};
    const std::vector<std::vector<double>> tables{
        {5, -0.0, MUZMissingValue, 9}, {1}, {0.0, nan, 5, 2, -nan, 8}, {MUZMissingValue}};
    TMUBColumnIndexes column;
    column.Index.resize(n);
    column.Tables = tables;
    TDynDoubleArr values(n);
    for (std::size_t d = 0; d < ranges.size(); ++d)
        for (std::size_t i = ranges[d].first; i < ranges[d].second; ++i) {
            // Entry 3 of the first table and 5 of the third are never named.
            const std::size_t used = d == 0 ? 3 : d == 2 ? 5 : 1;
            column.Index[i] = static_cast<std::uint8_t>((i * 7 + i / 13) % used);
            values[i] = tables[d][column.Index[i]];
        }
    TMURColumnSlots expected;
    ASSERT_TRUE(BuildColumnSlots(values, expected));
    for (int threads : {1, 3}) {
        const TThreads scope(threads);
        TMUBColumnIndexes in = column;
        TMURColumnSlots slots;
        ASSERT_EQ(BuildColumnsSlotsFromTables({&in}, ranges, {&slots}), std::vector<bool>{true});
        EXPECT_EQ(slots.Slot, expected.Slot) << threads;
        ASSERT_EQ(slots.Values.size(), expected.Values.size()) << threads;
        for (std::size_t s = 0; s < expected.Values.size(); ++s) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(slots.Values[s]),
                      std::bit_cast<std::uint64_t>(expected.Values[s])) << threads << " slot " << s;
            EXPECT_TRUE(*slots.Bits[s] == *expected.Bits[s]) << threads << " slot " << s;
        }
    }
    // Refused: a position outside its table, stretches with a gap or short of the records.
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::size_t, std::size_t>> Ranges;
        std::size_t BadRecord;
    };
    const std::vector<TCase> refused{
        {"position outside the table", ranges, 500},
        {"gap", {{0, 1000}, {1000, 1000}, {1001, MURBlockRecords + 7}, {MURBlockRecords + 7, n}}, n},
        {"short", {{0, 1000}, {1000, 1000}, {1000, MURBlockRecords + 7}, {MURBlockRecords + 7, n - 1}}, n},
    };
    for (const TCase& c : refused) {
        TMUBColumnIndexes in = column;
        if (c.BadRecord < n)
            in.Index[c.BadRecord] = 4;
        TMURColumnSlots slots;
        EXPECT_EQ(BuildColumnsSlotsFromTables({&in}, c.Ranges, {&slots}), std::vector<bool>{false})
            << c.Name;
        EXPECT_TRUE(slots.Slot.empty() && slots.Values.empty()) << c.Name;
    }
}

TEST_F(ResSlots, SumsOverSlotsEqualSumsOverBitsets)
{
    const TCrossDim age = Question("agegrp"), sex = Question("sex"), region = Question("region");
    const TCrossDim hours = Question("tvhours");
    const TCrossDim hoursResponse = Question("tvhours", false);
    const std::vector<const TMUZStatClass*> kinds{&TMUZStatCntW::Class(), &TMUZStatCntA::Class(),
                                                  &TMUZStatPctCol::Class(), &TMUZStatPctRow::Class(),
                                                  &TMUZStatPctLayer::Class(), &TMUZStatIndex::Class()};
    TMUBRecset* recset = Survey->RecsetList()[0];
    TMUZWeight* weight = Survey->WeightList()->FindByID("wpop");
    ASSERT_NE(weight, nullptr);
    TMURDataBasedOn basedOn(recset);
    struct TCase {
        const char* What;
        bool Exclude;
        std::vector<TCrossDim> Rows, Cols;
        std::vector<TMURResElem*> Layers;
    };
    // Sex on both axes (sets of one column intersect), values of a numeric question, the
    // response with its value list, a layer that narrows the records (its flags are no slots).
    for (bool exclude : {true, false}) {
        const TCrossDim stats = Stats(kinds, exclude);
        const TCase cases[] = {
            {"age by sex and region", exclude, {age, sex}, {stats, region}, {}},
            {"sex on both axes", exclude, {sex, age}, {stats, sex}, {}},
            {"hours values", exclude, {hours}, {stats, sex, hoursResponse}, {}},
            {"with a layer", exclude, {age}, {stats, sex}, {region[1]}},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.What) + (exclude ? ", missing left out" : ""));
            TCrossTable once = LayOutCrossTable(Survey, weight, &basedOn, c.Rows, c.Cols, c.Layers);
            TCrossTable apart = LayOutCrossTable(Survey, weight, &basedOn, c.Rows, c.Cols, c.Layers);
            TMURResManager prepared(Survey, &basedOn);
            ComputeCells(once, prepared, true);
            TMURResManager plain(Survey, &basedOn);
            ComputeCells(apart, plain, false);
            ExpectSameCells(once, apart);
        }
    }
}

// A sum scanned record by record: each block's records in record order, the blocks' sums
// added in block order.
TMURSums ScanSlotSum(const std::vector<const std::uint8_t*>& columns, std::size_t n, const double* w,
                     const TMURSlotSum& sum)
{
    TMURSums total;
    for (std::size_t first = 0; first < n; first += MURBlockRecords) {
        TMURSums block;
        for (std::size_t i = first; i < std::min(n, first + MURBlockRecords); ++i) {
            bool in = true, missing = false;
            for (const TMURSlotSet& f : sum.Factors)
                in = in && f.Mask.test(columns[static_cast<std::size_t>(f.Column)][i]);
            for (const TMURSlotSet& m : sum.Missing)
                missing = missing || m.Mask.test(columns[static_cast<std::size_t>(m.Column)][i]);
            if (in) {
                (missing ? block.MissN : block.N) += 1;
                (missing ? block.MissW : block.W) += w[i];
            }
        }
        total.N += block.N;
        total.W += block.W;
        total.MissN += block.MissN;
        total.MissW += block.MissW;
    }
    return total;
}

TEST(ResSlotSums, SumsOfEveryShapeEqualTheSumsScannedRecordByRecord)
{
    // Columns 0 to 3 of few slots (the last slot of each is its missing value), 4 to 6 of 60.
    const std::size_t n = MURBlockRecords + 3001;
    const std::uint8_t slotCounts[] = {4, 5, 3, 4, 60, 60, 60};
    std::mt19937 random(11);
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<const std::uint8_t*> columns;
    for (const std::uint8_t count : slotCounts) {
        data.emplace_back(n);
        for (std::uint8_t& slot : data.back())
            slot = static_cast<std::uint8_t>(random() % count);
        columns.push_back(data.back().data());
    }
    std::vector<double> w(n);
    for (double& x : w)
        x = 0.25 + static_cast<double>(random() % 1000) / 7.0;
    const auto set = [](int column, std::initializer_list<int> slots) {
        TMURSlotSet s;
        s.Column = column;
        for (int slot : slots)
            s.Mask.set(static_cast<std::size_t>(slot));
        return s;
    };
    const auto missing = [&](int column) { return set(column, {slotCounts[column] - 1}); };
    const std::vector<TMURSlotSet> missingSets{missing(0), missing(3)};
    const auto sum = [&](std::vector<TMURSlotSet> factors) {
        return TMURSlotSum{std::move(factors), missingSets, nullptr};
    };
    // A sum for every combination of slots of the columns over.
    const auto byValue = [&](std::vector<TMURSlotSum>& sums, std::vector<int> over) {
        std::vector<int> slot(over.size(), 0);
        for (;;) {
            std::vector<TMURSlotSet> factors;
            for (std::size_t c = 0; c < over.size(); ++c)
                factors.push_back(set(over[c], {slot[c]}));
            sums.push_back(sum(std::move(factors)));
            std::size_t c = 0;
            while (c < over.size() && ++slot[c] == slotCounts[over[c]])
                slot[c++] = 0;
            if (c == over.size())
                return;
        }
    };
    struct TCase {
        const char* What;
        std::vector<TMURSlotSum> Sums;
        bool Added;
    };
    std::vector<TCase> cases;
    // Groups of many sums, more than one batch keeps in memory, beside groups of one or two
    // sums (their sets overlap those of the others in part), more than one batch keeps in
    // registers.
    cases.push_back({"many groups", {}, true});
    for (const std::vector<int>& over : std::vector<std::vector<int>>{
             {0}, {1}, {2}, {3}, {0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}})
        byValue(cases.back().Sums, over);
    for (auto factors : std::vector<std::vector<TMURSlotSet>>{{},
                                                              {set(0, {0, 1})},
                                                              {set(1, {2, 3})},
                                                              {set(2, {0, 2})},
                                                              {set(3, {0, 1, 2})},
                                                              {set(0, {1, 2}), set(1, {0, 1})},
                                                              {set(0, {3}), set(1, {2, 3})}})
        cases.back().Sums.push_back(sum(factors));
    // Keys over five columns.
    cases.push_back({"five columns", {}, true});
    byValue(cases.back().Sums, {0, 1});
    for (TMURSlotSum& s : cases.back().Sums)
        s.Factors.insert(s.Factors.end(), {set(2, {0, 1}), set(3, {2}), set(4, {1, 7, 30})});
    // A column twice among the factors (their intersection counts), a missing set on a factor
    // column, sets that overlap in part (apart), and an empty set.
    cases.push_back({"odd sets", {}, true});
    cases.back().Sums.push_back(sum({set(0, {0, 1, 2}), set(1, {0}), set(0, {1, 2, 3})}));
    cases.back().Sums.push_back(sum({set(0, {1, 2})}));
    cases.back().Sums.push_back(sum({set(0, {2, 3})}));
    cases.back().Sums.push_back(sum({set(0, {}), set(2, {1})}));
    cases.back().Sums.push_back(TMURSlotSum{{set(1, {3})}, {set(1, {0, 3}), set(1, {4}), missing(0)}, nullptr});
    // Three columns of 60 slots: more keys than a family may have, so none is added.
    cases.push_back({"too many keys", {}, false});
    for (int slot = 0; slot < 60; ++slot)
        cases.back().Sums.push_back(sum({set(4, {slot}), set(5, {slot}), set(6, {slot})}));

    for (TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<TMURSums> expected;
        for (const TMURSlotSum& s : c.Sums)
            expected.push_back(c.Added ? ScanSlotSum(columns, n, w.data(), s) : TMURSums{});
        for (int threads : {1, 3}) {
            SCOPED_TRACE(threads);
            const TThreads scope(threads);
            std::vector<TMURSums> got(c.Sums.size(), TMURSums{-1, -1, -1, -1});
            for (std::size_t k = 0; k < c.Sums.size(); ++k)
                c.Sums[k].Out = &got[k];
            const std::vector<bool> done = AddSlotSums(columns, n, w.data(), c.Sums);
            ASSERT_EQ(done.size(), c.Sums.size());
            for (std::size_t k = 0; k < c.Sums.size(); ++k) {
                ASSERT_EQ(done[k], c.Added) << k;
                if (!c.Added)
                    continue;
                EXPECT_EQ(got[k].N, expected[k].N) << k;
                EXPECT_EQ(got[k].W, expected[k].W) << k;
                EXPECT_EQ(got[k].MissN, expected[k].MissN) << k;
                EXPECT_EQ(got[k].MissW, expected[k].MissW) << k;
            }
        }
    }
}

} // namespace
