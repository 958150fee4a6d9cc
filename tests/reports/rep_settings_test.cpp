// The settings sections in the in-memory store, and the colour dialog's custom colours.
#include "reports/rep_settings.h"

#include "parameters/prefs_stats.h"
#include "parameters/stats_par.h"

#include <gtest/gtest.h>

namespace {

// Ends with a backslash; the section name is passed separately to OpenKey.
const std::string Root = "Software\\QOR Software\\QOR Data Analyzer\\";

// Puts the built-in defaults in place for the test and restores what was there.
class TPrefsGuard {
public:
    // The settings are program-wide objects, so they are copied in the initialiser list, before
    // the body resets them.
    TPrefsGuard()
        : Stats_(MURPrefsStats()), Grid_(MURPrefsGrid()), Borders_(MURPrefsBorders()),
          Colors_(MURCustomColors())
    {
        Reset();
    }
    // Runs also when a failed ASSERT leaves the test early, so changed settings do not leak into
    // the next test.
    ~TPrefsGuard()
    {
        MURPrefsStats() = Stats_;
        MURPrefsGrid() = Grid_;
        MURPrefsBorders() = Borders_;
        MURCustomColors() = Colors_;
    }
    // Static, so a test can go back to the defaults midway while its guard still holds the values
    // to restore.
    static void Reset()
    {
        MURPrefsStats() = TMURPrefsStats{};
        MURPrefsGrid() = TMURPrefsGrid{};
        MURPrefsBorders() = TMURPrefsBorders{};
        MURCustomColors().clear();
    }

private:
    TMURPrefsStats Stats_;
    TMURPrefsGrid Grid_;
    TMURPrefsBorders Borders_;
    std::vector<std::string> Colors_;
};

void LoadAll(IQORSettingsStore& store)
{
    LoadStatisticsSettings(store, Root);
    LoadGridSettings(store, Root);
    LoadBordersSettings(store, Root);
    LoadCustomColors(store, Root);
}

void SaveAll(IQORSettingsStore& store)
{
    SaveStatisticsSettings(store, Root);
    SaveGridSettings(store, Root);
    SaveBordersSettings(store, Root);
    SaveCustomColors(store, Root);
}

TEST(RepSettings, NoKeysGiveTheDefaultsWithoutBorders)
{
    TPrefsGuard guard;
    auto store = TQORRegistry::CreateInMemory();
    // The store has no sections yet, so each value checked below has to come from the defaults or
    // from the loaders' fallbacks.
    LoadAll(*store);
    const TMURPrefsBorders& b = MURPrefsBorders();
    EXPECT_FALSE(b.MajorVisibleInCols || b.MajorVisibleInRows || b.MinorVisibleInCols ||
                 b.MinorVisibleInRows);
    EXPECT_EQ(b.MajorColor, 0x00000000u);
    EXPECT_EQ(b.MinorColor, 0x00C0C0C0u);
    const TMURPrefsGrid& g = MURPrefsGrid();
    EXPECT_EQ(g.FixedMaxWidth, 200);
    EXPECT_EQ(g.ResultsMaxWidth, 100);
    EXPECT_EQ(g.ResultsCellColor, 0xFF000005u);
    EXPECT_EQ(g.ResultsFontColor, 0xFF000008u);
    EXPECT_EQ(g.FixedCellColor, 0x0000FFFFu);
    EXPECT_EQ(g.EditCellColor, 0x00F5F5F5u);
    EXPECT_EQ(g.BaseFontColor, 0x00808080u);
    EXPECT_EQ(g.BaseDiffFontColor, 0x00000080u);
    EXPECT_TRUE(g.UseBaseFontColor && g.UseBaseDiffFontColor);
    EXPECT_EQ(MURPrefsStats().SigLevel, 0.05);
    EXPECT_EQ(MURPrefsStats().DecPlacesPct, 1);
    EXPECT_TRUE(MURCustomColors().empty());
}

TEST(RepSettings, ChangedValuesSavedResetAndLoadedComeBack)
{
    TPrefsGuard guard;
    // A reference to the program-wide settings, so these assignments change what SaveAll will
    // write.
    TMURPrefsStats& s = MURPrefsStats();
    s.SigLevel = 0.1;
    s.DecPlacesPct = 3;
    s.DecPlacesMeans = 0;
    s.ShowPctSign = true;
    s.ShowCodesForMeans = false;
    s.BaseDiff = false;
    TMURPrefsGrid& g = MURPrefsGrid();
    // Filled by position: the values must follow the field order of TMURPrefsGrid. The two closing
    // flags are the opposite of their defaults.
    g = {150, 80, 0x00112233, 0xFF00000F, 0x00445566, 0x00778899, 0x00AABBCC, 0x00DDEEFF,
         0x00010203, 0x00040506, false, false};
    MURPrefsBorders() = {true, true, true, true, 0x000000FF, 0xFF000005};
    MURCustomColors() = {"ColorB=00FF00", "ColorP=123456"};
    // Real copies, because s and g refer to the settings themselves and would follow the reset and
    // the load below.
    const TMURPrefsStats stats = s;
    const TMURPrefsGrid grid = g;
    const TMURPrefsBorders borders = MURPrefsBorders();
    const std::vector<std::string> colors = MURCustomColors();

    auto store = TQORRegistry::CreateInMemory();
    SaveAll(*store);
    ASSERT_TRUE(store->OpenKey(Root, "Grid", false));
    // Colours are stored as signed 32-bit integers, so one with the high bit set reads back
    // negative: 0xFF00000F becomes -16777201. The cast gives the expected value the same form.
    EXPECT_EQ(store->ReadInteger("ResultsFontColor", 0), static_cast<std::int32_t>(0xFF00000F));
    store->CloseKey();
    ASSERT_TRUE(store->OpenKey(Root, "Statistics", false));
    // The level is kept as text with a decimal point, not as a binary number.
    EXPECT_EQ(store->ReadString("SigLevel", ""), "0.1");
    store->CloseKey();
    // Without this the settings would still hold the changed values, and the comparisons would
    // pass even if loading did nothing.
    TPrefsGuard::Reset();
    LoadAll(*store);

    EXPECT_EQ(MURPrefsStats().SigLevel, stats.SigLevel);
    EXPECT_EQ(MURPrefsStats().DecPlacesPct, stats.DecPlacesPct);
    EXPECT_EQ(MURPrefsStats().DecPlacesMeans, stats.DecPlacesMeans);
    EXPECT_EQ(MURPrefsStats().ShowPctSign, stats.ShowPctSign);
    EXPECT_EQ(MURPrefsStats().ShowCodesForMeans, stats.ShowCodesForMeans);
    EXPECT_EQ(MURPrefsStats().BaseDiff, stats.BaseDiff);
    const TMURPrefsGrid& lg = MURPrefsGrid();
    EXPECT_EQ(lg.FixedMaxWidth, grid.FixedMaxWidth);
    EXPECT_EQ(lg.ResultsMaxWidth, grid.ResultsMaxWidth);
    EXPECT_EQ(lg.ResultsCellColor, grid.ResultsCellColor);
    EXPECT_EQ(lg.ResultsFontColor, grid.ResultsFontColor);
    EXPECT_EQ(lg.FixedCellColor, grid.FixedCellColor);
    EXPECT_EQ(lg.FixedFontColor, grid.FixedFontColor);
    EXPECT_EQ(lg.EditCellColor, grid.EditCellColor);
    EXPECT_EQ(lg.EditFontColor, grid.EditFontColor);
    EXPECT_EQ(lg.BaseFontColor, grid.BaseFontColor);
    EXPECT_EQ(lg.BaseDiffFontColor, grid.BaseDiffFontColor);
    EXPECT_EQ(lg.UseBaseFontColor, grid.UseBaseFontColor);
    EXPECT_EQ(lg.UseBaseDiffFontColor, grid.UseBaseDiffFontColor);
    const TMURPrefsBorders& lb = MURPrefsBorders();
    EXPECT_TRUE(lb.MajorVisibleInCols && lb.MajorVisibleInRows && lb.MinorVisibleInCols &&
                lb.MinorVisibleInRows);
    EXPECT_EQ(lb.MajorColor, borders.MajorColor);
    EXPECT_EQ(lb.MinorColor, borders.MinorColor);
    EXPECT_EQ(MURCustomColors(), colors);
}

// Loading limits the level to 0 to 1 and the decimal places to 0 to 15, and accepts a comma as
// decimal separator. Text that is no number leaves the current setting alone.
TEST(RepSettings, StoredSignificanceLevelsAndDecimalPlaces)
{
    TPrefsGuard guard;
    struct TCase {
        std::string sigLevel;
        // The setting in place before loading, which is the result when the stored text cannot be
        // read.
        double before;
        double loaded;
    };
    // "7" ends at 1.0 and "-0.2" at 0.0, while "0,01" and "0.01" both give 0.01. "abc" is tried
    // with 0.05 and 0.2 to show that the current value is kept rather than a fixed default.
    const std::vector<TCase> cases = {
        {"7", 0.05, 1.0},  {"-0.2", 0.05, 0.0},  {"abc", 0.05, 0.05}, {"abc", 0.2, 0.2},
        {"0,01", 0.05, 0.01}, {"0.01", 0.05, 0.01}, {"", 0.3, 0.3},   {"1e-3", 0.05, 0.001},
    };
    for (const TCase& c : cases) {
        // A fresh store for each case keeps an earlier case's value from being read.
        auto store = TQORRegistry::CreateInMemory();
        ASSERT_TRUE(store->OpenKey(Root, "Statistics", true));
        store->WriteString("SigLevel", c.sigLevel);
        store->CloseKey();
        MURPrefsStats().SigLevel = c.before;
        LoadStatisticsSettings(*store, Root);
        EXPECT_EQ(MURPrefsStats().SigLevel, c.loaded) << c.sigLevel;
    }
    // Pairs of stored and loaded value: 9 passes unchanged, 2000000000 is cut to 15 and -3 is
    // raised to 0.
    const std::vector<std::pair<std::int32_t, std::int32_t>> decimals = {
        {9, 9}, {2000000000, 15}, {-3, 0}, {0, 0}};
    for (const auto& [stored, loaded] : decimals) {
        auto store = TQORRegistry::CreateInMemory();
        ASSERT_TRUE(store->OpenKey(Root, "Statistics", true));
        store->WriteInteger("DecPlacesPct", stored);
        store->WriteInteger("DecPlacesMeans", stored);
        store->CloseKey();
        LoadStatisticsSettings(*store, Root);
        EXPECT_EQ(MURPrefsStats().DecPlacesPct, loaded) << stored;
        EXPECT_EQ(MURPrefsStats().DecPlacesMeans, loaded) << stored;
        // A new statistics parameter takes the loaded decimals as its own.
        const TMURParStats stats(nullptr);
        EXPECT_EQ(stats.DecPlacesPct, loaded) << stored;
        EXPECT_EQ(stats.DecPlacesMeans, loaded) << stored;
    }
}

// A colour dialog that shows what it got and leaves the scripted answer.
class TScriptedColorDialog : public IMURColorDialog {
public:
    bool Execute(TMURColorDialogState& state) override
    {
        // Copied before the state is changed, so the test sees what the caller handed in and not
        // the answer.
        Shown = state;
        if (Accept)
            state.Color = Chosen;
        // Written back whether or not the dialog is accepted; only the colour depends on Accept.
        state.CustomColors = NewCustom;
        return Accept;
    }
    TMURColorDialogState Shown;
    bool Accept = true;
    TColor Chosen = 0;
    // Slots left unset stand for empty custom colours.
    std::array<std::optional<TColor>, 16> NewCustom{};
};

TEST(RepSettings, CustomColoursGoThroughTheColourDialog)
{
    TPrefsGuard guard;
    auto store = TQORRegistry::CreateInMemory();
    ASSERT_TRUE(store->OpenKey(Root, "CustomColors", true));
    store->WriteString("ColorA", "0000FF");
    store->WriteString("ColorC", "FF0000");
    store->CloseKey();
    LoadCustomColors(*store, Root);
    // Loading keeps "key=value" entries for the keys found; the absent ColorB leaves no gap entry.
    EXPECT_EQ(MURCustomColors(), (std::vector<std::string>{"ColorA=0000FF", "ColorC=FF0000"}));

    TScriptedColorDialog dialog;
    dialog.Chosen = 0x00123456;
    // Slot 1 belongs to ColorB and slot 15 to ColorP. Slots 0 and 2 stay unset although ColorA and
    // ColorC were loaded, so the answer also removes colours.
    dialog.NewCustom[1] = 0x00ABCDEF;
    dialog.NewCustom[15] = 0x00000001;
    TColor chosen = 0;
    EXPECT_TRUE(ExecuteColorDialog(dialog, clYellow, chosen));
    EXPECT_EQ(dialog.Shown.Color, clYellow);
    // The key's letter picks the slot, not the position in the list: ColorC is the second entry
    // but lands in slot 2. Its hexadecimal digits are the colour value itself, so "FF0000" is
    // 0x00FF0000.
    EXPECT_EQ(dialog.Shown.CustomColors[0], std::optional<TColor>(0x000000FF));
    EXPECT_EQ(dialog.Shown.CustomColors[2], std::optional<TColor>(0x00FF0000));
    for (int i : {1, 3, 15})
        EXPECT_FALSE(dialog.Shown.CustomColors[static_cast<std::size_t>(i)].has_value()) << i;
    EXPECT_EQ(chosen, 0x00123456u);

    SaveCustomColors(*store, Root);
    ASSERT_TRUE(store->OpenKey(Root, "CustomColors", false));
    // Reads all sixteen keys, because ColorA and ColorC are still in the store from the start of
    // the test and the save has to blank them. Values have six digits with leading zeros, so 1
    // becomes "000001".
    for (int i = 0; i < 16; ++i) {
        const std::string expected = i == 1 ? "ABCDEF" : i == 15 ? "000001" : "";
        EXPECT_EQ(store->ReadString(CustomColorKey(i), ""), expected) << CustomColorKey(i);
    }
    store->CloseKey();

    // A cancelled dialog keeps the colour but still hands back its custom colours.
    dialog.Accept = false;
    dialog.NewCustom = {};
    // A value that neither the dialog nor the initial clRed would produce, so finding it
    // afterwards shows that cancelling left the variable untouched.
    chosen = 7;
    EXPECT_FALSE(ExecuteColorDialog(dialog, clRed, chosen));
    EXPECT_EQ(chosen, 7u);
    // Sixteen unset slots leave an empty list, not sixteen blank entries.
    EXPECT_TRUE(MURCustomColors().empty());
    EXPECT_EQ(CustomColorKey(0), "ColorA");
    EXPECT_EQ(CustomColorKey(15), "ColorP");
}

} // namespace
