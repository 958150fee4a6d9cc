#include "framework/gui/msgbox.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the action on the modal box once it is shown; gives up after a few tries so a box
// that never appears fails the test instead of hanging it.
void WhenBoxShown(std::function<void(QMessageBox*)> action, int tries = 200)
{
    QTimer::singleShot(10, [action, tries] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible())
            action(box);
        else if (tries > 0)
            WhenBoxShown(action, tries - 1);
    });
}

void PressEscape(QMessageBox* box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
}

QAbstractButton* Button(QMessageBox* box, QMessageBox::StandardButton which)
{
    return box->button(which);
}

TEST(QtMessageBoxes, ButtonsEscapeAndIcons)
{
    TQORQtUserPrompt prompt;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;

    // Esc cancels a Yes/No/Cancel box.
    WhenBoxShown([&](QMessageBox* box) {
        icon = box->icon();
        text = box->text();
        PressEscape(box);
    });
    EXPECT_EQ(prompt.ShowMsgBox("First\r\nSecond", "Confirm", QORMB_YesNoCancel | QORMB_IconQuestion),
              QORIdCancel);
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(text, "First\nSecond");

    // A Yes/No box ignores Esc and the close request; the answer is the button pressed.
    bool stillOpen = false;
    WhenBoxShown([&](QMessageBox* box) {
        PressEscape(box);
        box->close();
        stillOpen = box->isVisible();
        Button(box, QMessageBox::Yes)->click();
    });
    EXPECT_EQ(prompt.ShowMsgBox("Go?", "Confirm", QORMB_YesNo | QORMB_IconQuestion), QORIdYes);
    EXPECT_TRUE(stillOpen);

    WhenBoxShown([&](QMessageBox* box) { Button(box, QMessageBox::No)->click(); });
    EXPECT_EQ(prompt.ShowMsgBox("Go?", "Confirm", QORMB_YesNoCancel | QORMB_IconQuestion), QORIdNo);

    // The error box has the exclamation mark, the warning box the stop sign.
    const struct {
        unsigned Flags;
        QMessageBox::Icon Icon;
    } plain[] = {
        {QORMB_OK | QORMB_IconExclamation, QMessageBox::Warning},
        {QORMB_OK | QORMB_IconStop, QMessageBox::Critical},
        {QORMB_OK | QORMB_IconInformation, QMessageBox::Information},
    };
    for (const auto& c : plain) {
        WhenBoxShown([&](QMessageBox* box) {
            icon = box->icon();
            PressEscape(box);
        });
        EXPECT_EQ(prompt.ShowMsgBox("Text", "Caption", c.Flags), QORIdOK);
        EXPECT_EQ(icon, c.Icon);
    }
}

} // namespace

namespace {

// Runs the action on the input dialog once it is shown (see WhenBoxShown).
void WhenInputShown(std::function<void(QInputDialog*)> action, int tries = 200)
{
    QTimer::singleShot(10, [action, tries] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible())
            action(dialog);
        else if (tries > 0)
            WhenInputShown(action, tries - 1);
    });
}

TEST(QtInputDialog, AcceptsCancelsAndAsksAgainForAnEmptyText)
{
    TQORQtUserPrompt prompt;
    std::string value = "old";
    QString label;
    WhenInputShown([&](QInputDialog* dialog) {
        label = dialog->labelText();
        EXPECT_EQ(dialog->objectName(), "QORInputDialog");
        EXPECT_EQ(dialog->textValue(), "old");
        dialog->setTextValue("new");
        dialog->accept();
    });
    EXPECT_EQ(prompt.ShowInputDialog("Name", "Enter a name", value, false), QORIdOK);
    EXPECT_EQ(value, "new");
    EXPECT_EQ(label, "Enter a name");

    WhenInputShown([&](QInputDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(prompt.ShowInputDialog("Name", "Enter a name", value, false), QORIdCancel);
    EXPECT_EQ(value, "new");

    // An empty text is refused once: the dialog comes back, then is cancelled.
    int shown = 0;
    std::function<void(QInputDialog*)> step = [&](QInputDialog* dialog) {
        if (++shown == 1) {
            dialog->setTextValue("");
            dialog->accept();
            WhenInputShown(step);
        } else {
            dialog->reject();
        }
    };
    WhenInputShown(step);
    EXPECT_EQ(prompt.ShowInputDialog("Name", "Enter a name", value, false), QORIdCancel);
    EXPECT_EQ(shown, 2);
}

} // namespace
