// Binomial tables, the press caches and the contact-frequency pass, against a direct dynamic
// programming over the same probabilities in double precision.
#include "results/press_dist.h"

#include "datakit/undefined_values.h"
#include "deflang/def_scanner.h"
#include "thread_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The appended semicolon ends the list for ReadCodeList, so callers pass the bare codes, such as
// "1, 2". The scanner must stand on the first token before the list is read, hence the NextToken
// call.
std::unique_ptr<TMUVCodeList> Codes(const std::string& text)
{
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text + ";", nullptr);
    scanner->NextToken();
    auto list = std::make_unique<TMUVCodeList>();
    ReadCodeList(*list, *scanner, &TMUVTokenInstrSep);
    return list;
}

// The exact distribution of contacts of one record: a sum of binomials (count a, p per
// title-day), by direct dynamic programming over every possible number of contacts.
std::vector<double> DirectDistribution(const std::vector<std::pair<int, double>>& units)
{
    // Before any unit is added, zero contacts are certain. An empty unit list therefore returns
    // {1.0}, which is what a record with no insertions needs.
    std::vector<double> dist{1.0};
    for (const auto& [a, p] : units) {
        // A unit of a insertions can give 0 to a contacts, so it has a + 1 cells. tgamma(n + 1)
        // stands for n!: with a = 3, p = 0.5, k = 1 the cell is 6 / (1 * 2) * 0.5 * 0.25 = 0.375.
        // At p = 1 the last cell is still 1, because pow(0, 0) is 1.
        std::vector<double> binom(static_cast<std::size_t>(a) + 1);
        for (int k = 0; k <= a; ++k)
            binom[static_cast<std::size_t>(k)] =
                std::tgamma(a + 1) / (std::tgamma(k + 1) * std::tgamma(a - k + 1)) * std::pow(p, k) * std::pow(1 - p, a - k);
        // Convolve the distribution so far with the unit's own: i contacts before and k from this
        // unit make i + k. Two units of one insertion at p 0.5 turn {0.5, 0.5} into {0.25, 0.5,
        // 0.25}.
        std::vector<double> next(dist.size() + static_cast<std::size_t>(a), 0.0);
        for (std::size_t i = 0; i < dist.size(); ++i)
            for (std::size_t k = 0; k < binom.size(); ++k)
                next[i + k] += dist[i] * binom[k];
        dist = next;
    }
    return dist;
}

// A small fixture: per record and unit a probability; units with their insertion counts.
struct TFixture {
    // Counts and the outer level of Probs run in parallel, one entry per unit. The inner vectors
    // must be as long as Weights, whose size is taken as the number of records.
    std::vector<int> Counts;                // per unit
    std::vector<std::vector<double>> Probs; // per unit, per record
    std::vector<double> Weights;
    // One flag per record, nonzero for selected. Left empty, it means that all records are
    // selected.
    std::vector<std::uint8_t> Flags;

    int Records() const { return static_cast<int>(Weights.size()); }

    // The engine's sums for the kind, through the caches; with bits, over the flags as a
    // bitset in the blocks of a pass.
    TMURContactSums Engine(TMURContactKind kind, int limit, const TMUVCodeList* codes,
                           bool bits = false) const
    {
        TMURPressCaches caches;
        caches.SetRecordCount(Records());
        TMURPressContactPass pass(kind, limit, codes);
        for (std::size_t u = 0; u < Counts.size(); ++u) {
            // Each unit takes the place of a separate title on day 0, so no two units share a slot
            // and its probabilities.
            const int slot = TMURPressCaches::Slot(static_cast<int>(u), 0);
            caches.LoadProbabilities(slot, Probs[u].data());
            // A unit without insertions never reaches the pass, so a missing probability in it
            // does not remove the record. Direct skips such units in the same way.
            if (Counts[u] == 0)
                continue;
            // The table has to be built before its pointer is taken, since Table returns null
            // until then. The pointers are kept while later units still build their tables, so the
            // caches must not move a table once it is built.
            caches.BuildTable(slot, Counts[u]);
            pass.Units().push_back({Counts[u], caches.Probabilities(slot), caches.Table(slot, Counts[u])});
        }
        // The pass reads the caches, which must outlive it: compute here.
        if (bits) {
            // Rounded up to whole words: 200,000 flags take 3,125 words. The bit path needs Flags
            // to be filled, because empty flags give no words here and do not mean "all selected"
            // as they do in the other path.
            std::vector<std::uint64_t> words((Flags.size() + 63) / 64, 0);
            for (std::size_t r = 0; r < Flags.size(); ++r)
                if (Flags[r])
                    words[r / 64] |= std::uint64_t(1) << (r % 64);
            return pass.ComputeBits(words.data(), words.size(), Weights.data());
        }
        return pass.Compute(Flags.empty() ? nullptr : Flags.data(), Weights.data(), Records());
    }

    // The same sums from the direct distributions.
    TMURContactSums Direct(TMURContactKind kind, int limit, const std::vector<int>& codes) const
    {
        TMURContactSums sums;
        double num = 0, den = 0;
        for (int r = 0; r < Records(); ++r) {
            // An unselected record is left out before the check for missing values, so it counts
            // neither in N nor in RemovedN.
            if (!Flags.empty() && !Flags[static_cast<std::size_t>(r)])
                continue;
            const double w = Weights[static_cast<std::size_t>(r)];
            std::vector<std::pair<int, double>> units;
            bool missing = false;
            double expected = 0;
            for (std::size_t u = 0; u < Counts.size(); ++u) {
                const double p = Probs[u][static_cast<std::size_t>(r)];
                // A zero probability or a zero count adds no contacts. The test comes before the
                // range check, so a missing value matters only where the unit has insertions.
                if (Counts[u] == 0 || p == 0)
                    continue;
                // Written as a negated range so that NaN is caught along with negative values and
                // values above 1. One such unit removes the whole record, not just the unit's
                // share.
                if (!(p > 0 && p <= 1))
                    missing = true;
                units.emplace_back(Counts[u], p);
                expected += Counts[u] * p;
            }
            if (missing) {
                sums.RemovedN += 1;
                sums.RemovedW += w;
                continue;
            }
            sums.N += 1;
            sums.NW += w;
            const std::vector<double> dist = DirectDistribution(units);
            // More contacts than the units have insertions cannot happen, so cells past the end of
            // the distribution read as 0.
            auto cell = [&](int k) { return k < static_cast<int>(dist.size()) ? dist[static_cast<std::size_t>(k)] : 0.0; };
            if (kind == TMURContactKind::AF) {
                // Both sums run over records without their weights; the weights come in only
                // through NW at the end. One record of weight 2 with one insertion at p 0.5 gives
                // den 0.5 and num 0.5, hence 0.5 / 0.5 * 2 = 2.
                den += 1 - cell(0);
                num += expected;
            } else if (kind == TMURContactKind::FD) {
                for (int k : codes) {
                    // Codes below the limit name an exact number of contacts. Codes above it match
                    // no branch and add nothing.
                    if (k < limit) {
                        sums.Value += w * cell(k);
                    } else if (k == limit) { // the last cell holds limit or more
                        double rest = 0;
                        for (std::size_t i = static_cast<std::size_t>(limit); i < dist.size(); ++i)
                            rest += dist[i];
                        sums.Value += w * rest;
                    }
                }
            } else {
                // Reach with a limit is the whole tail from that number of contacts on. At limit 1
                // it equals 1 minus the cell for no contact.
                double rest = 0;
                for (std::size_t i = static_cast<std::size_t>(limit); i < dist.size(); ++i)
                    rest += dist[i];
                sums.Value += w * rest;
            }
        }
        if (kind == TMURContactKind::AF) {
            // With nobody reached there is nothing to divide by, so the result is flagged and
            // Value keeps its initial state.
            if (den >= 1e-8)
                sums.Value = num / den * sums.NW;
            else
                sums.NotComputable = true;
        }
        return sums;
    }
};

} // namespace

TEST(PressDist, BinomialDistributions)
{
    // M is the number of cells to fill, not the highest contact count: M = 5 with N = 3 leaves a
    // last cell that must be 0.
    struct TCase {
        int M, N;
        double P;
        std::vector<float> Cells;
    };
    // When M is smaller than N + 1 the tail is cut off, not folded into the last cell: {3, 3, 0.5}
    // loses the 0.125 for three contacts, and {3, 5, 1} is all 0 because its whole mass lies at
    // five. A negative probability gives the same cells as 0.
    const TCase cases[] = {
        {5, 3, 0.5, {0.125f, 0.375f, 0.375f, 0.125f, 0}},
        {3, 3, 0.5, {0.125f, 0.375f, 0.375f}},
        {4, 0, 0.7, {1, 0, 0, 0}},
        {3, 2, 0, {1, 0, 0}},
        {3, 2, -0.5, {1, 0, 0}},
        {5, 3, 1, {0, 0, 0, 1, 0}},
        {3, 5, 1, {0, 0, 0}},
        {2, 1, 0.3f, {0.7f, 0.3f}},
    };
    for (const TCase& c : cases) {
        // Filled with -1, which no distribution holds, so a cell the function leaves unwritten
        // fails the comparison.
        std::vector<float> cells(static_cast<std::size_t>(c.M), -1);
        FillBinomialDistribution(cells.data(), c.M, c.N, c.P);
        for (std::size_t k = 0; k < cells.size(); ++k)
            EXPECT_NEAR(cells[k], c.Cells[k], 1e-6) << "n " << c.N << " p " << c.P << " cell " << k;
    }
}

TEST(PressDist, ContactCellsOnASmallFixture)
{
    constexpr double Missing = MUZMissingValue;
    struct TCase {
        const char* Name;
        TFixture Data;
        TMURContactKind Kind;
        int Limit;
        const char* Codes; // fd only
        double Value, N, Removed;
        bool NotComputable;
    };
    // Value is a weighted number of people, so "no insertions, fd {0}" yields 2 + 3 = 5. In the
    // case with a missing unit the second record has 1 + 2 + 1 insertions at p 0.5, so its reach
    // is 1 - 0.5^4 = 0.9375, times weight 4. The first record is removed although two of its three
    // units are known.
    const TCase cases[] = {
        {"one insertion p 0.3, limit 1", {{1}, {{0.3}}, {1}, {}}, TMURContactKind::FDPlus, 1, "", 0.3, 1, 0, false},
        {"two title-days p 0.5, fd {1}", {{1, 1}, {{0.5}, {0.5}}, {1}, {}}, TMURContactKind::FD, 2, "1", 0.5, 1, 0, false},
        {"two title-days p 0.5, fd {2}", {{1, 1}, {{0.5}, {0.5}}, {1}, {}}, TMURContactKind::FD, 3, "2", 0.25, 1, 0, false},
        {"three insertions p 1, fd {3}", {{3}, {{1}}, {1}, {}}, TMURContactKind::FD, 4, "3", 1, 1, 0, false},
        {"three insertions p 1, limit 2", {{3}, {{1}}, {1}, {}}, TMURContactKind::FDPlus, 2, "", 1, 1, 0, false},
        {"no insertions, fd {0}", {{0, 0}, {{0.4, 0.9}, {0.2, 1}}, {2, 3}, {}}, TMURContactKind::FD, 1, "0", 5, 2, 0, false},
        {"no insertions, reach", {{0, 0}, {{0.4, 0.9}, {0.2, 1}}, {2, 3}, {}}, TMURContactKind::FDPlus, 1, "", 0, 2, 0, false},
        {"af with nobody reached", {{2, 1}, {{0, 0}, {0, 0}}, {1, 1}, {}}, TMURContactKind::AF, 1, "", 0, 2, 0, true},
        {"af of one insertion p 0.5", {{1}, {{0.5}}, {2}, {}}, TMURContactKind::AF, 1, "", 2, 1, 0, false},
        {"a missing unit removes the record",
         {{1, 2, 1}, {{0.5, 0.5}, {Missing, 0.5}, {0.5, 0.5}}, {1, 4}, {}}, TMURContactKind::FDPlus, 1, "", 4 * 0.9375, 1, 1, false},
        {"a probability above 1 removes the record",
         {{1}, {{1.5, 0.5}}, {1, 1}, {}}, TMURContactKind::FD, 1, "1", 0.5, 1, 1, false},
        {"unselected records do not count",
         {{1}, {{0.5, Missing}}, {1, 1}, {1, 0}}, TMURContactKind::FDPlus, 1, "", 0.5, 1, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // An empty text becomes a null list, which the kinds other than FD must accept.
        auto codes = *c.Codes ? Codes(c.Codes) : nullptr;
        const TMURContactSums sums = c.Data.Engine(c.Kind, c.Limit, codes.get());
        EXPECT_EQ(sums.NotComputable, c.NotComputable);
        // Value has no meaning when the figure is not computable, so it is compared only
        // otherwise; the record counts below hold in both cases.
        if (!c.NotComputable) {
            EXPECT_NEAR(sums.Value, c.Value, 1e-6);
        }
        EXPECT_EQ(sums.N, c.N);
        EXPECT_EQ(sums.RemovedN, c.Removed);
    }
}

TEST(PressDist, RandomPlansEqualTheDirectDistribution)
{
    // A fixed seed gives the same plans in each run, so a failing round can be repeated from its
    // trace text.
    std::mt19937 gen(26);
    std::uniform_real_distribution<double> uniform(0, 1);
    for (int round = 0; round < 30; ++round) {
        TFixture data;
        const int units = 1 + static_cast<int>(gen() % 6);
        const int records = 40;
        for (int u = 0; u < units; ++u) {
            // Counts run from 0 to 5. Units without insertions occur, and several units together
            // can give far more contacts than the highest limit of 6, which exercises the tail
            // cell.
            data.Counts.push_back(static_cast<int>(gen() % 6));
            std::vector<double> probs;
            for (int r = 0; r < records; ++r) {
                const double x = uniform(gen);
                // About 20% zeros, 5% ones and 2% missing values; the rest is a second,
                // independent draw. The exact 0 and 1 are set on purpose because a continuous draw
                // would hardly ever hit them.
                probs.push_back(x < 0.2 ? 0 : x < 0.25 ? 1 : x < 0.27 ? MUZMissingValue : uniform(gen));
            }
            data.Probs.push_back(probs);
        }
        for (int r = 0; r < records; ++r) {
            data.Weights.push_back(0.5 + uniform(gen));
            data.Flags.push_back(uniform(gen) < 0.8 ? 1 : 0);
        }
        const int limit = 1 + static_cast<int>(gen() % 6);
        std::vector<int> codes;
        std::string codeText;
        // The limit itself is always among the codes, so each round checks the cell for "limit or
        // more" and the code list is never empty.
        for (int k = 0; k <= limit; ++k)
            if (gen() % 2 || k == limit) {
                codes.push_back(k);
                codeText += (codeText.empty() ? "" : ", ") + std::to_string(k);
            }
        auto codeList = Codes(codeText);
        struct TKind {
            TMURContactKind Kind;
            int Limit;
        };
        // The limit given for FD and FDPlus is random, while reach at limit 1 and AF are checked
        // in each round. The codes go along with all kinds, but Direct reads them for FD alone.
        for (const TKind k : {TKind{TMURContactKind::FD, limit}, TKind{TMURContactKind::FDPlus, limit},
                              TKind{TMURContactKind::FDPlus, 1}, TKind{TMURContactKind::AF, 1}}) {
            SCOPED_TRACE("round " + std::to_string(round) + " kind " + std::to_string(int(k.Kind)) +
                         " limit " + std::to_string(k.Limit) + " codes " + codeText);
            const TMURContactSums engine = data.Engine(k.Kind, k.Limit, codeList.get());
            const TMURContactSums direct = data.Direct(k.Kind, k.Limit, codes);
            EXPECT_EQ(engine.NotComputable, direct.NotComputable);
            // The engine's tables hold floats, so sums agree only to about 1e-5. The tolerance
            // grows with the value but does not shrink below 1e-5 for small sums.
            EXPECT_NEAR(engine.Value, direct.Value, 1e-5 * std::max(1.0, std::abs(direct.Value)));
            EXPECT_EQ(engine.N, direct.N);
            EXPECT_NEAR(engine.NW, direct.NW, 1e-9);
            EXPECT_EQ(engine.RemovedN, direct.RemovedN);
            EXPECT_NEAR(engine.RemovedW, direct.RemovedW, 1e-9);
        }
    }
}

TEST(PressDist, ContactCellsAreTheSameBitsForEveryNumberOfThreads)
{
    // Two titles over 200,000 records (three blocks and a part of one): some records missing,
    // some not selected, weights over three orders of magnitude.
    std::mt19937 gen(63);
    std::uniform_real_distribution<double> uniform(0, 1);
    TFixture data;
    data.Counts = {3, 2};
    const int records = 200000;
    data.Probs.resize(2);
    for (int r = 0; r < records; ++r) {
        for (auto& probs : data.Probs) {
            // Two units per record with 1% missing each and 90% of records selected leave a few
            // thousand removed records, enough to spread over the blocks.
            const double x = uniform(gen);
            probs.push_back(x < 0.3 ? 0 : x < 0.31 ? MUZMissingValue : uniform(gen));
        }
        // The product of two draws crowds the weights towards the low end. With sizes this uneven,
        // a changed order of additions would show in the last bits.
        data.Weights.push_back(0.01 + 100 * uniform(gen) * uniform(gen));
        data.Flags.push_back(uniform(gen) < 0.9 ? 1 : 0);
    }
    auto codes = Codes("1, 2");
    struct TKind {
        const char* Name;
        TMURContactKind Kind;
        int Limit;
    };
    for (const TKind k : {TKind{"frequency 1..2", TMURContactKind::FD, 3},
                          TKind{"reach", TMURContactKind::FDPlus, 1},
                          TKind{"average frequency", TMURContactKind::AF, 1}}) {
        SCOPED_TRACE(k.Name);
        const auto sums = [&](int threads) {
            // The scope object has to stay alive during the Engine call, so that the whole pass
            // runs with the given number of threads.
            const TThreads scope(threads);
            return data.Engine(k.Kind, k.Limit, codes.get(), true);
        };
        const TMURContactSums one = sums(1);
        // One serial pass differs only by the order of the block sums.
        const TMURContactSums serial = data.Engine(k.Kind, k.Limit, codes.get());
        EXPECT_NEAR(one.Value, serial.Value, 1e-9 * std::abs(serial.Value));
        EXPECT_EQ(one.N, serial.N);
        EXPECT_NEAR(one.NW, serial.NW, 1e-9 * serial.NW);
        EXPECT_EQ(one.RemovedN, serial.RemovedN);
        // Makes sure that records were in fact removed; otherwise the comparisons of RemovedN and
        // RemovedW would prove nothing.
        EXPECT_GT(one.RemovedN, 0);
        for (int threads : {2, 3, 8}) {
            SCOPED_TRACE(threads);
            const TMURContactSums many = sums(threads);
            // Bytes are compared, not values within a tolerance: the partial sums must be added in
            // an order that does not depend on which thread finishes first. memcmp would also tell
            // 0 from -0, which EXPECT_EQ on doubles would not.
            for (const auto& [a, b] : {std::pair{one.Value, many.Value}, {one.N, many.N},
                                       {one.NW, many.NW}, {one.RemovedN, many.RemovedN},
                                       {one.RemovedW, many.RemovedW}})
                EXPECT_EQ(std::memcmp(&a, &b, sizeof(double)), 0) << a << " and " << b;
        }
    }
}

TEST(PressDist, CachesKeepOneTitleIndexAndBuildTablesOnce)
{
    TMURPressCaches caches;
    // Made-up addresses that serve only as keys. The index functions called here must not look
    // inside a title.
    const auto* a = reinterpret_cast<const TMUZPressTitle*>(0x10);
    const auto* b = reinterpret_cast<const TMUZPressTitle*>(0x20);
    // The titles of two parameters share the one index: b keeps its index.
    EXPECT_EQ(caches.AddTitle(a), 0);
    EXPECT_EQ(caches.AddTitle(b), 1);
    EXPECT_EQ(caches.AddTitle(b), 1);
    EXPECT_EQ(caches.TitleIndex(b), 1);
    // A title that was never added gives -1, so callers have to check before they compute a slot
    // from it.
    EXPECT_EQ(caches.TitleIndex(nullptr), -1);

    caches.SetRecordCount(3);
    const double column[] = {0.5, MUZMissingValue, 1};
    const int slot = TMURPressCaches::Slot(1, 4);
    // Slots run by title, then by weekday, seven to a title: 1 * 7 + 4 = 11.
    EXPECT_EQ(slot, 11);
    EXPECT_FALSE(caches.IsLoaded(slot));
    caches.LoadProbabilities(slot, column);
    const double other[] = {0.1, 0.1, 0.1};
    caches.LoadProbabilities(slot, other); // loaded once, kept
    const float* p = caches.Probabilities(slot);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0.5f);
    // A missing value is stored as a marker of its own, so that it cannot be taken for a
    // probability of 0.
    EXPECT_EQ(p[1], MURPressMissingProb);
    EXPECT_EQ(p[2], 1.0f);
    caches.LoadProbabilities(3, nullptr); // a missing column: all 0
    EXPECT_EQ(caches.Probabilities(3)[1], 0.0f);

    // Table only looks up; it does not build on demand, so null means that BuildTable has not been
    // run for this count.
    EXPECT_EQ(caches.Table(slot, 3), nullptr);
    caches.BuildTable(slot, 3);
    const float* t = caches.Table(slot, 3);
    ASSERT_NE(t, nullptr);
    // The table lies record after record with count + 1 cells each, so cell k of record r is at r
    // * 4 + k here. Record 0 has p 0.5, and one contact out of three is 3 * 0.125 = 0.375.
    EXPECT_FLOAT_EQ(t[1], 0.375f);
    EXPECT_EQ(t[4 + 0], 0.0f); // the missing record has no distribution
    // Record 2 has p 1, so all its mass is in the cell for three contacts.
    EXPECT_EQ(t[8 + 3], 1.0f);
    caches.BuildTable(slot, 3);
    EXPECT_EQ(caches.Table(slot, 3), t); // built once
    caches.BuildTable(slot, 101);         // outside the model
    EXPECT_EQ(caches.Table(slot, 101), nullptr);
    // Dropping removes the tables but keeps the probabilities. Pointers obtained from Table
    // earlier, such as t, are not to be used after this.
    caches.DropTables();
    EXPECT_FALSE(caches.HasTables());
    EXPECT_EQ(caches.Table(slot, 3), nullptr);
    EXPECT_NE(caches.Probabilities(slot), nullptr);
    // Building again needs no new load, since it works from the probabilities that were kept. Two
    // contacts of three at p 0.5 again make 0.375.
    caches.BuildTable(slot, 3);
    EXPECT_FLOAT_EQ(caches.Table(slot, 3)[2], 0.375f);
}
