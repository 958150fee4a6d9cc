/*
 * Shows modal message and input boxes and turns the way they were closed into one of the
 * framework's QORId results. The flags are split by masks: the button bits choose the buttons and
 * whether Esc and the close button work, the icon bits choose the picture. The box class enforces
 * the closing rule by swallowing those events, so a box that demands an answer ends only through
 * its buttons.
 */
#include "framework/gui/msgbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace {

class TQORMessageBox : public QMessageBox {
public:
    TQORMessageBox(QWidget* parent, bool closable) : QMessageBox(parent), Closable_(closable) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Qt makes a lone No button the escape button, so without this check Esc would answer No
        // in a Yes/No box.
        if (!Closable_ && e->key() == Qt::Key_Escape) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (!Closable_) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }

private:
    bool Closable_;
};

} // namespace

QMessageBox::Icon MsgBoxIcon(unsigned flags)
{
    switch (flags & QORMB_IconMask) {
    case QORMB_IconStop: return QMessageBox::Critical;
    case QORMB_IconQuestion: return QMessageBox::Question;
    case QORMB_IconExclamation: return QMessageBox::Warning;
    case QORMB_IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int TQORQtUserPrompt::ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags)
{
    const unsigned buttons = flags & QORMB_ButtonMask;
    const bool hasCancel = buttons == QORMB_YesNoCancel || buttons == QORMB_OK;
    TQORMessageBox box(QApplication::activeWindow(), hasCancel);
    box.setObjectName("QORMessageBox");
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text).replace("\r\n", "\n"));
    box.setIcon(MsgBoxIcon(flags));
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    switch (buttons) {
    case QORMB_YesNoCancel:
        yes = box.addButton(QMessageBox::Yes);
        no = box.addButton(QMessageBox::No);
        cancel = box.addButton(QMessageBox::Cancel);
        box.setEscapeButton(cancel);
        break;
    case QORMB_YesNo:
        yes = box.addButton(QMessageBox::Yes);
        no = box.addButton(QMessageBox::No);
        // Removes the close button from view; closeEvent still refuses close requests that arrive
        // another way, such as a system shortcut.
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
        break;
    default:
        ok = box.addButton(QMessageBox::Ok);
        box.setEscapeButton(ok);
        break;
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // The button variables not used by this box are null, so a null clicked button has to be ruled
    // out first or it would match yes and return QORIdYes.
    if (clicked && clicked == yes)
        return QORIdYes;
    if (clicked && clicked == no)
        return QORIdNo;
    // An OK box reports OK however it was closed.
    if (ok)
        return QORIdOK;
    return QORIdCancel;
}

int TQORQtUserPrompt::ShowInputDialog(const std::string& caption, const std::string& prompt,
                                      std::string& value, bool allowEmpty)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName("QORInputDialog");
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.setLabelText(QString::fromStdString(prompt));
    dialog.setTextValue(QString::fromStdString(value));
    // The same dialog runs again after an empty answer. Blanks count as text, and value is written
    // only on acceptance, so cancelling leaves it unchanged.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return QORIdCancel;
        if (allowEmpty || !dialog.textValue().isEmpty())
            break;
    }
    value = dialog.textValue().toStdString();
    return QORIdOK;
}
