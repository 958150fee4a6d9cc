#pragma once
// The Esc check of long work: while the work polls the abort check, pending events are
// processed under a filter that swallows every key press (noting Esc), every mouse press,
// wheel turn and close request of the program's windows (the active modal dialog excepted), so
// nothing re-enters the program while it works.
#include "framework/services.h"

#include <QObject>

class TQOREscAbortCheck : public QObject, public IQORAbortCheck {
public:
    // Processes the pending events; whether Esc was among the swallowed key presses.
    bool AbortRequested() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool EscSeen_ = false;
};
