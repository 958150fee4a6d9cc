#pragma once
// The optimiser's settings: one process-wide set that the optimiser dialog edits and the main
// form loads and saves in the settings section "Optimizer".
#include "framework/settings.h"
#include "results/optimizer.h"

#include <string>

inline constexpr const char* MUROptimizerSection = "Optimizer";
// The population size is kept within these bounds: below ten plans there is nothing to breed
// from, and far beyond the upper one a generation no longer fits the memory.
inline constexpr int MURMPOptMinPopSize = 10;
inline constexpr int MURMPOptMaxPopSize = 100000;

// The process-wide settings, with their starting values.
TMURMPOptParams& MURMPOptSettings();

// Brings the settings into their ranges: PopSize 10..100000, Loops at least 0, the factors
// 0..1 (a factor that is not a number takes its starting value).
void LimitMPOptParams(TMURMPOptParams& params);

// Read and write the section "Optimizer" below the root (opened with creation allowed;
// nothing happens when it cannot be opened; closed afterwards also on failure). The factors
// are texts ("%g" with a point, read with a point or a comma); values read are brought into
// their ranges.
void ReadOptimizerSettings(IQORSettingsStore& store, const std::string& root);
void WriteOptimizerSettings(IQORSettingsStore& store, const std::string& root);
