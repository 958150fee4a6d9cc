/*
 * Moves the display preferences and custom colours between process-wide objects and the settings
 * store, and runs colour dialogs on the shared custom colours. Loading and saving name each value
 * separately, so a name changed on one side only loses that setting. Custom colours travel as
 * lines of name and hexadecimal value: loading fills the list, a dialog replaces it with its
 * slots, and saving writes it out. Load before saving, because saving deletes the stored custom
 * colours first.
 */
#include "reports/rep_settings.h"

#include "parameters/prefs_stats.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace {

// Colours are kept as the store's 32-bit integer (system colours are negative there).
TColor ReadColor(IQORSettingsStore& store, const char* name, TColor def)
{
    return static_cast<TColor>(store.ReadInteger(name, static_cast<std::int32_t>(def)));
}

void WriteColor(IQORSettingsStore& store, const char* name, TColor color)
{
    store.WriteInteger(name, static_cast<std::int32_t>(color));
}

// The slot of a custom-colour name ("ColorA" .. "ColorP", any letter case); -1 for another.
int CustomColorSlot(const std::string& name)
{
    for (int i = 0; i < 16; ++i) {
        const std::string key = CustomColorKey(i);
        // The lengths are compared first because std::equal reads as many characters of the key as
        // the name has. The casts to unsigned char keep tolower defined for bytes above 127.
        if (name.size() == key.size() && std::equal(name.begin(), name.end(), key.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return i;
    }
    return -1;
}

// A custom colour's value: the colour as hexadecimal digits.
bool ParseColorValue(const std::string& text, TColor& color)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    std::uint32_t value = 0;
    // from_chars takes no "0x", plus sign or leading space, and reports a value beyond 32 bits as
    // an error. Together with the check that the whole text was used, "FF00" gives 65280, while
    // "FF00h" and "1FFFFFFFF" are refused and leave the colour untouched.
    const auto [ptr, ec] = std::from_chars(begin, end, value, 16);
    if (begin == end || ec != std::errc() || ptr != end)
        return false;
    color = value;
    return true;
}

std::string FormatColorValue(TColor color)
{
    char buffer[16];
    // Six digits are the minimum, not the limit: 255 becomes "0000FF", and a system colour with
    // its high bit set takes eight, which the buffer still holds. ParseColorValue reads both forms
    // back.
    std::snprintf(buffer, sizeof buffer, "%06X", static_cast<unsigned>(color));
    return buffer;
}

} // namespace

TMURPrefsGrid& MURPrefsGrid()
{
    // Created with the built-in defaults on the first call; each caller shares this one object, so
    // a change through the reference is seen everywhere at once.
    static TMURPrefsGrid prefs;
    return prefs;
}

TMURPrefsBorders& MURPrefsBorders()
{
    static TMURPrefsBorders prefs;
    return prefs;
}

std::vector<std::string>& MURCustomColors()
{
    static std::vector<std::string> colors;
    return colors;
}

void LoadStatisticsSettings(IQORSettingsStore& store, const std::string& root)
{
    MURPrefsStats().Load(store, root);
}

void SaveStatisticsSettings(IQORSettingsStore& store, const std::string& root)
{
    MURPrefsStats().Save(store, root);
}

void LoadGridSettings(IQORSettingsStore& store, const std::string& root)
{
    TMURPrefsGrid& g = MURPrefsGrid();
    QORWithSettingsKey(store, root, MURGridSection, true, [&] {
        g.FixedMaxWidth = store.ReadInteger("FixedMaxWidth", g.FixedMaxWidth);
        g.ResultsMaxWidth = store.ReadInteger("ResultsMaxWidth", g.ResultsMaxWidth);
        g.ResultsCellColor = ReadColor(store, "ResultsCellColor", g.ResultsCellColor);
        g.ResultsFontColor = ReadColor(store, "ResultsFontColor", g.ResultsFontColor);
        g.FixedCellColor = ReadColor(store, "FixedCellColor", g.FixedCellColor);
        g.FixedFontColor = ReadColor(store, "FixedFontColor", g.FixedFontColor);
        g.EditCellColor = ReadColor(store, "EditCellColor", g.EditCellColor);
        g.EditFontColor = ReadColor(store, "EditFontColor", g.EditFontColor);
        g.BaseFontColor = ReadColor(store, "BaseFontColor", g.BaseFontColor);
        g.BaseDiffFontColor = ReadColor(store, "BaseDiffFontColor", g.BaseDiffFontColor);
        g.UseBaseFontColor = store.ReadBool("UseBaseFontColor", g.UseBaseFontColor);
        g.UseBaseDiffFontColor = store.ReadBool("UseBaseDiffFontColor", g.UseBaseDiffFontColor);
    });
}

void SaveGridSettings(IQORSettingsStore& store, const std::string& root)
{
    const TMURPrefsGrid& g = MURPrefsGrid();
    QORWithSettingsKey(store, root, MURGridSection, true, [&] {
        store.WriteInteger("FixedMaxWidth", g.FixedMaxWidth);
        store.WriteInteger("ResultsMaxWidth", g.ResultsMaxWidth);
        WriteColor(store, "ResultsCellColor", g.ResultsCellColor);
        WriteColor(store, "ResultsFontColor", g.ResultsFontColor);
        WriteColor(store, "FixedCellColor", g.FixedCellColor);
        WriteColor(store, "FixedFontColor", g.FixedFontColor);
        WriteColor(store, "EditCellColor", g.EditCellColor);
        WriteColor(store, "EditFontColor", g.EditFontColor);
        WriteColor(store, "BaseFontColor", g.BaseFontColor);
        WriteColor(store, "BaseDiffFontColor", g.BaseDiffFontColor);
        store.WriteBool("UseBaseFontColor", g.UseBaseFontColor);
        store.WriteBool("UseBaseDiffFontColor", g.UseBaseDiffFontColor);
    });
}

void LoadBordersSettings(IQORSettingsStore& store, const std::string& root)
{
    TMURPrefsBorders& b = MURPrefsBorders();
    QORWithSettingsKey(store, root, MURBordersSection, true, [&] {
        b.MajorVisibleInCols = store.ReadBool("MajorVisibleInCols", b.MajorVisibleInCols);
        b.MajorVisibleInRows = store.ReadBool("MajorVisibleInRows", b.MajorVisibleInRows);
        b.MinorVisibleInCols = store.ReadBool("MinorVisibleInCols", b.MinorVisibleInCols);
        b.MinorVisibleInRows = store.ReadBool("MinorVisibleInRows", b.MinorVisibleInRows);
        b.MajorColor = ReadColor(store, "MajorColor", b.MajorColor);
        b.MinorColor = ReadColor(store, "MinorColor", b.MinorColor);
    });
}

void SaveBordersSettings(IQORSettingsStore& store, const std::string& root)
{
    const TMURPrefsBorders& b = MURPrefsBorders();
    QORWithSettingsKey(store, root, MURBordersSection, true, [&] {
        store.WriteBool("MajorVisibleInCols", b.MajorVisibleInCols);
        store.WriteBool("MajorVisibleInRows", b.MajorVisibleInRows);
        store.WriteBool("MinorVisibleInCols", b.MinorVisibleInCols);
        store.WriteBool("MinorVisibleInRows", b.MinorVisibleInRows);
        WriteColor(store, "MajorColor", b.MajorColor);
        WriteColor(store, "MinorColor", b.MinorColor);
    });
}

// 65 is the letter A, so 0 gives "ColorA" and 15 gives "ColorP". The index is not checked; 16
// would give "ColorQ", which neither loading nor CustomColorSlot looks for.
std::string CustomColorKey(int index) { return std::string("Color") + static_cast<char>(65 + index); }

void LoadCustomColors(IQORSettingsStore& store, const std::string& root)
{
    std::vector<std::string>& colors = MURCustomColors();
    // Cleared outside the callback, so the list ends up empty even when the section cannot be
    // opened, unlike the grid and border preferences, which then keep their values.
    colors.clear();
    QORWithSettingsKey(store, root, MURCustomColorsSection, true, [&] {
        for (int i = 0; i < 16; ++i) {
            const std::string name = CustomColorKey(i);
            const std::string value = store.ReadString(name, "");
            if (!value.empty())
                colors.push_back(name + "=" + value);
        }
    });
}

void SaveCustomColors(IQORSettingsStore& store, const std::string& root)
{
    const std::vector<std::string>& colors = MURCustomColors();
    QORWithSettingsKey(store, root, MURCustomColorsSection, true, [&] {
        // The list has lines for filled slots only. Without deleting all sixteen first, a colour
        // the user has removed would stay in the store and return at the next load.
        for (int i = 0; i < 16; ++i)
            store.DeleteValue(CustomColorKey(i));
        for (const std::string& line : colors) {
            // The split is at the first "=", and the part before it becomes the value's name as it
            // stands, without a check that it names a slot.
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos)
                store.WriteString(line.substr(0, eq), line.substr(eq + 1));
        }
    });
}

bool ExecuteColorDialog(IMURColorDialog& dialog, TColor initial, TColor& chosen)
{
    TMURColorDialogState state;
    state.Color = initial;
    // Lines are matched to slots by name, not by position, and the later of two lines for one slot
    // wins. A line with an unknown name or an unreadable value is passed over, and is gone from
    // the list once it is rebuilt below.
    for (const std::string& line : MURCustomColors()) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const int slot = CustomColorSlot(line.substr(0, eq));
        TColor color = 0;
        if (slot >= 0 && ParseColorValue(line.substr(eq + 1), color))
            state.CustomColors[static_cast<std::size_t>(slot)] = color;
    }
    const bool accepted = dialog.Execute(state);
    // After a cancel the caller's variable keeps what it held; only the custom colours are taken
    // over.
    if (accepted)
        chosen = state.Color;
    std::vector<std::string>& colors = MURCustomColors();
    colors.clear();
    for (int i = 0; i < 16; ++i)
        if (const auto& color = state.CustomColors[static_cast<std::size_t>(i)])
            colors.push_back(CustomColorKey(i) + "=" + FormatColorValue(*color));
    return accepted;
}
