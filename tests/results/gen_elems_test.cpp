// The general result elements on the demo survey: the records each selects (and lacks data
// for) against a plain reading of the columns, the grid filter on the brand-rating grid, the
// element blocks written and read back, and the messages of unresolved names.
#include "results/gen_elems.h"
#include "results/res_cell.h"

#include "datakit/question_tree.h"
#include "datakit/questions.h"
#include "datakit/responses.h"
#include "datakit/stat_kinds.h"
#include "datakit/survey_info.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "demo_survey/demo_survey.h"
#include "deflang/def_scanner.h"
#include "framework/codepage.h"
#include "parameters/analysis_recsets.h"
#include "parameters/demo_survey_suite.h"
#include "parameters/survey_fixture.h"
#include "parameters/target_group.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace {

// The two sizes set up the demo survey and also feed the expected values: the respondent set has
// 600 + 400 = 1000 records, and a respondent number up to 600 belongs to the first wave.
constexpr int Wave1 = 600;
constexpr int Wave2 = 400;

// A parameter that restricts records without keeping record masks (a split grid question).
class TGridPar : public TMURPar {
    QOR_PAR_OBJECT(TGridPar)
public:
    using TMURPar::TMURPar;
    static std::string GetFileKey() { return "gridTest"; }
    std::string GetKindName() const override { return GetFileKey(); }
    bool HasRecordMasks() const override { return false; }
};
QOR_PAR_OBJECT_IMPL(TGridPar, TMURPar)

// A parameter with record masks.
class TMaskPar : public TMURPar {
    QOR_PAR_OBJECT(TMaskPar)
public:
    using TMURPar::TMURPar;
    static std::string GetFileKey() { return "maskTest"; }
    std::string GetKindName() const override { return GetFileKey(); }
    bool HasRecordMasks() const override { return true; }
};
QOR_PAR_OBJECT_IMPL(TMaskPar, TMURPar)

class GenElems : public TDemoSurveySuite<Wave1, Wave2> {
protected:
    // Runs before each test, so the element classes are registered before the suite prepares its
    // survey and before a test looks up a class.
    void SetUp() override
    {
        RegisterResultElements();
        TDemoSurveySuite::SetUp();
    }

    static TMUZQuestion* Question(const std::string& id) { return Survey->Data()->FindQuestion(id, false); }

    // A column of the record set as doubles; on the panel, each record takes the value of its
    // respondent (found by "respid").
    static TDynDoubleArr Column(const std::string& name, int recsetIndex)
    {
        // The values are read from the respondents first; for record set 0 they are returned
        // unchanged. Otherwise they are joined to the panel by number: with respondent 7 holding 2
        // and no respondent 9, panel numbers 7, 7, 9 give 2, 2, missing.
        TMURRecset* resp = Survey->GetRecset(0);
        TDynDoubleArr values;
        resp->ReadColumnValues(resp->FindColumn(name), values);
        if (recsetIndex == 0)
            return values;
        TDynDoubleArr respIDs;
        resp->ReadColumnValues(resp->FindColumn("respid"), respIDs);
        std::map<double, double> byID;
        // Both columns come from the same record set, so index i pairs a number with its value.
        // Were a number to occur twice, the later record would win.
        for (std::size_t i = 0; i < respIDs.size(); ++i)
            byID[respIDs[i]] = values[i];
        TMURRecset* panel = Survey->GetRecset(recsetIndex);
        TDynDoubleArr panelIDs;
        panel->ReadColumnValues(panel->FindColumn("respid"), panelIDs);
        // Starts out all missing, so a panel record whose respondent is not found counts as
        // lacking data instead of reading as zero.
        TDynDoubleArr result(panelIDs.size(), MUZMissingValue);
        for (std::size_t i = 0; i < panelIDs.size(); ++i) {
            auto it = byID.find(panelIDs[i]);
            if (it != byID.end())
                result[i] = it->second;
        }
        return result;
    }

    // The record flags an element selects and lacks data for in the record set, through a cell
    // served on it.
    static void Prepare(TMURResElem& elem, int recsetIndex, TDynByteArr& selected, TDynByteArr& missing)
    {
        // The element needs a cell to know its record set, so the cell is attached before the
        // reset and the flags are worked out after it. The flags are kept per record set and
        // copied out; at() throws if there are none for this one.
        TMURDataBasedOn basedOn(Survey->GetRecset(recsetIndex));
        TMURRes cell(Survey);
        cell.SetDataBasedOn(&basedOn);
        elem.SetRes(&cell);
        elem.Reset();
        elem.PrepareGroup();
        selected = elem.GetSelectedFlags().at(static_cast<std::size_t>(recsetIndex));
        missing = elem.GetMissingFlags().at(static_cast<std::size_t>(recsetIndex));
        // The cell and its data basis are locals that end here while the element lives on in the
        // caller, so it is detached before they go.
        elem.SetRes(nullptr);
    }
};

bool IsMissing(double v) { return v == MUZMissingValue; }

// ---------------------------------------------------------------------------------------
// Record selection

TEST_F(GenElems, ResponseAndCodeElementsSelectTheirAnswersOnRespondentsAndPanel)
{
    using TMatch = std::function<bool(double)>;
    // The column is named apart from the question because they can differ: agegrp has no column of
    // its own in these cases and is checked against age.
    struct TCase {
        std::string Question, Response, Column;
        TMatch Match;
    };
    auto code = [](double c) { return TMatch([c](double v) { return v == c; }); };
    // Both bounds are inclusive, so neighbouring age groups meet without overlap: 24 matches
    // a15_24 and 25 matches a25_34. The bound 1e300 leaves the last group open at the top.
    auto range = [](double lo, double hi) { return TMatch([lo, hi](double v) { return v >= lo && v <= hi; }); };
    const std::vector<TCase> cases = {
        {"sex", "male", "sex", code(1)},          {"sex", "female", "sex", code(2)},
        {"agegrp", "a15_24", "age", range(15, 24)}, {"agegrp", "a25_34", "age", range(25, 34)},
        {"agegrp", "a35_44", "age", range(35, 44)}, {"agegrp", "a45_59", "age", range(45, 59)},
        {"agegrp", "a60p", "age", range(60, 1e300)}, {"region", "north", "region", code(1)},
        {"region", "south", "region", code(2)},   {"region", "east", "region", code(3)},
        {"region", "west", "region", code(4)},    {"region", "centre", "region", code(5)},
        {"educ", "primary", "educ", code(1)},     {"educ", "vocational", "educ", code(2)},
        {"educ", "secondary", "educ", code(3)},   {"educ", "higher", "educ", code(4)},
    };
    TMaskPar par(Survey);
    for (int recset = 0; recset < 2; ++recset) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Question + "/" + c.Response + " in record set " + std::to_string(recset));
            TMUZQuestion* question = Question(c.Question);
            ASSERT_NE(question, nullptr);
            TMUZResponse* response = question->Responses().FindResponse(c.Response);
            ASSERT_NE(response, nullptr);
            TMURResVarVal elem(Survey, response, nullptr, question, 0, &par);
            TDynByteArr selected, missing;
            Prepare(elem, recset, selected, missing);
            const TDynDoubleArr values = Column(c.Column, recset);
            ASSERT_EQ(selected.size(), values.size());
            ASSERT_EQ(missing.size(), values.size());
            int mismatches = 0;
            // A record has one of three outcomes. For sex/male, 1 expects selected 1 and missing
            // 0, 2 expects 0 and 0, and a missing value expects 0 and 1. Mismatches are counted so
            // that a fault gives one failure, not one for each record.
            for (std::size_t i = 0; i < values.size(); ++i) {
                const bool noData = IsMissing(values[i]);
                const bool match = !noData && c.Match(values[i]);
                if (selected[i] != (match ? 1 : 0) || missing[i] != (noData ? 1 : 0))
                    ++mismatches;
            }
            EXPECT_EQ(mismatches, 0);
            // Without this, a response that nobody gave would pass with all flags at zero.
            EXPECT_GT(std::count(selected.begin(), selected.end(), 1), 0);
        }

        // Every value of the numeric question, one code element each.
        TMUZQuestion* tvhours = Question("tvhours");
        ASSERT_NE(tvhours, nullptr);
        TMUZResponse* hours = tvhours->Responses().FindResponse("hours");
        ASSERT_NE(hours, nullptr);
        const TDynDoubleArr values = Column("tvhours", recset);
        // The set sorts the answers and drops repeats, so each one gets a single element. Missing
        // values and values outside 0 to 24 are left out, which also means that no element below
        // is built for the missing value itself.
        std::set<double> distinct;
        for (double v : values)
            if (!IsMissing(v) && v >= 0 && v <= 24)
                distinct.insert(v);
        ASSERT_GT(distinct.size(), 3u);
        for (double value : distinct) {
            SCOPED_TRACE("tvhours = " + std::to_string(value) + " in record set " + std::to_string(recset));
            // Only the smallest value is marked as the first code. The expected flags are the same
            // for all values, so the mark must not change which records are selected.
            TMURResVarValCode elem(Survey, value == *distinct.begin(), value, hours, nullptr, tvhours, 0, &par);
            TDynByteArr selected, missing;
            Prepare(elem, recset, selected, missing);
            ASSERT_EQ(selected.size(), values.size());
            int mismatches = 0;
            for (std::size_t i = 0; i < values.size(); ++i)
                if (selected[i] != (values[i] == value ? 1 : 0) || missing[i] != (IsMissing(values[i]) ? 1 : 0))
                    ++mismatches;
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST_F(GenElems, WavesElementsSelectTheirBlocks)
{
    TMaskPar par(Survey);
    TMUZWaveList& waves = *Survey->WaveList();
    ASSERT_EQ(waves.Count(), 2);
    // The numbers are positions in the survey's wave list, not wave IDs: 0 is the first wave and 1
    // the second.
    struct TCase {
        std::vector<int> Waves;
    };
    const std::vector<TCase> cases = {{{0}}, {{1}}, {{0, 1}}};
    for (int recset = 0; recset < 2; ++recset) {
        // Wave 1 holds the respondents numbered 1 .. Wave1.
        const TDynDoubleArr respIDs = Column("respid", 0);
        TDynDoubleArr ids;
        TMURRecset* rs = Survey->GetRecset(recset);
        rs->ReadColumnValues(rs->FindColumn("respid"), ids);
        for (const TCase& c : cases) {
            SCOPED_TRACE("waves " + std::to_string(c.Waves.size()) + " in record set " + std::to_string(recset));
            // The constructor takes the first wave of the case and AddWave the others, so {0, 1}
            // checks that an element with two waves selects the records of both.
            TMURResWaves elem(Survey, waves.GetItem(c.Waves.front()), -1, &par);
            for (std::size_t k = 1; k < c.Waves.size(); ++k)
                elem.AddWave(waves.GetItem(c.Waves[k]));
            TDynByteArr selected, missing;
            Prepare(elem, recset, selected, missing);
            ASSERT_EQ(selected.size(), ids.size());
            int mismatches = 0;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                // The wave is derived from the respondent number, read from the record set under
                // test: 600 gives wave 0 and 601 gives wave 1. On the panel this holds for each
                // record of the respondent. A wave is known for each record, so none may be
                // flagged missing.
                const int wave = ids[i] <= Wave1 ? 0 : 1;
                const bool in = std::find(c.Waves.begin(), c.Waves.end(), wave) != c.Waves.end();
                if (selected[i] != (in ? 1 : 0) || missing[i] != 0)
                    ++mismatches;
            }
            EXPECT_EQ(mismatches, 0);
            EXPECT_TRUE(elem.RestrictsBase());
        }
    }
}

// A response that is not listed (a column group's head shown on its own) adds no question
// leaf: its element selects every record of its waves.
TEST_F(GenElems, UnlistedResponseSelectsEveryRecord)
{
    TMaskPar par(Survey);
    TMUZQuestion* question = Question("sex");
    TMUZResponse* response = question->Responses().FindResponse("male");
    // The response belongs to the survey that the tests reach through a static member, so the
    // change has to be undone. It is restored before the first ASSERT, because a failing ASSERT
    // returns from the test at once and would leave the response unlisted.
    response->Listed = false;
    TMURResVarVal elem(Survey, response, nullptr, question, 0, &par);
    TDynByteArr selected, missing;
    Prepare(elem, 0, selected, missing);
    response->Listed = true;
    ASSERT_EQ(static_cast<int>(selected.size()), Wave1 + Wave2);
    EXPECT_EQ(std::count(selected.begin(), selected.end(), 1), Wave1 + Wave2);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 1), 0);
}

// ---------------------------------------------------------------------------------------
// Grid filter

class GridFilterFixture : public GenElems {
protected:
    // A cell on the record set with the elements (references kept by the test) and, unless
    // told otherwise, a statistic element.
    struct TCell {
        // The order of the members matters: the cell keeps a pointer to the data basis, and
        // members are destroyed in reverse order, so the basis outlives the cell.
        TMURDataBasedOn BasedOn;
        TMURRes Res;
        std::vector<std::unique_ptr<TMURResElem>> Owned;
        TCell(int recset) : BasedOn(Survey->GetRecset(recset)), Res(Survey) { Res.SetDataBasedOn(&BasedOn); }
        // The cell's list gets a reference while Owned holds the element. The returned pointer
        // stays valid when more elements are added, since a growing vector moves the unique_ptr
        // and not the element. The order of the calls is the order in the cell's list.
        TMURResElem* Add(std::unique_ptr<TMURResElem> elem)
        {
            Res.Elems().AddRef(elem.get());
            Owned.push_back(std::move(elem));
            return Owned.back().get();
        }
    };

    // Axis 0 holds the brands and axis 1 the ratings. The response number serves both to find the
    // response on the axis and as the element's index, and it counts from 0.
    static std::unique_ptr<TMURResVarVal> AxisElem(TMURPar* par, int axis, int response)
    {
        TMUZQuestion* brands = Question("brands");
        TMUZResponseAxis* a = brands->Axes().GetItem(axis);
        return std::make_unique<TMURResVarVal>(Survey, a->Responses().GetResponse(response), a, brands, response,
                                               par);
    }
};

TEST_F(GridFilterFixture, EveryCellOfTheBrandGridLeavesItsRecords)
{
    TMaskPar parent(Survey);
    TGridPar rows(Survey), cols(Survey);
    // Rows and columns are two parameters over one parent, which is how the two halves of a split
    // grid question are set up here. Each supplies one axis, and a grid cell needs an element from
    // both.
    rows.ParentPar = &parent;
    cols.ParentPar = &parent;
    TMUZQuestion* brands = Question("brands");
    ASSERT_NE(brands, nullptr);
    ASSERT_EQ(brands->Axes().Count(), 2);
    // The order must match the responses of the brand axis, because the brand number picks both
    // the column and the axis element.
    const char* columns[] = {"rate_alfa", "rate_beta", "rate_gamma"};
    TMUZStat* stat = Survey->Info()->StatList().GetItem(0);
    for (int recset = 0; recset < 2; ++recset)
        for (int excludeMissing = 0; excludeMissing < 2; ++excludeMissing)
            for (int brand = 0; brand < 3; ++brand) {
                const TDynDoubleArr values = Column(columns[brand], recset);
                for (int rating = 0; rating < 5; ++rating) {
                    SCOPED_TRACE(std::string(columns[brand]) + " = " + std::to_string(rating + 1) + " in record set " +
                                 std::to_string(recset) + (excludeMissing ? ", missing excluded" : ""));
                    TCell cell(recset);
                    cell.Res.ExcludeSysMis = excludeMissing != 0;
                    cell.Add(std::make_unique<TMURResStat>(Survey, stat, 0, nullptr));
                    // Rows on the brand axis, columns on the rating axis: the element of the
                    // second axis comes first in the list.
                    TMURResElem* col = cell.Add(AxisElem(&cols, 1, rating));
                    cell.Add(AxisElem(&rows, 0, brand));
                    const std::size_t n = values.size();
                    // The call narrows flags that begin with all records selected, none missing
                    // and all in the base, so a record it leaves alone shows up as 1, 0, 1.
                    TDynByteArr flags(n, 1), missing(n, 0), base(n, 1);
                    bool removed = false;
                    // Only the column element is passed, yet the expected flags depend on the
                    // brand too: the filter has to find the row element in the cell's list by
                    // itself.
                    cell.Res.ApplyLayerElem(flags, missing, removed, recset, cell.Res.Elems(), *col, &base);
                    int mismatches = 0;
                    bool anyMissing = false;
                    for (std::size_t i = 0; i < n; ++i) {
                        const bool noData = IsMissing(values[i]);
                        anyMissing = anyMissing || noData;
                        // Rating positions count from 0 and codes from 1, so rating 3 expects the
                        // value 4. A record without data is never selected. With missing excluded
                        // it expects flag 0, missing 1 and base 0; otherwise flag 0, missing 0 and
                        // base 1, so it stays in the base.
                        const bool expectFlag = !noData && values[i] == rating + 1;
                        const bool expectMissing = excludeMissing && noData;
                        if (flags[i] != expectFlag || missing[i] != expectMissing ||
                            base[i] != (expectMissing ? 0 : 1))
                            ++mismatches;
                    }
                    EXPECT_EQ(mismatches, 0);
                    EXPECT_GT(std::count(flags.begin(), flags.end(), 1), 0);
                    // Records count as removed only when missing ones are excluded and the column
                    // really has some. A record with another rating is filtered out but does not
                    // set this.
                    EXPECT_EQ(removed, excludeMissing && anyMissing);
                    EXPECT_FALSE(cell.Res.NotDefined && cell.Res.Value == MUZUndefinedValue);
                }
            }
}

TEST_F(GridFilterFixture, IncompleteOrUnstatedGridCells)
{
    TMaskPar parent(Survey);
    TGridPar rows(Survey), cols(Survey);
    rows.ParentPar = &parent;
    cols.ParentPar = &parent;
    TMUZStat* stat = Survey->Info()->StatList().GetItem(0);
    const std::size_t n = static_cast<std::size_t>(Wave1 + Wave2);
    // Applied is the expected return value of GridFilter, and NotDefined the expected state of the
    // cell afterwards. The two are independent: a row alone without margins returns false and
    // leaves the cell undefined, whereas a missing statistic returns true and does the same.
    struct TCase {
        const char* Name;
        bool WithColumn, WithStat, NoMargins;
        bool Applied, NotDefined;
    };
    const TCase cases[] = {
        {"row only, no margins", false, true, true, false, true},
        {"row only, with margins", false, true, false, false, false},
        {"no statistic", true, false, false, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCell cell(0);
        // Cleared first, so that a value of true after the call can only come from the steps
        // below.
        cell.Res.NotDefined = false;
        if (c.WithStat)
            cell.Add(std::make_unique<TMURResStat>(Survey, stat, 0, nullptr));
        cell.Add(AxisElem(&rows, 0, 1));
        if (c.WithColumn)
            cell.Add(AxisElem(&cols, 1, 2));
        TDynByteArr flags(n, 1), missing(n, 0);
        bool removed = false;
        EXPECT_EQ(GridFilter(cell.Res, cell.Res.Elems(), flags, removed, c.NoMargins, nullptr, missing), c.Applied);
        EXPECT_EQ(cell.Res.NotDefined, c.NotDefined);
        if (c.NotDefined) {
            EXPECT_EQ(cell.Res.Value, MUZUndefinedValue);
        }
        // Holds in all three cases, even where the filter returns true: a cell that cannot be
        // computed keeps its flags as they were.
        EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), static_cast<long>(n)) << "nothing filtered";
    }
}

TEST_F(GridFilterFixture, GridValuesOfTheSelectedBrand)
{
    TMaskPar parent(Survey);
    TGridPar rows(Survey), cols(Survey);
    rows.ParentPar = &parent;
    cols.ParentPar = &parent;
    TCell cell(0);
    TMURResElem* row = cell.Add(AxisElem(&rows, 0, 1));
    TDynDoubleArr values;
    cell.Res.NotDefined = false;
    // The result tells whether the element belongs to a grid, not whether values were found: with
    // the brand alone it is true, and the cell is marked undefined.
    EXPECT_TRUE(LoadGridValues(cell.Res, values, *Survey->GetRecset(0), *row));
    EXPECT_TRUE(cell.Res.NotDefined) << "the rating axis has no element";

    // The rating element makes the cell complete but does not filter the values: although the
    // fourth rating is chosen, a record that rated the brand 2 still gives 2.
    cell.Add(AxisElem(&cols, 1, 3));
    cell.Res.NotDefined = false;
    EXPECT_TRUE(LoadGridValues(cell.Res, values, *Survey->GetRecset(0), *row));
    EXPECT_FALSE(cell.Res.NotDefined);
    const TDynDoubleArr beta = Column("rate_beta", 0);
    ASSERT_EQ(values.size(), beta.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < beta.size(); ++i) {
        // An answer outside the ratings 1 to 5 is expected as missing, the same as no answer.
        const bool rated = !IsMissing(beta[i]) && beta[i] >= 1 && beta[i] <= 5;
        if (values[i] != (rated ? beta[i] : MUZMissingValue))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);

    // A question element without an axis is no grid element, so the call returns false even though
    // the cell itself holds a complete grid pair.
    TMURResVarVal plain(Survey, Question("sex")->Responses().GetResponse(0), nullptr, Question("sex"), 0, nullptr);
    EXPECT_FALSE(LoadGridValues(cell.Res, values, *Survey->GetRecset(0), plain));
}

// ---------------------------------------------------------------------------------------
// Element blocks

class ElemBlocks : public GenElems {
protected:
    // The elements of the blocks (followed by the selector's "end;"), read back.
    static std::vector<std::unique_ptr<TMURResElem>> ReadBack(const std::string& blocks, TQORMsgList& messages)
    {
        // The reader stops at the closing "end;" of the selector, which the written blocks lack,
        // so it is added here. The text is converted to UTF-8 for the scanner, and the first token
        // has to be fetched before reading starts.
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(Win1250ToUtf8(blocks + "end;\r\n"), &messages);
        scanner->NextToken();
        TMURResElemList elems(true);
        ReadDataInfoElems(elems, Survey, *scanner);
        std::vector<std::unique_ptr<TMURResElem>> result;
        // Taking the first element each time keeps the order of the blocks, which the tests rely
        // on when they compare by position. Ownership passes from the list to the result.
        while (elems.Count() > 0)
            result.emplace_back(static_cast<TMURResElem*>(elems.Extract(0).release()));
        return result;
    }
    static std::string Messages(const TQORMsgList& messages)
    {
        std::string text;
        for (int i = 0; i < messages.Count(); ++i)
            text += messages.GetMsg(i)->GetText() + "\n";
        return text;
    }
};

TEST_F(ElemBlocks, EveryRegisteredClassRoundTrips)
{
    TMUZQuestion* sex = Question("sex");
    TMUZQuestion* brands = Question("brands");
    TMUZQuestion* tvhours = Question("tvhours");
    TMUZResponseAxis* rating = brands->Axes().GetItem(1);
    TMUZWaveList& waves = *Survey->WaveList();
    TMUZStatList& stats = Survey->Info()->StatList();
    ASSERT_GE(stats.Count(), 2);

    // One group with an expression and one without: the second has to be written as "group =
    // all;", and the two must not compare equal after reading.
    TMURGroup target(Survey, nullptr);
    {
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>("sex = female;", &msgs);
        scanner->NextToken();
        target.Expr().ReadExpr(*scanner, Survey);
        ASSERT_NE(target.Expr().Root(), nullptr) << Messages(msgs);
    }
    TMURGroup allCases(Survey, nullptr);

    // The checks at the end use positions in this list: 3 is the code element, 4 and 5 are the
    // groups, and 7 and 8 the first two base options. Positions 12 and 13 are the two
    // TMURResElemOpt elements only when the base loop adds four, so an element inserted earlier
    // shifts them all.
    std::vector<std::unique_ptr<TMURResElem>> elems;
    // The waves are added in reverse, so the expected text "w2, w1" shows that the order of adding
    // is kept and not the order of the survey.
    auto both = std::make_unique<TMURResWaves>(Survey, waves.GetItem(1), -1, nullptr);
    both->AddWave(waves.GetItem(0));
    elems.push_back(std::move(both));
    elems.push_back(std::make_unique<TMURResVarVal>(Survey, sex->Responses().GetResponse(1), nullptr, sex, 1, nullptr));
    elems.push_back(std::make_unique<TMURResVarVal>(Survey, rating->Responses().GetResponse(4), rating, brands, 4,
                                                    nullptr));
    // As a double the sum is 0.30000000000000004, not 0.3. A code written with too few decimals
    // would come back as a different number.
    const double oddCode = 0.1 + 0.2;
    elems.push_back(std::make_unique<TMURResVarValCode>(Survey, true, oddCode, tvhours->Responses().GetResponse(0),
                                                        nullptr, tvhours, 0, nullptr));
    elems.push_back(std::make_unique<TMURResGroup>(Survey, &target, 0, nullptr));
    elems.push_back(std::make_unique<TMURResGroup>(Survey, &allCases, 1, nullptr));
    elems.push_back(std::make_unique<TMURResStat>(Survey, stats.GetItem(1), 0, nullptr));
    for (std::uint8_t opt = MURBaseOpt_Result; opt <= MURBaseOpt_Recset; ++opt)
        elems.push_back(std::make_unique<TMURResBase>(Survey, opt, opt, nullptr));
    elems.push_back(std::make_unique<TMURResMargins>(Survey));
    elems.push_back(std::make_unique<TMURResElemOpt>(Survey, 0, nullptr));
    elems.push_back(std::make_unique<TMURResElemOpt>(Survey, 1, nullptr));

    std::string blocks;
    for (const auto& elem : elems)
        elem->WriteDef(blocks, 0);
    EXPECT_NE(blocks.find("group = all;"), std::string::npos) << blocks;
    EXPECT_NE(blocks.find("waveList = w2, w1;"), std::string::npos) << blocks;
    // Index 1 is left out of the text, although several elements above have it. A block that
    // states no index is read back with index 1, as the test of unresolved names checks.
    EXPECT_EQ(blocks.find("parentParIndex = 1;"), std::string::npos) << blocks;

    TQORMsgList msgs;
    const auto back = ReadBack(blocks, msgs);
    EXPECT_EQ(msgs.Count(), 0) << Messages(msgs);
    ASSERT_EQ(back.size(), elems.size()) << blocks;
    for (std::size_t i = 0; i < elems.size(); ++i) {
        SCOPED_TRACE(elems[i]->ClassType().Name);
        // Class descriptions are compared by address. This must hold before the casts further
        // down, which do not check the type themselves.
        ASSERT_EQ(&back[i]->ClassType(), &elems[i]->ClassType());
        // Compared from both sides, since each element decides by its own rule and one direction
        // could hold without the other.
        EXPECT_TRUE(back[i]->TableDataInfo_ComparePrivate(*elems[i]));
        EXPECT_TRUE(elems[i]->TableDataInfo_ComparePrivate(*back[i]));
        // The copy through the registry keeps the definition too.
        auto made = elems[i]->ClassType().CreateFrom(Survey, elems[i].get());
        EXPECT_TRUE(made->TableDataInfo_ComparePrivate(*elems[i]));
    }
    const auto& code = static_cast<const TMURResVarValCode&>(*back[3]);
    // Compares the bits, so even a difference in the last digit fails.
    EXPECT_EQ(std::memcmp(&code.Code, &oddCode, sizeof oddCode), 0);
    // The element was created with the mark set, but neither reading nor copying keeps it, and the
    // comparisons above still hold. It is therefore not part of the definition.
    EXPECT_FALSE(code.FirstCode);
    EXPECT_FALSE(static_cast<const TMURResVarValCode&>(
                     *elems[3]->ClassType().CreateFrom(Survey, elems[3].get())).FirstCode);
    // Unequal neighbours stay unequal.
    EXPECT_FALSE(back[4]->TableDataInfo_ComparePrivate(*back[5]));
    EXPECT_FALSE(back[7]->TableDataInfo_ComparePrivate(*back[8]));
    EXPECT_FALSE(back[12]->TableDataInfo_ComparePrivate(*back[13]));
}

TEST_F(ElemBlocks, UnresolvedNamesAreReportedAndSkipped)
{
    // The expected messages are English texts, so the language is fixed for the whole test.
    ScopedLanguage english("enu");
    struct TCase {
        const char* Name;
        std::string Block;
        std::string Message; // empty: none
        std::function<void(const TMURResElem&)> Check;
    };
    const std::vector<TCase> cases = {
        {"base in capitals", "def dataInfoBase base = BASEW; end;", "",
         [](const TMURResElem& e) { EXPECT_EQ(static_cast<const TMURResBase&>(e).BaseOpt, MURBaseOpt_BaseW); }},
        {"unknown base", "def dataInfoBase base = nw; end;", "Base option (ID: nw) not recognized or not allowed.",
         [](const TMURResElem& e) { EXPECT_EQ(static_cast<const TMURResBase&>(e).BaseOpt, MURBaseOpt_Result); }},
        {"unknown wave", "def dataInfoWaves waveList = w1, w9, W2; end;", "Wave (ID: w9) not found.",
         [](const TMURResElem& e) {
             // The unknown w9 is dropped and the waves around it stay. W2 finds w2, so IDs match
             // without regard to case.
             const TMUZWaveList* waves = e.GetWaves();
             ASSERT_EQ(waves->Count(), 2);
             EXPECT_EQ(waves->GetItem(1)->GetID(), "w2");
         }},
        {"unknown question", "def dataInfoQuestion question = nosuch; response = male; end;",
         "Question with (ID: nosuch) not found.",
         [](const TMURResElem& e) {
             // A response is looked up within its question, so with the question unknown both stay
             // null, although male exists in the survey.
             const auto& v = static_cast<const TMURResVarVal&>(e);
             EXPECT_EQ(v.Question, nullptr);
             EXPECT_EQ(v.Response, nullptr);
         }},
        {"unknown response", "def dataInfoQuestionCode question = sex; response = other; code = $000000000000F03F; end;",
         "Response (ID: other) not found in question (ID: sex).",
         [](const TMURResElem& e) {
             const auto& v = static_cast<const TMURResVarValCode&>(e);
             EXPECT_NE(v.Question, nullptr);
             EXPECT_EQ(v.Response, nullptr);
             // The code is stored as the eight bytes of the double, lowest first: 1.0 is
             // 3FF0000000000000, written 000000000000F03F. It is read even though the response was
             // not found.
             EXPECT_EQ(v.Code, 1.0);
         }},
        {"unknown statistic", "def dataInfoStat stat = nosuch; end;", "Statistic (ID: nosuch) not found or not allowed.",
         [](const TMURResElem& e) { EXPECT_EQ(static_cast<const TMURResStat&>(e).StatKind, nullptr); }},
        {"group without its key", "def dataInfoGroup end;", "",
         [](const TMURResElem& e) { EXPECT_EQ(e.Group()->Expr().Root(), nullptr); }},
        {"optimisation item without index", "def dataInfooptimization end;", "",
         [](const TMURResElem& e) { EXPECT_EQ(e.GetIndex(), 1); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TQORMsgList msgs;
        const auto back = ReadBack(c.Block, msgs);
        // A name that cannot be resolved leaves a gap in the element but does not drop it; each
        // block still gives one element.
        ASSERT_EQ(back.size(), 1u);
        c.Check(*back[0]);
        // A message is searched for as part of the text. An empty one means that nothing may be
        // reported, except for the group without its key, where at least one message is required
        // but its wording is left open.
        if (!c.Message.empty())
            EXPECT_NE(Messages(msgs).find(c.Message), std::string::npos) << Messages(msgs);
        else if (std::string(c.Name) == "group without its key")
            EXPECT_GE(msgs.Count(), 1);
        else
            EXPECT_EQ(msgs.Count(), 0) << Messages(msgs);
    }
}

TEST_F(ElemBlocks, SameBlockAndTranspose)
{
    TMUZQuestion* sex = Question("sex");
    TMUZQuestion* region = Question("region");
    TMURResVarVal male(Survey, sex->Responses().GetResponse(0), nullptr, sex, 0, nullptr);
    TMURResVarValCode female(Survey, false, 2, sex->Responses().GetResponse(1), nullptr, sex, 1, nullptr);
    TMURResVarVal north(Survey, region->Responses().GetResponse(0), nullptr, region, 0, nullptr);
    TMURResVar heading(Survey, nullptr, sex, 0, nullptr);
    // Elements belong to one block when they share the question, even if their classes differ, as
    // with a response and a code. A heading belongs to none, not even its own.
    EXPECT_TRUE(male.IsSameBlock(&female));
    EXPECT_FALSE(male.IsSameBlock(&north));
    EXPECT_FALSE(heading.IsSameBlock(&heading));
    EXPECT_TRUE(heading.IsHeading());
    EXPECT_TRUE(heading.IsCaptionOnly());
    // A reference has to be seen through to the element it points at, so it counts as part of the
    // same block.
    TMURResElemRef ref(Survey, &female);
    EXPECT_TRUE(male.IsSameBlock(&ref));

    // A kind with a transposed class turns into the survey's kind of that class.
    TMUZStatList& stats = Survey->Info()->StatList();
    int transposable = 0;
    for (int i = 0; i < stats.Count(); ++i) {
        TMUZStat* kind = stats.GetItem(i);
        TMURResStat elem(Survey, kind, 0, nullptr);
        elem.Transpose();
        const TMUZStatClass* transposed = kind->GetTransposedClass();
        // There are two ways to get null: the kind has no transposed class, or the survey has no
        // kind of that class. In both the element must keep the kind it had.
        TMUZStat* expected = transposed ? stats.FindByClass(*transposed) : nullptr;
        EXPECT_EQ(elem.StatKind, expected ? expected : kind) << kind->GetID();
        transposable += expected ? 1 : 0;
    }
    // Makes sure that at least one kind really was exchanged; otherwise the loop would also pass
    // if Transpose did nothing.
    EXPECT_GT(transposable, 0);
}

} // namespace
