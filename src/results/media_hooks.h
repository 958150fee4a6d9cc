#pragma once
// How the media computations of a cell are combined. Each medium (television, radio, press)
// installs one hooks object of its own; the cell calls one object that hands every hook to
// the medium it belongs to:
// - the hooks named after a medium (IsTVCellValid, ApplyRadioFilters, ComputePressMeans, ...)
//   go to that medium's object, GetRadioDays to radio, ComputeOptLimitItem to press (the
//   optimiser plans press insertions);
// - HasFilterPasses is true when any medium's answer is;
// - BindMediaIndicator clears the statistic's indicator and lets press, radio and then
//   television bind theirs, so that television comes first, then radio, then press. A
//   medium binds only when the cell has its indicator element and never clears.
// A medium without an installed object answers as the base class ("valid", "not handled").
// So does every medium for a cell without media elements whose statistic is no media kind:
// each medium's hooks act only on its own elements or on a statistic bound to its indicator.
#include "results/res_cell.h"

#include <cstdint>

enum class TMURMedium : std::uint8_t { TV, Radio, Press };

// Installs the medium's hooks (not owned; null: none).
void SetMediumHooks(TMURMedium medium, TMURMediaHooks* hooks);
// The medium's installed hooks (the base class when none).
TMURMediaHooks& MediumHooks(TMURMedium medium);

// Whether the element belongs to television, radio, press or the optimiser.
bool IsMediaElem(const TMURResElem& target);

// The combination the cell calls unless a test installs its own object (SetMediaHooks).
TMURMediaHooks& CombinedMediaHooks();
