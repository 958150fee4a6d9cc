// The statistics of the general wizards against a direct pass over the survey's decoded columns:
// percents, counts, estimates, indices and the summary kinds over a numeric question, an ordinal
// one and a grid question whole or split into its axes, weighted and not, with missing answers
// left out of the bases and kept in them.
#include "demo_pass.h"
#include "wiz_fixture.h"

#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "reports/rep_table.h"
#include "reports/wiz_general.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Adds nothing to TWizDemoTest. It gives the tests below a suite of their own on a demo survey
// that is written and opened anew for each test.
class WizGenStats : public TWizDemoTest {};

// Script text for a wizard's first step that narrows the run to wave w1. A test that passes it
// must also keep D->Wave[i] == 1 in its own record filter, or the expected figures cover more
// records than the table does.
const std::string Wave1 = "def subpar list = w1; end;";

// A null analysis, one without children and one whose first child is no table all end in the same
// exception. It throws because gtest's ASSERT macros need a function that returns void, and the
// exception still fails the running test. The reference points into the analysis, so it must not
// be used once the analysis is gone.
TMURRepElemTable& FirstTable(TMURRepElemAnalysis* analysis)
{
    auto* table = analysis && analysis->ChildCount() > 0
                      ? dynamic_cast<TMURRepElemTable*>(analysis->GetChild(0))
                      : nullptr;
    if (!table)
        throw std::runtime_error("no table");
    return *table;
}

// A statistics step choosing the kinds, and whether records without an answer leave the bases.
std::function<void(TMURPar&)> StatsOf(std::vector<const TMUZStatClass*> kinds, bool exclude)
{
    // The kinds and the flag are captured by value, since the scripted step runs this after
    // StatsOf has returned. The cast below is unchecked, so the result belongs in the script
    // position of the statistics parameter and nowhere else.
    return [kinds, exclude](TMURPar& par) {
        auto& stats = static_cast<TMURParStats&>(par);
        // Cleared first because the next call adds to the list. A kind left over from before would
        // put cells into the table that the tests' chains of expected figures have no branch for.
        stats.Stats.Clear();
        stats.AddStatsOfClasses(kinds);
        stats.ExcludeSysMis = exclude;
    };
}

// Weighted sums over the demo survey's records that pass a test.
struct TSums {
    // N counts records, W adds their weights, X adds value times weight and X2 adds squared value
    // times weight. The mean is X / W and the variance (X2 - X * X / W) / (W - 1). Values 2 and 4
    // with weights 1 and 3 give W = 4, X = 14, X2 = 52, so the mean is 3.5 and the variance (52 -
    // 49) / 3 = 1.
    double N = 0, W = 0, X = 0, X2 = 0;
};

// Holds the survey's decoded columns beside the wizard fixture, so that each test can work out a
// cell's figure from the records without going through the results library.
class WizGenStatsFigures : public WizGenStats {
protected:
    void SetUp() override
    {
        // Runs first because it opens Survey, which the decoded columns are read from.
        WizGenStats::SetUp();
        D = std::make_unique<TDemoColumns>(*Survey);
        Hours = D->Cols.at("tvhours");
    }
    // Adds up the records whose index passes the filter. When a value column is given, the filter
    // must itself reject records with a missing answer there, because the value is multiplied in
    // unchecked. Without a column X and X2 stay 0, so such a sum serves counts and percents but
    // not means.
    TSums Sum(const std::function<bool(std::size_t)>& in, const TDynDoubleArr* x = nullptr) const
    {
        TSums s;
        for (std::size_t i = 0; i < D->N; ++i)
            if (in(i)) {
                s.N += 1;
                s.W += D->W[i];
                if (x) {
                    s.X += (*x)[i] * D->W[i];
                    s.X2 += (*x)[i] * (*x)[i] * D->W[i];
                }
            }
        return s;
    }
    std::unique_ptr<TDemoColumns> D;
    // A copy of the tvhours column, the numeric question that three of the tests compare cell by
    // cell.
    TDynDoubleArr Hours;
};

// Whether the cell computes exactly this kind.
bool IsStat(const TMURRes& r, const TMUZStatClass& cls)
{
    // Compares the addresses of the class objects, so a kind derived from cls does not match.
    // Where a whole family of kinds is meant, the tests ask InheritsFrom instead. A result without
    // a statistic gives false.
    return r.Stat && &r.Stat->ClassType() == &cls;
}

// Cross-tabs + means of the numeric TV hours by sex, with the row summary kinds, the estimate,
// the index, the actual count and the layer percent beside the row percents.
TEST_F(WizGenStatsFigures, CrossTabsAndMeansOfANumericQuestion)
{
    // Each kind listed here needs a branch in the chain of expected figures below; one without a
    // branch ends in the "statistic" failure.
    const auto stats =
        StatsOf({&TMUZStatPctRow::Class(), &TMUZStatMeanRow::Class(), &TMUZStatVarianceRow::Class(),
                 &TMUZStatStdDevRow::Class(), &TMUZStatSumRow::Class(), &TMUZStatShareCol::Class(),
                 &TMUZStatEst::Class(), &TMUZStatIndex::Class(), &TMUZStatCntA::Class(),
                 &TMUZStatPctLayer::Class()},
                true);
    // The third step's question becomes the columns and the fourth step's the rows, which is why
    // the loop reads hours from the column labels and sex from the row labels. The empty second
    // step is passed with nothing chosen.
    TMURRepElemTable& t =
        FirstTable(Build(TMURWizGenCrossBann::MetaClass(),
                         {{Wave1}, {}, {"list = tvhours;"}, {"list = sex;"}, {"", stats}}));
    const double population = Survey->WeightList()->FindByID("wpop")->Population;
    // The base of the whole table: wave 1, and an answer to the hours question because the
    // statistics were told to leave missing answers out. The row and column filters both build on
    // it, so Sum may read Hours for each record they let through.
    const auto layer = [this](std::size_t i) {
        return D->Wave[i] == 1 && IsDefinedValue(Hours[i]);
    };
    int checked = 0;
    for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
        for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r) {
            const TMURRes* res = t.StoredResult(c, r);
            if (!res)
                continue;
            // Labels stand just outside the data area: the row's in the last column before it, the
            // column's in the last row above it.
            const std::string rowLabel = t.StoredCell(t.FirstDataCol() - 1, r).Text;
            const std::string colLabel = t.StoredCell(c, t.FirstDataRow() - 1).Text;
            SCOPED_TRACE(rowLabel + " / " + colLabel + " / " + res->Stat->GetID());
            // A label that is neither sex is taken as the total row: 0 switches the sex test off,
            // and the row then covers the whole base.
            const int sex = rowLabel == "male" ? 1 : rowLabel == "female" ? 2 : 0;
            const auto row = [&](std::size_t i) {
                return layer(i) && (sex == 0 || D->Cols.at("sex")[i] == sex);
            };
            int hours = -1; // the whole question
            // The prefix "hours [" is 7 characters long and stoi stops at the bracket, so "hours
            // [12]" gives 12. Other labels leave -1, which switches the hours test off in the
            // column filter.
            if (colLabel.rfind("hours [", 0) == 0)
                hours = std::stoi(colLabel.substr(7));
            const bool margin = res->HasColMargins();
            const auto col = [&](std::size_t i) {
                return layer(i) && (hours < 0 || Hours[i] == hours);
            };
            const auto cell = [&](std::size_t i) { return row(i) && col(i); };
            // The row and the whole base are summed with their hours, since the mean, variance,
            // sum and share need X. The cell and column sums serve only counts and weights, so
            // they go without.
            const TSums rowSums = Sum(row, &Hours), cellSums = Sum(cell), all = Sum(layer, &Hours),
                        colSums = Sum(col);
            // The margin branches must stay ahead of the plain ones, because a margin cell carries
            // the same statistic kind and would otherwise match its ordinary formula. Bases are
            // unweighted counts, hence N and not W. Estimates, actual counts and layer percents
            // need no margin branch: on a total the row or column filter is already open, so the
            // same formula gives the total's figure.
            double expected = 0;
            // The total row shows the column's base where the statistic runs along columns.
            if (res->HasRowMargins() && IsStat(*res, TMUZStatIndex::Class()))
                expected = colSums.N;
            else if (margin && (IsStat(*res, TMUZStatPctRow::Class()) ||
                                res->Stat->InheritsFrom(TMUZStatSummary::Class()) ||
                                IsStat(*res, TMUZStatIndex::Class())))
                expected = rowSums.N;
            else if (IsStat(*res, TMUZStatPctRow::Class()))
                expected = cellSums.W / rowSums.W;
            else if (IsStat(*res, TMUZStatMeanRow::Class()))
                expected = rowSums.X / rowSums.W;
            else if (IsStat(*res, TMUZStatVarianceRow::Class()))
                expected = (rowSums.X2 - rowSums.X * rowSums.X / rowSums.W) / (rowSums.W - 1);
            else if (IsStat(*res, TMUZStatStdDevRow::Class()))
                expected =
                    std::sqrt((rowSums.X2 - rowSums.X * rowSums.X / rowSums.W) / (rowSums.W - 1));
            else if (IsStat(*res, TMUZStatSumRow::Class()))
                expected = rowSums.X;
            else if (IsStat(*res, TMUZStatShareCol::Class()))
                expected = rowSums.X / all.X;
            else if (IsStat(*res, TMUZStatEst::Class()))
                expected = cellSums.W / all.W * population;
            else if (IsStat(*res, TMUZStatIndex::Class()))
                expected = 100 * all.W * cellSums.W / (colSums.W * rowSums.W);
            else if (IsStat(*res, TMUZStatCntA::Class()))
                expected = cellSums.N;
            else if (IsStat(*res, TMUZStatPctLayer::Class()))
                expected = cellSums.W / all.W;
            else {
                ADD_FAILURE() << "statistic";
                // Leaves the cell uncounted and skips the comparison, so an unknown kind is
                // reported once and not also as a wrong figure.
                continue;
            }
            // The tolerance is relative for large figures and absolute for small ones: an expected
            // 2,000,000 may differ by 0.002, an expected 0.25 by 1e-9. A NaN on either side fails.
            EXPECT_NEAR(res->Value, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
            ++checked;
        }
    // Without this the test would pass on a table that holds no result cells.
    EXPECT_GT(checked, 0);
}

// Compare target groups, each statistic of the layers in turn, weighted and without weighting:
// records without an answer to a line's question leave that line's bases.
TEST_F(WizGenStatsFigures, CompareTargetGroups)
{
    for (const char* weightID : {"wpop", "off"}) {
        SCOPED_TRACE(weightID);
        TMUZWeight* weight = Survey->WeightList()->FindByID(weightID);
        ASSERT_NE(weight, nullptr);
        TMURWiz& wiz = Wizard(TMURWizGenCmpGroupsMany::MetaClass());
        // Set after Wizard(), which puts "wpop" on the wizard. For the same reason the wizard
        // object is handed to Build below and not its class: that overload calls Wizard() again
        // and would undo the choice.
        wiz.Weight = weight;
        const auto stats =
            StatsOf({&TMUZStatPctCol::Class(), &TMUZStatCntW::Class(), &TMUZStatEst::Class(),
                     &TMUZStatIndex::Class(), &TMUZStatMeanCol::Class()},
                    true);
        // The order of the two questions matters: the row loop below takes the lines before the
        // "Education" heading as hours and those after it as education.
        const auto questions = [this](TMURPar& par) {
            static_cast<TMURParDefQuestions&>(par).Questions = {
                Survey->Data()->FindQuestion("tvhours", false),
                Survey->Data()->FindQuestion("educ", false)};
        };
        TMURRepElemAnalysis* a =
            Build(wiz, {{Wave1},
                        {"def subpar name = \"Men\"; expr = sex = male; end;"
                         "def subpar name = \"Women\"; expr = sex = female; end;"},
                        {"", questions},
                        {"", stats}});
        TMURRepElemTable& t = FirstTable(a);
        const bool weighted = weight->IsWeighting();
        // Without weighting each record counts as 1, so W equals N and the weighted formulas below
        // hold for both passes.
        const auto w = [&](std::size_t i) { return weighted ? D->W[i] : 1.0; };
        const double population = weight->Population;
        TMURParStats* statsPar = t.GetStatsPar();
        ASSERT_NE(statsPar, nullptr);
        int checked = 0;
        for (int k = 0; k < statsPar->GetCount(); ++k) {
            // The statistics stand in the layers, so the grid shows one kind at a time. After a
            // change of selection the grid has to be rebuilt and then calculated, in that order,
            // before its cells are read.
            t.Selections().SetSelected(*statsPar, k);
            t.BuildGrid(true);
            ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
            // Declared inside the loop so that it starts false for each statistic: the rows are
            // walked again from the top, where the hours lines come first.
            bool inEduc = false;
            for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r) {
                const std::string rowLabel = t.StoredCell(t.FirstDataCol() - 1, r).Text;
                if (rowLabel == "Education")
                    inEduc = true;
                for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c) {
                    const TMURRes* res = t.StoredResult(c, r);
                    if (!res)
                        continue;
                    const std::string colLabel = t.StoredCell(c, t.FirstDataRow() - 1).Text;
                    SCOPED_TRACE(rowLabel + " / " + colLabel + " / " + res->Stat->GetID());
                    const int sex = colLabel == "Men" ? 1 : colLabel == "Women" ? 2 : 0;
                    // The line's question: records without an answer leave the bases.
                    const TDynDoubleArr& q = inEduc ? D->Cols.at("educ") : Hours;
                    // The total row belongs to neither question, so it keeps records with missing
                    // answers. A man in wave 1 without tv hours counts in the total of "Men" but
                    // not in the base of the hours lines.
                    const auto defined = [&](std::size_t i) {
                        return res->HasRowMargins() || IsDefinedValue(q[i]);
                    };
                    const auto layer = [&](std::size_t i) { return D->Wave[i] == 1 && defined(i); };
                    const auto col = [&](std::size_t i) {
                        return layer(i) && (sex == 0 || D->Cols.at("sex")[i] == sex);
                    };
                    // A std::function, since the filter is replaced by a different lambda for
                    // single response lines. Lines that keep this default, such as the heading
                    // line of the hours question, cover the whole layer.
                    std::function<bool(std::size_t)> row = layer;
                    if (!res->HasRowMargins() && rowLabel.rfind("hours [", 0) == 0) {
                        const int hours = std::stoi(rowLabel.substr(7));
                        // The number is captured by value because it ends with this block while
                        // the filter is called further down. The names captured by reference live
                        // to the end of the cell's turn.
                        row = [&, hours](std::size_t i) { return layer(i) && Hours[i] == hours; };
                    } else if (!res->HasRowMargins() && inEduc) {
                        // Turns the label into the code stored in the educ column. A label other
                        // than the first three gives 4.
                        const int code = rowLabel == "primary"      ? 1
                                         : rowLabel == "vocational" ? 2
                                         : rowLabel == "secondary"  ? 3
                                                                    : 4;
                        row = [&, code](std::size_t i) {
                            return layer(i) && D->Cols.at("educ")[i] == code;
                        };
                    }
                    // One pass fills four sums: the layer, the column, the row and the cell where
                    // the two meet. Hours are tested again while adding, because education lines
                    // and the total row let through records whose hours are missing; those add to
                    // N and W but nothing to X.
                    TSums all, colS, rowS, cell;
                    for (std::size_t i = 0; i < D->N; ++i) {
                        const auto add = [&](TSums& s) {
                            s.N += 1;
                            s.W += w(i);
                            s.X += IsDefinedValue(Hours[i]) ? Hours[i] * w(i) : 0;
                        };
                        if (layer(i))
                            add(all);
                        if (col(i))
                            add(colS);
                        if (row(i))
                            add(rowS);
                        if (col(i) && row(i))
                            add(cell);
                    }
                    // The index compares the cell with what its row and column would give if
                    // unrelated: with a layer of 100, a column of 25, a row of 40 and a cell of 20
                    // it is 100 * 100 * 20 / (25 * 40) = 200. On the total row the estimate is
                    // scaled from the group's weight: 48 of 100 with a population of 1000 gives
                    // 480.
                    double expected = 0;
                    // The margins show the base where the statistic runs along them.
                    if (res->HasRowMargins() && IsStat(*res, TMUZStatEst::Class()))
                        expected = colS.W / all.W * population;
                    else if (res->HasRowMargins())
                        expected = IsStat(*res, TMUZStatCntW::Class()) ? colS.W : colS.N;
                    else if (res->HasColMargins() && IsStat(*res, TMUZStatIndex::Class()))
                        expected = rowS.N;
                    else if (IsStat(*res, TMUZStatPctCol::Class()))
                        expected = cell.W / colS.W;
                    else if (IsStat(*res, TMUZStatCntW::Class()))
                        expected = cell.W;
                    else if (IsStat(*res, TMUZStatEst::Class()))
                        expected = cell.W / all.W * population;
                    else if (IsStat(*res, TMUZStatIndex::Class()))
                        expected = 100 * all.W * cell.W / (colS.W * rowS.W);
                    else if (IsStat(*res, TMUZStatMeanCol::Class())) {
                        if (inEduc || rowLabel != "[0 : 24]") {
                            // No mean on a nominal or ordinal question's lines, nor off the
                            // head of the numeric question's column group.
                            EXPECT_FALSE(res->HasValue());
                            continue;
                        }
                        // Dividing by the whole weight of the column is right on this line: its
                        // question is the hours question, so the column filter has already dropped
                        // records without hours.
                        expected = colS.X / colS.W;
                    } else {
                        ADD_FAILURE() << "statistic";
                        continue;
                    }
                    EXPECT_TRUE(res->HasValue());
                    EXPECT_NEAR(res->Value, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 0);
    }
}

// Frequencies with means over a numeric question, an ordinal one and a grid question left
// whole, with missing answers left out of the bases and kept in them.
TEST_F(WizGenStatsFigures, FrequenciesWithMeans)
{
    // The flag moves the base of percents and estimates, not the counts or the means. With a
    // weight of 100, of which 20 is missing, a cell of 40 is 40 / 80 = 50% when missing answers
    // are left out and 40 / 100 = 40% when they are kept.
    for (const bool exclude : {true, false}) {
        SCOPED_TRACE(exclude ? "missing left out" : "missing kept");
        const auto stats = StatsOf(
            {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class(), &TMUZStatMeanCol::Class(),
             &TMUZStatVarianceCol::Class(), &TMUZStatStdDevCol::Class(), &TMUZStatSumCol::Class(),
             &TMUZStatShareRow::Class(), &TMUZStatEst::Class(), &TMUZStatIndex::Class()},
            exclude);
        const auto questions = [this](TMURPar& par) {
            static_cast<TMURParDefQuestions&>(par).Questions = {
                Survey->Data()->FindQuestion("tvhours", false),
                Survey->Data()->FindQuestion("educ", false),
                Survey->Data()->FindQuestion("brands", false)};
        };
        // No wave is chosen in the first step, so the sums below run over the records of all waves
        // and test no wave.
        TMURRepElemTable& t = FirstTable(
            Build(TMURWizGenTable1D::MetaClass(), {{}, {}, {"", questions}, {"", stats}}));
        const double population = Survey->WeightList()->FindByID("wpop")->Population;
        std::map<std::string, TDynDoubleArr> cols;
        for (const char* name : {"rate_alfa", "rate_beta", "rate_gamma", "educ"})
            cols[name] = D->Cols.at(name);
        cols["tvhours"] = Hours;
        // These texts are lookup keys and must match the table's labels to the character.
        // Education lines carry "[--]" in place of a number; the rating texts begin with " - "
        // because the brand's name is put in front of them.
        const char* educ[] = {"primary [--]", "vocational [--]", "secondary [--]", "higher [--]"};
        const char* ratings[] = {" - 1 - very poor [1]", " - 2 [2]", " - 3 [3]", " - 4 [4]",
                                 " - 5 - very good [5]"};
        // Each line by its label: its column, its code, whether it heads its column group.
        struct TItem {
            std::string Column;
            double Code;
            bool Head;
        };
        std::map<std::string, TItem> items;
        // The line for 0 hours comes first and so heads the group of this question.
        for (int v = 0; v <= 24; ++v)
            items["hours [" + std::to_string(v) + "]"] = {"tvhours", double(v), v == 0};
        for (int k = 0; k < 4; ++k)
            items[educ[k]] = {"educ", double(k + 1), k == 0};
        // Each brand is a column of its own, so each has its own head at rating 1. "Alfa" with the
        // first rating gives the key "Alfa - 1 - very poor [1]".
        for (const auto& [brand, column] :
             {std::pair{"Alfa", "rate_alfa"}, {"Beta", "rate_beta"}, {"Gamma", "rate_gamma"}})
            for (int k = 0; k < 5; ++k)
                items[brand + std::string(ratings[k])] = {column, double(k + 1), k == 0};
        int checked = 0;
        for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r)
            for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c) {
                const TMURRes* res = t.StoredResult(c, r);
                if (!res)
                    continue;
                const std::string rowLabel = t.StoredCell(t.FirstDataCol() - 1, r).Text;
                SCOPED_TRACE(rowLabel + " / " + res->Stat->GetID());
                const bool summary = res->Stat->InheritsFrom(TMUZStatSummary::Class());
                // Taken over the whole file whether or not missing answers are excluded: it serves
                // the total row, which stands for no single question.
                TSums all;
                for (std::size_t i = 0; i < D->N; ++i) {
                    all.N += 1;
                    all.W += D->W[i];
                }
                double expected = 0;
                if (res->HasRowMargins()) {
                    expected = IsStat(*res, TMUZStatCntW::Class())  ? all.W
                               : IsStat(*res, TMUZStatEst::Class()) ? population
                                                                    : all.N;
                } else {
                    const auto item = items.find(rowLabel);
                    if (item == items.end()) {
                        ADD_FAILURE() << "line";
                        continue;
                    }
                    const TDynDoubleArr& x = cols.at(item->second.Column);
                    const double code = item->second.Code;
                    // The base follows the exclusion flag, while the cell and the values drop
                    // missing answers in both passes, since a missing answer has neither a code
                    // nor a number to average.
                    const TSums base =
                        Sum([&](std::size_t i) { return !exclude || IsDefinedValue(x[i]); });
                    const TSums cell =
                        Sum([&](std::size_t i) { return IsDefinedValue(x[i]) && x[i] == code; });
                    const TSums values =
                        Sum([&](std::size_t i) { return IsDefinedValue(x[i]); }, &x);
                    if (summary && (!item->second.Head || item->second.Column == "educ")) {
                        // The mean kinds show on the head of a numeric column group only: the
                        // other lines are empty, an ordinal question's head is "--".
                        EXPECT_EQ(res->NotApplicable, !item->second.Head);
                        // The two flags exclude each other here: a line below the head is not
                        // applicable, the head of the education question is not computable. These
                        // cells carry no figure, so they are not counted as checked.
                        EXPECT_EQ(res->NotComputable, item->second.Head);
                        continue;
                    }
                    // The share and the index are constants because the table has a single data
                    // column. A line's row sum is then the cell itself, so the share is 1, and in
                    // the index the cell and the base cancel out, leaving 100.
                    if (IsStat(*res, TMUZStatCntW::Class()))
                        expected = cell.W;
                    else if (IsStat(*res, TMUZStatPctCol::Class()))
                        expected = cell.W / base.W;
                    else if (IsStat(*res, TMUZStatMeanCol::Class()))
                        expected = values.X / values.W;
                    else if (IsStat(*res, TMUZStatVarianceCol::Class()))
                        expected = (values.X2 - values.X * values.X / values.W) / (values.W - 1);
                    else if (IsStat(*res, TMUZStatStdDevCol::Class()))
                        expected = std::sqrt((values.X2 - values.X * values.X / values.W) /
                                             (values.W - 1));
                    else if (IsStat(*res, TMUZStatSumCol::Class()))
                        expected = values.X;
                    else if (IsStat(*res, TMUZStatShareRow::Class()))
                        expected = 1;
                    else if (IsStat(*res, TMUZStatEst::Class()))
                        expected = cell.W / base.W * population;
                    else if (IsStat(*res, TMUZStatIndex::Class()))
                        expected = 100;
                }
                EXPECT_TRUE(res->HasValue());
                EXPECT_NEAR(res->Value, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
                ++checked;
            }
        EXPECT_GT(checked, 0);
    }
}

// A grid question split into its axes: the brands in the rows, the ratings in the columns.
TEST_F(WizGenStatsFigures, ComplexQuestionSplitIntoAxes)
{
    for (const bool exclude : {true, false}) {
        SCOPED_TRACE(exclude ? "missing left out" : "missing kept");
        // Stored as the whole parameter step: it chooses the one grid question and then asks for
        // its axes to be placed separately, which is what puts brands and ratings on different
        // sides of the table.
        const auto question = [this](TMURPar& par) {
            auto& q = static_cast<TMURParDefQuestions&>(par);
            q.Questions = {Survey->Data()->FindQuestion("brands", false)};
            q.SetSplitResponseAxes(true);
        };
        TMURRepElemTable& t =
            FirstTable(Build(TMURWizGenComplex::MetaClass(),
                             {{},
                              {},
                              {"", question},
                              {"", StatsOf({&TMUZStatPctRow::Class(), &TMUZStatMeanRow::Class(),
                                            &TMUZStatEst::Class(), &TMUZStatCntW::Class()},
                                           exclude)}}));
        const double population = Survey->WeightList()->FindByID("wpop")->Population;
        TMURParStats* statsPar = t.GetStatsPar();
        ASSERT_NE(statsPar, nullptr);
        const std::vector<std::string> ratings = {"1 - very poor", "2", "3", "4", "5 - very good"};
        int checked = 0;
        for (int k = 0; k < statsPar->GetCount(); ++k) {
            t.Selections().SetSelected(*statsPar, k);
            t.BuildGrid(true);
            ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
            for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r)
                for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c) {
                    const TMURRes* res = t.StoredResult(c, r);
                    if (!res)
                        continue;
                    std::string brand = t.StoredCell(t.FirstDataCol() - 1, r).Text;
                    const std::string colLabel = t.StoredCell(c, t.FirstDataRow() - 1).Text;
                    SCOPED_TRACE(brand + " / " + colLabel + " / " + res->Stat->GetID());
                    // Column names are in lower case, so "Alfa" becomes "rate_alfa". The inner
                    // cast matters because tolower is undefined for negative char values.
                    for (char& ch : brand)
                        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                    ASSERT_TRUE(D->Cols.count("rate_" + brand));
                    const TDynDoubleArr& x = D->Cols.at("rate_" + brand);
                    const auto rating = std::find(ratings.begin(), ratings.end(), colLabel);
                    // The position in the list gives the code: "3" stands at index 2 and gives 3.
                    // A label not in the list gives 6, which none of the five ratings uses.
                    const double code = static_cast<double>(rating - ratings.begin() + 1);
                    const TSums base =
                        Sum([&](std::size_t i) { return !exclude || IsDefinedValue(x[i]); });
                    const TSums cell =
                        Sum([&](std::size_t i) { return IsDefinedValue(x[i]) && x[i] == code; });
                    const TSums values =
                        Sum([&](std::size_t i) { return IsDefinedValue(x[i]); }, &x);
                    double expected = 0;
                    // The mean is tested before the column label because it belongs to the whole
                    // row and need not stand under a rating. For the other kinds an unknown label
                    // is a failure.
                    if (IsStat(*res, TMUZStatMeanRow::Class()))
                        expected = values.X / values.W;
                    else if (rating == ratings.end()) {
                        ADD_FAILURE() << "column";
                        continue;
                    } else if (IsStat(*res, TMUZStatPctRow::Class()))
                        expected = cell.W / base.W;
                    else if (IsStat(*res, TMUZStatEst::Class()))
                        expected = cell.W / base.W * population;
                    else if (IsStat(*res, TMUZStatCntW::Class()))
                        expected = cell.W;
                    EXPECT_TRUE(res->HasValue());
                    EXPECT_NEAR(res->Value, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
                    ++checked;
                }
        }
        EXPECT_GT(checked, 0);
    }
}

// Frequencies with means of a grid question split into its axes: as on a question's own
// responses, the mean stands on the line that heads the rating axis's column group, the
// other ratings show nothing.
TEST_F(WizGenStatsFigures, FrequenciesOfASplitGridQuestion)
{
    const auto question = [this](TMURPar& par) {
        auto& q = static_cast<TMURParDefQuestions&>(par);
        q.Questions = {Survey->Data()->FindQuestion("brands", false)};
        q.SetSplitResponseAxes(true);
        q.ContentChanged();
    };
    TMURRepElemTable& t = FirstTable(
        Build(TMURWizGenTable1D::MetaClass(),
              {{Wave1},
               {},
               {"", question},
               {"", StatsOf({&TMUZStatPctCol::Class(), &TMUZStatMeanCol::Class()}, true)}}));
    // Checked before the cells are read, because the loop below relies on this layout: brand
    // labels in grid column 1, rating labels in column 2 and the statistics across the columns.
    ASSERT_EQ(PlacedPars(t, [](const TMURPar& par) { return par.GetLongCaption(); }),
              "layers: Waves; cols: Statistics; rows: Questions - Brand, Questions - Rating");
    const std::vector<std::string> ratings = {"1 - very poor [1]", "2 [2]", "3 [3]", "4 [4]",
                                              "5 - very good [5]"};
    std::string brand;
    int checked = 0;
    for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r) {
        // A brand's name stands on the first line of its block and is blank on the lines below, so
        // the last name seen is carried down.
        if (!t.StoredCell(1, r).Text.empty())
            brand = t.StoredCell(1, r).Text;
        for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c) {
            const TMURRes* res = t.StoredResult(c, r);
            // The total row has neither brand nor rating, so its cells are passed over.
            if (!res || res->HasRowMargins())
                continue;
            const std::string rating = t.StoredCell(2, r).Text;
            SCOPED_TRACE(brand + " / " + rating + " / " + res->Stat->GetID());
            std::string column = "rate_" + brand;
            for (char& ch : column)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            ASSERT_TRUE(D->Cols.count(column));
            const TDynDoubleArr& x = D->Cols.at(column);
            const auto it = std::find(ratings.begin(), ratings.end(), rating);
            ASSERT_NE(it, ratings.end());
            const double code = static_cast<double>(it - ratings.begin() + 1);
            // Repeats both limits given to the wizard: wave 1 from the first step, and missing
            // ratings left out by the statistics step. The sum over it therefore serves as the
            // percent's base and as the mean's numerator and denominator.
            const auto rated = [&](std::size_t i) {
                return D->Wave[i] == 1 && IsDefinedValue(x[i]);
            };
            const TSums base = Sum(rated, &x);
            double expected = 0;
            if (IsStat(*res, TMUZStatMeanCol::Class())) {
                // Code 1 is the first rating and so the head of the group; on the other four lines
                // the cell must be marked not applicable and show an empty text.
                if (code != 1) {
                    EXPECT_TRUE(res->NotApplicable);
                    EXPECT_EQ(t.StoredCell(c, r).Text, "");
                    continue;
                }
                expected = base.X / base.W;
            } else
                expected = Sum([&](std::size_t i) { return rated(i) && x[i] == code; }).W / base.W;
            EXPECT_TRUE(res->HasValue());
            EXPECT_NEAR(res->Value, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
            ++checked;
        }
    }
    // Three brands with five percents each and one mean each make 18, so a missing line or a lost
    // mean fails even when the remaining figures agree.
    EXPECT_EQ(checked, 3 * 5 + 3);
}

// Two grid questions: g of three axes, two of columns (brand, item) and one of codes (rating);
// h of two column axes (brand, item) with the common range 1 to 5.
class WizGenGrids : public TWizSurveyTest {
protected:
    void SetUp() override
    {
        TWizSurveyTest::SetUp();
        // The two stars of a mask are filled from the columnText of the brand and the item, so
        // brand a and item x of g are read from column g_a_x. The rating axis of g has codes and
        // no column text: it is matched against the value in that column. In h the value itself is
        // the answer, between 1 and 5.
        const std::string text =
            "def environ languages = plk, enu; end;\n"
            "def survey namespace = tests; id = grids; name = \"Grids\"; wizards = general; end;\n"
            "def recordset id = resp; name = \"Resp\";\n"
            "  def files colSpec = \"r.col\"; dataFile = \"r.dat\"; end; end;\n"
            "def waves\n"
            "  def wave id = w1; name = \"W1\"; dateStart = 2024/1/1; dateEnd = 2024/6/30; end;\n"
            "end;\n"
            "def data\n"
            "  def question id = g; name = \"G\";\n"
            "    def responseGrid columnMask = \"g_*_*\";\n"
            "      def responseAxis id = brand; name = \"Brand\";\n"
            "        def response id = a; name = \"A\"; columnText = \"a\"; end;\n"
            "        def response id = b; name = \"B\"; columnText = \"b\"; end;\n"
            "      end;\n"
            "      def responseAxis id = item; name = \"Item\";\n"
            "        def response id = x; name = \"X\"; columnText = \"x\"; end;\n"
            "        def response id = y; name = \"Y\"; columnText = \"y\"; end;\n"
            "      end;\n"
            "      def responseAxis id = rating; name = \"Rating\";\n"
            "        def response id = lo; name = \"lo\"; code = 1; end;\n"
            "        def response id = hi; name = \"hi\"; code = 2; end;\n"
            "      end;\n"
            "    end;\n"
            "  end;\n"
            "  def question id = h; name = \"H\";\n"
            "    def responseGrid columnMask = \"h_*_*\"; range = 1 : 5;\n"
            "      def responseAxis id = brand; name = \"Brand\";\n"
            "        def response id = a; name = \"A\"; columnText = \"a\"; end;\n"
            "        def response id = b; name = \"B\"; columnText = \"b\"; end;\n"
            "      end;\n"
            "      def responseAxis id = item; name = \"Item\";\n"
            "        def response id = x; name = \"X\"; columnText = \"x\"; end;\n"
            "        def response id = y; name = \"Y\"; columnText = \"y\"; end;\n"
            "      end;\n"
            "    end;\n"
            "  end;\n"
            "end;\n";
        std::string crlf;
        // The text above is written with bare line feeds, so each one gets its carriage return
        // here without a check for one already there.
        for (char c : text) {
            if (c == '\n')
                crlf += '\r';
            crlf += c;
        }
        TSurveyFileData data;
        data.DefinitionText = crlf;
        data.Date = 45000.5;
        // One block of six records for the single wave. The columns come from the same map that
        // Line reads, so the survey and the expected figures cannot drift apart.
        TColumns block{{"respid", {1, 2, 3, 4, 5, 6}}};
        for (const auto& [name, values] : Cols)
            block[name] = values;
        data.Recsets.push_back(MakeRecset("resp", {block}));
        Survey = Open(data);
        // Must succeed before a wizard is looked up, since FindWizard walks the survey's wizard
        // list.
        ASSERT_TRUE(Survey->AfterOpen()) << DumpMsgs(Messages);
        Report = std::make_unique<TMURRep>(Survey.get());
    }

    // The table of the wizard run on the question split into its axes, with the statistics.
    TMURRepElemTable& Table(const TMURWizClass& cls, const char* question,
                            const std::vector<const TMUZStatClass*>& stats)
    {
        TMURWiz* wiz = FindWizard(*Survey, cls);
        if (!wiz)
            throw std::runtime_error("no wizard");
        // No weight is set, which is why Line counts each record as 1.
        wiz->DataBasedOn = Survey->DataBasedOnList().Item(0);
        const auto split = [this, question](TMURPar& par) {
            auto& q = static_cast<TMURParDefQuestions&>(par);
            q.Questions = {Survey->Data()->FindQuestion(question, false)};
            q.SetSplitResponseAxes(true);
            q.ContentChanged();
        };
        // One empty step precedes the question here, against two in the scripts for the demo
        // survey. The position has to match the parameters this survey's wizard shows, because the
        // callbacks cast the parameter they are given without checking it.
        TMURScriptedWizSteps runner({{}, {"", split}, {"", StatsOf(stats, true)}});
        const int result = runner.RunWizardSteps(*wiz, false);
        return FirstTable(NewAnalysisFromWizard(*Report, *wiz, result, ++Number));
    }

    // The column of a line's brand and item, its answered records' count, and the sum of
    // their values and their count with the code.
    struct TLineSums {
        double Answered = 0, Sum = 0, Coded = 0;
    };
    // Builds the column name from the labels and puts it in lower case, so "g", "A" and "X" give
    // g_a_x. With code 1 that column, holding 1, 2, 1, 2, 1 and one missing value, gives Answered
    // 5, Sum 7 and Coded 3: a percent of 0.6 and a mean of 1.4. An unknown column is reported as a
    // failure and returns zeros.
    TLineSums Line(const std::string& prefix, std::string brand, std::string item,
                   double code) const
    {
        std::string column = prefix + "_" + brand + "_" + item;
        for (char& ch : column)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        TLineSums sums;
        const auto it = Cols.find(column);
        if (it == Cols.end()) {
            ADD_FAILURE() << "no column " << column;
            return sums;
        }
        for (double v : it->second)
            if (v != MUZColMissingValue) {
                sums.Answered += 1;
                sums.Sum += v;
                sums.Coded += v == code ? 1 : 0;
            }
        return sums;
    }

    static constexpr double M = MUZColMissingValue;
    // Each column needs six values, one for each respid. The missing ones are spread unevenly, so
    // the bases are 6, 5 or 4, and a percent or mean taken over the wrong base shows up.
    const std::map<std::string, std::vector<double>> Cols = {
        {"g_a_x", {1, 2, 1, 2, 1, M}}, {"g_a_y", {2, 2, 1, 1, 1, 2}}, {"g_b_x", {1, 1, 1, 2, 2, 1}},
        {"g_b_y", {2, 1, 2, 1, M, 1}}, {"h_a_x", {5, 4, 1, M, 3, 2}}, {"h_a_y", {1, 1, 2, 2, 3, 3}},
        {"h_b_x", {4, 4, 4, 5, 5, M}}, {"h_b_y", {M, M, 2, 3, 4, 5}}};
    // Declared before the report, which is built on a pointer to it: members are destroyed in
    // reverse order, so the report goes first.
    std::unique_ptr<TMURSurvey> Survey;
    std::unique_ptr<TMURRep> Report;
    int Number = 0;
};

// Complex questions on the grid question of three axes: the brands and, nested in them, the
// items in the rows, the ratings in the columns; every cell counts the one grid response of its
// brand, item and rating.
TEST_F(WizGenGrids, ComplexQuestionOfThreeAxes)
{
    TMURRepElemTable& t =
        Table(TMURWizGenComplex::MetaClass(), "g",
              {&TMUZStatCntW::Class(), &TMUZStatPctRow::Class(), &TMUZStatMeanRow::Class()});
    ASSERT_EQ(
        PlacedPars(t, [](const TMURPar& par) { return par.GetLongCaption(); }),
        "layers: Statistics; cols: Questions - Rating; rows: Questions - Brand, Questions - Item");
    int checked = 0;
    for (int k = 0; k < t.GetStatsPar()->GetCount(); ++k) {
        t.Selections().SetSelected(*t.GetStatsPar(), k);
        t.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
        // Starts empty for each statistic, as the rows are read again from the top and the brand
        // is picked up from the first line of each block.
        std::string brand;
        for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r) {
            if (!t.StoredCell(1, r).Text.empty())
                brand = t.StoredCell(1, r).Text;
            for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c) {
                const TMURRes* res = t.StoredResult(c, r);
                if (!res)
                    continue;
                const std::string item = t.StoredCell(2, r).Text,
                                  rating = t.StoredCell(c, t.FirstDataRow() - 1).Text;
                SCOPED_TRACE(brand + " / " + item + " / " + rating + " / " + res->Stat->GetID());
                // A label other than "lo" gives code 2. For a mean cell the code has no effect,
                // because its figure uses just the sum and the answered count.
                const TLineSums line = Line("g", brand, item, rating == "lo" ? 1 : 2);
                const double expected = IsStat(*res, TMUZStatCntW::Class()) ? line.Coded
                                        : IsStat(*res, TMUZStatPctRow::Class())
                                            ? line.Coded / line.Answered
                                            : line.Sum / line.Answered;
                EXPECT_TRUE(res->HasValue());
                // A fixed tolerance is enough, as the figures are unweighted counts, shares and
                // means of six records at most.
                EXPECT_NEAR(res->Value, expected, 1e-12);
                ++checked;
            }
        }
    }
    // Counts and percents of 4 lines by 2 ratings, and a mean per line.
    EXPECT_EQ(checked, 4 * 2 * 2 + 4);
}

// Frequencies with means of the grid question whose last axis is of columns: every item heads
// a column group of its own, so every brand and item line has its mean.
TEST_F(WizGenGrids, MeansOnEveryItemOfALastAxisOfColumns)
{
    // With a single statistic nothing is left to switch in the layers, so the table is read as
    // built, without selecting a kind and calculating again.
    TMURRepElemTable& t = Table(TMURWizGenTable1D::MetaClass(), "h", {&TMUZStatMeanCol::Class()});
    ASSERT_EQ(PlacedPars(t, [](const TMURPar& par) { return par.GetLongCaption(); }),
              "layers: ; cols: Statistics; rows: Questions - Brand, Questions - Item");
    int checked = 0;
    std::string brand;
    for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r) {
        if (!t.StoredCell(1, r).Text.empty())
            brand = t.StoredCell(1, r).Text;
        // The one statistic takes one data column, so the first data column is read and no loop
        // over columns is needed.
        const TMURRes* res = t.StoredResult(t.FirstDataCol(), r);
        if (!res || res->HasRowMargins())
            continue;
        const std::string item = t.StoredCell(2, r).Text;
        SCOPED_TRACE(brand + " / " + item);
        // The first letter of the label is the item's name, and that is what the column name
        // needs. The code 0 is a filler, since Coded is not read here. The four lines have the
        // means 3, 2, 4.4 and 3.5, so a mean shown on the wrong line would be noticed.
        const TLineSums line = Line("h", brand, item.substr(0, 1), 0);
        EXPECT_TRUE(res->HasValue());
        EXPECT_NEAR(res->Value, line.Sum / line.Answered, 1e-12);
        ++checked;
    }
    // Two brands with two items each: a line that lost its cell would fail here, though the loop
    // itself passes over it.
    EXPECT_EQ(checked, 4);
}

} // namespace
