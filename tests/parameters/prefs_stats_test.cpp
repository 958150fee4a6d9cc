/*
 * Checks that the statistics preferences have fixed defaults, survive saving and loading, and
 * accept only a sensible significance level. Each case uses its own in-memory store, so no test
 * sees another's values or the user's registry.
 */
#include "parameters/prefs_stats.h"

#include "framework/settings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const std::string Root = "Software\\QOR Software\\QOR Data Analyzer\\";

TEST(PrefsStats, DefaultsWithoutAStoredSection)
{
    auto store = TQORRegistry::CreateInMemory();
    TMURPrefsStats prefs;
    prefs.Load(*store, Root);
    EXPECT_EQ(prefs.SigLevel, 0.05);
    EXPECT_EQ(prefs.DecPlacesPct, 1);
    EXPECT_EQ(prefs.DecPlacesMeans, 2);
    EXPECT_FALSE(prefs.ShowPctSign);
    EXPECT_TRUE(prefs.ShowCodesForMeans);
    EXPECT_TRUE(prefs.BaseDiff);
}

TEST(PrefsStats, SavedValuesLoadBackFromTheStatisticsSection)
{
    auto store = TQORRegistry::CreateInMemory();
    TMURPrefsStats saved;
    saved.SigLevel = 0.1;
    saved.DecPlacesPct = 3;
    saved.DecPlacesMeans = 0;
    saved.ShowPctSign = true;
    saved.ShowCodesForMeans = false;
    saved.BaseDiff = false;
    saved.Save(*store, Root);
    // Opened without creating the section, so this fails unless Save made it. The fallback of -1
    // would reveal a missing value.
    ASSERT_TRUE(store->OpenKey(Root, "Statistics", false));
    EXPECT_EQ(store->ReadInteger("DecPlacesPct", -1), 3);
    store->CloseKey();

    TMURPrefsStats loaded;
    loaded.Load(*store, Root);
    EXPECT_EQ(loaded.SigLevel, 0.1);
    EXPECT_EQ(loaded.DecPlacesPct, 3);
    EXPECT_EQ(loaded.DecPlacesMeans, 0);
    EXPECT_TRUE(loaded.ShowPctSign);
    EXPECT_FALSE(loaded.ShowCodesForMeans);
    EXPECT_FALSE(loaded.BaseDiff);
}

TEST(PrefsStats, SignificanceLevelIsKeptWithinZeroAndOne)
{
    // Not a number fails every comparison, so limiting the range alone would not catch it; it must
    // load as the default 0.05.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [stored, loaded] : {std::pair{1.5, 1.0}, {-0.2, 0.0}, {0.01, 0.01}, {nan, 0.05}}) {
        auto store = TQORRegistry::CreateInMemory();
        ASSERT_TRUE(store->OpenKey(Root, "Statistics", true));
        store->WriteFloat("SigLevel", stored);
        // The key is closed before Load, which opens the section itself.
        store->CloseKey();
        TMURPrefsStats prefs;
        prefs.Load(*store, Root);
        EXPECT_EQ(prefs.SigLevel, loaded) << stored;
    }
}

} // namespace
