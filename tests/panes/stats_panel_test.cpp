// The statistics panel: the numbers OK stores from what was typed, the kinds a base record
// set allows (and Flip only towards those), adding and deleting, the version-5 form, the pages
// kept from one panel to the next, the decimal comma and the three-state boxes.
#include "demo_dialog_fixture.h"

#include "datakit/storage/recsets.h"
#include "datakit/survey_info.h"
#include "panes/general/stats_panel.h"
#include "parameters/analysis_recsets.h"
#include "parameters/par_list.h"
#include "parameters/prefs_stats.h"
#include "parameters/stats_par.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <sstream>

namespace {

// Joins the IDs of the top-level items with commas in the order shown, whatever is selected. Items
// that carry no TMUZStat are skipped, so the result can be compared with a plain text such as
// "cntA,pctRow".
std::string Ids(const QTreeWidget* view)
{
    std::string ids;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        if (auto* kind = dynamic_cast<TMUZStat*>(ItemObject(view->topLevelItem(i))))
            ids += (ids.empty() ? "" : ",") + kind->GetID();
    return ids;
}

// Gives a stored list the same form as a view, so both can be held against the same expected
// texts.
std::string Ids(const TMUZStatList& list)
{
    std::string ids;
    for (int i = 0; i < list.Count(); ++i)
        ids += (ids.empty() ? "" : ",") + list.GetItem(i)->GetID();
    return ids;
}

// An empty text gives no parts at all, not one empty part. SetKinds relies on this to leave a list
// empty, and Select to leave nothing selected.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, ',');)
        parts.push_back(part);
    return parts;
}

// Selects the kinds with these IDs and nothing else; an ID that the view does not show is passed
// over silently.
void Select(QTreeWidget* view, const std::string& ids)
{
    view->clearSelection();
    for (const std::string& id : Split(ids))
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            if (auto* kind = dynamic_cast<TMUZStat*>(ItemObject(view->topLevelItem(i))); kind && kind->GetID() == id) {
                // NoUpdate moves the current item without touching the selection, so the kinds
                // selected in earlier rounds stay selected. The kind found last ends up current.
                view->setCurrentItem(view->topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
                view->topLevelItem(i)->setSelected(true);
            }
}

// The global preferences with values of the test's own.
class ScopedStatsPrefs {
public:
    // The copy is taken before the body overwrites the shared values, and the destructor puts it
    // back even when a failed assertion leaves the test early.
    ScopedStatsPrefs() : Saved_(MURPrefsStats())
    {
        MURPrefsStats().SigLevel = 0.01;
        MURPrefsStats().DecPlacesPct = 1;
        MURPrefsStats().DecPlacesMeans = 2;
    }
    ~ScopedStatsPrefs() { MURPrefsStats() = Saved_; }

private:
    TMURPrefsStats Saved_;
};

// Holds one statistics parameter in a list based on the first record set of the demo survey. A
// test fills the parameter, drives the panel through Run and then checks what the parameter holds.
class StatsPanelTest : public DemoDialogTest {
protected:
    void SetUp() override
    {
        DemoDialogTest::SetUp();
        // The remembered pages are static and outlive a panel, so without this reset a test would
        // open on the pages an earlier one left.
        TMURParPanelStatsSimple_Frame::LastAvailablePage = 0;
        TMURParPanelStatsSimple_Frame::LastSelectedPage = 0;
        Respondents = Demo->RecsetList().Item(0);
        BasedOn = std::make_unique<TMURDataBasedOn>(Respondents);
        List = std::make_unique<TMURParList>(Demo.get(), true);
        List->DataBasedOn = BasedOn.get();
        // The list takes ownership of the parameter; Par only points to it and must not be used
        // once List is reset.
        Par = static_cast<TMURParStats*>(List->AddPar(std::make_unique<TMURParStats>(Demo.get())));
    }
    void TearDown() override
    {
        // The list goes before the base class cleans up, because it and its parameter were built
        // on the pointer to Demo. BasedOn, which the list points to, is still alive at this
        // moment.
        List.reset();
        DemoDialogTest::TearDown();
    }

    TMUZStat* Kind(const std::string& id) const { return Demo->Info()->StatList().FindByID(id); }
    // Replaces the whole content of the list with references to the survey's own kinds, in the
    // order of the IDs; an empty text just clears it.
    void SetKinds(TQORObjectList& list, const std::string& ids) const
    {
        list.Clear();
        for (const std::string& id : Split(ids))
            list.AddRef(Kind(id));
    }
    // Runs the dialog over the parameter with the script; the result.
    int Run(std::function<void(TMURParDialogForm&, TMURParPanelStatsSimple_Frame&)> script)
    {
        // The script is registered first because ExecuteObjectDialog returns only when the dialog
        // has closed. A script that leaves the dialog open gets it rejected here, so leaving out
        // Accept is how a test cancels. Capturing by reference works since the script runs before
        // Run returns.
        WhenShown([&](TMURParDialogForm& dialog) {
            auto& pane = PaneOf<TMURParPanelStatsSimple_Frame>(dialog);
            script(dialog, pane);
            if (dialog.isVisible())
                dialog.reject();
        });
        return ExecuteObjectDialog(*Par, "", true, true, nullptr);
    }
    static void Accept(TMURParDialogForm& dialog)
    {
        // The enabled state of the buttons is brought up to date at idle time, so idle is run
        // before OK is looked at.
        TQORIdleHub::Get().RunIdle();
        // A failed assertion leaves only this function. The dialog then stays open, Run rejects
        // it, and the test goes on to its checks with a result other than OK.
        ASSERT_TRUE(dialog.AcceptButton->isEnabled());
        QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
    }

    TMUBRecset* Respondents = nullptr;
    std::unique_ptr<TMURDataBasedOn> BasedOn;
    std::unique_ptr<TMURParList> List;
    TMURParStats* Par = nullptr;
};

// The first four fields are the texts typed, the last four the numbers expected in the parameter
// after OK.
struct TNumbersCase {
    const char* Level;
    const char* DecPct;
    const char* DecMeans;
    const char* Position;
    double StoredLevel;
    int StoredPct;
    int StoredMeans;
    int StoredPosition;
};

class StatsNumberCases : public StatsPanelTest, public ::testing::WithParamInterface<TNumbersCase> {};

// The global preferences: level 0.01, 1 decimal for percentages, 2 for means.
TEST_P(StatsNumberCases, OKStoresTheTypedNumbersWithinTheirRanges)
{
    const TNumbersCase& c = GetParam();
    // Fixes the values that unreadable texts fall back to, and keeps them in force until the
    // checks are done.
    ScopedStatsPrefs prefs;
    // OK is disabled while no kind is chosen, so one is needed even though this test is only about
    // numbers.
    SetKinds(Par->Stats, "cntA");
    const int result = Run([&](TMURParDialogForm& dialog, TMURParPanelStatsSimple_Frame& pane) {
        pane.SigLevelUserEdit->setText(c.Level);
        pane.DecPlacesPctEdit->setText(c.DecPct);
        pane.DecPlacesMeansEdit->setText(c.DecMeans);
        pane.SigMeansDirPosEdit->setText(c.Position);
        Accept(dialog);
    });
    EXPECT_EQ(result, MURResultOK);
    EXPECT_EQ(Par->SigLevel, c.StoredLevel);
    EXPECT_EQ(Par->DecPlacesPct, c.StoredPct);
    EXPECT_EQ(Par->DecPlacesMeans, c.StoredMeans);
    EXPECT_EQ(Par->SigMeansNPos, c.StoredPosition);
}

// A level that is empty, unreadable or not finite ("1e999" overflows) takes the global 0.01; a
// readable one is held within 0 and 1, so 1.5 gives 1 and -0.2 gives 0. Decimals are held within 0
// and 3, and fall back to the global 1 and 2 when unreadable. A position is at least 1, which is
// also its value for unreadable text, while 12 is kept.
INSTANTIATE_TEST_SUITE_P(Texts, StatsNumberCases,
                         ::testing::Values(TNumbersCase{"abc", "7", "", "0", 0.01, 3, 2, 1},
                                           TNumbersCase{"1.5", "-1", "1", "x", 1, 0, 1, 1},
                                           TNumbersCase{"-0.2", "2", "3", "4", 0, 2, 3, 4},
                                           TNumbersCase{"", "", "9", "", 0.01, 1, 3, 1},
                                           TNumbersCase{"inf", "0", "0", "-5", 0.01, 0, 0, 1},
                                           TNumbersCase{"1e999", "3", "x", "12", 0.01, 3, 2, 12},
                                           TNumbersCase{"0.001", "1", "2", "1", 0.001, 1, 2, 1}));

struct TRecsetCase {
    const char* Name;
    const char* Allowed;   // the base record set's allowed kinds; empty: all
    const char* Kinds;     // the parameter's kinds
    const char* Shown;     // the chosen list as shown
    const char* Flipped;   // the chosen kinds selected for Flip
    bool FlipEnabled;
    const char* Stored;    // after Flip (when enabled) and OK
};

class StatsRecsetCases : public StatsPanelTest, public ::testing::WithParamInterface<TRecsetCase> {};

TEST_P(StatsRecsetCases, OnlyAllowedKindsAreOfferedChosenAndFlippedTo)
{
    const TRecsetCase& c = GetParam();
    // With an empty Allowed the record set's list stays empty, which means that it allows every
    // kind.
    SetKinds(Respondents->Stats(), c.Allowed);
    SetKinds(Par->Stats, c.Kinds);
    const int result = Run([&](TMURParDialogForm& dialog, TMURParPanelStatsSimple_Frame& pane) {
        TQORIdleHub::Get().RunIdle();
        if (*c.Allowed) {
            EXPECT_EQ(Ids(pane.StdStatsListView), c.Allowed);
        }
        // Kinds the record set does not allow are missing from the chosen list from the start, so
        // OK drops them from the parameter too: "cntA,cntW,pctRow" with only cntA and pctRow
        // allowed is stored as "cntA,pctRow".
        EXPECT_EQ(Ids(pane.SelStatsListView), c.Shown);
        Select(pane.SelStatsListView, c.Flipped);
        TQORIdleHub::Get().RunIdle();
        EXPECT_EQ(pane.FlipAction->isEnabled(), c.FlipEnabled);
        // The action is triggered even when it is disabled; the chosen kinds must then come out
        // unchanged.
        pane.FlipAction->trigger();
        Accept(dialog);
    });
    EXPECT_EQ(result, MURResultOK);
    EXPECT_EQ(Ids(Par->Stats), c.Stored);
    // An empty list makes the record set allow every kind again.
    Respondents->Stats().Clear();
}

// Flip swaps a row kind and its column kind in place and leaves counts and layer percentages
// alone. It is enabled as soon as one selected kind can change: in OneOfTwoFlips meanRow becomes
// meanCol, while pctRow stays because pctCol is not allowed. The lambda makes the case name part
// of the test name.
INSTANTIATE_TEST_SUITE_P(
    Recsets, StatsRecsetCases,
    ::testing::Values(
        TRecsetCase{"AllAllowed", "", "cntA,pctRow", "cntA,pctRow", "pctRow", true, "cntA,pctCol"},
        TRecsetCase{"FlipBothWays", "", "pctRow,meanCol,cntA", "pctRow,meanCol,cntA", "pctRow,meanCol,cntA", true,
                    "pctCol,meanRow,cntA"},
        TRecsetCase{"NothingToFlip", "", "cntA,pctLayer", "cntA,pctLayer", "cntA,pctLayer", false, "cntA,pctLayer"},
        TRecsetCase{"TransposedAllowed", "cntA,pctRow,pctCol", "pctRow", "pctRow", "pctRow", true, "pctCol"},
        TRecsetCase{"TransposedNotAllowed", "cntA,pctRow", "cntA,cntW,pctRow", "cntA,pctRow", "pctRow", false,
                    "cntA,pctRow"},
        TRecsetCase{"OneOfTwoFlips", "pctRow,meanRow,meanCol", "pctRow,meanRow", "pctRow,meanRow", "pctRow,meanRow",
                    true, "pctRow,meanCol"}),
    [](const ::testing::TestParamInfo<TRecsetCase>& info) { return std::string(info.param.Name); });

// Adding keeps one of each kind in the order of the list; deleting and clearing leave OK
// disabled once nothing is chosen.
TEST_F(StatsPanelTest, AddingKeepsOneOfEachKindAndAnEmptyChoiceRefusesOK)
{
    SetKinds(Par->Stats, "pctCol");
    const int result = Run([&](TMURParDialogForm& dialog, TMURParPanelStatsSimple_Frame& pane) {
        Select(pane.StdStatsListView, "pctCol,cntW,cntA");
        pane.AddSelected();
        // The new kinds follow the order of the available list, not that of the selection text, so
        // cntA comes before cntW; pctCol was already chosen and is not repeated.
        EXPECT_EQ(Ids(pane.SelStatsListView), "pctCol,cntA,cntW");
        // The same kinds are still selected, so a second adding finds all of them chosen and must
        // change nothing.
        pane.AddSelected();
        EXPECT_EQ(Ids(pane.SelStatsListView), "pctCol,cntA,cntW");
        // A double click on an available kind adds it.
        Select(pane.StdStatsListView, "index");
        QTreeWidgetItem* index = pane.StdStatsListView->selectedItems().front();
        // The click needs a point inside the viewport, so the item is scrolled into view before
        // its rectangle is taken.
        pane.StdStatsListView->scrollToItem(index);
        const QPoint at = pane.StdStatsListView->visualItemRect(index).center();
        // A real double click starts with a single one, so that is sent first.
        QTest::mouseClick(pane.StdStatsListView->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(pane.StdStatsListView->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(Ids(pane.SelStatsListView), "pctCol,cntA,cntW,index");
        EXPECT_FALSE(pane.StdStatsInfoMemo->toPlainText().isEmpty());

        Select(pane.SelStatsListView, "cntA,index");
        pane.DeleteSelected();
        EXPECT_EQ(Ids(pane.SelStatsListView), "pctCol,cntW");
        TQORIdleHub::Get().RunIdle();
        EXPECT_TRUE(dialog.AcceptButton->isEnabled());
        pane.ClearSelection();
        // The button follows the emptied list only after idle has run.
        TQORIdleHub::Get().RunIdle();
        EXPECT_FALSE(dialog.AcceptButton->isEnabled());
        // Choosing a kind again must bring OK back, which Accept checks before it clicks.
        Select(pane.StdStatsListView, "cntW");
        pane.AddSelected();
        Accept(dialog);
    });
    EXPECT_EQ(result, MURResultOK);
    EXPECT_EQ(Ids(Par->Stats), "cntW");
}

// Moving keeps the moved kind current; the actions follow the single selected kind's place.
TEST_F(StatsPanelTest, MovingKeepsTheKindCurrent)
{
    SetKinds(Par->Stats, "cntA,cntW,pctRow");
    const int result = Run([&](TMURParDialogForm& dialog, TMURParPanelStatsSimple_Frame& pane) {
        // A null Selected keeps the selection left by the step before, which shows that a moved
        // kind can be moved again at once. A null Action only checks the enabled states. cntA goes
        // from first to middle to last and back to the middle; the first place disables Up, the
        // last disables Down, and two selected kinds disable both.
        const struct {
            const char* Selected;
            QAction* Action;
            const char* After;
            bool UpEnabled, DownEnabled;
        } steps[] = {{"cntA", nullptr, "cntA,cntW,pctRow", false, true},
                     {"cntA", pane.MoveDownAction, "cntW,cntA,pctRow", true, true},
                     {nullptr, pane.MoveDownAction, "cntW,pctRow,cntA", true, false},
                     {nullptr, pane.MoveUpAction, "cntW,cntA,pctRow", true, true},
                     {"cntA,pctRow", nullptr, "cntW,cntA,pctRow", false, false}};
        for (const auto& step : steps) {
            if (step.Selected)
                Select(pane.SelStatsListView, step.Selected);
            if (step.Action) {
                step.Action->trigger();
                auto* current = dynamic_cast<TMUZStat*>(ItemObject(pane.SelStatsListView->currentItem()));
                EXPECT_EQ(current ? current->GetID() : "", "cntA") << step.After;
                // The move must also leave the moved kind as the single selected one, or the next
                // step would have nothing definite to move.
                EXPECT_EQ(pane.SelStatsListView->selectedItems().size(), 1);
            }
            TQORIdleHub::Get().RunIdle();
            EXPECT_EQ(Ids(pane.SelStatsListView), step.After);
            EXPECT_EQ(pane.MoveUpAction->isEnabled(), step.UpEnabled) << step.After;
            EXPECT_EQ(pane.MoveDownAction->isEnabled(), step.DownEnabled) << step.After;
        }
        Accept(dialog);
    });
    EXPECT_EQ(result, MURResultOK);
    EXPECT_EQ(Ids(Par->Stats), "cntW,cntA,pctRow");
}

// The empty rows/columns box belongs to survey files of version 6 on; otherwise 0 is stored.
TEST_F(StatsPanelTest, TheEmptyRowsChoiceNeedsVersion6)
{
    for (bool extended : {true, false}) {
        SCOPED_TRACE(extended);
        Demo->ExtendedFeatures = extended;
        SetKinds(Par->Stats, "cntA");
        // Starting from 1 makes the stored 0 of the second round a real change and not a value
        // that was there already.
        Par->HideRowsCols = 1;
        const int result = Run([&](TMURParDialogForm& dialog, TMURParPanelStatsSimple_Frame& pane) {
            // isHidden asks whether the box itself was hidden. isVisible would also be false when
            // the box merely lies on a page that is not in front.
            EXPECT_EQ(!pane.HideRowsColsGroupBox->isHidden(), extended);
            if (extended) {
                EXPECT_TRUE(pane.HideRowsColsBaseRadioButton->isChecked());
            }
            // The choice is set in both rounds: with the box shown it is stored as 2, and with the
            // box hidden it must not get through.
            pane.HideRowsColsValuesRadioButton->setChecked(true);
            Accept(dialog);
        });
        EXPECT_EQ(result, MURResultOK);
        EXPECT_EQ(Par->HideRowsCols, extended ? 2 : 0);
    }
}

// The pages the user left active open the next panel; an Available page without kinds loses
// its tab and the first page shows instead.
TEST_F(StatsPanelTest, ThePagesAreKeptFromOnePanelToTheNext)
{
    TMUBInfo& info = *Demo->Info();
    // The two share kinds are moved from the standard list to the advanced one, which gives the
    // second Available page something to show.
    SetKinds(info.AdvStatList(), "shareRow,shareCol");
    info.StdStatList().Remove(Kind("shareRow"));
    info.StdStatList().Remove(Kind("shareCol"));
    SetKinds(Par->Stats, "cntA");
    // None of the three scripts accepts, so the dialogs end with Cancel; the pages must be
    // remembered all the same.
    Run([&](TMURParDialogForm&, TMURParPanelStatsSimple_Frame& pane) {
        EXPECT_EQ(Ids(pane.AdvStatsListView), "shareRow,shareCol");
        EXPECT_TRUE(pane.Available_PageControl->isTabVisible(1));
        EXPECT_EQ(pane.Available_PageControl->currentIndex(), 0);
        EXPECT_EQ(pane.Selected_PageControl->currentIndex(), 0);
        pane.Available_PageControl->setCurrentWidget(pane.AdvTabSheet);
        pane.Selected_PageControl->setCurrentWidget(pane.DisplayTabSheet);
        // Add and Clear act on the active pages.
        TQORIdleHub::Get().RunIdle();
        // The chosen list is not the active page here, so there is nothing for Clear to act on.
        EXPECT_FALSE(pane.CanClear());
        Select(pane.AdvStatsListView, "shareCol");
        // Adding looks at the active Available page, so a kind selected on the advanced page is
        // enough. It reaches the chosen list even though the display page is in front of it.
        EXPECT_TRUE(pane.CanAdd());
        pane.AddSelected();
        EXPECT_EQ(Ids(pane.SelStatsListView), "cntA,shareCol");
    });
    Run([&](TMURParDialogForm&, TMURParPanelStatsSimple_Frame& pane) {
        EXPECT_EQ(pane.Available_PageControl->currentWidget(), pane.AdvTabSheet);
        EXPECT_EQ(pane.Selected_PageControl->currentWidget(), pane.DisplayTabSheet);
        pane.Selected_PageControl->setCurrentWidget(pane.SigTabSheet);
    });
    // The remembered advanced page can no longer be shown in the next panel, which must fall back
    // to the first one. The page on the chosen side is remembered separately and still opens.
    info.AdvStatList().Clear();
    Run([&](TMURParDialogForm&, TMURParPanelStatsSimple_Frame& pane) {
        EXPECT_FALSE(pane.Available_PageControl->isTabVisible(1));
        EXPECT_EQ(pane.Available_PageControl->currentIndex(), 0);
        EXPECT_EQ(pane.Selected_PageControl->currentWidget(), pane.SigTabSheet);
    });
}

// The level is shown and read with the language's decimal separator.
TEST_F(StatsPanelTest, TheLevelFollowsTheDecimalComma)
{
    // Numbers use a decimal comma until the end of this test.
    ScopedFormat polish(',', ' ');
    SetKinds(Par->Stats, "cntA");
    Par->SigLevel = 0.05;
    // A null Typed leaves the shown text as it is, so 0.05 has to survive being shown as "0,05"
    // and read back.
    const struct {
        const char* Typed;
        double Stored;
    } cases[] = {{nullptr, 0.05}, {"0,1", 0.1}, {"0,025", 0.025}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed ? c.Typed : "as shown");
        // The case before stored its own level, so each one starts again from 0.05.
        Par->SigLevel = 0.05;
        Run([&](TMURParDialogForm& dialog, TMURParPanelStatsSimple_Frame& pane) {
            EXPECT_EQ(pane.SigLevelUserEdit->text(), "0,05");
            if (c.Typed)
                pane.SigLevelUserEdit->setText(c.Typed);
            Accept(dialog);
        });
        EXPECT_EQ(Par->SigLevel, c.Stored);
    }
}

// The show boxes give back 0, 1 and 2 (grayed: the global setting decides); the other options
// round trip too, and the means options are enabled only with the means test.
TEST_F(StatsPanelTest, TheOptionsRoundTrip)
{
    SetKinds(Par->Stats, "cntA");
    for (std::uint8_t value : {0, 1, 2}) {
        SCOPED_TRACE(value);
        Par->ShowPctSign = value;
        // The second box runs the other way, 2, 1, 0 against 0, 1, 2, so two boxes mixed up with
        // each other would show.
        Par->ShowCodesForMeans = static_cast<std::uint8_t>(2 - value);
        // The flags are true in different rounds, so across the three rounds each is stored both
        // set and cleared.
        Par->SigMeans = value == 1;
        Par->SigMeansDim = value == 0 ? 0 : 1;
        Par->SigMeansDir = value == 1;
        Par->SigMeansNOn = value == 2;
        Par->ExcludeSysMis = value == 1;
        Par->ColMargins = value == 2;
        Par->RowMargins = value == 0;
        Par->RecsetDiff = value != 1;
        Par->SigPct = value == 2;
        const int result = Run([&](TMURParDialogForm& dialog, TMURParPanelStatsSimple_Frame& pane) {
            // Indexed by the stored value. The numbers of Qt's own enum do not match, since
            // PartiallyChecked is 1 and Checked is 2 there, so the value cannot simply be cast.
            const Qt::CheckState states[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
            EXPECT_EQ(pane.ShowPctSignCheckBox->checkState(), states[value]);
            EXPECT_EQ(pane.ShowCodesForMeansCheckBox->checkState(), states[2 - value]);
            TQORIdleHub::Get().RunIdle();
            EXPECT_EQ(pane.SigMeansDirGroupBox->isEnabled(), value == 1);
            EXPECT_EQ(pane.SigMeansDimRadioGroup->isEnabled(), value == 1);
            // The edit needs both the means test and the given position, and no round has both:
            // with value 1 SigMeansNOn is false, with value 2 SigMeans is.
            EXPECT_FALSE(pane.SigMeansDirPosEdit->isEnabled());
            Accept(dialog);
        });
        EXPECT_EQ(result, MURResultOK);
        EXPECT_EQ(Par->ShowPctSign, value);
        EXPECT_EQ(Par->ShowCodesForMeans, 2 - value);
        EXPECT_EQ(Par->SigMeans, value == 1);
        EXPECT_EQ(Par->SigMeansDim, value == 0 ? 0 : 1);
        EXPECT_EQ(Par->SigMeansDir, value == 1);
        EXPECT_EQ(Par->SigMeansNOn, value == 2);
        EXPECT_EQ(Par->ExcludeSysMis, value == 1);
        EXPECT_EQ(Par->ColMargins, value == 2);
        EXPECT_EQ(Par->RowMargins, value == 0);
        EXPECT_EQ(Par->RecsetDiff, value != 1);
        EXPECT_EQ(Par->SigPct, value == 2);
    }
}

// The kind added last becomes the parameter's selected item in the table's selections when the
// dialog closes with OK; Cancel keeps the one before. No entry is left for the dialog's copy.
TEST_F(StatsPanelTest, TheKindAddedLastBecomesTheSelectedItem)
{
    TMURParSelections selections;
    Par->Selections = &selections;
    SetKinds(Par->Stats, "cntA,cntW,pctCol");
    // Index 1 is cntW, so a wrong reset to the first item or a jump to the last would be noticed.
    selections.SetSelected(*Par, 1);
    // The cases build on each other. The cancelled adding keeps 1; the accepted one puts pctRow
    // behind three kinds, at index 3. Adding nothing, or cntA, which is already chosen, keeps 3,
    // and index then lands at 4.
    const struct {
        const char* Added;
        bool Accept;
        int Selected;
    } cases[] = {{"pctRow", false, 1}, {"pctRow", true, 3}, {"", true, 3}, {"cntA", true, 3}, {"index", true, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Added);
        Run([&](TMURParDialogForm& dialog, TMURParPanelStatsSimple_Frame& pane) {
            Select(pane.StdStatsListView, c.Added);
            pane.AddSelected();
            if (c.Accept)
                Accept(dialog);
        });
        EXPECT_EQ(selections.GetSelected(*Par), c.Selected);
        // Entries belong to a parameter, so every one left after the dialog must be that of Par
        // itself.
        for (const TMURParSelections::TEntry& entry : selections.Entries())
            EXPECT_EQ(entry.Par, Par) << "an entry of another parameter";
    }
}

// The given-position edit is enabled only with the means test and the given position chosen.
TEST_F(StatsPanelTest, ThePositionEditNeedsTheGivenPosition)
{
    SetKinds(Par->Stats, "cntA");
    // No button stands for 7, so the group opens with none checked, which QButtonGroup reports as
    // -1.
    Par->SigMeansDim = 7;
    const int result = Run([&](TMURParDialogForm& dialog, TMURParPanelStatsSimple_Frame& pane) {
        EXPECT_EQ(pane.SigMeansDimButtons->checkedId(), -1);
        const struct {
            bool Means;
            QRadioButton* Direction;
            bool EditEnabled;
        } steps[] = {{false, pane.SigMeansDirPosAbsRadioButton, false},
                     {true, pane.SigMeansDirPosAbsRadioButton, true},
                     {true, pane.SigMeansDirNextRadioButton, false}};
        // The first step chooses the given position without the means test and the last has the
        // test with another direction, so either condition alone must leave the edit disabled.
        for (const auto& step : steps) {
            pane.SigMeansCheckBox->setChecked(step.Means);
            step.Direction->setChecked(true);
            TQORIdleHub::Get().RunIdle();
            EXPECT_EQ(pane.SigMeansDirPosEdit->isEnabled(), step.EditEnabled);
        }
        Accept(dialog);
    });
    EXPECT_EQ(result, MURResultOK);
    EXPECT_EQ(Par->SigMeansDim, 0) << "no dimension chosen stores rows";
    // The last step left the means test on with the Next direction, which is stored as a direction
    // without a given position.
    EXPECT_TRUE(Par->SigMeansDir);
    EXPECT_FALSE(Par->SigMeansNOn);
}

} // namespace
