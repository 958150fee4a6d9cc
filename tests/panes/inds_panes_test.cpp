// The indicator panes on the demo survey: the press catalogue in tabs, parameters chosen in
// the range and response dialogs, merged or separated, and the tab a parameter opens on.
#include "media_fixture.h"

#include "datakit/media/press_inds.h"
#include "datakit/responses.h"
#include "deflang/code_lists.h"
#include "framework/gui/form.h"
#include "panes/last_layouts.h"
#include "panes/media/ind_dialogs.h"
#include "panes/media/inds_panes.h"
#include "parameters/press_pars.h"
#include "parameters/radio_pars.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// Opens a pane on a parameter that the test owns, drives its tabs and list by caption, and reads
// the outcome back from the parameter, not from the widgets. A test declares the parameter, calls
// Open, acts, and ends with Close while the parameter is still alive.
class IndsPaneTest : public TDemoPaneSuite<IndsPaneTest> {
protected:
    void SetUp() override
    {
        Survey = OpenDemo();
        Press = GetSurveyPress(Survey.get());
        ASSERT_TRUE(Press && Press->IndList());
    }
    // Close has usually emptied Host already and the reset then does nothing. It matters when a
    // failed ASSERT leaves the test before Close.
    void TearDown() override { Host.reset(); }

    template <class P = TMURParPanePressInds_Pane>
    P* Open(TMURPar& par)
    {
        // Assigning a new host destroys an earlier one together with its pane, so a pane pointer
        // from a previous Open must not be used any more.
        Host = std::make_unique<QWidget>();
        Host->resize(760, 480);
        auto* layout = new QVBoxLayout(Host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The cast is unchecked: P has to be the very class that its PaneClass creates. The pane
        // is a child of Host, which owns it, so the returned pointer is not to be deleted.
        auto* pane = static_cast<P*>(P::PaneClass().Create(Host.get(), par));
        layout->addWidget(pane);
        Host->show();
        QApplication::processEvents();
        pane->EnsureShown();
        pane->RestoreLastLayout();
        pane->LoadFromObject();
        TQORIdleHub::Get().RunIdle();
        return pane;
    }
    void Close(TMURParPanel_Frame* pane)
    {
        // The layout has to be saved while the pane exists, because the reset on the next line
        // destroys it and leaves the caller's pointer dangling.
        pane->SaveLastLayout();
        Host.reset();
    }

    // Gives the first indicator with the ID, still owned by the press, or null if there is none.
    // The tests use the result unchecked, so they may only name IDs that the demo survey has.
    TMUZPressInd* Ind(const std::string& id) const
    {
        for (int i = 0; i < Press->IndList()->Count(); ++i)
            if (auto* ind = dynamic_cast<TMUZPressInd*>(Press->IndList()->Item(i)); ind && ind->ID == id)
                return ind;
        return nullptr;
    }

    static QStringList Listed(const TMURParPaneMediaInds_Pane& pane)
    {
        QStringList items;
        for (int i = 0; i < pane.All_ListView->count(); ++i)
            items << pane.All_ListView->item(i)->text();
        return items;
    }

    // Replaces the selection rather than adding to it. A caption must match the whole item text,
    // including a trailing "..."; one that is not listed is skipped silently.
    static void SelectItems(TMURParPaneMediaInds_Pane& pane, const QStringList& captions)
    {
        pane.All_ListView->clearSelection();
        for (int i = 0; i < pane.All_ListView->count(); ++i)
            if (captions.contains(pane.All_ListView->item(i)->text()))
                pane.All_ListView->item(i)->setSelected(true);
    }

    // A caption that no tab has leaves the current tab as it is, and the failure shows only in
    // later checks of the list.
    static void ShowTab(TMURParPaneMediaInds_Pane& pane, const QString& caption)
    {
        for (int i = 0; i < pane.Available_TabControl->count(); ++i)
            if (pane.Available_TabControl->tabText(i) == caption)
                pane.Available_TabControl->setCurrentIndex(i);
    }

    // The parameter texts of the elements of the first sub-parameter, "ind(params)".
    static std::vector<std::string> Elements(const TMURParPressInds& par)
    {
        // No sub-parameter gives an empty vector, so a case that should add nothing can simply
        // expect {}.
        std::vector<std::string> elems;
        if (par.SubPars().Count() == 0)
            return elems;
        const TMURSubPar* subPar = par.SubPars()[0];
        for (int i = 0; i < subPar->Elems().Count(); ++i) {
            const auto* elem = static_cast<const TMURSubElemPressInd*>(subPar->Elems().GetElem(i));
            elems.push_back(elem->Ind->ID + "(" + elem->GetParamsText() + ")");
        }
        return elems;
    }

    TMURLastLayoutsGuard Layouts;
    std::unique_ptr<TMURWinSurvey> Survey;
    TMUZPress* Press = nullptr;
    std::unique_ptr<QWidget> Host;
};

// Answers the value-range dialog with the text and the button once it shows.
void AnswerRange(const QString& text, const char* button, bool& shown)
{
    // The pane's dialog is modal and blocks the caller, so the answer is queued beforehand and
    // runs inside the dialog's own event loop. The text is copied into the lambda, but shown is
    // held by reference and must outlive the timer.
    QTimer::singleShot(0, [text, button, &shown] {
        auto* form = qobject_cast<TMURWinSelRangeExForm*>(QApplication::activeModalWidget());
        // With no such dialog open, shown stays false and the caller's check reports it.
        if (!form)
            return;
        shown = true;
        form->SelectedNumValsEdit->setText(text);
        if (std::string(button) == "Cancel")
            form->reject();
        else
            form->findChild<QPushButton*>(button)->click();
    });
}

TEST_F(IndsPaneTest, RangesMergeOrSeparateIntoElements)
{
    // An indicator that cannot merge whose allowed values start at 1.
    Ind("fdplus")->NumericPar = std::make_unique<TMUVCodeList>();
    Ind("fdplus")->NumericPar->Add(std::make_unique<TMUVCodeRange>(1, 10));
    const struct {
        const char* Ind;
        const char* Text;
        const char* Button;
        // Values are cut to the allowed 1 to 10 first: "5 : 2000000000" separates into 5 to 10,
        // and "20 : 30" leaves nothing to add. Merging an indicator that cannot merge keeps only
        // the first remaining value, so "0 : 3" becomes 1 to 3 and then fdplus(1).
        std::vector<std::string> Expected;
    } cases[] = {
        {"Contact distribution...", "2 : 4, 7", "SeparateButton", {"fd(2)", "fd(3)", "fd(4)", "fd(7)"}},
        {"Contact distribution...", "2 : 4, 7", "AcceptButton", {"fd(2 : 4, 7)"}},
        {"Contacts (at least)...", "2 : 4, 7", "AcceptButton", {"fdplus(2)"}},
        {"Contacts (at least)...", "0 : 3", "AcceptButton", {"fdplus(1)"}},
        {"Contacts (at least)...", "5 : 2000000000", "SeparateButton",
         {"fdplus(5)", "fdplus(6)", "fdplus(7)", "fdplus(8)", "fdplus(9)", "fdplus(10)"}},
        {"Contacts (at least)...", "20 : 30", "SeparateButton", {}},
        {"Contacts (at least)...", "2", "Cancel", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Ind) + " " + c.Text + " " + c.Button);
        TMURParPressInds par(Survey.get());
        auto* pane = Open(par);
        ShowTab(*pane, "Media-plan");
        SelectItems(*pane, {c.Ind});
        bool shown = false;
        // Has to come before AddSelected, which does not return until the dialog is closed.
        AnswerRange(c.Text, c.Button, shown);
        pane->AddSelected();
        EXPECT_TRUE(shown);
        EXPECT_EQ(Elements(par), c.Expected);
        Close(pane);
    }
}

TEST_F(IndsPaneTest, TheSameParametersAreAddedOnceOthersAgain)
{
    TMURParPressInds par(Survey.get());
    auto* pane = Open(par);
    ShowTab(*pane, "Media-plan");
    // The second "3" opens the dialog again but adds no element, as fd(3) is already there; "4"
    // differs in its parameter and is added.
    for (const char* text : {"3", "3", "4"}) {
        SelectItems(*pane, {"Contact distribution..."});
        bool shown = false;
        AnswerRange(text, "AcceptButton", shown);
        pane->AddSelected();
    }
    EXPECT_EQ(Elements(par), (std::vector<std::string>{"fd(3)", "fd(4)"}));
    // Several selected, one of which takes parameters: Add is disabled.
    SelectItems(*pane, {"Contact distribution...", "Reach"});
    EXPECT_FALSE(pane->CanAdd());
    SelectItems(*pane, {"Reach", "Average frequency"});
    EXPECT_TRUE(pane->CanAdd());
    pane->AddSelected();
    // The repeated call adds nothing: reach(1) and af() are each expected once.
    pane->AddSelected();
    EXPECT_EQ(Elements(par), (std::vector<std::string>{"fd(3)", "fd(4)", "reach(1)", "af()"}));
    Close(pane);
}

TEST_F(IndsPaneTest, ResponsesMergeIntoOneElementOrSeparateIntoOneEach)
{
    for (const char* button : {"AcceptButton", "SeparateButton"}) {
        SCOPED_TRACE(button);
        TMURParPressInds par(Survey.get());
        auto* pane = Open(par);
        ShowTab(*pane, "Main");
        SelectItems(*pane, {"Reading by weekday..."});
        bool shown = false;
        QTimer::singleShot(0, [&shown, button] {
            auto* form = qobject_cast<TMURWinSelResponseForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            shown = true;
            // Drops whatever the form selected by itself, so that exactly rows 0 and 5, Mon and
            // Sat, are chosen.
            form->ResponseVirtualTreeView->clearSelection();
            form->ResponseVirtualTreeView->topLevelItem(0)->setSelected(true);
            form->ResponseVirtualTreeView->topLevelItem(5)->setSelected(true);
            form->findChild<QPushButton*>(button)->click();
        });
        pane->AddSelected();
        EXPECT_TRUE(shown);
        const std::vector<std::string> expected =
            std::string(button) == "AcceptButton" ? std::vector<std::string>{"rdw(Mon, Sat)"}
                                                   : std::vector<std::string>{"rdw(Mon)", "rdw(Sat)"};
        EXPECT_EQ(Elements(par), expected);
        Close(pane);
    }
}

TEST_F(IndsPaneTest, TheListFollowsTheTabsAndShowsTheInformation)
{
    TMURParPressInds par(Survey.get());
    // Set before the pane opens. The text holds one part per language tag, and the memo is
    // expected to show only the English one, without the tag.
    Ind("tom")->Info = "<PLK>Pierwszy tytuł<ENU>The first title named";
    auto* pane = Open(par);
    ASSERT_EQ(pane->Available_TabControl->count(), 2);
    ShowTab(*pane, "Main");
    EXPECT_EQ(Listed(*pane), (QStringList{"Top of mind", "Spontaneous awareness", "Reading frequency",
                                          "Readership (probability)", "Reading by weekday..."}));
    ASSERT_EQ(pane->All_ListView->selectedItems().size(), 1);
    EXPECT_EQ(pane->All_ListView->selectedItems()[0]->text(), "Top of mind");
    EXPECT_EQ(pane->All_Memo->toPlainText(), "The first title named");

    // A double click on empty space adds nothing.
    QTest::mouseDClick(pane->All_ListView->viewport(), Qt::LeftButton, {},
                       QPoint(5, pane->All_ListView->viewport()->height() - 3));
    // Not even an empty sub-parameter may be left behind.
    EXPECT_EQ(par.SubPars().Count(), 0);
    Close(pane);

    // Indicators that need distribution data are offered only when the press declares it.
    Press->IndList()->Add(std::make_unique<TMUZPressIndZKDPCirculation>(Survey.get(), nullptr, "circ"));
    static_cast<TMUZPressInd*>(Press->IndList()->Item(Press->IndList()->Count() - 1))->Name = "Circulation";
    pane = Open(par);
    // The indicator is already in the list, but the press does not declare the data yet, so no
    // third tab appears.
    EXPECT_EQ(pane->Available_TabControl->count(), 2);
    Close(pane);
    Press->DistributionData = 1;
    pane = Open(par);
    EXPECT_EQ(pane->Available_TabControl->count(), 3);
    ShowTab(*pane, "ZKDP");
    EXPECT_EQ(Listed(*pane), QStringList{"Circulation"});
    Close(pane);
}

// A parameter whose first sub-parameter holds an insertion indicator opens on the third tab,
// or on the last one when there are fewer.
TEST_F(IndsPaneTest, AnInsertionIndicatorOpensTheLastTabThereIs)
{
    TMURParPressInds par(Survey.get());
    auto subPar = par.CreateSubPar(false);
    // The element must be in place before Open, since the starting tab is chosen from the
    // parameter's content.
    subPar->Elems().Add(std::make_unique<TMURSubElemPressInd>(Ind("noi")));
    par.SubPars().Add(std::move(subPar));
    auto* pane = Open(par);
    ASSERT_EQ(pane->Available_TabControl->count(), 2);
    // The third tab would be index 2; with two tabs the choice falls back to the last index, 1.
    EXPECT_EQ(pane->Available_TabControl->currentIndex(), 1);
    EXPECT_TRUE(Listed(*pane).contains("Number of insertions"));
    Close(pane);
}

TEST_F(IndsPaneTest, RadioIndicatorsAreAddedOnce)
{
    TMURParRadioInds par(Survey.get());
    auto* pane = Open<TMURParPaneRadioIndsPane>(par);
    // Every radio indicator is of the one group: a single tab.
    EXPECT_EQ(pane->Available_TabControl->count(), 1);
    ASSERT_GT(pane->All_ListView->count(), 1);
    // Nothing clears the selection first, so the item selected on opening stays selected beside
    // this one. Two calls to AddSelected then leave two elements, not four.
    pane->All_ListView->item(1)->setSelected(true);
    pane->AddSelected();
    pane->AddSelected();
    ASSERT_EQ(par.SubPars().Count(), 1);
    EXPECT_EQ(par.SubPars()[0]->Elems().Count(), 2);
    Close(pane);
}

} // namespace
