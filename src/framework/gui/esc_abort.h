#pragma once
// The Esc check of long work: while the work polls the abort check, pending events are
// processed under a filter that swallows every key press (noting Esc), text typed through an
// input method, every mouse press, wheel turn, close request and drop of the program's windows
// (a modal dialog opened after the check was made excepted: a question asked meanwhile), so
// nothing re-enters the program while it works.
#include "framework/services.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class TQOREscAbortCheck : public QObject, public IQORAbortCheck {
public:
    // The modal dialog open now, if any, is held back with the other windows: the work runs on
    // its behalf (a dialog that calculates tables as it closes), and its input would re-enter it.
    TQOREscAbortCheck();

    // Processes the pending events; whether Esc was among the swallowed key presses.
    bool AbortRequested() override;
    // Whether long work is processing events in an Esc check just now: what arrives from
    // outside the windows meanwhile (files handed over by a second start) must wait.
    static bool IsProcessingEvents() { return Depth_ > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool EscSeen_ = false;
    QPointer<QWidget> HeldModal_;
    static inline int Depth_ = 0;
};
