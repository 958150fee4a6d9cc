#pragma once
// The up-down of a number edit: two small arrow buttons beside a line edit that step the
// number in it, the Up and Down keys in the edit doing the same. The edit takes only digits
// and backspace from the keyboard, and on Enter and when it loses the focus its text is
// clamped to the range. The number lives in the edit's text, as the user may type any
// digits (a clamp brings "30" down to the upper bound only when the typing is done).
#include <QWidget>

class QLineEdit;
class QToolButton;

class TQORUpDown : public QWidget {
    Q_OBJECT
public:
    // Range 0..100, associated with the edit (not owned; the edit gets the up-down's filter).
    TQORUpDown(QLineEdit* edit, QWidget* parent);

    void SetRange(int min, int max);
    void SetMax(int max) { SetRange(Min_, max); }
    int Min() const { return Min_; }
    int Max() const { return Max_; }
    // The number in the edit brought into the range; the lower bound for an empty or
    // unreadable text.
    int Position() const;
    // Writes the value, brought into the range, into the edit.
    void SetPosition(int value);
    // One step up (positive) or down from the current position, within the range.
    void StepBy(int delta);
    // The edit's text clamped to the range (an empty or unreadable text gives the lower bound).
    void ClampEdit();

    QLineEdit* Edit() const { return Edit_; }
    QToolButton* UpButton;
    QToolButton* DownButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* Edit_;
    int Min_ = 0;
    int Max_ = 100;
};
