// The optimiser preset pane: which preset and text OK accepts and what it stores, how a stored
// pair opens, numbers in the language's format, and the presets chosen by their mnemonics.
#include "demo_dialog_fixture.h"

#include "framework/delphi.h"
#include "panes/general/opt_preset_pane.h"
#include "parameters/opt_criteria.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

// Works the preset pane inside a running dialog over a TMURParDefOpt. Each test hands WhenShown a
// callback that operates the controls, then ExecuteObjectDialog opens the dialog and returns its
// result once the callback has closed it. The names cross over: the Budget preset keeps its number
// in PresetMinReach and the Reach preset in PresetMaxBudget, while -1 marks a number that is not
// in use.
enum class TPreset { Budget, Reach, Free };

struct TPresetCase {
    TPreset Preset;
    const char* Text;
    // When false, the two numbers below are not read: the test then expects the starting 50 and
    // -1, so refused rows simply carry 0, 0.
    bool Accepted;
    double MinReach; // stored after OK
    double MaxBudget;
};

class PresetCases : public DemoDialogTest, public ::testing::WithParamInterface<TPresetCase> {};

// The parameter opens with a reach preset of 50; the case chooses a preset, types the text and
// presses OK when it is enabled.
TEST_P(PresetCases, OKFollowsTheChosenPresetsNumber)
{
    const TPresetCase& c = GetParam();
    SCOPED_TRACE(c.Text);
    TMURParDefOpt opt(Demo.get());
    opt.PresetMinReach = 50;
    WhenShown([&](TMURParDialogForm& dialog) {
        auto& pane = PaneOf<TMURParPaneMPOptPresetPane>(dialog);
        // hasFocus() is true only inside the active window, so the focus check below depends on
        // this.
        Activate(dialog);
        EXPECT_TRUE(pane.OptBudgetRadioButton->isChecked());
        EXPECT_EQ(pane.OptBudgetEdit->text(), "50");
        QRadioButton* button = c.Preset == TPreset::Budget  ? pane.OptBudgetRadioButton
                               : c.Preset == TPreset::Reach ? pane.OptReachRadioButton
                                                            : pane.OptFreeRadioButton;
        // A radio button reacts only over its indicator and text, so the click goes near the left
        // edge; the centre of a wide button could miss. In the Budget rows the button is already
        // checked, and the click must still move the focus to its edit.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        EXPECT_TRUE(button->isChecked());
        if (c.Preset != TPreset::Free) {
            QLineEdit* edit = c.Preset == TPreset::Budget ? pane.OptBudgetEdit : pane.OptReachEdit;
            EXPECT_TRUE(edit->hasFocus());
            // The budget edit opens with "50", which must not mix with the typed text.
            edit->clear();
            QTest::keyClicks(edit, c.Text);
        }
        // OK's enabled state follows the text only after an idle step.
        TQORIdleHub::Get().RunIdle();
        EXPECT_EQ(dialog.AcceptButton->isEnabled(), c.Accepted);
        // A disabled button ignores clicks, so a refused row has to close the dialog by reject()
        // or it would stay open.
        if (c.Accepted)
            QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
        else
            dialog.reject();
    });
    EXPECT_EQ(ExecuteObjectDialog(opt, "", true, true, nullptr), c.Accepted ? MURResultOK : MURResultCancel);
    EXPECT_EQ(opt.PresetMinReach, c.Accepted ? c.MinReach : 50);
    EXPECT_EQ(opt.PresetMaxBudget, c.Accepted ? c.MaxBudget : -1);
}

constexpr TPreset Budget = TPreset::Budget, Reach = TPreset::Reach, Free = TPreset::Free;
// Budget takes 0 to 100 and refuses 100.5, while Reach takes 1234567.5. "nan", "inf" and "0x10"
// are forms that strtod would read, and "1e999" is beyond the range of a double; all must be
// refused. An empty text is refused for a preset with an edit, but Free needs none and stores -1,
// -1.
INSTANTIATE_TEST_SUITE_P(
    Texts, PresetCases,
    ::testing::Values(TPresetCase{Budget, "100", true, 100, -1}, TPresetCase{Budget, "0", true, 0, -1},
                      TPresetCase{Budget, "35", true, 35, -1}, TPresetCase{Budget, "100.5", false, 0, 0},
                      TPresetCase{Budget, "-3", false, 0, 0}, TPresetCase{Budget, "", false, 0, 0},
                      TPresetCase{Budget, "nan", false, 0, 0}, TPresetCase{Budget, "0x10", false, 0, 0},
                      TPresetCase{Reach, "1234567.5", true, -1, 1234567.5}, TPresetCase{Reach, "0", true, -1, 0},
                      TPresetCase{Reach, "", false, 0, 0}, TPresetCase{Reach, "abc", false, 0, 0},
                      TPresetCase{Reach, "inf", false, 0, 0}, TPresetCase{Reach, "1e999", false, 0, 0},
                      TPresetCase{Reach, "-0.5", false, 0, 0}, TPresetCase{Free, "", true, -1, -1}));

// A stored pair opens on its preset with its number as written, and OK stores it unchanged.
TEST_F(DemoDialogTest, PresetPaneOpensOnTheStoredPair)
{
    // A positive MinReach wins over MaxBudget, so 12.25 with 900 opens on Budget; otherwise a
    // positive MaxBudget opens Reach, and 0, 0 opens Free just as -1, -1 does.
    const struct {
        double MinReach, MaxBudget;
        TPreset Shown;
        const char* Budget;
        const char* Reach;
    } cases[] = {{0, 0, Free, "", ""},
                 {-1, -1, Free, "", ""},
                 {-1, 1234567.5, Reach, "", "1234567.5"},
                 {0, 250000, Reach, "", "250000"},
                 {12.25, 900, Budget, "12.25", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Budget + std::string("/") + c.Reach);
        TMURParDefOpt opt(Demo.get());
        opt.PresetMinReach = c.MinReach;
        opt.PresetMaxBudget = c.MaxBudget;
        WhenShown([&](TMURParDialogForm& dialog) {
            auto& pane = PaneOf<TMURParPaneMPOptPresetPane>(dialog);
            EXPECT_EQ(pane.OptBudgetRadioButton->isChecked(), c.Shown == Budget);
            EXPECT_EQ(pane.OptReachRadioButton->isChecked(), c.Shown == Reach);
            EXPECT_EQ(pane.OptFreeRadioButton->isChecked(), c.Shown == Free);
            EXPECT_EQ(pane.OptBudgetEdit->isEnabled(), c.Shown == Budget);
            EXPECT_EQ(pane.OptReachEdit->isEnabled(), c.Shown == Reach);
            EXPECT_EQ(pane.OptBudgetEdit->text().toStdString(), c.Budget);
            EXPECT_EQ(pane.OptReachEdit->text().toStdString(), c.Reach);
            QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
        });
        EXPECT_EQ(ExecuteObjectDialog(opt, "", true, true, nullptr), MURResultOK);
        // Only the shown preset's number survives OK, the other becomes -1: 12.25 with 900 is
        // stored as 12.25 and -1, and 0 with 250000 as -1 and 250000.
        EXPECT_EQ(opt.PresetMinReach, c.Shown == Budget ? c.MinReach : -1);
        EXPECT_EQ(opt.PresetMaxBudget, c.Shown == Reach ? c.MaxBudget : -1);
    }
}

// Under Polish settings a number is shown and read with the decimal comma.
TEST_F(DemoDialogTest, PresetPaneReadsTheLanguagesDecimalSeparator)
{
    // Must be in force before the dialog opens, because the stored 7.5 is turned into text then.
    ScopedFormat polish(',', ' ');
    TMURParDefOpt opt(Demo.get());
    opt.PresetMinReach = 7.5;
    WhenShown([&](TMURParDialogForm& dialog) {
        auto& pane = PaneOf<TMURParPaneMPOptPresetPane>(dialog);
        EXPECT_EQ(pane.OptBudgetEdit->text(), "7,5");
        pane.OptBudgetEdit->clear();
        // With a decimal comma the point is not accepted as a second separator, so "12.5" must
        // disable OK.
        QTest::keyClicks(pane.OptBudgetEdit, "12.5");
        TQORIdleHub::Get().RunIdle();
        EXPECT_FALSE(dialog.AcceptButton->isEnabled());
        pane.OptBudgetEdit->clear();
        QTest::keyClicks(pane.OptBudgetEdit, "12,5");
        // Without this step OK would still be disabled from "12.5", and the click would do
        // nothing.
        TQORIdleHub::Get().RunIdle();
        QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
    });
    EXPECT_EQ(ExecuteObjectDialog(opt, "", true, true, nullptr), MURResultOK);
    EXPECT_EQ(opt.PresetMinReach, 12.5);
}

// A preset chosen by its mnemonic takes the focus into its edit and disables the other's.
TEST_F(DemoDialogTest, PresetMnemonicsFocusTheirEdits)
{
    // Neither number is set here, so the pane opens on Free with both edits disabled.
    TMURParDefOpt opt(Demo.get());
    WhenShown([&](TMURParDialogForm& dialog) {
        auto& pane = PaneOf<TMURParPaneMPOptPresetPane>(dialog);
        Activate(dialog);
        EXPECT_FALSE(pane.OptBudgetEdit->isEnabled());
        EXPECT_FALSE(pane.OptReachEdit->isEnabled());
        EXPECT_FALSE(pane.OptHintImage->pixmap().isNull());
        EXPECT_EQ(pane.OptButtonGroup->buttons().size(), 3);

        // A mnemonic clicks its button as an animation: the click lands a moment later.
        auto mnemonic = [&](Qt::Key key) {
            QTest::keyClick(&dialog, key, Qt::AltModifier);
            // qWait keeps processing events, which lets the timer that finishes the click fire; a
            // plain sleep would not.
            QTest::qWait(250);
        };
        mnemonic(Qt::Key_N);
        EXPECT_TRUE(pane.OptBudgetRadioButton->isChecked());
        EXPECT_TRUE(pane.OptBudgetEdit->hasFocus());
        EXPECT_TRUE(pane.OptBudgetLabel->isEnabled());
        EXPECT_FALSE(pane.OptReachEdit->isEnabled());
        EXPECT_FALSE(pane.OptReachLabel->isEnabled());

        mnemonic(Qt::Key_Z);
        EXPECT_TRUE(pane.OptReachRadioButton->isChecked());
        EXPECT_TRUE(pane.OptReachEdit->hasFocus());
        EXPECT_FALSE(pane.OptBudgetEdit->isEnabled());

        // Free has no edit of its own, so both must end up disabled, including the one Alt+Z has
        // just enabled.
        mnemonic(Qt::Key_O);
        EXPECT_TRUE(pane.OptFreeRadioButton->isChecked());
        EXPECT_FALSE(pane.OptBudgetEdit->isEnabled());
        EXPECT_FALSE(pane.OptReachEdit->isEnabled());
        dialog.reject();
    });
    EXPECT_EQ(ExecuteObjectDialog(opt, "", true, true, nullptr), MURResultCancel);
}

} // namespace
