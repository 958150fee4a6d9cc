#pragma once
// Process-wide services that long computations and their callers share: the test-mode flag,
// the stop by Esc (EEscKeyPressed raised where an abort check says the user asked to stop),
// and the progress shown while a computation runs. The GUI installs its own abort check and
// progress sink; without them nothing is ever aborted and no progress is shown.
#include "framework/kernel.h"

#include <string>

// Set by the command-line test mode; off at start. Summaries show "TEST" in place of dates.
bool TestMode();
void SetTestMode(bool on);

// Raised when the user stops a computation with the Esc key.
class EEscKeyPressed : public EQORException {
public:
    EEscKeyPressed();
};

// Answers whether the user asked to stop since the last question (the GUI records Esc key
// presses while long work processes events).
class IQORAbortCheck {
public:
    virtual ~IQORAbortCheck() = default;
    virtual bool AbortRequested() = 0;
};

// Installs the abort check (not owned; nullptr: none) and returns the one installed before.
IQORAbortCheck* SetAbortCheck(IQORAbortCheck* check);
// Whether the installed check reports a stop request; false without one.
bool PeekEscKey();
// Raises EEscKeyPressed when PeekEscKey answers true.
void CheckEscKey();

// The progress of a long computation, shown on the main form's status bar.
class IQORProgressSink {
public:
    virtual ~IQORProgressSink() = default;
    // Shows the (translated) text and a bar at the minimum.
    virtual void StartProgress(const std::string& text, int minimum, int maximum) = 0;
    virtual void SetProgressPos(int position) = 0;
    // Hides the bar and shows the ready text.
    virtual void EndProgress() = 0;
};

// Installs the progress sink (not owned; nullptr: none) and returns the one installed before.
IQORProgressSink* SetProgressSink(IQORProgressSink* sink);
// Forward to the installed sink; nothing without one. The text is translated first.
void StartProgress(const std::string& text, int minimum, int maximum);
void SetProgressPos(int position);
void EndProgress();

// Installs an abort check or a progress sink for a scope and restores the previous one.
class TQORScopedAbortCheck {
public:
    explicit TQORScopedAbortCheck(IQORAbortCheck& check) : Saved_(SetAbortCheck(&check)) {}
    ~TQORScopedAbortCheck() { SetAbortCheck(Saved_); }
    TQORScopedAbortCheck(const TQORScopedAbortCheck&) = delete;
    TQORScopedAbortCheck& operator=(const TQORScopedAbortCheck&) = delete;

private:
    IQORAbortCheck* Saved_;
};

class TQORScopedProgressSink {
public:
    explicit TQORScopedProgressSink(IQORProgressSink& sink) : Saved_(SetProgressSink(&sink)) {}
    ~TQORScopedProgressSink() { SetProgressSink(Saved_); }
    TQORScopedProgressSink(const TQORScopedProgressSink&) = delete;
    TQORScopedProgressSink& operator=(const TQORScopedProgressSink&) = delete;

private:
    IQORProgressSink* Saved_;
};
