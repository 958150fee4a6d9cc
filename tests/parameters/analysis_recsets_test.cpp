#include "parameters/analysis_recsets.h"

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
