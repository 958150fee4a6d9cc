// The base pane: the options in their order with their ticks, moved by the buttons and
// ticked by Space and clicks, the three-state box, OK enabling and what OK stores, through
// the parameter dialog of the demo survey.
#include "demo_dialog_fixture.h"

#include "panes/general/base_pane.h"
#include "parameters/base_par.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

// Drives the base pane inside the real parameter dialog and then compares what the caller's
// parameter holds. A table case supplies steps and expected results; the test queues a script with
// WhenShown, and ExecuteObjectDialog then runs that script while the dialog is modal. The script
// has to be queued first, because nothing after the modal call runs until the dialog closes.
// Option lists are compared as text in list order, with a trailing minus for an unticked option.
std::string Options(const TMURBaseOptArr& options)
{
    std::string text;
    // The comma goes in front of an entry once there is text, so none trails. Result shown
    // followed by BaseA hidden gives "result,baseA-".
    for (const TMURBaseOpt& option : options)
        text += (text.empty() ? "" : ",") + GetBaseOptKey(option.Kind) + (option.Show ? "" : "-");
    return text;
}

// Joins the captions from the top row down with bars, so one comparison covers wording, order and
// row count.
std::string Captions(const QListWidget* list)
{
    std::string text;
    for (int i = 0; i < list->count(); ++i)
        text += (i ? "|" : "") + list->item(i)->text().toStdString();
    return text;
}

// A step done in the pane: a key on the list, a click on a move button or the box.
enum class TStep { Space, Up, Down, KeyUp, KeyDown, ClickUp, ClickDown, ClickBox };

struct TBaseCase {
    const char* Name;
    std::vector<TStep> Steps;
    bool Accept;          // OK is enabled afterwards (and pressed)
    const char* Stored;   // the options after OK; the source's own when not accepted
    // Stored state of the box: 0 unticked, 1 ticked, 2 partially ticked. When OK is refused the
    // test expects the starting 0 instead.
    std::uint8_t BaseDiff;
    // Both button states are read after the last step, before the dialog closes. They depend on
    // the current row: Up is off on the first row, Down on the last.
    bool UpEnabled;
    bool DownEnabled;
};

class BasePaneCases : public DemoDialogTest, public ::testing::WithParamInterface<TBaseCase> {};

// The source starts as the four kinds shown, the box unticked.
TEST_P(BasePaneCases, StepsInTheDialogGiveTheStoredOptions)
{
    const TBaseCase& c = GetParam();
    TMURParDefBase base(Demo.get());
    base.BaseDiff = 0;
    const std::string before = Options(base.Options);
    // Capturing the locals by reference works because the script runs inside the
    // ExecuteObjectDialog call below, while they are still in scope.
    WhenShown([&](TMURParDialogForm& dialog) {
        auto& pane = PaneOf<TMURParPaneBaseForm>(dialog);
        QListWidget* list = pane.BaseOptCheckListBox;
        // The key steps in the table count from row 0, so three KeyDown steps reach the fourth and
        // last row.
        EXPECT_EQ(list->currentRow(), 0);
        for (TStep step : c.Steps) {
            switch (step) {
            case TStep::Space: QTest::keyClick(list, Qt::Key_Space); break;
            case TStep::KeyUp: QTest::keyClick(list, Qt::Key_Up); break;
            case TStep::KeyDown: QTest::keyClick(list, Qt::Key_Down); break;
            // Calls the pane's method directly: a click on a disabled button does nothing, so the
            // first and last row cases could not reach the method that way.
            case TStep::Up: pane.MoveUp(); break;
            case TStep::Down: pane.MoveDown(); break;
            case TStep::ClickUp: QTest::mouseClick(pane.MoveUpToolButton, Qt::LeftButton); break;
            case TStep::ClickDown: QTest::mouseClick(pane.MoveDownToolButton, Qt::LeftButton); break;
            case TStep::ClickBox:
                // Clicks near the left edge, where the box itself is drawn; the centre of a
                // stretched check box can lie outside the part that reacts to clicks.
                QTest::mouseClick(pane.BaseDiffCheckBox, Qt::LeftButton, {}, QPoint(6, pane.BaseDiffCheckBox->height() / 2));
                break;
            }
            TQORIdleHub::Get().RunIdle();
        }
        EXPECT_EQ(pane.MoveUpToolButton->isEnabled(), c.UpEnabled);
        EXPECT_EQ(pane.MoveDownToolButton->isEnabled(), c.DownEnabled);
        EXPECT_EQ(dialog.AcceptButton->isEnabled(), c.Accept);
        // A disabled button ignores clicks, so the refused case leaves through reject, which also
        // lets the checks below show that cancelling changes nothing.
        if (c.Accept)
            QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
        else
            dialog.reject();
    });
    const int result = ExecuteObjectDialog(base, "", true, true, nullptr);
    EXPECT_EQ(result, c.Accept ? MURResultOK : MURResultCancel);
    EXPECT_EQ(Options(base.Options), c.Accept ? c.Stored : before);
    EXPECT_EQ(base.BaseDiff, c.Accept ? c.BaseDiff : 0);
}

using S = TStep;
// Traced for UntickedTravelsWithItsItem: Space unticks result, then two moves down carry it past
// baseA and baseW to the third row, where both buttons are enabled. The box goes from 0 to 2 on
// the first click and to 1 on the second. Case names become part of the test names, so they must
// be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Steps, BasePaneCases,
    ::testing::Values(
        TBaseCase{"Nothing", {}, true, "result,baseA,baseW,recset", 0, false, true},
        TBaseCase{"SpaceUnticksTheCurrent", {S::KeyDown, S::Space}, true, "result,baseA-,baseW,recset", 0, true, true},
        TBaseCase{"SpaceTwiceTicksAgain", {S::Space, S::Space}, true, "result,baseA,baseW,recset", 0, false, true},
        TBaseCase{"AllUntickedRefusesOK",
                  {S::Space, S::KeyDown, S::Space, S::KeyDown, S::Space, S::KeyDown, S::Space},
                  false, "", 0, true, false},
        TBaseCase{"RecordSetToTheTopKeepsItsTick",
                  {S::KeyDown, S::KeyDown, S::KeyDown, S::ClickUp, S::ClickUp, S::ClickUp},
                  true, "recset,result,baseA,baseW", 0, false, true},
        TBaseCase{"UntickedTravelsWithItsItem",
                  {S::Space, S::ClickDown, S::ClickDown}, true, "baseA,baseW,result-,recset", 0, true, true},
        TBaseCase{"UpOnTheFirstDoesNothing", {S::Up}, true, "result,baseA,baseW,recset", 0, false, true},
        TBaseCase{"DownOnTheLastDoesNothing",
                  {S::KeyDown, S::KeyDown, S::KeyDown, S::Down}, true, "result,baseA,baseW,recset", 0, true, false},
        TBaseCase{"OneClickGraysTheBox", {S::ClickBox}, true, "result,baseA,baseW,recset", 2, false, true},
        TBaseCase{"TwoClicksTickTheBox", {S::ClickBox, S::ClickBox}, true, "result,baseA,baseW,recset", 1, false, true}),
    [](const ::testing::TestParamInfo<TBaseCase>& info) { return std::string(info.param.Name); });

// The count kinds' captions end in their short captions; the box shows each stored value and
// gives it back.
TEST_F(DemoDialogTest, BasePaneShowsCaptionsAndKeepsTheThreeStates)
{
    for (std::uint8_t value : {0, 1, 2}) {
        SCOPED_TRACE(value);
        TMURParDefBase base(Demo.get());
        base.BaseDiff = value;
        // Neither this order nor these ticks match the starting options, so a pane that showed its
        // defaults instead of the stored list would fail.
        base.Options = {{MURBaseOpt_Recset, 0}, {MURBaseOpt_BaseW, 1}, {MURBaseOpt_Result, 1}, {MURBaseOpt_BaseA, 0}};
        WhenShown([&](TMURParDialogForm& dialog) {
            auto& pane = PaneOf<TMURParPaneBaseForm>(dialog);
            EXPECT_EQ(Captions(pane.BaseOptCheckListBox), "Record set|Weighted base (nw=)|Result|Actual base (n=)");
            // The stored value can't be cast to Qt's state: Qt numbers PartiallyChecked 1 and
            // Checked 2, the reverse of the numbers stored here.
            EXPECT_EQ(pane.BaseDiffCheckBox->checkState(),
                      value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked);
            QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
        });
        EXPECT_EQ(ExecuteObjectDialog(base, "", true, true, nullptr), MURResultOK);
        EXPECT_EQ(base.BaseDiff, value);
        EXPECT_EQ(Options(base.Options), "recset-,baseW,result,baseA-");
    }
}

} // namespace
