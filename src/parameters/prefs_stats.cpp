#include "parameters/prefs_stats.h"

#include <algorithm>
#include <cmath>

double LimitSigLevel(double level)
{
    if (std::isnan(level))
        return TMURPrefsStats{}.SigLevel;
    return std::clamp(level, 0.0, 1.0);
}

void TMURPrefsStats::Load(IQORSettingsStore& store, const std::string& root)
{
    if (!store.OpenKey(root, MURPrefsStatsSection, false))
        return;
    SigLevel = LimitSigLevel(store.ReadFloat("SigLevel", SigLevel));
    DecPlacesPct = store.ReadInteger("DecPlacesPct", DecPlacesPct);
    DecPlacesMeans = store.ReadInteger("DecPlacesMeans", DecPlacesMeans);
    ShowPctSign = store.ReadBool("ShowPctSign", ShowPctSign);
    ShowCodesForMeans = store.ReadBool("ShowCodesForMeans", ShowCodesForMeans);
    BaseDiff = store.ReadBool("BaseDiff", BaseDiff);
    store.CloseKey();
}

void TMURPrefsStats::Save(IQORSettingsStore& store, const std::string& root) const
{
    if (!store.OpenKey(root, MURPrefsStatsSection, true))
        return;
    store.WriteFloat("SigLevel", LimitSigLevel(SigLevel));
    store.WriteInteger("DecPlacesPct", DecPlacesPct);
    store.WriteInteger("DecPlacesMeans", DecPlacesMeans);
    store.WriteBool("ShowPctSign", ShowPctSign);
    store.WriteBool("ShowCodesForMeans", ShowCodesForMeans);
    store.WriteBool("BaseDiff", BaseDiff);
    store.CloseKey();
}

TMURPrefsStats& MURPrefsStats()
{
    static TMURPrefsStats prefs;
    return prefs;
}
