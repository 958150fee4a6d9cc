#pragma once
// Columns by value, and sums over conditions on them in one pass over the records.
//
// A column's slots: each record's value replaced by its position among the column's distinct
// values (undefined values and NaN included, each its own value), with one bitset per slot.
// An element that selects records by the value of one column (a response on a single-coded
// question) is then a set of slots, and so are its missing records.
//
// Sums whose factors and missing records are all such slot sets are added up together, the
// way a cross tabulation is: sums over the same columns whose slot sets on each column do not
// overlap share one pass, each record going to the one sum its slots select. Every sum still
// adds its records' weights in record order, so it equals the sum scanned from its bitsets.
#include "framework/kernel.h"
#include "results/res_bits.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct TMUBColumnIndexes;

// Record counts and weighted sums over an intersection of bitsets: the records outside the
// missing records (N, W) and those in them (MissN, MissW). Weights are added in record order.
struct TMURSums {
    double N = 0;
    double W = 0;
    double MissN = 0;
    double MissW = 0;
};

// A column's records by value.
struct TMURColumnSlots {
    static constexpr std::size_t MaxSlots = 256;
    std::vector<std::uint8_t> Slot;                    // per record
    std::vector<double> Values;                        // per slot
    std::vector<std::shared_ptr<const TMURBits>> Bits; // per slot
};

// Splits the values by value in the fixed blocks of a pass (results/res_blocks.h), stop running
// between them; false (slots left empty) when the column has more distinct values than slots.
bool BuildColumnSlots(const TDynDoubleArr& values, TMURColumnSlots& slots,
                      const std::function<void()>& stop = {});
// The same for several columns at once, their blocks side by side in the same passes: each
// column gets the slots BuildColumnSlots gives it alone; per column, whether it was split.
std::vector<bool> BuildColumnsSlots(const std::vector<const TDynDoubleArr*>& values,
                                    const std::vector<TMURColumnSlots*>& slots,
                                    const std::function<void()>& stop = {});

// The same from columns in table form (each record's position in the value table of its
// stretch of records, at most 256 entries a table) over the stretches of records (first,
// end), in record order and without gaps: each column gets the slots BuildColumnSlots gives
// its values, and its positions become the slots in place (moved out of Index). False for a
// column whose positions lie outside its tables or whose stretches do not cover its records.
std::vector<bool> BuildColumnsSlotsFromTables(const std::vector<TMUBColumnIndexes*>& columns,
                                              const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                                              const std::vector<TMURColumnSlots*>& slots,
                                              const std::function<void()>& stop = {});

// The records whose value in the column (an index into the caller's list of columns) lies in
// one of the slots of the mask.
struct TMURSlotSet {
    int Column = -1;
    std::bitset<TMURColumnSlots::MaxSlots> Mask;
};

// A sum over the records in every factor, split by the union of the missing sets.
struct TMURSlotSum {
    std::vector<TMURSlotSet> Factors;
    std::vector<TMURSlotSet> Missing;
    TMURSums* Out = nullptr; // receives the sums
};

// Adds up the sums over the n records (columns: the slot array of each column, weights w) in
// the fixed blocks of a pass (results/res_blocks.h), stop running between them; answers which
// were added (sums over too many combinations of slots are not).
std::vector<bool> AddSlotSums(const std::vector<const std::uint8_t*>& columns, std::size_t n,
                              const double* w, const std::vector<TMURSlotSum>& sums,
                              const std::function<void()>& stop = {});
