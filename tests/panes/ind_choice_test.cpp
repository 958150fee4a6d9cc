// The indicator catalogue of the demo survey's press: group tabs, captions, availability and
// sameness of press indicator elements.
#include "media_fixture.h"

#include "datakit/media/press_inds.h"
#include "datakit/responses.h"
#include "deflang/code_lists.h"
#include "panes/media/ind_choice.h"
#include "parameters/press_pars.h"

namespace {

// SetUp runs before each test, so a test may change the survey or its press in place, as the
// caption test does with Nick and DistributionData.
class IndChoiceTest : public TDemoPaneSuite<IndChoiceTest> {
protected:
    void SetUp() override
    {
        Survey = OpenDemo();
        Press = GetSurveyPress(Survey.get());
        // A fatal failure here keeps the test body from running, which is why the tests use Press
        // and its IndList without checking them again.
        ASSERT_TRUE(Press && Press->IndList());
    }
    // Looks an indicator up by ID; the cast passes over list items of any other type, and the
    // first match wins. The result is null for an unknown ID, and the tests dereference it at
    // once, so they may name only IDs that the demo catalogue holds.
    TMUZPressInd* Ind(const std::string& id) const
    {
        for (int i = 0; i < Press->IndList()->Count(); ++i)
            if (auto* ind = dynamic_cast<TMUZPressInd*>(Press->IndList()->Item(i)); ind && ind->ID == id)
                return ind;
        return nullptr;
    }

    std::unique_ptr<TMURWinSurvey> Survey;
    // Obtained from Survey and not owned here.
    TMUZPress* Press = nullptr;
};

// Turns each pair into one range with both bounds given, so a single value is written twice: {3,
// 3} stands for the value 3. The caller owns the list.
std::unique_ptr<TMUVCodeList> Codes(std::initializer_list<std::pair<double, double>> ranges)
{
    auto list = std::make_unique<TMUVCodeList>();
    for (const auto& [low, high] : ranges)
        list->Add(std::make_unique<TMUVCodeRange>(low, high));
    return list;
}

std::vector<std::string> IDs(const std::vector<TMUZMediaInd*>& inds)
{
    std::vector<std::string> ids;
    for (const TMUZMediaInd* ind : inds)
        ids.push_back(ind->ID);
    return ids;
}

// Accepts every indicator, so that the expected tabs depend on the catalogue alone.
const TMURIndAvailable All = [](const TMUZMediaInd&) { return true; };

TEST_F(IndChoiceTest, TabsComeFromTheGroupsOfTheAvailableIndicators)
{
    using TTabs = std::vector<std::string>;
    EXPECT_EQ(MURIndicatorTabs(*Press->IndList(), All), (TTabs{"Main", "Media-plan"}));
    EXPECT_EQ(IDs(MURIndicatorsOfTab(*Press->IndList(), All, "Main")),
              (TTabs{"tom", "spo", "rr", "ar", "rdw"}));
    EXPECT_EQ(IDs(MURIndicatorsOfTab(*Press->IndList(), All, "Media-plan")),
              (TTabs{"ar", "cpi", "coi", "noi", "fd", "fdplus", "reach", "af", "grp"}));
    // The two tabs above list 5 and 9 entries, 14 together, but "ar" stands in both; 13 is the
    // number of distinct IDs.
    EXPECT_EQ(MURIndicatorsOfTab(*Press->IndList(), All, "").size(), 13u);

    // Catalogues of our own: a single group line gives no tabs, two lines of one group one tab.
    const struct {
        std::vector<std::string> Kinds;
        // Tabs are expected in the order in which their groups first occur: "noi" before "tom"
        // puts Media-plan ahead of Main.
        TTabs Tabs;
    } cases[] = {
        {{"tom"}, {}},
        {{"tom", "spo"}, {"Main"}},
        {{"noi", "tom"}, {"Media-plan", "Main"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        TQORObjectList catalogue;
        for (const std::string& kind : c.Kinds) {
            // Any kind other than "noi" and "tom" ends up as an SPO indicator, so a new kind in
            // the table needs its own branch here.
            if (kind == "noi")
                catalogue.Add(std::make_unique<TMUZPressInd_NOI>(Survey.get(), nullptr, "noi"));
            else if (kind == "tom")
                catalogue.Add(std::make_unique<TMUZPressInd_TOM>(Survey.get(), nullptr, "tom"));
            else
                catalogue.Add(std::make_unique<TMUZPressInd_SPO>(Survey.get(), nullptr, "spo"));
        }
        EXPECT_EQ(MURIndicatorTabs(catalogue, All), c.Tabs) << c.Kinds.size();
    }
    // Unavailable indicators name no tabs.
    EXPECT_EQ(MURIndicatorTabs(*Press->IndList(), [](const TMUZMediaInd& ind) { return ind.ID == "fd"; }), TTabs{});
}

TEST_F(IndChoiceTest, CaptionsTabIndexesAndAvailability)
{
    EXPECT_EQ(MURIndicatorCaption(*Ind("tom")), "Top of mind");
    EXPECT_EQ(MURIndicatorCaption(*Ind("fd")), "Contact distribution...");
    // The nick carries one text per language, and the caption takes the ENU part, "CD", as a
    // prefix. The plain caption has to be checked first, because this changes the indicator
    // itself.
    Ind("fd")->Nick = "<PLK>RK<ENU>CD";
    EXPECT_EQ(MURIndicatorCaption(*Ind("fd")), "CD - Contact distribution...");

    // An index past the end falls back to the last tab, so 2 of 2 gives 1; a negative one gives 0,
    // and so does an empty set of tabs, never -1.
    const struct {
        int Index, Tabs, Expected;
    } clamps[] = {{2, 2, 1}, {2, 3, 2}, {2, 0, 0}, {-1, 3, 0}, {0, 1, 0}};
    for (const auto& c : clamps)
        EXPECT_EQ(MURClampTabIndex(c.Index, c.Tabs), c.Expected) << c.Index << " of " << c.Tabs;

    // Built here rather than looked up, since only its availability matters: it follows the
    // press's DistributionData, while "fd" is available before that is set.
    TMUZPressIndZKDPCirculation circulation(Survey.get(), nullptr, "circ");
    EXPECT_FALSE(MURPressIndAvailable(circulation, Press));
    EXPECT_TRUE(MURPressIndAvailable(*Ind("fd"), Press));
    Press->DistributionData = 1;
    EXPECT_TRUE(MURPressIndAvailable(circulation, Press));
    Press->DistributionData = 0;
}

TEST_F(IndChoiceTest, AnElementIsTheSameIndicatorOnlyWithTheSameParameters)
{
    TMURSubElemPressInd fd3(Ind("fd"));
    fd3.Codes = Codes({{3, 3}});
    TMURSubElemPressInd tom(Ind("tom"));
    TMURSubElemPressInd rdw(Ind("rdw"));
    rdw.Responses = std::make_unique<TMUBResponseList>(Survey.get(), nullptr);
    // CreateCopy leaves the catalogue's own response in place. Ownership goes from the copy
    // through release() into the new pointer; the static_cast is unchecked, so the item must
    // really be a TMUZSimpleDataObject.
    rdw.Responses->AddChild(std::unique_ptr<TMUZSimpleDataObject>(
        static_cast<TMUZSimpleDataObject*>(Ind("rdw")->ResponseList->GetItem(5)->CreateCopy().release())));
    // A second, separate copy of item 5, so the "same response" case can only match by content,
    // not by object identity. Item 0 below supplies the differing response.
    TMUBResponseList sat(Survey.get(), nullptr);
    sat.AddChild(std::unique_ptr<TMUZSimpleDataObject>(
        static_cast<TMUZSimpleDataObject*>(Ind("rdw")->ResponseList->GetItem(5)->CreateCopy().release())));
    TMUBResponseList mon(Survey.get(), nullptr);
    mon.AddChild(std::unique_ptr<TMUZSimpleDataObject>(
        static_cast<TMUZSimpleDataObject*>(Ind("rdw")->ResponseList->GetItem(0)->CreateCopy().release())));
    const auto three = Codes({{3, 3}});
    const auto four = Codes({{4, 4}});
    const struct {
        const char* Name;
        const char* Ind;
        // A reference, so the elements above must outlive the table.
        const TMURSubElemPressInd& Elem;
        const TMUVCodeList* Codes;
        const TMUBResponseList* Responses;
        bool Same;
    } cases[] = {
        {"same value", "fd", fd3, three.get(), nullptr, true},
        {"other value", "fd", fd3, four.get(), nullptr, false},
        {"other indicator", "fdplus", fd3, three.get(), nullptr, false},
        {"no parameters", "tom", tom, nullptr, nullptr, true},
        {"same response", "rdw", rdw, nullptr, &sat, true},
        {"other response", "rdw", rdw, nullptr, &mon, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MURSamePressInd(*Ind(c.Ind), c.Elem, c.Codes, c.Responses), c.Same) << c.Name;
    // The comparison leaves the lists as they were.
    EXPECT_EQ(CodeListToUSAString(*fd3.Codes), "3 : 3");
}

TEST(UnmergedValueTest, TheLowestChosenValueRaisedToTheLowestAllowed)
{
    // With 2-4 and 7 chosen, the lowest value 2 already lies within 0-100 and stays. With 0-3
    // chosen and 1-10 allowed, 0 is raised to 1. A null Allowed sets no lower limit, so 5 stays 5.
    const struct {
        std::unique_ptr<TMUVCodeList> Chosen;
        std::unique_ptr<TMUVCodeList> Allowed;
        double Expected;
    } cases[] = {
        {Codes({{2, 4}, {7, 7}}), Codes({{0, 100}}), 2},
        {Codes({{0, 3}}), Codes({{1, 10}}), 1},
        {Codes({{5, 6}}), nullptr, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MURUnmergedValue(*c.Chosen, c.Allowed.get()), c.Expected);
}

} // namespace
