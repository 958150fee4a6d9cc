/*
 * Checks how a survey's data-based-on choices reach a combo box and a list view, and what a record
 * set answers when it has no data. The fill functions write through sink interfaces, so the fakes
 * here record what they are told and the tests read it back. Both fakes start with a stale entry,
 * which makes a fill that doesn't clear first fail. The language test opens a survey from a
 * temporary file and runs the same fills after each language switch.
 */
#include "parameters/analysis_recsets.h"

#include "datakit/environ.h"
#include "survey_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A combo box whose text is 7 pixels a character and whose scroll bar is 17 pixels wide.
class TFakeCombo : public TMURDataBasedOnComboSink {
public:
    void Clear() override { Items.clear(); }
    void AddItem(const std::string& text, TMURDataBasedOn* choice) override
    {
        // Only the raw pointer is kept, so the list of choices must outlive the combo. The tests
        // compare it with the list's own item, which proves identity and not just equal text.
        Items.emplace_back(text, choice);
    }
    int Count() const override { return static_cast<int>(Items.size()); }
    void SetItemIndex(int index) override { ItemIndex = index; }
    void SetDropDownCount(int count) override { DropDownCount = count; }
    int TextWidth(const std::string& text) const override { return 7 * static_cast<int>(text.size()); }
    int ScrollBarWidth() const override { return 17; }
    void SetWidth(int width) override { Width = width; }

    std::vector<std::pair<std::string, TMURDataBasedOn*>> Items{{"stale", nullptr}};
    int ItemIndex = -1;
    int DropDownCount = 0;
    int Width = 0;
};

// The names carry no language tags, so the text shown equals Name itself; the width cases rely on
// that when they count characters.
std::unique_ptr<TMURDataBasedOnList> Choices(const std::vector<std::string>& names)
{
    auto list = std::make_unique<TMURDataBasedOnList>();
    for (const std::string& name : names) {
        auto choice = std::make_unique<TMURDataBasedOn>(nullptr);
        choice->ID = name;
        choice->Name = name;
        list->AddNew(std::move(choice));
    }
    return list;
}

// "Respondents" has 11 characters: 7 * 11 + 17 + 15 = 109, inside the limits. One-character names
// give 39 and are raised to 100; the 32-character name gives 256 and is cut to 150.
struct TWidthCase {
    std::vector<std::string> Names;
    int Width;
};

class DataBasedOnCombo : public ::testing::TestWithParam<TWidthCase> {};

TEST_P(DataBasedOnCombo, FitsTheWidestNameWithinLimits)
{
    const auto owned = Choices(GetParam().Names);
    const TMURDataBasedOnList& list = *owned;
    TFakeCombo combo;
    FillDataBasedOnCombo(list, combo, 1);
    // Fatal on a mismatch, because the loop below indexes the combo's items by the list's count.
    ASSERT_EQ(combo.Count(), list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(combo.Items[i].first, list.Item(i)->Name);
        EXPECT_EQ(combo.Items[i].second, list.Item(i));
    }
    EXPECT_EQ(combo.ItemIndex, 1);
    EXPECT_GE(combo.DropDownCount, list.Count());
    EXPECT_EQ(combo.Width, GetParam().Width);
}

// Width = 7 * characters of the widest name + 17 + 15, clamped to 100..150.
INSTANTIATE_TEST_SUITE_P(
    Widths, DataBasedOnCombo,
    ::testing::Values(TWidthCase{{"A", "B"}, 100}, TWidthCase{{"Respondents", "TV viewing"}, 109},
                      TWidthCase{{"x", "A very long name of a record set"}, 150}));

class TFakeList : public TMURDataBasedOnListSink {
public:
    void Clear() override { Captions.clear(); }
    void AddItem(const std::string& caption, TMURDataBasedOn*) override { Captions.push_back(caption); }
    void SelectItem(int index) override { Selected = index; }
    void ScrollFocusedIntoView() override { Scrolled = true; }

    std::vector<std::string> Captions{"stale"};
    int Selected = -1;
    bool Scrolled = false;
};

TEST(DataBasedOnListView, ListsTheNamesAndShowsTheSelection)
{
    const auto list = Choices({"Respondents", "Panel"});
    TFakeList view;
    FillDataBasedOnListView(*list, view, 1);
    EXPECT_EQ(view.Captions, (std::vector<std::string>{"Respondents", "Panel"}));
    EXPECT_EQ(view.Selected, 1);
    EXPECT_TRUE(view.Scrolled);
}

// The choices are made when the survey opens; their names and infos follow a later switch of
// the survey's language, in the choice itself and in the lists that show the choices.
TEST(DataBasedOnLanguage, NamesFollowTheSurveysCurrentLanguage)
{
    TTempFolder folder;
    const std::string file = folder.File("s.wsv");
    TSurveyFileData data = SmallSurveyData(true);
    const std::string name = "name = \"<PLK>Respondenci<ENU>Respondents\";";
    // Placed right after the name, the info lands in the same record set definition. The blanks
    // around each language's text must be gone from what GetInfo returns.
    data.DefinitionText.insert(data.DefinitionText.find(name) + name.size(),
                               " info = \"<PLK> Jeden na osobę <ENU> One per person \";");
    WriteSurveyFile(file, data);
    TQORMsgList messages(100, 100);
    const std::unique_ptr<TMURSurvey> survey = OpenSurvey(file, messages);
    const TMURDataBasedOnList& choices = survey->DataBasedOnList();
    ASSERT_EQ(choices.Count(), 2);
    TMUZLangManager& lang = survey->Environ().LangManager();

    // The third case goes back to the first language, so a text kept from an earlier switch would
    // show up as a mismatch.
    const struct {
        const char* Language;
        std::vector<std::string> Names;
        std::string Info;
    } cases[] = {
        {"plk", {"Respondenci", "Panel"}, "Jeden na osobę"},
        {"enu", {"Respondents", "Panel"}, "One per person"},
        {"plk", {"Respondenci", "Panel"}, "Jeden na osobę"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        lang.SetLanguage(c.Language);
        std::vector<std::string> names;
        for (int i = 0; i < choices.Count(); ++i)
            names.push_back(choices.Item(i)->GetName());
        EXPECT_EQ(names, c.Names);
        EXPECT_EQ(choices.Item(0)->GetInfo(), c.Info);
        const auto copy = choices.Item(0)->CreateCopy();
        // The reference cast throws if the copy is of another class. A copy has to follow the
        // current language just as the choice in the list does.
        EXPECT_EQ(dynamic_cast<const TMURDataBasedOn&>(*copy).GetName(), c.Names[0]);

        TFakeCombo combo;
        FillDataBasedOnCombo(choices, combo, 0);
        std::vector<std::string> comboNames;
        for (const auto& item : combo.Items)
            comboNames.push_back(item.first);
        EXPECT_EQ(comboNames, c.Names);
        TFakeList view;
        FillDataBasedOnListView(choices, view, 0);
        EXPECT_EQ(view.Captions, c.Names);
    }
    // What the choice keeps is the survey's text in both languages, whatever is shown.
    EXPECT_EQ(choices.Item(0)->ID, "resp");
    EXPECT_EQ(choices.Item(0)->Name, "<PLK>Respondenci<ENU>Respondents");
}

// With three records and no data, both reads must size the empty arrays to three and fill them
// with the missing mark, whatever the column's name. With a block count of 0 even block 0 doesn't
// exist, and asking for it must give an empty range.
TEST(AnalysisRecset, WithoutDataEveryColumnIsMissing)
{
    TMURRecset recset(nullptr);
    recset.SetRecCount(3);
    recset.SetBlockCount(0);
    EXPECT_EQ(recset.GetColumnsMatching("*"), TDynStringArr{});
    TDynDoubleArr values;
    recset.ReadColumn("any", values);
    EXPECT_EQ(values, TDynDoubleArr(3, MUZColMissingValue));
    TDynByteArr bytes;
    recset.ReadByteColumnByName("any", bytes);
    EXPECT_EQ(bytes, TDynByteArr(3, MUZColMissingByte));
    EXPECT_EQ(recset.GetMaxBlockSize(), 0);
    EXPECT_TRUE(recset.GetBlockRange(0).Empty());
}

} // namespace
