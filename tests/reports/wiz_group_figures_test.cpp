// Target groups with "and", "or" and "not" over several questions and value ranges of the
// numeric TV hours, computed in tables on the demo survey: every cell against a direct pass
// over the decoded columns with three-valued logic for missing answers, as columns of a
// comparison and as the layer that restricts the base of a frequency table; the report saved
// and read back computes the same.
#include "demo_pass.h"
#include "wiz_fixture.h"

#include "datakit/stat_kinds.h"
#include "datakit/undefined_values.h"
#include "deflang/code_lists.h"
#include "parameters/base_par.h"
#include "parameters/expr_operators.h"
#include "parameters/question_par.h"
#include "parameters/rw_object_files.h"
#include "parameters/stats_par.h"
#include "parameters/target_groups.h"
#include "reports/rep_table.h"
#include "reports/wiz_general.h"
#include "results/selectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Definition text for the waves step that selects the first wave; the direct passes match it with
// D->Wave == 1.
const std::string Wave1 = "def subpar list = w1; end;";

// Throws instead of returning null, so callers can use the reference at once. A null analysis, one
// without children and one whose first child is no table all end in the same exception. The table
// stays owned by the analysis.
TMURRepElemTable& FirstTable(TMURRepElemAnalysis* analysis)
{
    auto* table = analysis && analysis->ChildCount() > 0 ? dynamic_cast<TMURRepElemTable*>(analysis->GetChild(0))
                                                         : nullptr;
    if (!table)
        throw std::runtime_error("no table");
    return *table;
}

// A record's truth for an expression: true, false or missing (no value).
using TTri = std::optional<bool>;

// One false operand settles the result even if the other is missing: false and missing is false,
// while true and missing stays missing.
TTri And(TTri a, TTri b)
{
    if (a && b)
        return *a && *b;
    // Reached only when at least one side is missing, so a defined false is the only thing that
    // can still decide.
    if ((a && !*a) || (b && !*b))
        return false;
    return std::nullopt;
}
// The mirror image of And: true or missing is true, false or missing stays missing.
TTri Or(TTri a, TTri b)
{
    if (a && b)
        return *a || *b;
    if ((a && *a) || (b && *b))
        return true;
    return std::nullopt;
}
// A missing answer stays missing under negation, so "not educ = primary" does not take in those
// who gave no education.
TTri Not(TTri a)
{
    if (a)
        return !*a;
    return a;
}

// A group as the wizard's step defines it, with its truth per record written from the rules
// of the expressions: a question leaf is missing where the record answers none of the leaf's
// columns, else true when the value matches one of the leaf's values.
struct TGroupCase {
    // Also the label of the group's column, by which the tests find the case again, so names must
    // differ within a list.
    std::string Name;
    // Written without a closing semicolon; the code that uses it adds one.
    std::string Expr;
    // Takes the record's index over both waves and does not look at the wave; the tests restrict
    // that themselves. The functions made in Groups() hold the fixture's this pointer and must not
    // outlive the test.
    std::function<TTri(std::size_t)> Truth;
};

class WizGroupFigures : public TWizDemoTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the columns are decoded from the survey.
        TWizDemoTest::SetUp();
        D = std::make_unique<TDemoColumns>(*Survey);
        Hours = D->Cols.at("tvhours");
    }

    // The answer of a coded question: missing without a value among its codes.
    TTri Coded(const char* column, std::size_t i, std::vector<double> codes, std::vector<double> valid) const
    {
        // A value outside the valid codes counts as missing, not as false. With codes {1} and
        // valid {1, 2}, a 2 gives false, while an undefined value or a 7 gives missing.
        const double v = D->Cols.at(column)[i];
        if (!IsDefinedValue(v) || std::find(valid.begin(), valid.end(), v) == valid.end())
            return std::nullopt;
        return std::find(codes.begin(), codes.end(), v) != codes.end();
    }
    TTri Sex(std::size_t i, double code) const { return Coded("sex", i, {code}, {1, 2}); }
    TTri Region(std::size_t i, std::vector<double> codes) const { return Coded("region", i, codes, {1, 2, 3, 4, 5}); }
    TTri Educ(std::size_t i, std::vector<double> codes) const { return Coded("educ", i, codes, {1, 2, 3, 4}); }
    // Both ends belong to the range and anyone under 15 counts as missing: for 15 to 24, an age of
    // 24 is true, 25 is false and 14 is missing. A huge upper end such as 1e300 leaves the range
    // open.
    TTri Age(std::size_t i, double lo, double hi) const
    {
        const double v = D->Cols.at("age")[i];
        if (!IsDefinedValue(v) || v < 15)
            return std::nullopt;
        return v >= lo && v <= hi;
    }
    // The TV hours answer the values 0 to 24; a range matches the hours it holds among them.
    TTri HoursIn(std::size_t i, const std::function<bool(double)>& in) const
    {
        // Whether the answer is missing is settled before the range is looked at. A range outside
        // 0 to 24, as in HoursNone, is therefore false for those who answered and missing for the
        // others.
        const double v = Hours[i];
        if (!IsDefinedValue(v) || v < 0 || v > 24)
            return std::nullopt;
        return in(v);
    }
    // A brand's rating question: missing where the brand is not rated.
    TTri Rating(const char* brand, std::size_t i, std::vector<double> codes) const
    {
        // The column name is the prefix plus the brand, as in "rate_alfa". The temporary string
        // lives until Coded returns, so its c_str() can be passed on.
        return Coded((std::string("rate_") + brand).c_str(), i, codes, {1, 2, 3, 4, 5});
    }

    // Pairs each expression with a truth function written by hand, so the expected figures do not
    // come from the expression code under test. A new case needs both halves to say the same; the
    // tests then pick it up by themselves. The nesting of And, Or and Not follows the precedence
    // of the operators: "not" binds tighter than "and", and "and" tighter than "or".
    std::vector<TGroupCase> Groups() const
    {
        return {
            {"MenNotNorth", "sex = male and not region = north",
             [this](std::size_t i) { return And(Sex(i, 1), Not(Region(i, {1}))); }},
            {"PrimaryOrWomen", "educ = primary or sex = female",
             [this](std::size_t i) { return Or(Educ(i, {1}), Sex(i, 2)); }},
            {"EducatedYoung", "educ in [secondary, higher] and agegrp = a15_24",
             [this](std::size_t i) { return And(Educ(i, {3, 4}), Age(i, 15, 24)); }},
            {"NotPrimary", "not educ = primary", [this](std::size_t i) { return Not(Educ(i, {1})); }},
            {"Nested", "(sex = female and not (region in [north, south] or educ = higher)) or agegrp = a60p",
             [this](std::size_t i) {
                 // For a woman in region 3 with no education, the inner Or is missing, and so are
                 // its negation and the And. At age 40 the whole is then missing, at 65 the age
                 // makes it true.
                 return Or(And(Sex(i, 2), Not(Or(Region(i, {1, 2}), Educ(i, {4})))), Age(i, 60, 1e300));
             }},
            {"Hours2to4", "tvhours = hours in [2 : 4]",
             [this](std::size_t i) { return HoursIn(i, [](double v) { return v >= 2 && v <= 4; }); }},
            {"HoursUpTo1", "tvhours = hours in [<= 1]",
             [this](std::size_t i) { return HoursIn(i, [](double v) { return v <= 1; }); }},
            {"HoursBelow1", "tvhours = hours in [< 1]",
             [this](std::size_t i) { return HoursIn(i, [](double v) { return v < 1; }); }},
            {"Hours7Up", "tvhours = hours in [7 :]",
             [this](std::size_t i) { return HoursIn(i, [](double v) { return v >= 7; }); }},
            {"HoursOver6", "tvhours = hours in [> 6]",
             [this](std::size_t i) { return HoursIn(i, [](double v) { return v > 6; }); }},
            {"HoursEnds", "tvhours = hours in [0, 24]",
             [this](std::size_t i) { return HoursIn(i, [](double v) { return v == 0 || v == 24; }); }},
            {"HoursOne", "tvhours = hours in [3]",
             [this](std::size_t i) { return HoursIn(i, [](double v) { return v == 3; }); }},
            {"HoursOverlap", "tvhours = hours in [1 : 3, 2 : 5, 4]",
             [this](std::size_t i) { return HoursIn(i, [](double v) { return v >= 1 && v <= 5; }); }},
            {"HoursNone", "tvhours = hours in [30 : 40]",
             [this](std::size_t i) { return HoursIn(i, [](double) { return false; }); }},
            {"HoursAll", "tvhours = hours in [min : max]",
             [this](std::size_t i) { return HoursIn(i, [](double) { return true; }); }},
            {"HoursFraction", "tvhours = hours in [1.5 : 2.5]",
             [this](std::size_t i) { return HoursIn(i, [](double v) { return v >= 1.5 && v <= 2.5; }); }},
            {"HoursAndSex", "tvhours = hours in [3 : 5] and not sex = female or region = centre",
             [this](std::size_t i) {
                 // The "or" is outermost, so anyone in region 5 is a member even with missing
                 // hours or sex.
                 return Or(And(HoursIn(i, [](double v) { return v >= 3 && v <= 5; }), Not(Sex(i, 2))),
                           Region(i, {5}));
             }},
            {"Brands", "brands in [rr1.alfa, rr5.gamma]",
             [this](std::size_t i) {
                 // Two columns: missing only where neither brand is rated.
                 const TTri alfa = Rating("alfa", i, {1});
                 const TTri gamma = Rating("gamma", i, {5});
                 if (!alfa && !gamma)
                     return TTri{};
                 // One rated brand is enough for an answer: alfa rated 2 and gamma not rated gives
                 // false. An Or of two separate leaves would give missing there, which is why that
                 // function is not used here.
                 return TTri{alfa.value_or(false) || gamma.value_or(false)};
             }},
            {"NotBrandOrMen", "not brands = rr4.beta or sex = male",
             [this](std::size_t i) { return Or(Not(Rating("beta", i, {4})), Sex(i, 1)); }},
        };
    }

    // Writes one definition per group, one after another, such as: def subpar name = "NotPrimary";
    // expr = not educ = primary; end; Names are put between quotation marks as they are, so they
    // must not contain one.
    static std::string Definitions(const std::vector<TGroupCase>& groups)
    {
        std::string text;
        for (const TGroupCase& g : groups)
            text += "def subpar name = \"" + g.Name + "\"; expr = " + g.Expr + "; end;";
        return text;
    }

    std::unique_ptr<TDemoColumns> D;
    TDynDoubleArr Hours;
};

// Groups in the columns, the education (which some respondents refuse) in the rows, each
// statistic of the layers in turn (percents, counts, estimate, index), with missing answers
// left out of the bases and kept in them: a group's missing records leave the bases of its
// cells only when missing answers are left out.
TEST_F(WizGroupFigures, GroupsInTheColumnsAgainstADirectPass)
{
    // Has to outlive the loops below, since the lookup by name keeps pointers to its elements.
    const std::vector<TGroupCase> groups = Groups();
    for (const bool exclude : {true, false}) {
        SCOPED_TRACE(exclude ? "missing left out" : "missing kept");
        // Replaces the wizard's own statistics, so that the list holds exactly the kinds for which
        // an expected value is worked out below.
        const auto stats = [exclude](TMURPar& par) {
            auto& s = static_cast<TMURParStats&>(par);
            s.Stats.Clear();
            s.AddStatsOfClasses({&TMUZStatPctCol::Class(), &TMUZStatPctRow::Class(), &TMUZStatCntW::Class(),
                                 &TMUZStatCntA::Class(), &TMUZStatEst::Class(), &TMUZStatIndex::Class(),
                                 &TMUZStatPctLayer::Class()});
            s.ExcludeSysMis = exclude;
        };
        // The weight's population scales the estimates: a cell holding 30 of a weighted base of
        // 200 stands for 15% of it.
        const double population = Survey->WeightList()->FindByID("wpop")->Population;
        // The four entries follow the wizard's steps with one wave: waves, target groups,
        // questions, statistics; the function edits the last.
        TMURRepElemTable& t = FirstTable(Build(TMURWizGenCmpGroupsMany::MetaClass(),
                                               {{Wave1}, {Definitions(groups)}, {"list = educ;"}, {"", stats}}));
        std::map<std::string, const TGroupCase*> byName;
        for (const TGroupCase& g : groups)
            byName[g.Name] = &g;
        const char* educ[] = {"primary", "vocational", "secondary", "higher"};
        TMURParStats* statsPar = t.GetStatsPar();
        ASSERT_NE(statsPar, nullptr);
        for (int k = 0; k < statsPar->GetCount(); ++k) {
            // The statistics lie in the layers, so one of them is shown at a time. The selection
            // comes first, then the grid is built for it, and only then is the table calculated.
            t.Selections().SetSelected(*statsPar, k);
            t.BuildGrid(true);
            ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
            int checked = 0;
            std::set<std::string> columns;
            for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r)
                for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c) {
                    // Cells without a stored result are passed over. The checks after the loops
                    // make sure that this does not empty the comparison.
                    const TMURRes* res = t.StoredResult(c, r);
                    if (!res)
                        continue;
                    // The labels stand right beside the data: the row's in the last column before
                    // it, the column's in the last row above it.
                    const std::string rowLabel = t.StoredCell(t.FirstDataCol() - 1, r).Text;
                    const std::string colLabel = t.StoredCell(c, t.FirstDataRow() - 1).Text;
                    SCOPED_TRACE(rowLabel + " / " + colLabel + " / " + res->Stat->GetID());
                    // Codes run from 1 in the order of the labels, so 0 means that the label is no
                    // education. That is accepted in a margin row only.
                    int code = 0;
                    for (int e = 0; e < 4; ++e)
                        if (rowLabel == educ[e])
                            code = e + 1;
                    const bool rowMargin = res->HasRowMargins();
                    if (!rowMargin && code == 0) {
                        ADD_FAILURE() << "row";
                        continue;
                    }
                    // Stays null in the column margin, where every record counts as a member.
                    const TGroupCase* group = nullptr;
                    if (!res->HasColMargins()) {
                        const auto found = byName.find(colLabel);
                        if (found == byName.end()) {
                            ADD_FAILURE() << "column";
                            continue;
                        }
                        group = found->second;
                        columns.insert(colLabel);
                    }
                    // W marks sums of weights and N numbers of records, gathered for the cell, its
                    // row, its column and the whole base.
                    double cellW = 0, cellN = 0, rowW = 0, rowN = 0, colW = 0, colN = 0, baseW = 0;
                    for (std::size_t i = 0; i < D->N; ++i) {
                        if (D->Wave[i] != 1)
                            continue;
                        const bool educMissing = !IsDefinedValue(D->Cols.at("educ")[i]);
                        const bool rowIn = rowMargin || (!educMissing && D->Cols.at("educ")[i] == code);
                        // The column margin gets a defined true, so no record is missing there on
                        // account of a group.
                        const TTri truth = group ? group->Truth(i) : TTri{true};
                        // A missing answer is no membership. When missing answers are kept, such a
                        // record still counts in the row and the base, just not in the group's
                        // column.
                        const bool colIn = truth.value_or(false);
                        // What counts as missing depends on the cell. A record without education
                        // but with a known group drops out of the base in the "primary" row, yet
                        // stays in the margin row, where education plays no part. The base is
                        // therefore summed anew for every cell.
                        const bool missing = exclude && ((!rowMargin && educMissing) || !truth);
                        if (rowIn && !missing) {
                            rowW += D->W[i];
                            rowN += 1;
                        }
                        if (colIn && !missing) {
                            colW += D->W[i];
                            colN += 1;
                        }
                        if (rowIn && colIn && !missing) {
                            cellW += D->W[i];
                            cellN += 1;
                        }
                        if (!missing)
                            baseW += D->W[i];
                    }
                    // Left empty when the statistic has no base to divide by. The index compares
                    // the cell's share of its column with the row's share of the base: with cell
                    // 30, column 50, row 100 and base 200 it is 100 * 200 * 30 / (50 * 100) = 120,
                    // that is 60% against 50%.
                    std::optional<double> expected;
                    const auto& kind = res->Stat->ClassType();
                    // Statistics whose margin row shows the column's base: the weighted sum for
                    // the weighted count, the number of records for the other three.
                    const bool alongCols = &kind == &TMUZStatPctCol::Class() || &kind == &TMUZStatCntW::Class() ||
                                           &kind == &TMUZStatCntA::Class() || &kind == &TMUZStatIndex::Class();
                    // Statistics whose margin column shows the row's number of records. The index
                    // is in both sets, and where the two margins cross, the row margin is tested
                    // first. The weighted count is not in this set, so its margin column is
                    // checked as an ordinary cell.
                    const bool alongRows = &kind == &TMUZStatPctRow::Class() || &kind == &TMUZStatIndex::Class();
                    // The margins show the base where the statistic runs along them.
                    if (rowMargin && alongCols)
                        expected = &kind == &TMUZStatCntW::Class() ? colW : colN;
                    else if (res->HasColMargins() && alongRows)
                        expected = rowN;
                    else if (&kind == &TMUZStatEst::Class())
                        expected = cellW / baseW * population;
                    else if (&kind == &TMUZStatPctLayer::Class())
                        expected = cellW / baseW;
                    else if (&kind == &TMUZStatIndex::Class())
                        expected = colW > 0 && rowW > 0 ? std::optional(100 * baseW * cellW / (colW * rowW))
                                                        : std::nullopt;
                    else if (&kind == &TMUZStatPctCol::Class())
                        expected = colW > 0 ? std::optional(cellW / colW) : std::nullopt;
                    else if (&kind == &TMUZStatPctRow::Class())
                        expected = rowW > 0 ? std::optional(cellW / rowW) : std::nullopt;
                    else if (&kind == &TMUZStatCntW::Class())
                        expected = cellW;
                    else if (&kind == &TMUZStatCntA::Class())
                        expected = cellN;
                    else {
                        ADD_FAILURE() << "statistic";
                        continue;
                    }
                    // Without a base the result must have no value at all, which is not the same
                    // as zero: HoursNone has no members, so its column percents are empty, while
                    // its row percents are 0 wherever the row has a base.
                    if (!expected) {
                        EXPECT_FALSE(res->HasValue()) << res->Value;
                        continue;
                    }
                    ASSERT_TRUE(res->HasValue());
                    // The tolerance is absolute for values up to 1 and grows with larger ones, so
                    // that big estimates are not held to a precision that sums of doubles cannot
                    // give.
                    EXPECT_NEAR(res->Value, *expected, 1e-9 * std::max(1.0, std::fabs(*expected)));
                    ++checked;
                }
            // A group whose column is absent would simply not be visited by the loops, so the
            // labels seen are counted against the groups.
            EXPECT_EQ(columns.size(), groups.size()) << DumpTable(t);
            EXPECT_GT(checked, 0);
        }
    }
    ExpectTheReportReadBackCalculatesTheSame();
}

// A group in the layers restricts the base of a frequency table: the column percents of each
// question count only the group's members of the wave, and the total row their number.
TEST_F(WizGroupFigures, AGroupInTheLayersRestrictsTheBase)
{
    for (const TGroupCase& g : Groups()) {
        SCOPED_TRACE(g.Name);
        // Only the treatment of missing answers is changed; the wizard's own weighted count and
        // column percent stay as they are.
        const auto stats = [](TMURPar& par) { static_cast<TMURParStats&>(par).ExcludeSysMis = true; };
        TMURRepElemTable& t = FirstTable(Build(TMURWizGenTable1D::MetaClass(),
                                               {{Wave1}, {Definitions({g})}, {"list = sex, educ;"}, {"", stats}}));
        // Membership in the wave and the group together; a missing truth leaves the record out. It
        // refers to the loop's group and is used within the same pass only.
        const auto layer = [this, &g](std::size_t i) { return D->Wave[i] == 1 && g.Truth(i).value_or(false); };
        TExpectedTable e{*D, layer, {}, {{"CntW", {}}, {"Col %", {}}}, {}};
        e.ExcludeMissing = true;
        // The rows of both questions share one map, which works because no label occurs in both.
        e.Rows["male"] = D->Code("sex", 1);
        e.Rows["female"] = D->Code("sex", 2);
        const char* educ[] = {"primary", "vocational", "secondary", "higher"};
        for (int k = 1; k <= 4; ++k)
            e.Rows[educ[k - 1]] = D->Code("educ", k);
        e.Rows["Total"] = {};
        // The order of the tests matters: the CntW column shows weighted counts in the Total row
        // as well, and only the percent column turns to the number of records there.
        e.Show = [](const std::string& row, const std::string& col) {
            return col == "CntW" ? TShow::CntW : row == "Total" ? TShow::ColN : TShow::PctCol;
        };
        // HoursNone has no members and so no percents to compare. Its table has been built by now,
        // so the group has still been through the wizard.
        if (D->Sum(layer) == 0)
            continue;
        EXPECT_GT(e.Check(t), 0) << DumpTable(t);
    }
    ExpectTheReportReadBackCalculatesTheSame();
}

// The masks and counts of the group computed over both waves against the truth per record:
// members are the true records, the missing records are never members.
void ExpectMembers(TMURGroup& group, TMURSurvey& survey, const std::function<TTri(std::size_t)>& truth)
{
    // The truth functions index the decoded records from 0, so the first record set is computed
    // over all waves of the survey.
    TMUBRecset& recset = *survey.RecsetList()[0];
    group.Compute(survey.WaveList(), survey.WeightList()->FindByID("wpop"), recset);
    // Must hold before the masks are read by index. A failure here leaves this helper only, and
    // the calling test goes on.
    ASSERT_EQ(group.RecCount(), recset.GetRecCount());
    double members = 0, missing = 0;
    int wrong = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(group.RecCount()); ++i) {
        const TTri t = truth(i);
        members += t.value_or(false) ? 1 : 0;
        missing += t ? 0 : 1;
        // Both masks are compared: true is 1 and 0, false is 0 and 0, missing is 0 and 1. Wrong
        // records are counted, so a broken group gives one message rather than one for each
        // record.
        if (group.Membership()[i] != (t.value_or(false) ? 1 : 0) || group.Missing()[i] != (t ? 0 : 1))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "records with other masks";
    // The counts are plain numbers of records, although a weight is passed to Compute.
    EXPECT_EQ(group.MemberCount, members);
    EXPECT_EQ(group.MissingCount, missing);
}

// The returned file owns the objects read from the bytes, so it must be kept as long as pointers
// to them are in use. The stream is gone by the time the function returns.
std::unique_ptr<TMURRWObjectFile> LoadFile(TMUBSurvey* survey, const std::string& bytes)
{
    auto file = std::make_unique<TMURRWObjectFile>(survey, MURRWObjectFileKind_Parameters);
    TQORMemoryStream stream(bytes);
    file->LoadFromStream(stream);
    return file;
}

// The groups written to a definitions file read back with the same names, expression texts
// and members; edited again after reading (a negation, an "or" added, a second range, a value
// deleted), they are written and read back as edited and select what the edit says.
TEST_F(WizGroupFigures, DefinitionsFileKeepsTheGroupsThroughEdits)
{
    const std::vector<TGroupCase> groups = Groups();
    auto par = std::make_unique<TMURParGroups>(Survey.get());
    std::vector<std::string> texts;
    for (const TGroupCase& g : groups) {
        auto group = std::make_unique<TMURGroup>(Survey.get(), par.get());
        group->SetName(g.Name);
        TQORMsgList messages(100, 100);
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(g.Expr + ";", &messages);
        // The scanner is moved to the first token before ReadExpr takes over; the semicolon added
        // above ends the expression.
        scanner->NextToken();
        group->ReadExpr(*scanner, Survey.get());
        EXPECT_EQ(messages.Count(), 0) << g.Name << DumpMsgs(messages);
        // The text as the group itself writes it is what the group read back has to match. It is
        // taken here because the group is moved away next.
        texts.push_back(group->Expr().GetExprText());
        par->SubPars().AddNew(std::move(group));
    }
    // Takes the parameter over and destroys it with the file on return, so what is checked
    // afterwards can come only from the bytes.
    const auto save = [this](std::unique_ptr<TMURParGroups> groupsPar) {
        TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Parameters);
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(groupsPar)));
        return file.SaveToBytes();
    };
    const std::string bytes = save(std::move(par));
    auto loaded = LoadFile(Survey.get(), bytes);
    ASSERT_EQ(loaded->Elems().Count(), 1);
    auto* back = dynamic_cast<TMURParGroups*>(loaded->Elems().Item(0)->Object());
    ASSERT_NE(back, nullptr) << DumpMsgs(loaded->Elems().Item(0)->Messages());
    ASSERT_EQ(back->SubPars().Count(), static_cast<int>(groups.size()));
    // Reads the pointer to the parameter at every call; the cast relies on that parameter holding
    // groups only.
    const auto group = [&back](int k) -> TMURGroup& { return static_cast<TMURGroup&>(*back->SubPars().GetSubPar(k)); };
    for (std::size_t k = 0; k < groups.size(); ++k) {
        SCOPED_TRACE(groups[k].Name + ": " + texts[k]);
        EXPECT_EQ(group(static_cast<int>(k)).GetName(), groups[k].Name);
        EXPECT_EQ(group(static_cast<int>(k)).Expr().GetExprText(), texts[k]);
        ExpectMembers(group(static_cast<int>(k)), *Survey, groups[k].Truth);
    }
    // The groups have been computed since they were loaded, so this also shows that computing them
    // leaves no trace in what is saved.
    EXPECT_EQ(loaded->SaveToBytes(), bytes);

    // Edits of the groups read back.
    const auto index = [&groups](const std::string& name) {
        // An unknown name throws, so a misspelt group in the table of edits ends the test instead
        // of changing some other group.
        for (std::size_t k = 0; k < groups.size(); ++k)
            if (groups[k].Name == name)
                return static_cast<int>(k);
        throw std::runtime_error(name);
    };
    TMUZQuestion* sex = Survey->Data()->FindQuestion("sex", false);
    // Gives null when the first child is not a question leaf. The edits below call it only for
    // groups that start with one, and use the result without a check.
    const auto firstLeaf = [](TMURGroup& g) { return dynamic_cast<TMURGroupVar*>(g.Root()->Children.Item(0)); };
    // Do changes the group in place; Text and Truth then describe the whole expression after the
    // edit, not just the part that changed.
    struct TEdit {
        std::string Group;
        std::function<void(TMURGroup&)> Do;
        std::string Text;
        std::function<TTri(std::size_t)> Truth;
    };
    const std::vector<TEdit> edits = {
        {"Hours2to4",
         [&](TMURGroup& g) {
             // The leaf is negated rather than the root, so the "not" covers the hours alone and
             // the part added next stays outside it.
             ASSERT_TRUE(g.Negate(firstLeaf(g)));
             // Created without a parent and filled before AddVar takes it over. The operator class
             // given there decides that it is joined with "or".
             auto leaf = std::make_unique<TMURGroupVar>(nullptr, Survey.get());
             leaf->Question = sex;
             leaf->Values->AddSingle(sex->Responses().FindResponse("female"));
             ASSERT_TRUE(g.AddVar(std::move(leaf), &TMUZExprOperatorLogicDisjunction::Class()));
         },
         "not tvhours = hours in [2 : 4] or sex = female",
         [this](std::size_t i) {
             return Or(Not(HoursIn(i, [](double v) { return v >= 2 && v <= 4; })), Sex(i, 2));
         }},
        {"HoursOne",
         [&](TMURGroup& g) {
             TMURGroupVar* leaf = firstLeaf(g);
             auto codes = std::make_unique<TMUVCodeList>();
             // The new range goes in as a second value for the same response and is not joined to
             // the first, so the expected text names "hours in" twice inside one list. Both ends
             // count: 10, 11 and 12 match.
             codes->AddNew(std::make_unique<TMUVCodeRange>(10, 12));
             leaf->Values->AddCodeRange(leaf->Question->Responses().FindResponse("hours"), std::move(codes));
         },
         "tvhours in [hours in [3], hours in [10 : 12]]",
         [this](std::size_t i) { return HoursIn(i, [](double v) { return v == 3 || (v >= 10 && v <= 12); }); }},
        {"EducatedYoung",
         [&](TMURGroup& g) {
             TMURGroupVar* leaf = firstLeaf(g);
             // Removes "secondary", the first of the two values. With a single value left, the
             // text changes from "in [...]" to "= higher".
             g.DeleteObject(leaf->Values->GetVal(0), true);
         },
         "educ = higher and agegrp = a15_24",
         [this](std::size_t i) { return And(Educ(i, {4}), Age(i, 15, 24)); }},
        {"NotPrimary",
         [&](TMURGroup& g) { ASSERT_TRUE(g.Negate(g.Root())); },
         "educ = primary",
         [this](std::size_t i) { return Educ(i, {1}); }},
    };
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.Group);
        TMURGroup& g = group(index(edit.Group));
        edit.Do(g);
        EXPECT_EQ(g.Expr().GetExprText(), edit.Text);
        // These groups were computed before the edit, so the masks have to follow the new
        // expression and not the earlier result.
        ExpectMembers(g, *Survey, edit.Truth);
    }
    const std::string edited = loaded->SaveToBytes();
    auto again = LoadFile(Survey.get(), edited);
    auto* reread = dynamic_cast<TMURParGroups*>(again->Elems().Item(0)->Object());
    ASSERT_NE(reread, nullptr) << DumpMsgs(again->Elems().Item(0)->Messages());
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.Group);
        // Looking the group up by its place in the first list still works, because the edits
        // change expressions and leave the names and the order alone.
        auto& g = static_cast<TMURGroup&>(*reread->SubPars().GetSubPar(index(edit.Group)));
        EXPECT_EQ(g.Expr().GetExprText(), edit.Text);
        ExpectMembers(g, *Survey, edit.Truth);
    }
    // Saving what was just read must give the same bytes again, this time for expressions that
    // were built by edits.
    EXPECT_EQ(again->SaveToBytes(), edited);
}

// The base parameter in the rows under the education: the actual and weighted base rows of
// each group's column show the records and weights the percent above them is taken over,
// without the records that miss the education or the group, for column and row percents.
TEST_F(WizGroupFigures, BaseRowsShowTheBasesOfTheGroupsPercents)
{
    // Not changed after this point, because the lookup by label holds pointers into it.
    std::vector<TGroupCase> groups = Groups();
    const auto stats = [](TMURPar& par) {
        auto& s = static_cast<TMURParStats&>(par);
        s.Stats.Clear();
        // The order counts: the loop below takes position 0 for the column percent and position 1
        // for the row percent.
        s.AddStatsOfClasses({&TMUZStatPctCol::Class(), &TMUZStatPctRow::Class()});
        s.ExcludeSysMis = true;
    };
    TMURRepElemAnalysis* a = Build(TMURWizGenCmpGroupsMany::MetaClass(),
                                   {{Wave1}, {Definitions(groups)}, {"list = educ;"}, {"", stats}});
    TMURRepElemTable& t = FirstTable(a);
    // The analysis owns the new parameter; the table is only given the pointer and shows it in the
    // rows after the education.
    auto* base = static_cast<TMURParDefBase*>(a->ParList().AddPar(std::make_unique<TMURParDefBase>(Survey.get())));
    t.AddRowParam(base, false);
    std::map<std::string, const TGroupCase*> byName;
    for (const TGroupCase& g : groups)
        byName[g.Name] = &g;
    const char* educ[] = {"primary", "vocational", "secondary", "higher"};
    TMURParStats* statsPar = t.GetStatsPar();
    for (int k = 0; k < statsPar->GetCount(); ++k) {
        t.Selections().SetSelected(*statsPar, k);
        t.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
        const bool colPct = k == 0;
        int checked = 0;
        // Carried from row to row, since the education's label stands only in the first row of its
        // block and is empty in the ones below.
        std::string rowLabel;
        for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r) {
            // There are two label columns here: the education is two to the left of the data, the
            // base parameter next to it.
            if (!t.StoredCell(t.FirstDataCol() - 2, r).Text.empty())
                rowLabel = t.StoredCell(t.FirstDataCol() - 2, r).Text;
            int code = 0;
            for (int e = 0; e < 4; ++e)
                if (rowLabel == educ[e])
                    code = e + 1;
            for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c) {
                // Keeps only the base rows of the four educations in the groups' columns; percent
                // rows, margins and cells without a result are passed over.
                const TMURRes* res = t.StoredResult(c, r);
                if (!res || code == 0 || res->HasColMargins() ||
                    (res->BaseOpt != MURBaseOpt_BaseA && res->BaseOpt != MURBaseOpt_BaseW))
                    continue;
                const std::string colLabel = t.StoredCell(c, t.FirstDataRow() - 1).Text;
                SCOPED_TRACE(rowLabel + " / " + colLabel + " / " + std::to_string(res->BaseOpt) + " / " +
                             res->Stat->GetID());
                // at() throws for a label that belongs to no group, so an unexpected column is not
                // passed over in silence.
                const TGroupCase& g = *byName.at(colLabel);
                double n = 0, w = 0;
                for (std::size_t i = 0; i < D->N; ++i) {
                    const double e = D->Cols.at("educ")[i];
                    const TTri truth = g.Truth(i);
                    // The column percent is taken over the group's members, so its base is the
                    // same under all four educations. The row percent is taken over everyone with
                    // the row's education, so its base can differ between groups only by those
                    // whose membership is missing.
                    const bool in = colPct ? truth.value_or(false) : IsDefinedValue(e) && e == code;
                    if (D->Wave[i] == 1 && in && IsDefinedValue(e) && truth) {
                        n += 1;
                        w += D->W[i];
                    }
                }
                // The actual base is a number of records, the weighted base the sum of their
                // weights.
                const double expected = res->BaseOpt == MURBaseOpt_BaseA ? n : w;
                EXPECT_NEAR(res->Value, expected, 1e-9 * std::max(1.0, expected));
                ++checked;
            }
        }
        // An exact count, so a row or column that fails to appear is noticed: 4 educations times 2
        // bases times 19 groups makes 152 cells.
        EXPECT_EQ(checked, 4 * 2 * static_cast<int>(groups.size())) << DumpTable(t);
    }
    ExpectTheReportReadBackCalculatesTheSame();
}

// With both waves in the layers, the groups (and a group of all cases) count the records of
// the wave shown: each layer's column percents and column bases against a direct pass.
TEST_F(WizGroupFigures, GroupsCountTheWaveOfTheLayerShown)
{
    std::vector<TGroupCase> groups = Groups();
    // True for every record, so its column must show the plain figures of the wave.
    groups.push_back({"Everyone", "all", [](std::size_t) { return TTri{true}; }});
    // No statistics entry is given, so the wizard's own list applies and its first statistic, the
    // column percent, is the one shown.
    TMURRepElemTable& t = FirstTable(Build(TMURWizGenCmpGroupsMany::MetaClass(),
                                           {{"def subpar list = w1; end; def subpar list = w2; end;"},
                                            {Definitions(groups)},
                                            {"list = educ;"}}));
    // The selection below takes the first layer parameter to be the waves, so the placement is
    // settled before going on.
    ASSERT_EQ(PlacedPars(t, [](const TMURPar& p) { return p.GetLongCaption(); }),
              "layers: Waves, Statistics; cols: Target groups; rows: Questions");
    std::map<std::string, TLine> educ;
    const char* names[] = {"primary", "vocational", "secondary", "higher"};
    for (int k = 1; k <= 4; ++k)
        educ[names[k - 1]] = D->Code("educ", k);
    // The base row has no condition of its own and shows each column's number of records.
    educ["N ="] = {};
    for (int wave : {1, 2}) {
        SCOPED_TRACE(wave);
        // Waves are numbered from 1 in the data, positions in the layer from 0.
        t.Selections().SetSelected(*t.LayerParams().GetPar(0), wave - 1);
        t.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
        TExpectedTable e{*D, [this, wave](std::size_t i) { return D->Wave[i] == wave; }, educ, {{"Total", {}}}, {}};
        // The condition covers the group alone; the wave comes from the layer condition given to
        // the expected table above.
        for (const TGroupCase& g : groups)
            e.Cols[g.Name] = {[&g](std::size_t i) { return g.Truth(i).value_or(false); }, ""};
        e.Show = [](const std::string& row, const std::string&) { return row == "N =" ? TShow::ColN : TShow::PctCol; };
        // The group without members has no base for its percents, so its column is left out of the
        // comparison.
        e.SkipCols = {"HoursNone"};
        // Five rows, four educations and "N =", times the columns compared: 20 groups with
        // Everyone, less HoursNone, plus Total, is 20 again, which makes 100 cells for each wave.
        EXPECT_EQ(e.Check(t), 5 * static_cast<int>(groups.size())) << DumpTable(t);
    }
}

} // namespace
