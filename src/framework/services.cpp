/*
 * Keeps two process-wide values, the test-mode flag and a pointer to the current abort check, and
 * builds the stop routines on them. Both throwing routines go through PeekEscKey, so installing
 * another check redirects them together.
 */
#include "framework/services.h"

#include "framework/prompt.h"

#include <atomic>

namespace {
std::atomic<bool> TestModeFlag{false};
IQORAbortCheck* AbortCheck = nullptr;
} // namespace

bool TestMode() { return TestModeFlag.load(); }

void SetTestMode(bool on) { TestModeFlag.store(on); }

EEscKeyPressed::EEscKeyPressed()
    : EQORException("<PLK>Przerwano klawiszem Esc.<ENU>Stopped with the Esc key.")
{
}

IQORAbortCheck* SetAbortCheck(IQORAbortCheck* check)
{
    IQORAbortCheck* old = AbortCheck;
    AbortCheck = check;
    return old;
}

bool PeekEscKey() { return AbortCheck && AbortCheck->AbortRequested(); }

void CheckEscKey()
{
    if (PeekEscKey())
        throw EEscKeyPressed();
}

void CheckEscAbort(const std::string& question)
{
    // Polled once per call, before any question; declining only returns to the computation.
    if (!PeekEscKey())
        return;
    if (!question.empty() && AskYesNo(question) != QORIdYes)
        return;
    throw EEscKeyPressed();
}
