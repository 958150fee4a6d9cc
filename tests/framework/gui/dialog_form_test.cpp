/*
 * Builds dialogs through CreateForm and checks them from outside, finding controls by object name
 * and reading back texts, results, focus, visibility and geometry. Keys, mouse clicks and
 * triggered actions are separate ways into the same dialog, and what they lead to is read from
 * result(), isVisible() or the prompt. Tests that compare texts set the language first. Where
 * focus or layout is compared, pending events are processed before the check, because Qt settles
 * both only then.
 */
#include "framework/gui/dialog_form.h"

#include "framework/gui/app_gui_form.h"
#include "framework/prompt.h"
#include "support/lang_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Searches all descendants and gives null for an unknown name. Callers use the result at once, so
// the name must match the form's object name exactly.
QPushButton* Button(QWidget& form, const char* name) { return form.findChild<QPushButton*>(name); }

// A main window that keeps no settings and has no help pages.
class TNoHelpForm : public TQORAppGUIForm {
public:
    bool UsesSettings() const override { return false; }
    // The help test expects the message that help is not installed, so this folder must not exist.
    std::string GetDataFolder() const override { return "/nonexistent-qor-data"; }
};

} // namespace

TEST(DialogFormTest, ButtonsCarryTheirTextsInBothLanguages)
{
    ScopedLanguage language("enu");
    auto form = CreateForm<TQORDialogForm>();
    for (const char* name : {"MainPanel", "ButtonPanel", "AcceptButton", "CancelButton", "HelpButton"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(Button(*form, "AcceptButton")->text(), "O&K");
    EXPECT_EQ(Button(*form, "CancelButton")->text(), "Cancel");
    EXPECT_EQ(Button(*form, "HelpButton")->text(), "&Help");
    // Qt presses the default button on Enter, which the Return case of the next test relies on.
    EXPECT_TRUE(Button(*form, "AcceptButton")->isDefault());
    EXPECT_EQ(form->ButtonPanel->height(), 33);

    // The same form object is kept across the switch, so this checks that LanguageChanged replaces
    // texts already set, not just those of a new form.
    GetLangManager().SetLanguage("plk");
    form->LanguageChanged();
    EXPECT_EQ(Button(*form, "AcceptButton")->text(), "O&K");
    EXPECT_EQ(Button(*form, "CancelButton")->text(), "Anuluj");
    EXPECT_EQ(Button(*form, "HelpButton")->text(), "Pomo&c");
}

TEST(DialogFormTest, EnterAcceptsAndEscCancels)
{
    struct TCase {
        Qt::Key Key;
        int Result;
    };
    for (const TCase& c : {TCase{Qt::Key_Return, QDialog::Accepted}, TCase{Qt::Key_Escape, QDialog::Rejected}}) {
        auto form = CreateForm<TQORDialogForm>();
        // A new QDialog already has the result 0, which equals Rejected. Starting from -1 proves
        // that the key set the result.
        form->setResult(-1);
        form->show();
        QTest::keyClick(form.get(), c.Key);
        EXPECT_EQ(form->result(), c.Result) << c.Key;
        EXPECT_FALSE(form->isVisible());
    }
    auto form = CreateForm<TQORDialogForm>();
    form->show();
    QTest::mouseClick(Button(*form, "CancelButton"), Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

// A dialog opens in its content: at the first control of its main panel that Tab reaches, unless
// it gave a control the focus itself; with nothing to focus in the panel, the buttons keep it.
TEST(DialogFormTest, OpensWithTheFocusOnItsFirstControl)
{
    const struct {
        const char* Name;
        bool Content;
        bool Given;
        const char* Focused;
    } cases[] = {
        {"content", true, false, "FirstEdit"},
        {"focus given", true, true, "SecondBox"},
        {"no content", false, false, "AcceptButton"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = CreateForm<TQORDialogForm>();
        auto* layout = new QVBoxLayout(form->MainPanel);
        if (c.Content) {
            // The label stands first in the panel but takes no focus by Tab, so the expected
            // control is the edit after it.
            auto* label = new QLabel("Label", form->MainPanel);
            auto* edit = new QLineEdit(form->MainPanel);
            edit->setObjectName("FirstEdit");
            auto* box = new QCheckBox("Box", form->MainPanel);
            box->setObjectName("SecondBox");
            for (QWidget* w : std::initializer_list<QWidget*>{label, edit, box})
                layout->addWidget(w);
            // The window is still hidden here, so Qt only remembers the box as its focus widget.
            // Showing the dialog must not replace that choice with FirstEdit.
            if (c.Given)
                box->setFocus();
        }
        form->show();
        // focusWidget() is null while no window of the application is active, so the form is
        // activated and events are processed before the focus is read.
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.Focused);
        form->hide();
    }
}

TEST(DialogFormTest, ShowModalFormReturnsTheResult)
{
    // ShowModalForm blocks until the dialog closes and creates the dialog itself, so the test has
    // no pointer to it. The timer runs inside the modal loop, looks for a visible dialog among the
    // top-level widgets and accepts it; ticks that find none do nothing.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TQORDialogForm*>(w); dialog && dialog->isVisible())
                dialog->AcceptAction->trigger();
    });
    poll.start(10);
    EXPECT_EQ(ShowModalForm<TQORDialogForm>(nullptr), QDialog::Accepted);
}

TEST(DialogFormTest, HelpIsOfferedOnlyWithATopicAndGoesToTheMainWindow)
{
    ScopedLanguage language("enu");
    TQORScriptedPrompt prompt;
    // Declared after prompt, so it is destroyed first and cannot outlive the object it was given.
    TQORScopedPrompt installed(prompt);
    auto main = CreateForm<TNoHelpForm>();
    // A precondition for the rest: the form just created must be the main one, since the help
    // request ends there.
    ASSERT_EQ(GetMainGUIForm(), main.get());
    auto form = CreateForm<TQORDialogForm>(main.get());
    form->show();
    EXPECT_EQ(form->HelpAction->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_FALSE(form->HelpAction->isVisible());
    EXPECT_FALSE(Button(*form, "HelpButton")->isVisible());
    form->HelpAction->trigger(); // no topic: nothing happens
    EXPECT_TRUE(prompt.Shown().empty());

    // The form is already on screen, so the button has to appear at once, without the dialog being
    // shown again.
    form->SetHelpKeyword("WindowList");
    EXPECT_TRUE(Button(*form, "HelpButton")->isVisible());
    // The answer is queued before the click, because the prompt comes up while the click is
    // handled. Remaining() at 0 then shows that it was used.
    prompt.Answer(QORIdOK, "Help is not installed.");
    QTest::mouseClick(Button(*form, "HelpButton"), Qt::LeftButton);
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_TRUE(form->isVisible());
}

TEST(DialogFormTest, ButtonPanelRunsAlongTheBottomUnderTheMainPanel)
{
    auto form = CreateForm<TQORDialogForm>();
    form->resize(300, 200);
    form->show();
    QApplication::processEvents();
    // With a height of 200 the button panel starts at 167 and the main panel covers rows 0 to 166,
    // so the two meet without a gap or an overlap.
    EXPECT_EQ(form->ButtonPanel->geometry(), QRect(0, 200 - 33, 300, 33));
    EXPECT_EQ(form->MainPanel->geometry(), QRect(0, 0, 300, 200 - 33));
    // The buttons stand at the right end of the panel, OK before Cancel (Help is hidden).
    EXPECT_GE(Button(*form, "CancelButton")->geometry().right(), 300 - 10);
    EXPECT_LT(Button(*form, "AcceptButton")->x(), Button(*form, "CancelButton")->x());
}
