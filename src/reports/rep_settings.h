#pragma once
// The display preferences of result tables and the colour dialogs: the settings sections
// "Statistics" (the statistics preferences of the parameters, loaded and saved here under
// the main form's names), "Grid" (cell and font colours, column widths), "Borders" (the
// borders of result tables) and "CustomColors" (the sixteen custom colours that every colour
// dialog of the preferences shares). Each is a process-wide set with built-in defaults that
// the main form loads at start and saves at the end.
#include "framework/colors.h"
#include "framework/settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TMURPrefsGrid {
    std::int32_t FixedMaxWidth = 200;
    std::int32_t ResultsMaxWidth = 100;
    TColor ResultsCellColor = clWindow;
    TColor ResultsFontColor = clWindowText;
    TColor FixedCellColor = clYellow;
    TColor FixedFontColor = clWindowText;
    TColor EditCellColor = 0x00F5F5F5;
    TColor EditFontColor = clWindowText;
    TColor BaseFontColor = clGray;
    TColor BaseDiffFontColor = clMaroon;
    bool UseBaseFontColor = true;
    bool UseBaseDiffFontColor = true;
};

struct TMURPrefsBorders {
    bool MajorVisibleInCols = false;
    bool MajorVisibleInRows = false;
    bool MinorVisibleInCols = false;
    bool MinorVisibleInRows = false;
    TColor MajorColor = clBlack;
    TColor MinorColor = clSilver;
};

// The process-wide sets.
TMURPrefsGrid& MURPrefsGrid();
TMURPrefsBorders& MURPrefsBorders();
// The custom colours as "ColorA=value" lines, the form colour dialogs exchange them in.
std::vector<std::string>& MURCustomColors();

inline constexpr const char* MURGridSection = "Grid";
inline constexpr const char* MURBordersSection = "Borders";
inline constexpr const char* MURCustomColorsSection = "CustomColors";

// Loading reads every value with the variable's present value as default; a section that
// cannot be opened leaves the variables as they are (saving then writes nothing).
void LoadStatisticsSettings(IQORSettingsStore& store, const std::string& root);
void SaveStatisticsSettings(IQORSettingsStore& store, const std::string& root);
void LoadGridSettings(IQORSettingsStore& store, const std::string& root);
void SaveGridSettings(IQORSettingsStore& store, const std::string& root);
void LoadBordersSettings(IQORSettingsStore& store, const std::string& root);
void SaveBordersSettings(IQORSettingsStore& store, const std::string& root);
// Empties the list, then adds a line for every non-empty value "ColorA" .. "ColorP".
void LoadCustomColors(IQORSettingsStore& store, const std::string& root);
// Deletes the sixteen values, then writes every line holding "=".
void SaveCustomColors(IQORSettingsStore& store, const std::string& root);
// "Color" and the letter of the index 0..15 ("ColorA" .. "ColorP").
std::string CustomColorKey(int index);

// A colour dialog: the colour and the sixteen custom-colour slots go in, and come out as the
// user left them.
struct TMURColorDialogState {
    TColor Color = clBlack;
    std::array<std::optional<TColor>, 16> CustomColors{};
};

class IMURColorDialog {
public:
    virtual ~IMURColorDialog() = default;
    // Shows the dialog; whether the user accepted a colour.
    virtual bool Execute(TMURColorDialogState& state) = 0;
};

// Runs the dialog with the colour and the custom colours of the list; on acceptance the
// chosen colour is answered in chosen. Whatever the outcome, the dialog's custom colours
// replace the list, so that custom colours defined in any colour dialog are kept and saved.
bool ExecuteColorDialog(IMURColorDialog& dialog, TColor initial, TColor& chosen);
