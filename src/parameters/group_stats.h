#pragma once
// The statistics lines of a target group that the group editor and the table notes show: the
// number of cases with their share of the sample and the population estimate, the maximum
// statistical error, and the missing-value note.
#include <cstdint>
#include <string>

// What a statistics line is computed from: a group's counts over the chosen waves of a record
// set (or the whole sample's), the record set's record count and the weight's population.
struct TMURGroupStatFigures {
    double Members = 0;
    double Missing = 0;
    double WeightedMembers = 0;
    double WeightedAll = 0;
    double WeightedMissing = 0;
    std::int32_t RecCount = 0;
    double Population = 0;
};

// Kind 0: cases, their share of all records of the record set and, when the weight has a
// population, the population estimate in thousands with its share of the weighted records
// without missing values; kind 1: the maximum error at the confidence level 1 - sigLevel;
// kind 3: the missing-value note; any other kind: empty. In the current application language
// and its format settings. Shares without records (or without a weighted base) are 0.
std::string FormatGroupStatText(int kind, const TMURGroupStatFigures& figures, double sigLevel);
