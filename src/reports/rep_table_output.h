#pragma once
// What a table needs around its output (the output itself is declared with the table and
// written in rep_table_output.cpp): the copy options shared by every copy of the run, the
// clipboard the copied text goes to, and the screen resolution that converts the grid's pixel
// sizes into printed inches.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// Output option bits of the copy and the exports.
inline constexpr int MUROutHeaders = 1;
inline constexpr int MUROutComments = 2;
inline constexpr int MUROutNotes = 4;
inline constexpr int MUROutFullPrecision = 8;
inline constexpr int MUROutPctSigns = 16;
inline constexpr int MUROutMarks = 32;
inline constexpr int MUROutAll = 63;

// The copy options of the run: 63 at start, never stored.
std::uint8_t& MURCopyOptions();

// Where a copied range goes. The GUI installs one over the system clipboard; without one the
// text is kept in memory (MURMemoryClipboardText).
class IMURClipboardSink {
public:
    virtual ~IMURClipboardSink() = default;
    // Replaces the clipboard's content by the text (UTF-8).
    virtual void SetText(const std::string& text) = 0;
};
// The sink in use; null restores the memory sink.
IMURClipboardSink& MURClipboard();
void SetMURClipboard(IMURClipboardSink* sink);
// What the memory sink was last given.
const std::string& MURMemoryClipboardText();

// The screen's pixels per inch (across, down) that grid sizes are measured in; 96 x 96 until
// the GUI installs the main window's. An empty function restores that.
using TMURScreenPpiProvider = std::function<std::pair<double, double>()>;
void SetMURScreenPpiProvider(TMURScreenPpiProvider provider);
std::pair<double, double> MURScreenPpi();

// A cell's text as one field of a tab-separated line: tabs and line breaks become blanks (a
// CR LF pair one blank), then blanks are trimmed at both ends.
std::string MURFieldText(const std::string& text);

// The text shortened to fit the width as a printed cell shows it: its last character replaced
// by "..." and characters before the "..." removed one by one until it fits (from a text of
// fewer than 5 characters the last character goes); whole UTF-8 characters only. Nothing is
// left when nothing fits.
std::string MURShortenText(const std::string& text, int width,
                           const std::function<int(const std::string&)>& measure);
