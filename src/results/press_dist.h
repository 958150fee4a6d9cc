#pragma once
// Press reading probabilities and contact distributions. A respondent reads one issue of a
// title on a weekday with a probability; a plan puts 0 to 100 insertions into each title-day,
// so the contacts with one title-day follow a binomial distribution and the contacts over
// all title-days of a cell are the sum of independent binomials.
//
// TMURPressCaches is the press part of a result manager: one index of the titles chosen in
// the analysis (looked up by title, so every cell and pass agrees on a title's slots), per
// title-day slot the probabilities as single floats and the binomial tables per insertion
// count, each built once for all records. TMURPressContactPass computes a cell's contact
// distribution record by record with two fixed buffers and no allocation.
#include "deflang/code_lists.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TMUBSurvey;
class TMUZPressTitle;

// Distributions hold cells 0..100; the last cell used holds that many contacts or more.
inline constexpr int MURPressMaxContacts = 100;
// The probability of a record without data.
inline constexpr float MURPressMissingProb = -3.4e38f;

// Reads the probabilities of reading the title's issue of the weekday: for a title with
// publication weekdays the numeric response of the question "airdw.<day>.<title>", else the
// title's readership (AR) column. False, with nothing read, when the survey has no such
// column.
bool ReadReadingProbabilities(TMUBSurvey& survey, const TMUZPressTitle& title, int weekday,
                              std::vector<double>& values);

// The binomial distribution of n trials with probability p in the first m cells.
void FillBinomialDistribution(float* cells, int m, int n, double p);

class TMURPressCaches {
public:
    // The index of the title, added at the end when new.
    int AddTitle(const TMUZPressTitle* title);
    // The index of the title; -1 when it has none.
    int TitleIndex(const TMUZPressTitle* title) const;
    int TitleCount() const { return static_cast<int>(Titles_.size()); }
    static int Slot(int titleIndex, int weekday) { return titleIndex * 7 + weekday; }

    // The record count of the base record set; changing it drops everything.
    void SetRecordCount(int count);
    int RecordCount() const { return RecCount_; }

    // Whether the slot's probabilities were loaded.
    bool IsLoaded(int slot) const;
    // Stores the slot's probabilities from a column of the record count (null: a missing
    // column, all 0); the missing marker of the column becomes MURPressMissingProb. A slot
    // already loaded is kept.
    void LoadProbabilities(int slot, const double* column);
    // The slot's probabilities; null when not loaded.
    const float* Probabilities(int slot) const;

    // Builds the slot's table for the insertion count unless built: per record with
    // 0 < p <= 1 the distribution of its contacts over count + 1 cells.
    void BuildTable(int slot, int count);
    // The slot's table for the count (record r's distribution at r x (count + 1)); null when
    // not built.
    const float* Table(int slot, int count) const;
    bool IsBuilt(int slot, int count) const { return Table(slot, count) != nullptr; }
    // Drops every table (the probabilities stay).
    void DropTables();
    bool HasTables() const { return HasTables_; }

private:
    struct TSlot {
        std::vector<float> Prob;
        // Per insertion count 0..100 the table, empty until built.
        std::array<std::vector<float>, MURPressMaxContacts + 1> Tables;
        std::array<bool, MURPressMaxContacts + 1> Built{};
    };
    TSlot& SlotAt(int slot);

    std::vector<const TMUZPressTitle*> Titles_;
    std::vector<std::unique_ptr<TSlot>> Slots_;
    int RecCount_ = 0;
    bool HasTables_ = false;
};

// One title-day of a cell with at least one insertion.
struct TMURPressUnit {
    int Count = 1;               // insertions
    const float* Prob = nullptr; // per record
    const float* Table = nullptr; // per record Count + 1 cells
};

enum class TMURContactKind : std::uint8_t { FD, FDPlus, AF };

// The accumulators of a contact-frequency cell.
struct TMURContactSums {
    double Value = 0;
    double N = 0;
    double NW = 0;
    double RemovedN = 0;
    double RemovedW = 0;
    bool NotComputable = false;
};

class TMURPressContactPass {
public:
    // The limit is held within 0..100; codes (fd) may be null.
    TMURPressContactPass(TMURContactKind kind, int limit, const TMUVCodeList* codes);
    // A copy with its own scratch distributions.
    TMURPressContactPass(const TMURPressContactPass& other);
    TMURPressContactPass& operator=(const TMURPressContactPass&) = delete;

    std::vector<TMURPressUnit>& Units() { return Units_; }

    // The record's distribution over cells 0..Limit (the last: Limit or more contacts); null
    // when a probability of the record is missing or outside 0..1.
    const double* RecordDistribution(int record);
    // The record's expected contacts: the sum over the units of count x p.
    double ExpectedContacts(int record) const;

    // The cell's sums over the selected records (flags non-zero) with their weights.
    TMURContactSums Compute(const std::uint8_t* flags, const double* weights, int recordCount);
    // The same over the records whose bits are set (64 records a word), in the fixed blocks
    // of a pass (results/res_blocks.h), each on its own copy of the pass; stop runs between
    // blocks.
    TMURContactSums ComputeBits(const std::uint64_t* words, std::size_t wordCount,
                                const double* weights, const std::function<void()>& stop = {});

    int Limit() const { return Limit_; }

private:
    void Convolve(const float* table, int count);
    // Adds the record to the sums (and the af sums).
    void AddRecord(int record, double weight, TMURContactSums& sums, double& afNum, double& afDen);
    void Finish(TMURContactSums& sums, double afNum, double afDen) const;

    TMURContactKind Kind_;
    int Limit_;
    std::array<bool, MURPressMaxContacts + 1> InCodes_{};
    std::vector<TMURPressUnit> Units_;
    std::array<double, MURPressMaxContacts + 1> BufA_{};
    std::array<double, MURPressMaxContacts + 1> BufB_{};
    double* D_ = BufA_.data();
    double* S_ = BufB_.data();
};
