// The dialogs that give a press indicator its parameters: Merge and Separate both close with
// OK and say which one closed; each is offered only while there is something to take.
#include "media_fixture.h"

#include "datakit/media/press_inds.h"
#include "datakit/responses.h"
#include "deflang/code_lists.h"
#include "panes/media/ind_dialogs.h"
#include "parameters/press_pars.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A null list becomes "(none)", which equals no Stored text below, so a form that hands back no
// list fails the comparison instead of crashing it.
std::string ListText(const TMUVCodeList* list) { return list ? CodeListToUSAString(*list) : "(none)"; }

// Each text goes into a fresh form, and both actions are checked before a button is clicked. The
// form does not clip what was typed: "1 : 2000000000" comes back whole although the allowed values
// end at 10, so a caller has to expect values outside the allowed list.
TEST(SelRangeExFormTest, MergeAndSeparateCloseWithTheTypedList)
{
    ScopedLanguage english("enu");
    TMUVCodeList allowed;
    allowed.Add(std::make_unique<TMUVCodeRange>(1, 10));
    const struct {
        const char* Text;
        const char* Button; // null: neither is enabled
        // Merge and Stored are compared only in rows that name a button; in the others they merely
        // fill the row.
        bool Merge;
        const char* Stored;
    } cases[] = {
        {"2 : 4, 7", "AcceptButton", true, "2 : 4, 7"},
        {"2 : 4, 7", "SeparateButton", false, "2 : 4, 7"},
        {"1 : 2000000000", "SeparateButton", false, "1 : 2000000000"},
        {"1.5", nullptr, false, ""},
        {"", nullptr, false, ""},
        {"4 : 2", nullptr, false, ""},
    };
    for (const auto& c : cases) {
        auto form = CreateForm<TMURWinSelRangeExForm>(nullptr, &allowed);
        EXPECT_EQ(form->AcceptAction->text(), "&Merge");
        EXPECT_EQ(form->SeparateButton->text(), "S&eparate");
        form->SelectedNumValsEdit->setText(c.Text);
        EXPECT_EQ(form->SeparateAction->isEnabled(), c.Button != nullptr) << c.Text;
        EXPECT_EQ(form->AcceptAction->isEnabled(), c.Button != nullptr) << c.Text;
        if (!c.Button)
            continue;
        // Button is a Qt object name. Clicking a disabled button does nothing, so the enabled
        // state is checked first.
        form->findChild<QPushButton*>(c.Button)->click();
        EXPECT_EQ(form->result(), QDialog::Accepted) << c.Text;
        EXPECT_EQ(form->Merge(), c.Merge) << c.Text;
        std::unique_ptr<TMUVCodeList> result = form->TakeResult();
        EXPECT_EQ(ListText(result.get()), c.Stored) << c.Text;
    }
}

class SelResponseFormTest : public TDemoPaneSuite<SelResponseFormTest> {};

TEST_F(SelResponseFormTest, ListsTheResponsesAndClosesWithTheSelectedOnes)
{
    std::unique_ptr<TMURWinSurvey> survey = OpenDemo();
    TMUZPress* press = GetSurveyPress(survey.get());
    ASSERT_NE(press, nullptr);
    TMUZPressInd* rr = nullptr;
    // Items of other kinds fail the cast and are skipped. There is no break, so the last indicator
    // with this ID would win if there were several.
    for (int i = 0; i < press->IndList()->Count(); ++i)
        if (auto* ind = dynamic_cast<TMUZPressInd*>(press->IndList()->Item(i)); ind && ind->ID == "rr")
            rr = ind;
    ASSERT_TRUE(rr && rr->ResponseList);

    auto names = [](const std::vector<TMUZResponse*>& responses) {
        std::vector<std::string> ids;
        for (const TMUZResponse* r : responses)
            ids.push_back(r->ID);
        return ids;
    };
    const struct {
        // An empty list leaves the form's starting selection alone, while -1 clears it and selects
        // nothing, which is how the disabled state is reached.
        std::vector<int> Rows;
        const char* Button;
        bool Merge;
        std::vector<std::string> Chosen;
    } cases[] = {
        {{}, "AcceptButton", true, {"every"}}, // the first one is selected at the start
        {{3, 1}, "AcceptButton", true, {"most", "rarely"}},
        {{0, 4}, "SeparateButton", false, {"every", "never"}},
        {{-1}, nullptr, false, {}},
    };
    for (const auto& c : cases) {
        auto form = CreateForm<TMURWinSelResponseForm>(nullptr, rr->ResponseList.get());
        QTreeWidget* tree = form->ResponseVirtualTreeView;
        // Ends the test unless rows 0 to 4 exist: topLevelItem gives null for a row outside the
        // tree, and its result is used unchecked below.
        ASSERT_EQ(tree->topLevelItemCount(), 5);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "every issue");
        EXPECT_EQ(form->windowTitle(), "Select responses");
        if (!c.Rows.empty())
            tree->clearSelection();
        for (int row : c.Rows)
            if (row >= 0)
                tree->topLevelItem(row)->setSelected(true);
        EXPECT_EQ(form->AcceptAction->isEnabled(), c.Button != nullptr);
        EXPECT_EQ(form->SeparateAction->isEnabled(), c.Button != nullptr);
        if (!c.Button)
            continue;
        form->findChild<QPushButton*>(c.Button)->click();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(form->Merge(), c.Merge);
        EXPECT_EQ(names(form->SelectedResponses()), c.Chosen);
    }
}

} // namespace
