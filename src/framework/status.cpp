/*
 * Forwards status texts and progress calls to one sink shared by the whole program, and drops them
 * while none is installed. A progress run opens with a held text and then the bar; ending it hides
 * the bar and puts the sink's ready text in place of the held one.
 */
#include "framework/status.h"

namespace {

IQORStatusSink*& CurrentSink()
{
    // A static inside the function is initialised on first use, so other static objects may
    // already use it in their constructors.
    static IQORStatusSink* sink = nullptr;
    return sink;
}

} // namespace

IQORStatusSink* SetStatusSink(IQORStatusSink* sink)
{
    IQORStatusSink* old = CurrentSink();
    CurrentSink() = sink;
    return old;
}

IQORStatusSink* GetStatusSink() { return CurrentSink(); }

void ShowStatusText(const std::string& text, TQORColor colour, bool held, bool weak)
{
    if (IQORStatusSink* sink = CurrentSink())
        sink->ShowStatusText(text, colour, held, weak);
}

void StartProgress(const std::string& text, int minimum, int maximum)
{
    IQORStatusSink* sink = CurrentSink();
    if (!sink)
        return;
    sink->ShowStatusText(text, QORColorWindowText, true, false);
    ShowProgressRange(minimum, maximum);
}

void ShowProgressRange(int minimum, int maximum)
{
    IQORStatusSink* sink = CurrentSink();
    if (!sink)
        return;
    // The range goes first so that the position falls within the new limits; the bar is shown
    // last.
    sink->SetProgressRange(minimum, maximum);
    sink->SetProgressPosition(minimum);
    sink->SetProgressVisible(true);
}

void SetProgressPos(int position)
{
    if (IQORStatusSink* sink = CurrentSink())
        sink->SetProgressPosition(position);
}

void ShowProgressText(const std::string& text)
{
    if (IQORStatusSink* sink = CurrentSink())
        sink->SetProgressText(text);
}

void EndProgress()
{
    IQORStatusSink* sink = CurrentSink();
    if (!sink)
        return;
    sink->SetProgressVisible(false);
    ShowReadyText();
}

void ShowReadyText()
{
    if (IQORStatusSink* sink = CurrentSink())
        sink->ShowStatusText(sink->GetReadyText(), QORColorWindowText, false, false);
}

void SetProgressPathMode(bool asPath)
{
    if (IQORStatusSink* sink = CurrentSink())
        sink->SetProgressPathMode(asPath);
}
