#pragma once
// Status texts and progress in the main window's status bar, for code without a GUI.
//
// The main window installs a status sink; without one every routine does nothing, so core
// code reports progress the same way in tests and on screen.
#include <cstdint>
#include <string>

// Colours as 0xRRGGBB; QORColorWindowText stands for the desktop's window-text colour.
using TQORColor = std::uint32_t;
constexpr TQORColor QORColorWindowText = 0xFF000000u;

class IQORStatusSink {
public:
    virtual ~IQORStatusSink() = default;
    // A status text (already translated); held and weak as the status bar's rules say.
    virtual void ShowStatusText(const std::string& text, TQORColor colour, bool held, bool weak) = 0;
    virtual void SetProgressRange(int minimum, int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
    // Making the bar visible puts its position at the minimum.
    virtual void SetProgressVisible(bool visible) = 0;
    virtual void SetProgressText(const std::string& text) = 0;
    virtual void SetProgressPathMode(bool asPath) = 0;
    // The idle status text, translated.
    virtual std::string GetReadyText() const = 0;
};

// Installs the sink (not owned; nullptr: nothing is shown) and returns the one before.
IQORStatusSink* SetStatusSink(IQORStatusSink* sink);
IQORStatusSink* GetStatusSink();

void ShowStatusText(const std::string& text, TQORColor colour = QORColorWindowText, bool held = false,
                    bool weak = false);
// Shows the text (held) and the progress bar with the range, at its minimum.
void StartProgress(const std::string& text, int minimum, int maximum);
void ShowProgressRange(int minimum, int maximum);
void SetProgressPos(int position);
void ShowProgressText(const std::string& text);
// Hides the progress bar and shows the ready text.
void EndProgress();
void ShowReadyText();
void SetProgressPathMode(bool asPath);
