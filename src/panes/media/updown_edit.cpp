/*
 * Steps and clamps a number that lives in a line edit's text, with no copy of it kept here. The
 * arrow buttons and the Up and Down keys go through StepBy, which reads the text, adds the step
 * and writes the result back; Enter and the loss of focus go through ClampEdit. The keys arrive by
 * an event filter, which sees them before the edit does and can swallow them.
 */
#include "panes/media/updown_edit.h"

#include "framework/gui/controls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TQORUpDown::TQORUpDown(QLineEdit* edit, QWidget* parent) : QWidget(parent), Edit_(edit)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    UpButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {UpButton, DownButton}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        layout->addWidget(button);
    }
    connect(UpButton, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(DownButton, &QToolButton::clicked, this, [this] { StepBy(-1); });
    if (Edit_)
        Edit_->installEventFilter(this);
}

void TQORUpDown::SetRange(int min, int max)
{
    Min_ = min;
    // A maximum below the minimum is raised to it, so SetRange(5, 3) gives 5..5 and std::clamp
    // gets ordered bounds.
    Max_ = std::max(min, max);
}

int TQORUpDown::Position() const
{
    return std::clamp(ReadEditInt(Edit_, Min_), Min_, Max_);
}

void TQORUpDown::SetPosition(int value)
{
    if (!Edit_)
        return;
    const QString text = QString::number(std::clamp(value, Min_, Max_));
    // setText would move the cursor and drop the selection even for an equal text.
    if (Edit_->text() != text)
        Edit_->setText(text);
}

void TQORUpDown::StepBy(int delta)
{
    // A position stepped past its bound stays there; a text out of range is brought in.
    const long long next = static_cast<long long>(Position()) + delta;
    // With the range 0..100 a text of 250 reads as 100, so a step down gives 99.
    SetPosition(static_cast<int>(std::clamp<long long>(next, Min_, Max_)));
}

void TQORUpDown::ClampEdit()
{
    ClampEditInt(Edit_, Min_, Max_);
}

bool TQORUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Edit_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        ClampEdit();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
            StepBy(1);
            return true;
        case Qt::Key_Down:
            StepBy(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ClampEdit();
            // Swallowed, so Enter in the edit does not also press the default button of a dialog
            // around it.
            return true;
        default:
            break;
        }
        // A key that types a character passes only as a digit or backspace; keys without
        // text (arrows, Delete, Tab) and shortcuts with Ctrl keep their ordinary work.
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
            QChar c = text.at(0);
            FilterDigitKey(c);
            if (c.isNull())
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
