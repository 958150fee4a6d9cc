/*
 * Checks reading of the weight section, look-ups and names of weights, the weight vectors computed
 * for a record set, and filling of a combo box. The vector tests place columns in memory and
 * connect respondents to panels through fixed record ranges. Selecting a weight for a target
 * record set then reads the column from its own set and carries it across the joins. The weight
 * list keeps the result, its length and its total, which the tests read afterwards, so selecting
 * comes before asking for the vector.
 */
#include "datakit/weights.h"

#include "datakit/datakit_messages.h"
#include "datakit/environ.h"
#include "datakit/storage/panel_join.h"
#include "datakit/storage/recsets.h"
#include "datakit/undefined_values.h"
#include "deflang/def_scanner.h"

#include "support/lang_fixture.h"
#include "support/msg_dump.h"
#include "support/read_text.h"
#include "support/stub_survey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

// Short name so that missing values fit into the tables of weights below.
constexpr double M = MUZMissingValue;

// ---------------------------------------------------------------------------------------
// Fixtures

// A survey with its own languages (Polish and English, English current) that answers the
// record sets and joins it is given.
// The stub survey with the record sets and joins a test sets.
class TJoinSurvey : public TStubSurvey {
public:
    const TMUBRecsetList* GetRecsets() const override { return Recsets; }
    const TMUBRespInPanels* GetRespInPanels(int index) const override
    {
        // Uses find because operator[] would insert an entry and cannot be used in a const method.
        // A null result means that the panel has no join to the respondents.
        auto it = Joins.find(index);
        return it == Joins.end() ? nullptr : it->second.get();
    }

    // Not owned, and null until a fixture sets it.
    const TMUBRecsetList* Recsets = nullptr;
    // Keyed by the panel's position in the record set list: 1 and 2 in the tests below, as 0 is
    // the respondents.
    std::map<int, std::unique_ptr<TMUBRespInPanels>> Joins;
};

// A record set whose columns are held in memory; it counts the columns read.
class TMemRecset : public TMUBRecset {
public:
    TMemRecset(std::string id, std::int32_t recCount) : TMUBRecset(nullptr), RecCount(recCount)
    {
        ID = std::move(id);
    }
    // Fills the caller's vector without resizing it and stops at the shorter of the two. A column
    // that was not set up makes at() throw, so a wrong column name fails loudly. The call is
    // counted before the look-up.
    void ReadColumn(const std::string& name, TDynDoubleArr& values) override
    {
        ++Reads;
        const TDynDoubleArr& column = Columns.at(name);
        for (std::size_t i = 0; i < values.size() && i < column.size(); ++i)
            values[i] = column[i];
    }
    std::int32_t GetRecCount() const override { return RecCount; }

    std::int32_t RecCount;
    std::map<std::string, TDynDoubleArr> Columns;
    int Reads = 0;
};

// A join with the ranges given.
class TFixedJoin : public TMUBRespInPanels {
public:
    // Ranges hold the first and last record of each respondent, in respondent order and both
    // included. A last below the first means no records: {5, 4} is empty.
    TFixedJoin(const TMUBRecsetList* recsets, std::int32_t panel, TMUBCaseRangeArr ranges)
        : TMUBRespInPanels(recsets, panel)
    {
        Ranges_ = std::move(ranges);
    }
};

// Respondents and two panels of the survey.
struct TPanelSurvey {
    // Comes first because the record sets and weights below receive its address in their
    // initialisers, and it has to outlive both.
    TJoinSurvey Survey;
    TMUBRecsetList Recsets{&Survey};
    // These three point into Recsets, which owns the sets.
    TMemRecset* Resp;
    TMemRecset* PanelA;
    TMemRecset* PanelB;
    TMUZWeightList Weights{&Survey};

    TPanelSurvey(std::int32_t respCount, std::int32_t aCount, std::int32_t bCount)
    {
        // The order fixes the positions that joins and test tables use: 0 respondents, 1 panel a,
        // 2 panel b.
        Resp = Add("resp", respCount);
        PanelA = Add("pa", aCount);
        PanelB = Add("pb", bCount);
        // Without this the survey would answer null when asked for its record sets.
        Survey.Recsets = &Recsets;
    }
    TMemRecset* Add(const std::string& id, std::int32_t count)
    {
        // AddNew takes ownership and returns the stored object. The cast gives back the type that
        // was just created, so tests can reach its columns and read counter.
        return static_cast<TMemRecset*>(Recsets.AddNew(std::make_unique<TMemRecset>(id, count)));
    }
    void Join(int panel, TMUBCaseRangeArr ranges)
    {
        // Joining the same panel again replaces the earlier ranges.
        Survey.Joins[panel] = std::make_unique<TFixedJoin>(&Recsets, panel, std::move(ranges));
    }
    // A weight on the column text ("w.pa": column w of panel pa).
    TMUZWeight* AddWeight(const std::string& id, const std::string& column)
    {
        auto weight = std::make_unique<TMUZWeight>(&Survey);
        weight->ID = id;
        // Resp serves as the fallback set: "w" becomes column w of the respondents, while "w.pa"
        // is found in panel a. The panels must therefore be in the list before a weight is added.
        weight->SetColumn(std::make_unique<TMUBRecsetCol>(&Recsets, column, Resp));
        return Weights.AddNew(std::move(weight));
    }
};

// The weights as id(population)[column.recset].
std::string DumpWeights(const TMUZWeightList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        const TMUZWeight* w = list.GetItem(i);
        if (!s.empty())
            s += ' ';
        // A weight without a column shows as "off" even when the text gave it an identifier. The
        // cast drops any fraction of the population, so 30000000 prints without decimals.
        s += w->GetID() + "(" + std::to_string(static_cast<long long>(w->Population)) + ")";
        if (w->Column())
            s += "[" + w->Column()->Name() + "." + w->Column()->Recset()->ID + "]";
    }
    return s;
}

struct TReadResult {
    TQORMsgList Msgs;
    bool Stopped = false;
};

// Reads a "weights" section body (the text after "def weights") into the list.
std::unique_ptr<TReadResult> ReadWeightsText(TMUZWeightList& list, const TMUBRecsetList& recsets,
                                             const std::string& text)
{
    auto result = std::make_unique<TReadResult>();
    // The record sets are handed over so that a column text such as "pw.tvpanel" can be resolved
    // while reading.
    result->Stopped = ReadText(text, result->Msgs,
                               [&](TMUVScanner& scanner) { list.ReadSection(scanner, MakeTextPos(1, 1, 1), &recsets); });
    return result;
}

// ---------------------------------------------------------------------------------------
// Reading

TEST(ReadWeights, KeysBlocksAndMessages)
{
    struct Case {
        const char* what;
        const char* text;
        const char* weights;
        const char* msgs;
    };
    // Order matters for the population: it belongs to the entry that noWeight creates, so a value
    // given earlier is lost and the dump shows off(0). Missing keys are reported just past the
    // "end;" of the weight: in "def weight end; end;" that is column 16. A repeated identifier is
    // reported one place earlier, at the ";" itself, and the second weight is stored as "w" too.
    // Faulty weights remain in the list.
    const Case cases[] = {
        {"no-weighting entry with its population, then a weight",
         "  noWeight = 1; population = 30000000;\r\n"
         "  def weight id = wpop; name = \"<PLK>Waga<ENU>Weight\"; column = weight; "
         "population = 30000000; end;\r\nend;\r\n",
         "off(30000000) wpop(30000000)[weight.resp]", ""},
        {"population before noWeight is dropped", "population = 5; noWeight = 1; end;", "off(0)",
         ""},
        {"noWeight = 0 adds nothing", "noWeight = 0; end;", "", ""},
        {"column of a panel", "def weight id = w; name = \"W\"; column = pw.tvpanel; end; end;",
         "w(0)[pw.tvpanel]", ""},
        {"a later column replaces the earlier one",
         "def weight id = w; name = \"W\"; column = a; column = b.tvpanel; end; end;",
         "w(0)[b.tvpanel]", ""},
        {"weight without column: reported at the end of its last token, looked up as off",
         "def weight id = w; name = \"W\"; end; end;", "off(0)", "ColNotDefined@1:36"},
        {"empty block: every missing key reported",
         "def weight end; end;", "off(0)",
         "IDNotDefined@1:16 NameNotDefined@1:16 ColNotDefined@1:16"},
        {"repeated identifier: reported at the last token, both kept",
         "def weight id = w; name = \"A\"; column = a; end;\n"
         "def weight id = W; name = \"B\"; column = b; end; end;",
         "w(0)[a.resp] w(0)[b.resp]", "IDNotUnique@2:47"},
        {"a block inside a weight is skipped",
         "def weight id = w; def x a = 1; end; name = \"W\"; column = c; end; end;",
         "w(0)[c.resp]", "UnexpectedDef@1:20"},
        {"unknown key in a weight",
         "def weight id = w; colour = 1; name = \"W\"; column = c; end; end;",
         "w(0)[c.resp]", "UnknownKey@1:20"},
        {"unknown block and unknown key in the section",
         "def wave id = x; end; foo = 1; noWeight = 1; end;", "off(0)",
         "UnknownKey@1:1 UnknownKey@1:23"},
        {"missing \";\" after the section's end", "end", "", "InstrSepExpected@1:4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPanelSurvey s(0, 0, 0);
        // Renames panel a so that the texts can refer to "tvpanel". This has to happen before
        // reading, when columns are matched to record sets.
        s.Recsets.Item(1)->ID = "tvpanel";
        auto r = ReadWeightsText(s.Weights, s.Recsets, c.text);
        EXPECT_FALSE(r->Stopped);
        EXPECT_EQ(DumpWeights(s.Weights), c.weights);
        EXPECT_EQ(DumpMsgs(r->Msgs), c.msgs);
    }
}

TEST(ReadWeights, EndOfTextIsFatalAndStillChecksTheOpenWeight)
{
    TPanelSurvey s(0, 0, 0);
    auto r = ReadWeightsText(s.Weights, s.Recsets, "def weight id = w;");
    EXPECT_TRUE(r->Stopped);
    // The text has 18 characters, so everything is reported at 1:19. The fatal message comes
    // first, followed by the keys the open weight still lacks.
    EXPECT_EQ(DumpMsgs(r->Msgs), "UnexpectedEOF@1:19 NameNotDefined@1:19 ColNotDefined@1:19");
    EXPECT_EQ(s.Weights.Count(), 1);
}

// ---------------------------------------------------------------------------------------
// Look-ups and names

TEST(WeightList, LookUpsAndPanelWeights)
{
    TPanelSurvey s(0, 0, 0);
    EXPECT_FALSE(s.Weights.HasNoWeightEntry());
    s.Weights.AddNoWeight();
    s.AddWeight("wr", "w");
    EXPECT_TRUE(s.Weights.HasNoWeightEntry());
    // The list holds two entries, but the one without weighting is not counted.
    EXPECT_EQ(s.Weights.CountWeightings(), 1);
    EXPECT_EQ(s.Weights.FindByID("OFF"), s.Weights.GetItem(0));
    EXPECT_EQ(s.Weights.FindByID("WR"), s.Weights.GetItem(1));
    EXPECT_EQ(s.Weights.FindByID("x"), nullptr);
    EXPECT_FALSE(s.Weights.HasPanelWeight());
    // A column in a panel is what makes the difference; the weight before it lies in the
    // respondents and did not count.
    s.AddWeight("wp", "w.pa");
    EXPECT_TRUE(s.Weights.HasPanelWeight());
}

TEST(Weight, Names)
{
    TJoinSurvey survey;
    TMUBRecsetList recsets(&survey);
    TMUZWeight off(&survey);
    // Set on purpose although it must not show: an entry without a column displays the
    // application's text instead.
    off.Name = "<PLK>Nazwa<ENU>Name";
    TMUZWeight real(&survey);
    real.ID = "w";
    real.Name = "<PLK>Waga<ENU>Weight";
    real.SetColumn(std::make_unique<TMUBRecsetCol>(&recsets, "w", nullptr));
    {
        ScopedLanguage lang("enu");
        EXPECT_EQ(off.GetName(), "no weight");
        EXPECT_FALSE(off.IsWeighting());
        EXPECT_TRUE(real.IsWeighting());
    }
    {
        // The no-weighting text follows the application, a weight's name the survey.
        ScopedLanguage lang("plk");
        EXPECT_EQ(off.GetName(), "bez ważenia");
        EXPECT_EQ(real.GetName(), "Weight");
    }
}

// ---------------------------------------------------------------------------------------
// Weight vectors

TEST(SelectWeight, AcrossJoinsWithMissingWeights)
{
    // Except when respondents are weighted by their own column, results are scaled so that
    // positive weights average 1. Panel weights {1, 2, 3, 4, 6} give respondent means 2, 5 and 0;
    // the positive ones average 3.5, hence 4/7, 10/7 and 0. From panel a to panel b, {2, 4, 6, 1,
    // 3} gives means 4, 2 and 0, spread over b's records as 4, 2, 2, 0. Their positive average is
    // 8/3, which leaves 1.5, 0.75, 0.75, 0.
    struct Case {
        const char* what;
        const char* column;    // the weight's column
        int target;            // the record set analysed: 0 respondents, 1 panel a, 2 panel b
        TDynDoubleArr values;  // the column's values
        TDynDoubleArr expected;
    };
    // Respondents 0..2; panel a: respondent 0 has records 0..2, respondent 1 records 3..4,
    // respondent 2 none; panel b: respondent 0 has record 0, respondent 1 records 1..2,
    // respondent 2 record 3.
    const Case cases[] = {
        {"respondent weights on the respondents: read as they are", "w", 0, {2, 0, 3},
         {2, 0, 3}},
        {"a missing respondent weight counts 0", "w", 0, {2, M, 3}, {2, 0, 3}},
        {"respondent weights on a panel: repeated, positive ones averaging 1", "w", 1,
         {2, 0, 5}, {1, 1, 1, 0, 0}},
        {"a missing respondent weight reaches its panel records as 0", "w", 1, {M, 4, 5},
         {0, 0, 0, 1, 1}},
        {"panel weights on the respondents: the mean of each respondent's records", "w.pa", 0,
         {1, 2, 3, 4, 6}, {4 / 7.0, 10 / 7.0, 0}},
        {"missing panel weights count 0 before they are summed", "w.pa", 0,
         {M, M, 3, M, 4}, {2 / 3.0, 4 / 3.0, 0}},
        {"all panel weights of a respondent missing", "w.pa", 0, {M, M, M, 2, 2}, {0, 1, 0}},
        {"one panel's weights on another, through the respondents", "w.pa", 2,
         {2, 4, 6, 1, 3}, {1.5, 0.75, 0.75, 0}},
        {"missing weights of one panel reach another as 0", "w.pa", 2,
         {M, M, M, M, M}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPanelSurvey s(3, 5, 4);
        // The last range ends before it starts, so respondent 2 has no records in panel a and gets
        // weight 0 from it.
        s.Join(1, {{0, 2}, {3, 4}, {5, 4}});
        s.Join(2, {{0, 0}, {1, 2}, {3, 3}});
        TMUZWeight* weight = s.AddWeight("w", c.column);
        // The set that holds the column, which may differ from the target. Its values and its read
        // counter are the ones that matter here.
        auto* source = static_cast<TMemRecset*>(weight->Column()->Recset());
        source->Columns["w"] = c.values;
        const TMUBRecset* target = s.Recsets.GetItem(c.target);
        s.Weights.SelectWeight(weight, target);
        EXPECT_EQ(source->Reads, 1) << "the weight column is read once";
        ASSERT_NE(s.Weights.Weights(), nullptr);
        const TDynDoubleArr& got = *s.Weights.Weights();
        // Fatal on failure, because the loop below uses one index for both vectors.
        ASSERT_EQ(got.size(), c.expected.size());
        double total = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.expected[i], 1e-12) << "record " << i;
            total += c.expected[i];
        }
        EXPECT_EQ(s.Weights.WeightsCount(), target->GetRecCount());
        // With no positive weight at all there is nothing to average, and dividing by that would
        // give NaN. The case with only missing weights expects a plain 0.
        EXPECT_TRUE(std::isfinite(s.Weights.WeightsTotal()));
        EXPECT_NEAR(s.Weights.WeightsTotal(), total, 1e-12);
    }
}

TEST(SelectWeight, WithoutColumnRecordsOrJoin)
{
    TPanelSurvey s(3, 0, 2);
    TMUZWeight* off = s.Weights.AddNoWeight();
    s.Weights.SelectWeight(off, s.Resp);
    ASSERT_NE(s.Weights.Weights(), nullptr);
    // Without a column each record weighs 1, so the total equals the number of respondents.
    EXPECT_EQ(*s.Weights.Weights(), (TDynDoubleArr{1, 1, 1}));
    EXPECT_EQ(s.Weights.WeightsTotal(), 3);

    // A record set without records has no vector.
    s.Weights.SelectWeight(off, s.PanelA);
    EXPECT_EQ(s.Weights.Weights(), nullptr);
    EXPECT_EQ(s.Weights.WeightsCount(), 0);
    EXPECT_EQ(s.Weights.WeightsTotal(), 0);

    // Without a join the respondents' weights cannot reach the panel: all 0.
    TMUZWeight* w = s.AddWeight("w", "w");
    s.Resp->Columns["w"] = {1, 2, 3};
    // Panel b has two records but Join was never called for it, so the survey answers null for the
    // join.
    s.Weights.SelectWeight(w, s.PanelB);
    EXPECT_EQ(*s.Weights.Weights(), (TDynDoubleArr{0, 0}));
}

TEST(SelectWeight, DamagedJoinRangesStayInsideTheRecords)
{
    TPanelSurvey s(2, 3, 0);
    // Panel a has records 0 to 2. The ranges are cut to 0..1 and 2..2, giving means 1 and 4. Their
    // average is 2.5, hence 0.4 and 1.6.
    s.Join(1, {{-4, 1}, {2, 9}});
    TMUZWeight* w = s.AddWeight("w", "w.pa");
    s.PanelA->Columns["w"] = {1, 1, 4};
    s.Weights.SelectWeight(w, s.Resp);
    EXPECT_EQ(*s.Weights.Weights(), (TDynDoubleArr{0.4, 1.6}));
}

TEST(SelectWeight, CachedVectorOutlivesTheNextSelection)
{
    TPanelSurvey s(2, 0, 0);
    TMUZWeight* a = s.AddWeight("a", "a");
    TMUZWeight* b = s.AddWeight("b", "b");
    s.Resp->Columns["a"] = {1, 2};
    s.Resp->Columns["b"] = {5, 6};

    s.Weights.SelectWeight(a, s.Resp);
    // Takes its own hold on the vector. The next selection must put a new vector in place and not
    // overwrite this one, which is checked after b is selected.
    const TMUZWeightVector held = s.Weights.Weights();
    s.Weights.SelectWeight(a, s.Resp);
    // The counter sits on the record set and covers both columns: 1 after a, 2 after b and 3 when
    // a is computed again. Only the latest pair of weight and record set is remembered.
    EXPECT_EQ(s.Resp->Reads, 1) << "the same pair is computed once";
    EXPECT_EQ(s.Weights.Weights(), held);

    s.Weights.SelectWeight(b, s.Resp);
    EXPECT_EQ(*held, (TDynDoubleArr{1, 2}));
    EXPECT_EQ(*s.Weights.Weights(), (TDynDoubleArr{5, 6}));
    EXPECT_EQ(s.Weights.WeightsTotal(), 11);

    s.Weights.SelectWeight(a, s.Resp);
    EXPECT_EQ(s.Resp->Reads, 3) << "another pair in between computes afresh";
}

// ---------------------------------------------------------------------------------------
// Views

class TRecordingCombo : public TMUZComboBoxSink {
public:
    void Clear() override { Items.clear(); }
    void AddItem(const std::string& text, TMUZSimpleDataObject*) override { Items.push_back(text); }
    int Count() const override { return static_cast<int>(Items.size()); }
    void SetItemIndex(int index) override { ItemIndex = index; }
    void SetDropDownCount(int count) override { DropDown = count; }
    int TextWidth(const std::string& text) const override
    {
        // Ten units per byte, so the expected widths can be worked out by hand: "Wgt" is 30 wide.
        return 10 * static_cast<int>(text.size());
    }
    int ScrollBarWidth() const override { return 17; }
    void SetWidth(int width) override { Width = width; }

    // A leftover entry, so the item count is right only if the box is cleared before it is filled.
    std::vector<std::string> Items{"stale"};
    // -1 marks a value that FillComboBox has not set yet.
    int ItemIndex = -1, DropDown = -1, Width = -1;
};

TEST(WeightList, FillComboBoxLimitsItsWidth)
{
    struct Case {
        const char* name;
        bool includeFirst;
        int items;
        int width;
    };
    // The width is the widest text plus 17 for the scroll bar and 15 more, held between 100 and
    // 150. The last name has 25 characters: 250 + 17 + 15 = 282, cut to 150. Leaving out the first
    // entry drops "no weight", so one item remains.
    const Case cases[] = {
        {"Wgt", false, 1, 100},          // 30 + 17 + 15 below the lower limit
        {"Weight one", true, 2, 132},    // 100 + 17 + 15, wider than "no weight"
        {"A rather long weight name", false, 1, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text of the first entry follows the application's language, and its width counts
        // when that entry is included: "no weight" measures 90.
        ScopedLanguage lang("enu");
        TPanelSurvey s(0, 0, 0);
        s.Weights.AddNoWeight();
        s.AddWeight("w", "w")->Name = c.name;
        TRecordingCombo box;
        s.Weights.FillComboBox(box, c.includeFirst);
        EXPECT_EQ(box.Count(), c.items);
        EXPECT_EQ(box.Items.back(), c.name);
        EXPECT_EQ(box.ItemIndex, 0);
        // The drop-down is made just long enough to show each entry.
        EXPECT_EQ(box.DropDown, c.items);
        EXPECT_EQ(box.Width, c.width);
    }
}

} // namespace
