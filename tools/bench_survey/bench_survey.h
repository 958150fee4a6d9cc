#pragma once
// The synthetic survey the table benchmarks share: one record set "resp" of one wave, a
// lognormal weight "wt" (column "weight") and single-coded questions q1..q5 with
// BenchCodes[q] codes 1..n each, about 2% missing. Fixed seed: the same records every time.
#include <string>

inline constexpr int BenchCodes[5] = {8, 5, 6, 6, 8};

// Writes the survey file with the given number of records.
void WriteBenchSurvey(const std::string& file, int records);
