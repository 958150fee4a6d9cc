#pragma once
// Process-wide services that long computations and their callers share: the test-mode flag and
// the stop by Esc (EEscKeyPressed raised where the abort check says the user asked to stop).
// The GUI installs its abort check; without one nothing is ever aborted. Progress goes through
// the status routines (framework/status.h).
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
// presses while long work processes events). The one abort check of the program: the genetic
// search polls the same interface.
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
// When PeekEscKey answers true: with a question (bilingual), asks it with Yes and No and goes on
// unless the answer is Yes; then, or at once without a question, raises EEscKeyPressed.
void CheckEscAbort(const std::string& question);

// Installs an abort check for a scope and restores the previous one.
class TQORScopedAbortCheck {
public:
    explicit TQORScopedAbortCheck(IQORAbortCheck& check) : Saved_(SetAbortCheck(&check)) {}
    ~TQORScopedAbortCheck() { SetAbortCheck(Saved_); }
    TQORScopedAbortCheck(const TQORScopedAbortCheck&) = delete;
    TQORScopedAbortCheck& operator=(const TQORScopedAbortCheck&) = delete;

private:
    IQORAbortCheck* Saved_;
};
