#include "framework/services.h"

#include "framework/lang.h"

#include <atomic>

namespace {
std::atomic<bool> TestModeFlag{false};
IQORAbortCheck* AbortCheck = nullptr;
IQORProgressSink* ProgressSink = nullptr;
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

IQORProgressSink* SetProgressSink(IQORProgressSink* sink)
{
    IQORProgressSink* old = ProgressSink;
    ProgressSink = sink;
    return old;
}

void StartProgress(const std::string& text, int minimum, int maximum)
{
    if (ProgressSink)
        ProgressSink->StartProgress(Tr(text), minimum, maximum);
}

void SetProgressPos(int position)
{
    if (ProgressSink)
        ProgressSink->SetProgressPos(position);
}

void EndProgress()
{
    if (ProgressSink)
        ProgressSink->EndProgress();
}
