/*
 * Checks the input dialog as a bare form, where the OK state follows the typed text, and then
 * through ShowInputDialog, which returns only when the dialog has closed. OnDialog therefore has
 * to be called before ShowInputDialog: its timer fires while the dialog is open and plays the
 * user.
 */
#include "framework/gui/input_dialog.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the step on the input dialog once it is shown.
void OnDialog(std::function<void(TQORDialogInputForm&)> step)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TQORDialogInputForm*>(w); dialog && dialog->isVisible()) {
                poll->stop();
                // The timer has no parent and must free itself; deleteLater is needed because this
                // code still runs inside the timer's own signal.
                poll->deleteLater();
                step(*dialog);
                return;
            }
    });
    poll->start(10);
}

} // namespace

TEST(InputDialogTest, OkNeedsTextUnlessEmptyIsAllowedAndTheValueChangesOnlyOnOk)
{
    struct TCase {
        bool AllowEmpty;
        const char* Typed;
        bool OkEnabled;
    };
    // Blanks alone count as empty: "   " is refused where " a " passes, unless AllowEmpty is set.
    for (const TCase& c : {TCase{false, "   ", false}, TCase{false, "", false}, TCase{false, " a ", true},
                           TCase{true, "   ", true}, TCase{true, "", true}}) {
        auto form = CreateForm<TQORDialogInputForm>();
        form->SetAllowEmpty(c.AllowEmpty);
        form->ValueEdit->setText(c.Typed);
        EXPECT_EQ(form->AcceptAction->isEnabled(), c.OkEnabled) << c.AllowEmpty << " '" << c.Typed << "'";
        EXPECT_EQ(form->AcceptButton->isEnabled(), c.OkEnabled);
    }

    std::string value = "old";
    OnDialog([](TQORDialogInputForm& d) {
        EXPECT_EQ(d.ValueEdit->text(), "old");
        EXPECT_EQ(d.windowTitle(), "Name");
        d.ValueEdit->setText("new");
        d.CancelAction->trigger();
    });
    EXPECT_EQ(ShowInputDialog(nullptr, "Name", "&Name of the plan:", value, false), QDialog::Rejected);
    // The dialog already held "new" when it was cancelled, so this shows that the caller's string
    // is written only on OK.
    EXPECT_EQ(value, "old");
    OnDialog([](TQORDialogInputForm& d) {
        d.ValueEdit->setText("new");
        d.AcceptAction->trigger();
    });
    EXPECT_EQ(ShowInputDialog(nullptr, "Name", "&Name of the plan:", value, false), QDialog::Accepted);
    EXPECT_EQ(value, "new");
}
