// Contact frequencies of a plan over three titles of the demo survey, per region, against an
// independent computation from the decoded probability columns; readership and means; both
// through the caches and passes directly and through result cells with one manager; the
// readers of an indicator item read with its parameters.
#include "results/press_dist.h"
#include "results/press_hooks.h"
#include "results/press_pass.h"
#include "results/res_manager.h"

#include "datakit/weights.h"
#include "parameters/analysis_recsets.h"
#include "results/cell_elems.h"
#include "support/cross_table.h"
#include "support/msg_dump.h"

#include "datakit/media/press.h"
#include "parameters/group_demo_fixture.h"
#include "parameters/press_pars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace {

// Fixture for the press tests. SetUp prepares the demo survey and registers the result elements.
// The static helpers fetch indicators and titles by ID, read columns and scan code lists. Both
// object lookups end in a dynamic_cast, so an object of another class comes back as null.
class PressDemoTest : public TGroupDemoSurvey {
protected:
    void SetUp() override
    {
        TGroupDemoSurvey::SetUp();
        RegisterResultElements();
    }
    static TMUZPressInd* Ind(const std::string& id)
    {
        return dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID(id));
    }
    // The weights as the cells use them (a missing weight counts 0).
    static std::vector<double> Weights()
    {
        // Column returns the values by value here, and the loop below edits that copy by
        // reference. A record with a missing weight stays in the loops of the tests but adds
        // nothing to a weighted sum, where an undefined value would spoil every total it entered.
        std::vector<double> w = Column("weight");
        for (double& x : w)
            if (!IsDefinedValue(x))
                x = 0;
        return w;
    }
    static std::unique_ptr<TMUVCodeList> Codes(const std::string& text)
    {
        // The semicolon gives the list the instruction separator at which ReadCodeList is told to
        // stop: "2" is scanned as "2;".
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text + ";", nullptr);
        // The scanner has to stand on its first token before the list is read.
        scanner->NextToken();
        auto codes = std::make_unique<TMUVCodeList>();
        ReadCodeList(*codes, *scanner, &TMUVTokenInstrSep);
        return codes;
    }
    static TMUZPressTitle* Title(const std::string& id)
    {
        return dynamic_cast<TMUZPressTitle*>(
            GetSurveyPress(Survey)->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
    }
};

// Per respondent the exact distribution of contacts by direct dynamic programming.
std::vector<double> DirectDistribution(const std::vector<std::pair<int, double>>& units)
{
    // Before any unit is added, zero contacts are certain, so the distribution is the single entry
    // 1. It also stays the result when there are no units at all.
    std::vector<double> dist{1.0};
    for (const auto& [a, p] : units) {
        // A unit with a insertions can add at most a contacts, so the vector grows by a.
        // Insertions 2, 1, 3 and 1 give 1+2+1+3+1 = 8 entries, for 0 to 7 contacts.
        std::vector<double> next(dist.size() + static_cast<std::size_t>(a), 0.0);
        for (std::size_t i = 0; i < dist.size(); ++i)
            for (int k = 0; k <= a; ++k) {
                // The binomial chance of k contacts in a insertions; tgamma(n + 1) is n!. With a =
                // 3, k = 1 and p = 0.5 this is 6 / (1 * 2) * 0.5 * 0.25 = 0.375. At p = 1 the last
                // factor is pow(0, 0) = 1 for k = a, so the whole chance falls on a contacts.
                const double binom = std::tgamma(a + 1) / (std::tgamma(k + 1) * std::tgamma(a - k + 1)) *
                                     std::pow(p, k) * std::pow(1 - p, a - k);
                // Convolution: i contacts from the earlier units and k from this one make i + k.
                // Two insertions at 0.5 give {0.25, 0.5, 0.25}; one more at 0.5 gives {0.125,
                // 0.375, 0.375, 0.125}.
                next[i + static_cast<std::size_t>(k)] += dist[i] * binom;
            }
        // Replaced only when the whole unit is done. Adding into dist itself would let contacts of
        // this unit be combined with the same unit again.
        dist = next;
    }
    return dist;
}

using TPlan = std::vector<std::tuple<const char*, int, int>>;

// The record's exact distribution of contacts under the plan (title, day, insertions), with
// probs[u][r] the record's probability of a contact with the plan's insertion unit u;
// expected: the record's mean number of contacts.
std::vector<double> RecordDistribution(const TPlan& plan, const std::vector<std::vector<double>>& probs,
                                       std::size_t r, double& expected)
{
    // Units without insertions or with zero probability are left out. They would only multiply by
    // a certain zero contacts, so the figures stay the same, but the returned vector is shorter
    // than the plan's insertions suggest. Callers must therefore compare a contact count with
    // dist.size() before indexing. A record with no unit left gets {1.0} and a mean of 0.
    std::vector<std::pair<int, double>> own;
    expected = 0;
    // u indexes plan and probs together, so probs needs an entry for each plan line, including
    // those with no insertions.
    for (std::size_t u = 0; u < plan.size(); ++u) {
        const int count = std::get<2>(plan[u]);
        if (count > 0 && probs[u][r] > 0) {
            own.emplace_back(count, probs[u][r]);
            // The mean of a binomial is count * p, and means add up over units: 2 insertions at
            // 0.5 and 1 at 0.25 give 1.25.
            expected += count * probs[u][r];
        }
    }
    return DirectDistribution(own);
}

} // namespace

// Fills the caches by hand and runs one contact pass for each pair of region and kind, then
// repeats the figure record by record from RecordDistribution. What is compared is the share Value
// / NW, so the average frequency is brought to the same form.
TEST_F(PressDemoTest, PlanOverThreeTitlesByRegionEqualsTheDirectDistribution)
{
    // The plan: (title, weekday, insertions); Friday of kur has none.
    const TPlan plan = {
        {"gaz", 0, 2}, {"gaz", 5, 1}, {"kur", 2, 3}, {"kur", 4, 0}, {"tyg", 0, 1}};

    // The engine: probabilities read from the reading-day questions into the caches, one
    // table per slot and count.
    TMURPressCaches caches;
    // The record count comes first because the length of the probabilities read below is checked
    // against it.
    caches.SetRecordCount(Resp()->GetRecCount());
    std::vector<TMURPressUnit> units;
    for (const auto& [id, day, count] : plan) {
        TMUZPressTitle* title = Title(id);
        ASSERT_NE(title, nullptr) << id;
        // A slot stands for a title and a day together, so the Monday and Saturday lines of gaz
        // use different slots of one title.
        const int slot = TMURPressCaches::Slot(caches.AddTitle(title), day);
        std::vector<double> values;
        ASSERT_TRUE(ReadReadingProbabilities(*Survey, *title, day, values)) << id << day;
        // LoadProbabilities receives a bare pointer without a length, so the size has to be right
        // before the call.
        ASSERT_EQ(values.size(), static_cast<std::size_t>(caches.RecordCount()));
        caches.LoadProbabilities(slot, values.data());
        // A line without insertions has its probabilities loaded but gets neither a table nor a
        // unit in the pass.
        if (count == 0)
            continue;
        // The table is built before Table() is asked for the same slot and count in the next
        // statement.
        caches.BuildTable(slot, count);
        units.push_back({count, caches.Probabilities(slot), caches.Table(slot, count)});
    }

    // The independent side: the decoded columns.
    const std::vector<double> region = Column("region");
    const std::vector<double> weight = Column("weight");
    // One column for each plan line in plan order, also for the line without insertions, because
    // RecordDistribution pairs the two by index.
    std::vector<std::vector<double>> probs;
    for (const auto& [id, day, count] : plan)
        probs.push_back(Column("ard_" + std::string(QORDayKeywords[static_cast<std::size_t>(day)]) + "_" + id));

    // Limit has two uses. For FDPlus it is the least number of contacts; for FD it is one more
    // than the code, as in code 2 with limit 3. The independent side reads Limit only for FDPlus
    // and Codes only for FD.
    struct TKind {
        const char* Name;
        TMURContactKind Kind;
        int Limit;
        const char* Codes;
    };
    const TKind kinds[] = {
        {"reach", TMURContactKind::FDPlus, 1, ""}, {"fd {1}", TMURContactKind::FD, 2, "1"},
        {"fd {2}", TMURContactKind::FD, 3, "2"},   {"fd {3}", TMURContactKind::FD, 4, "3"},
        {"fdplus 2", TMURContactKind::FDPlus, 2, ""}, {"af", TMURContactKind::AF, 1, ""},
    };
    int reached = 0;
    for (int reg = 1; reg <= 5; ++reg) {
        // One byte per record, 1 for those in the region; the pass gets this as its selection.
        std::vector<std::uint8_t> flags(region.size());
        for (std::size_t r = 0; r < region.size(); ++r)
            flags[r] = region[r] == reg ? 1 : 0;
        for (const TKind& k : kinds) {
            SCOPED_TRACE(std::string(k.Name) + " region " + std::to_string(reg));
            // Declared ahead of the pass, which is given the raw pointer, so the list outlives it.
            // It stays null for kinds without codes.
            std::unique_ptr<TMUVCodeList> codes;
            if (*k.Codes) {
                auto scanner = TQORScanner::CreateFromText<TMUVScanner>(std::string(k.Codes) + ";", nullptr);
                scanner->NextToken();
                codes = std::make_unique<TMUVCodeList>();
                ReadCodeList(*codes, *scanner, &TMUVTokenInstrSep);
            }
            TMURPressContactPass pass(k.Kind, k.Limit, codes.get());
            pass.Units() = units;
            const TMURContactSums engine = pass.Compute(flags.data(), weight.data(), static_cast<int>(flags.size()));

            double value = 0, nw = 0, num = 0, den = 0;
            int n = 0;
            for (std::size_t r = 0; r < region.size(); ++r) {
                if (region[r] != reg)
                    continue;
                double expected = 0;
                const std::vector<double> dist = RecordDistribution(plan, probs, r, expected);
                // The tail of the distribution from m contacts up. For {0.125, 0.375, 0.375,
                // 0.125} and m = 2 it is 0.5. When m lies beyond the last entry the loop does not
                // run and the result is 0.
                auto atLeast = [&](int m) {
                    double s = 0;
                    for (std::size_t i = static_cast<std::size_t>(m); i < dist.size(); ++i)
                        s += dist[i];
                    return s;
                };
                ++n;
                nw += weight[r];
                if (k.Kind == TMURContactKind::AF) {
                    den += 1 - dist[0]; // unweighted
                    // Each record adds its mean contacts here and its chance of at least one
                    // contact to den. Two people with 2 insertions at 0.5 add 2 * 1 = 2 contacts
                    // and 2 * 0.75 = 1.5 reached, an average frequency of 1.33.
                    num += expected;
                } else if (k.Kind == TMURContactKind::FD) {
                    const int code = std::atoi(k.Codes);
                    // The distribution may end before the code: a record that can only be met once
                    // has two entries, so code 3 must count as probability 0 instead of being read
                    // past the end.
                    value += weight[r] * (static_cast<std::size_t>(code) < dist.size() ? dist[static_cast<std::size_t>(code)] : 0.0);
                } else {
                    value += weight[r] * atLeast(k.Limit);
                }
            }
            // The average frequency is already a ratio. Multiplying by nw cancels the division by
            // nw in the comparison below, which is shared by all kinds.
            if (k.Kind == TMURContactKind::AF)
                value = num / den * nw;
            EXPECT_EQ(engine.N, n);
            EXPECT_EQ(engine.RemovedN, 0);
            EXPECT_NEAR(engine.NW, nw, 1e-9 * nw);
            EXPECT_FALSE(engine.NotComputable);
            // The tolerance is relative to the expected figure, so where that figure is zero the
            // engine must give exactly zero.
            EXPECT_NEAR(engine.Value / engine.NW, value / nw, 1e-6 * std::abs(value / nw));
            // Only the reach row meets this condition, so each region can be counted once. The
            // final check then shows that the comparisons were not merely of zeros.
            if (k.Kind == TMURContactKind::FDPlus && k.Limit == 1 && value > 0)
                ++reached;
        }
    }
    EXPECT_EQ(reached, 5); // the plan reaches somebody in every region
}

// Lets the titles filter pick the readers of every issue for one title at a time, and compares
// their share of the weight with the records having code 1 in the title's rr_ column.
TEST_F(PressDemoTest, EveryIssueReadershipEqualsTheWeightedShareOfTheColumn)
{
    auto* rr = dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID("rr"));
    ASSERT_NE(rr, nullptr);
    TMURSubElemPressInd selection(rr);
    // The selection takes over a response list of its own. The response is copied for it, so the
    // indicator's own list keeps its object; release and the cast only change the pointer type
    // while ownership passes on.
    auto list = std::make_unique<TMUBResponseList>(Survey, nullptr);
    list->AddChild(std::unique_ptr<TMUZSimpleDataObject>(
        static_cast<TMUZSimpleDataObject*>(rr->ResponseList->FindResponse("every")->CreateCopy().release())));
    selection.Responses = std::move(list);
    const std::vector<double> weight = Column("weight");
    for (const char* id : {"gaz", "kur", "spt", "tyg", "dom", "tvt"}) {
        SCOPED_TRACE(id);
        TMURResPressTitles titles(Survey, -1, nullptr);
        titles.Titles.push_back({Title(id), 0});
        // Everybody starts selected and the filter narrows this vector in place, so a new one is
        // needed for each title.
        std::vector<std::uint8_t> flags(weight.size(), 1);
        ASSERT_EQ(ApplyPressTitlesFilter(*Survey, titles, selection, flags), TMURPressPassResult::Applied);
        const std::vector<double> column = Column(std::string("rr_") + id);
        double engine = 0, direct = 0, total = 0;
        for (std::size_t r = 0; r < weight.size(); ++r) {
            engine += flags[r] ? weight[r] : 0;
            direct += column[r] == 1 ? weight[r] : 0;
            total += weight[r];
        }
        // Without readers both shares would be 0 and the comparison would prove nothing.
        EXPECT_GT(direct, 0);
        EXPECT_NEAR(engine / total, direct / total, 1e-12);
    }
}

// Checks the two mean kinds, ar and grp, for region 3 only, with a plan that supplies the
// insertions and a titles element that restricts the days.
TEST_F(PressDemoTest, ReadershipAndGrpMeansEqualTheDecodedColumns)
{
    auto plan = std::make_unique<TMURSubParInsertsPress>(Survey, nullptr);
    // The constructor takes insertions, day, title, whereas the tuples in these tests are title,
    // day, insertions.
    plan->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(2, 0, Title("gaz")));
    plan->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(1, 5, Title("gaz")));
    plan->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(3, 3, Title("dom")));
    TMURResPressTitles titles(Survey, -1, nullptr);
    // Bit 0 is Monday and bit 5 is Saturday, so 0x21 is 1 + 32. A day set of 0 sets no
    // restriction; for dom the plan's only day is then the one that counts.
    titles.Titles = {{Title("gaz"), 0x21}, {Title("dom"), 0}}; // gaz Monday and Saturday
    const std::vector<double> weight = Column("weight");
    const std::vector<double> region = Column("region");
    // The same lines as the plan above, restated for the independent side; a change to one has to
    // be made in the other.
    const std::vector<std::tuple<const char*, int, int>> units = {{"gaz", 0, 2}, {"gaz", 5, 1}, {"dom", 3, 3}};
    std::vector<std::vector<double>> probs;
    for (const auto& [id, day, count] : units)
        probs.push_back(Column("ard_" + std::string(QORDayKeywords[static_cast<std::size_t>(day)]) + "_" + id));
    std::vector<std::uint8_t> flags(weight.size());
    for (std::size_t r = 0; r < flags.size(); ++r)
        flags[r] = region[r] == 3 ? 1 : 0;

    for (const char* id : {"ar", "grp"}) {
        SCOPED_TRACE(id);
        auto* ind = dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID(id));
        ASSERT_NE(ind, nullptr);
        TMURSubElemPressInd selection(ind);
        TMURContactSums sums;
        ASSERT_EQ(ComputePressMeanSums(*Survey, titles, selection, plan.get(), flags, weight.data(), sums),
                  TMURPressPassResult::Applied);
        const bool grp = std::string(id) == "grp";
        double value = 0, nw = 0;
        for (std::size_t r = 0; r < flags.size(); ++r) {
            if (!flags[r])
                continue;
            // Probabilities 0.5, 0.2 and 0.1 with insertions 2, 1 and 3 give sum = 1.5 and count =
            // 6: grp is 1.5 and ar is 0.25. If the indicator does not use insertions, each q is 1,
            // and the results are 0.8 and 0.267.
            double sum = 0, count = 0;
            for (std::size_t u = 0; u < units.size(); ++u) {
                // Readership weights each title-day by its insertions only when it uses them.
                const double q = ind->UsesNOI() ? std::get<2>(units[u]) : 1;
                sum += q * probs[u][r];
                count += q;
            }
            nw += weight[r];
            value += weight[r] * (grp ? sum : sum / count);
        }
        EXPECT_FALSE(sums.NotComputable);
        EXPECT_EQ(sums.RemovedN, 0);
        EXPECT_NEAR(sums.NW, nw, 1e-9 * nw);
        EXPECT_NEAR(sums.Value / sums.NW, value / nw, 1e-9 * value / nw);
    }
}

// Selects the responses Monday and Saturday and varies the day set of the title, so the readers
// must come from the days found in both. A second part gives a day restriction to the rr
// indicator.
TEST_F(PressDemoTest, WeekdayReadingCountsOnlyTheChosenWeekdays)
{
    auto* rdw = dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID("rdw"));
    ASSERT_NE(rdw, nullptr);
    TMURSubElemPressInd selection(rdw);
    auto list = std::make_unique<TMUBResponseList>(Survey, nullptr);
    for (const char* day : {"mon", "sat"})
        list->AddChild(std::unique_ptr<TMUZSimpleDataObject>(
            static_cast<TMUZSimpleDataObject*>(rdw->ResponseList->FindResponse(day)->CreateCopy().release())));
    selection.Responses = std::move(list);
    const std::vector<double> mon = Column("rdw_mon_gaz"), sat = Column("rdw_sat_gaz");
    // Mon and Sat say which columns should count for the day set. With 0 there is no restriction
    // by title, so both chosen responses count, the same as with 0x21.
    struct TCase {
        TQORDaySet Days;
        bool Mon, Sat;
    };
    for (const TCase c : {TCase{0x01, true, false}, TCase{0x20, false, true}, TCase{0, true, true}, TCase{0x21, true, true}}) {
        TMURResPressTitles titles(Survey, -1, nullptr);
        titles.Titles.push_back({Title("gaz"), c.Days});
        std::vector<std::uint8_t> flags(mon.size(), 1);
        ASSERT_EQ(ApplyPressTitlesFilter(*Survey, titles, selection, flags), TMURPressPassResult::Applied);
        int engine = 0, direct = 0;
        for (std::size_t r = 0; r < mon.size(); ++r) {
            // Flags are added as numbers, so this equals the number of readers only if a selected
            // record holds exactly 1.
            engine += flags[r];
            // Somebody who reads on both days is counted once, which adding the two columns would
            // not do.
            direct += (c.Mon && mon[r] == 1) || (c.Sat && sat[r] == 1) ? 1 : 0;
        }
        EXPECT_GT(direct, 0);
        EXPECT_EQ(engine, direct) << int(c.Days);
    }
    // An indicator that does not use weekdays cannot be restricted to them.
    auto* rr = dynamic_cast<TMUZPressInd*>(GetSurveyPress(Survey)->PressIndList().FindByID("rr"));
    TMURSubElemPressInd rrSelection(rr);
    TMURResPressTitles titles(Survey, -1, nullptr);
    titles.Titles.push_back({Title("gaz"), 0x01});
    std::vector<std::uint8_t> flags(mon.size(), 1);
    // The expected outcome follows what the indicator itself says about using days, so the test
    // holds whichever way rr is defined.
    EXPECT_EQ(ApplyPressTitlesFilter(*Survey, titles, rrSelection, flags),
              rr->UsesDays() ? TMURPressPassResult::Applied : TMURPressPassResult::NotComputable);
}

// ---- the same figures through result cells computed with one manager ----

TEST_F(PressDemoTest, PlanCellsByRegionThroughTheManagerEqualTheDirectDistribution)
{
    const TPlan plan = {
        {"gaz", 0, 2}, {"gaz", 5, 1}, {"kur", 2, 3}, {"kur", 4, 0}, {"tyg", 0, 1}};
    // Declared before the element that points to it, so it is destroyed later. The line with no
    // insertions is added too, to show that it changes no figure.
    TMURSubParInsertsPress insertions(Survey, nullptr);
    for (const auto& [id, day, count] : plan)
        insertions.Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(count, day, Title(id)));

    // Layer: the titles (every publication day), the plan and the column media statistic.
    TMURResPressTitles titles(Survey, -1, nullptr);
    titles.Titles = {{Title("gaz"), 0}, {Title("kur"), 0}, {Title("tyg"), 0}};
    TMURResPressInserts planElem(Survey, -1, nullptr);
    planElem.Plan = &insertions;
    TPlainPar plain(nullptr);
    TSelectPar select(nullptr);
    TStatElem stat(Survey, &plain, TMUZStatMediaIndCol::Class(), false);

    // Rows: the indicators; columns: the regions.
    struct TKind {
        const char* Name;
        const char* Ind;
        const char* Codes;
        int Exactly;  // fd: the count of contacts
        int AtLeast;  // reach, fdplus: the least count
    };
    // A row with both numbers 0 is the average frequency. Here fdplus gets its least count as the
    // code 2, where the pass in the first test took it as a limit.
    const TKind kinds[] = {{"reach", "reach", "", 0, 1}, {"fd {1}", "fd", "1", 1, 0},
                           {"fd {2}", "fd", "2", 2, 0},  {"fd {3}", "fd", "3", 3, 0},
                           {"fdplus 2", "fdplus", "2", 0, 2}, {"af", "af", "", 0, 0}};
    // The elements keep plain pointers to these selections. Holding each one by unique_ptr keeps
    // its address fixed while the vector grows.
    std::vector<std::unique_ptr<TMURSubElemPressInd>> selections;
    std::vector<std::unique_ptr<TMURResElem>> owned;
    TCrossDim rows, cols;
    for (const TKind& k : kinds) {
        ASSERT_NE(Ind(k.Ind), nullptr) << k.Ind;
        selections.push_back(std::make_unique<TMURSubElemPressInd>(Ind(k.Ind)));
        if (*k.Codes)
            selections.back()->Codes = Codes(k.Codes);
        auto elem = std::make_unique<TMURResPressInd>(Survey, -1, nullptr);
        elem->SetSelection(selections.back().get());
        // The pointer is taken before the element moves into owned; after the move elem is null.
        // The rows and columns only refer to elements, and owned keeps them alive.
        rows.push_back(elem.get());
        owned.push_back(std::move(elem));
    }
    for (int reg = 1; reg <= 5; ++reg) {
        owned.push_back(std::make_unique<TRangeElem>(Survey, &select, "region", reg, reg));
        cols.push_back(owned.back().get());
    }
    TMURDataBasedOn basedOn(Resp());
    TMUZWeight* weight = Survey->WeightList()->FindByID("wpop");
    ASSERT_NE(weight, nullptr);
    TCrossTable table = LayOutCrossTable(Survey, weight, &basedOn, {rows}, {cols}, {&titles, &planElem, &stat});
    // One manager for the whole table, since the caches looked at in the end belong to it and must
    // have served every cell.
    TMURResManager manager(Survey, &basedOn);
    for (auto& cell : table.Cells)
        cell->Compute(&manager);

    // The independent side: per respondent the exact distribution from the decoded columns.
    const std::vector<double> region = Column("region");
    const std::vector<double> w = Weights();
    std::vector<std::vector<double>> probs;
    for (const auto& [id, day, count] : plan)
        probs.push_back(Column("ard_" + std::string(QORDayKeywords[static_cast<std::size_t>(day)]) + "_" + id));
    for (int reg = 1; reg <= 5; ++reg) {
        for (std::size_t k = 0; k < std::size(kinds); ++k) {
            const TKind& kind = kinds[k];
            SCOPED_TRACE(std::string(kind.Name) + " region " + std::to_string(reg));
            double value = 0, nw = 0, num = 0, den = 0;
            for (std::size_t r = 0; r < region.size(); ++r) {
                if (region[r] != reg)
                    continue;
                double expected = 0;
                const std::vector<double> dist = RecordDistribution(plan, probs, r, expected);
                nw += w[r];
                if (kind.Exactly > 0)
                    value += w[r] * (static_cast<std::size_t>(kind.Exactly) < dist.size() ? dist[static_cast<std::size_t>(kind.Exactly)] : 0.0);
                else if (kind.AtLeast > 0)
                    for (std::size_t i = static_cast<std::size_t>(kind.AtLeast); i < dist.size(); ++i)
                        value += w[r] * dist[i];
                else {
                    den += 1 - dist[0]; // af: unweighted, among those reached
                    num += expected;
                }
            }
            // A cell holds the finished figure, so the average frequency stays num / den and is
            // not multiplied by the weight as in the test of the pass.
            const double expected = kind.Exactly > 0 || kind.AtLeast > 0 ? value / nw : num / den;
            // Regions count from 1 and table columns from 0.
            const TMURRes& cell = table.At(k, static_cast<std::size_t>(reg - 1));
            ASSERT_TRUE(cell.HasValue());
            EXPECT_FALSE(cell.Partial);
            EXPECT_NEAR(cell.NW, nw, 1e-9 * nw);
            EXPECT_NEAR(cell.Value, expected, 1e-6 * std::abs(expected));
        }
    }
    // Each title-day's probabilities were loaded once, each count's table built once.
    const TMURPressCaches& caches = PressCaches(manager);
    // The plan has five lines but three titles, so a title used on two days is held once. The
    // table for kur on day 2 exists for its 3 insertions, while day 4, with none, has no table
    // even for a count of 1.
    EXPECT_EQ(caches.TitleCount(), 3);
    EXPECT_TRUE(caches.IsBuilt(TMURPressCaches::Slot(caches.TitleIndex(Title("kur")), 2), 3));
    EXPECT_FALSE(caches.IsBuilt(TMURPressCaches::Slot(caches.TitleIndex(Title("kur")), 4), 1));
}

// Runs one readership and two mean indicators over the same rows and columns. Each indicator gets
// its own layer, table and manager, and its cells are then computed again as a prepared group.
TEST_F(PressDemoTest, ReadershipAndMeanCellsByRegionThroughTheManagerEqualTheColumns)
{
    // Rows: one titles element per title; columns: the regions; layer: the indicator and the
    // column media statistic.
    const char* ids[] = {"gaz", "kur", "spt", "tyg", "dom", "tvt"};
    std::vector<std::unique_ptr<TMURResElem>> owned;
    TCrossDim rows, cols;
    for (const char* id : ids) {
        auto titles = std::make_unique<TMURResPressTitles>(Survey, -1, nullptr);
        titles->Titles.push_back({Title(id), 0});
        rows.push_back(titles.get());
        owned.push_back(std::move(titles));
    }
    TSelectPar select(nullptr);
    TPlainPar plain(nullptr);
    for (int reg = 1; reg <= 5; ++reg) {
        owned.push_back(std::make_unique<TRangeElem>(Survey, &select, "region", reg, reg));
        cols.push_back(owned.back().get());
    }
    TStatElem stat(Survey, &plain, TMUZStatMediaIndCol::Class(), false);
    TMURDataBasedOn basedOn(Resp());
    TMUZWeight* weight = Survey->WeightList()->FindByID("wpop");
    const std::vector<double> region = Column("region");
    const std::vector<double> w = Weights();

    struct TCase {
        const char* Ind;
        const char* Response; // the readership response, or none for a mean kind
    };
    for (const TCase c : {TCase{"rr", "every"}, TCase{"ar", nullptr}, TCase{"grp", nullptr}}) {
        SCOPED_TRACE(c.Ind);
        TMUZPressInd* ind = Ind(c.Ind);
        ASSERT_NE(ind, nullptr);
        TMURSubElemPressInd selection(ind);
        if (c.Response) {
            auto list = std::make_unique<TMUBResponseList>(Survey, nullptr);
            list->AddChild(std::unique_ptr<TMUZSimpleDataObject>(static_cast<TMUZSimpleDataObject*>(
                ind->ResponseList->FindResponse(c.Response)->CreateCopy().release())));
            selection.Responses = std::move(list);
        }
        TMURResPressInd indElem(Survey, -1, nullptr);
        indElem.SetSelection(&selection);
        TCrossTable table = LayOutCrossTable(Survey, weight, &basedOn, {rows}, {cols}, {&indElem, &stat});
        TMURResManager manager(Survey, &basedOn);
        for (auto& cell : table.Cells)
            cell->Compute(&manager);
        // The 30 cells, six titles by five regions, differ only in row and column, so their common
        // layer must be built once. The manager is new for each indicator, which makes the count
        // start afresh.
        EXPECT_EQ(manager.LayerBuildCount(), 1);

        for (std::size_t t = 0; t < std::size(ids); ++t) {
            // Readership: the share of the region's weight whose rr_ column says "every
            // issue" (code 1). Means: every publication day's probability, averaged (ar) or
            // added up (grp) per respondent, weighted over the region.
            std::vector<std::vector<double>> days;
            // Days has one bit per weekday, and only the days that are set have their column read.
            // The number of columns is also the divisor for ar, so a title with two days is
            // averaged over 2 and not over the whole week.
            TMUZPressTitle* title = Title(ids[t]);
            if (!c.Response)
                for (int d = 0; d < QORDayCount; ++d)
                    if (title->Days & (1u << d))
                        days.push_back(Column("ard_" + std::string(QORDayKeywords[static_cast<std::size_t>(d)]) + "_" + ids[t]));
            const std::vector<double> rr = Column(std::string("rr_") + ids[t]);
            for (int reg = 1; reg <= 5; ++reg) {
                SCOPED_TRACE(std::string(ids[t]) + " region " + std::to_string(reg));
                double value = 0, base = 0;
                for (std::size_t r = 0; r < region.size(); ++r) {
                    if (region[r] != reg)
                        continue;
                    base += w[r];
                    if (c.Response) {
                        value += rr[r] == 1 ? w[r] : 0;
                        continue;
                    }
                    double sum = 0;
                    for (const std::vector<double>& p : days)
                        sum += p[r];
                    // Day probabilities 0.5 and 0.25 make 0.75 for grp and 0.375 for ar.
                    value += w[r] * (std::string(c.Ind) == "grp" ? sum : sum / static_cast<double>(days.size()));
                }
                const TMURRes& cell = table.At(t, static_cast<std::size_t>(reg - 1));
                ASSERT_TRUE(cell.HasValue());
                EXPECT_GT(value, 0);
                EXPECT_NEAR(cell.NW, base, 1e-9 * base);
                EXPECT_NEAR(cell.Value, value / base, 1e-9 * value / base);
            }
        }

        // Calculated as a table is (the sums collected first, then every cell with one
        // manager), each cell keeps the figures it has alone.
        std::vector<double> alone;
        std::vector<TMURRes*> all;
        for (auto& cell : table.Cells) {
            // The value is copied now because the second run writes its results into the same
            // cells. Both vectors are filled in one loop, so index k means the same cell in each.
            alone.push_back(cell->Value);
            all.push_back(cell.get());
        }
        TMURResManager together(Survey, &basedOn);
        // The preparation has to see all the cells before the first of them is computed.
        together.PrepareCells(all);
        for (std::size_t k = 0; k < all.size(); ++k) {
            all[k]->Compute(&together);
            // Compared without a tolerance: collecting the sums together may not change even the
            // last digit.
            EXPECT_EQ(all[k]->Value, alone[k]) << "cell " << k;
        }
    }
}

// Reads each indicator definition from text, takes the result element of its first item and puts
// it in the layer under three statistics. The readers are found independently as the records with
// code 1 in at least one of the listed columns.
TEST_F(PressDemoTest, IndicatorParametersReadFromTheDefinitionSelectTheirReadersByRegion)
{
    // Rows: three titles; columns: each region, then all of them; layer: the indicator item of a
    // press-indicators parameter read from its definition, and one statistic.
    const char* ids[] = {"gaz", "kur", "tyg"};
    std::vector<std::unique_ptr<TMURResElem>> owned;
    TCrossDim rows, cols;
    for (const char* id : ids) {
        auto titles = std::make_unique<TMURResPressTitles>(Survey, -1, nullptr);
        titles->Titles.push_back({Title(id), 0});
        rows.push_back(titles.get());
        owned.push_back(std::move(titles));
    }
    TSelectPar select(nullptr);
    TPlainPar plain(nullptr);
    for (int reg = 1; reg <= 5; ++reg) {
        owned.push_back(std::make_unique<TRangeElem>(Survey, &select, "region", reg, reg));
        cols.push_back(owned.back().get());
    }
    // The sixth column covers regions 1 to 5 in one range and matches reg = 6 in the checking
    // loop.
    owned.push_back(std::make_unique<TRangeElem>(Survey, &select, "region", 1, 5));
    cols.push_back(owned.back().get());
    TMURDataBasedOn basedOn(Resp());
    TMUZWeight* weight = Survey->WeightList()->FindByID("wpop");
    ASSERT_NE(weight, nullptr);
    const std::vector<double> region = Column("region");
    const std::vector<double> w = Weights();
    double total = 0; // an estimate is the readers' share of the whole sample's weight
    for (double x : w)
        total += x;

    struct TCase {
        const char* Name;
        const char* Block; // the sub-parameter's body; its first item is the one computed
        // Per title the columns (prefix and title ID) of which a reader has the code 1 in one.
        std::vector<std::string> Columns;
    };
    const TCase cases[] = {
        {"weekdays, the item alone", "def ind id = rdw; parameters = mon, sat; end;", {"rdw_mon_", "rdw_sat_"}},
        {"weekdays, the item first", "def ind id = rdw; parameters = mon, sat; end; def ind id = ar; end;",
         {"rdw_mon_", "rdw_sat_"}},
        {"one weekday", "def ind id = rdw; parameters = mon; end;", {"rdw_mon_"}},
        // Reading frequency takes no parameters: they are skipped, and its readers are those
        // of every issue.
        {"an indicator without parameters", "def ind id = rr; parameters = every, most; end;", {"rr_"}},
    };
    // Kind is a reference to the class object, which lets the expected figure be chosen below by
    // comparing addresses.
    struct TStat {
        const char* Name;
        const TMUZStatClass& Kind;
    };
    const TStat stats[] = {{"CntW", TMUZStatCntW::Class()}, {"Est", TMUZStatEst::Class()},
                           {"media indicator", TMUZStatMediaIndCol::Class()}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TQORMsgList messages(100, 100);
        // Of the two closing words, the first ends the sub-parameter and the second the body that
        // ReadBody reads.
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(
            std::string("def subpar ") + c.Block + " end; end;", &messages);
        scanner->NextToken();
        TMURParPressInds par(Survey);
        par.ReadBody(*scanner, Survey);
        // An empty dump is required of each case, so the parameters skipped for rr must not
        // produce a message either.
        ASSERT_EQ(DumpMsgs(messages), "");
        ASSERT_EQ(par.SubPars().Count(), 1);
        // item owns the element and indElem only points into it, so item has to live until the
        // last table of this case is computed.
        std::unique_ptr<TMURResElemBasic> item =
            static_cast<TMURSubParPressInds&>(*par.SubPars().GetSubPar(0)).CreateElemResElem(0, true);
        auto* indElem = dynamic_cast<TMURResPressInd*>(item.get());
        ASSERT_NE(indElem, nullptr);

        for (const TStat& s : stats) {
            TStatElem stat(Survey, &plain, s.Kind, false);
            TCrossTable table = LayOutCrossTable(Survey, weight, &basedOn, {rows}, {cols}, {indElem, &stat});
            TMURResManager manager(Survey, &basedOn);
            for (auto& cell : table.Cells)
                cell->Compute(&manager);
            for (std::size_t t = 0; t < std::size(ids); ++t) {
                // A title that does not appear on a response's weekday has no column for it.
                std::vector<std::vector<double>> columns;
                for (const std::string& prefix : c.Columns)
                    if (Resp()->FindColumn(prefix + ids[t]))
                        columns.push_back(Column(prefix + ids[t]));
                // With no column left the expected readers would be zero whatever the engine did.
                ASSERT_FALSE(columns.empty());
                for (int reg = 1; reg <= 6; ++reg) {
                    SCOPED_TRACE(std::string(s.Name) + " " + ids[t] + " region " + std::to_string(reg));
                    double readers = 0, base = 0;
                    for (std::size_t r = 0; r < region.size(); ++r) {
                        // For reg = 6 the first condition fails and no record is skipped, which
                        // gives the figures for all regions.
                        if (reg <= 5 && region[r] != reg)
                            continue;
                        base += w[r];
                        bool reads = false;
                        // Having the code in any one column is enough, and a record with it in
                        // several still adds its weight once.
                        for (const std::vector<double>& column : columns)
                            reads = reads || column[r] == 1;
                        readers += reads ? w[r] : 0;
                    }
                    // With readers 200, base 250, total 1000 and a population of 5000, the
                    // weighted count is 200, the estimate 200 / 1000 * 5000 = 1000 and the media
                    // indicator 200 / 250 = 0.8. Only the last depends on the weight of the
                    // column's region.
                    const double expected = &s.Kind == &TMUZStatCntW::Class() ? readers
                                            : &s.Kind == &TMUZStatEst::Class() ? readers / total * weight->Population
                                                                               : readers / base;
                    const TMURRes& cell = table.At(t, static_cast<std::size_t>(reg - 1));
                    ASSERT_TRUE(cell.HasValue());
                    EXPECT_GT(readers, 0);
                    EXPECT_NEAR(cell.Value, expected, 1e-9 * expected);
                }
            }
        }
    }
}
