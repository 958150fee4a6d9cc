// Decodes a 1,000,000-record column block in every layout and compression and prints the
// values decoded per second, next to the speed of writing as many doubles with std::fill
// (the bound for the output). Usage: bench_decoder [records] [repeats] [filter]; a filter
// keeps the lines whose layout or compression name contains it ("RLE_1_4", "cdlfFlt8").
#include "datakit/storage/column_decoder.h"
#include "surveywriter/column_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <cstring>
#include <vector>

namespace {

// Values each layout can hold; the first three are the common ones.
std::vector<double> Palette(TMUZColDataLayoutFormat layout)
{
    const double m = MUZColMissingValue;
    switch (layout) {
    case cdlfBit2: return {0, 1, m, 2};
    case cdlfBit4: return {0, 1, m, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    case cdlfFlt8: return {0.0, 1.0, m, 0.25, 2.5, 1e6, -3.0, 7.75};
    default: return {0, 1, m, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    }
}

std::size_t Distinct(TMUZColDataCompressionFormat c)
{
    switch (c) {
    case cdcfRLE_1_2: return 3;
    case cdcfRLE_1_4: return 9;
    case cdcfRLE_3_4: return 7;
    case cdcfIDX_1: return 2;
    case cdcfIDX_2: return 4;
    default: return 16;
    }
}

// Short runs: runs of 1 to 5 records, now and then a run of up to 300, mostly of the three
// most common values. The run-length kinds see mostly single codes here: their worst case.
std::vector<double> MakeShortRuns(const std::vector<double>& palette, std::size_t distinct,
                                  std::size_t records)
{
    std::mt19937 rng(12345);
    std::vector<double> col;
    col.reserve(records);
    distinct = std::min(distinct, palette.size());
    while (col.size() < records) {
        const std::size_t pick = rng() % 4 == 0 ? rng() % distinct
                                                : rng() % std::min<std::size_t>(3, distinct);
        std::size_t len = rng() % 8 == 0 ? 1 + rng() % 300 : 1 + rng() % 5;
        len = std::min(len, records - col.size());
        col.insert(col.end(), len, palette[pick]);
    }
    return col;
}

// The data the run-length kinds are chosen for: long stretches of the common value (or of
// the three common values) of 1 to 400 records, broken by short stretches of 1 to 3 records of
// other values.
std::vector<double> MakeLongRuns(const std::vector<double>& palette, std::size_t distinct,
                                 std::size_t runValues, std::size_t records)
{
    std::mt19937 rng(6789);
    std::vector<double> col;
    col.reserve(records);
    distinct = std::min(distinct, palette.size());
    runValues = std::min(runValues, distinct);
    while (col.size() < records) {
        const std::size_t run = rng() % runValues;
        std::size_t len = std::min<std::size_t>(1 + rng() % 400, records - col.size());
        col.insert(col.end(), len, palette[run]);
        if (distinct > runValues && col.size() < records) {
            const std::size_t other = runValues + rng() % (distinct - runValues);
            len = std::min<std::size_t>(1 + rng() % 3, records - col.size());
            col.insert(col.end(), len, palette[other]);
        }
    }
    return col;
}

// The best time of the repeats, in seconds.
double Best(int repeats, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t records = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 20;
    const char* const filter = argc > 3 ? argv[3] : nullptr;
    std::vector<double> out(records);
    volatile double sink = 0;

    // The machine may be shared: the fill speed is measured again next to every decoder, and
    // each decoder is compared with the fill speed measured beside it.
    auto fillRate = [&] {
        const double t = Best(repeats, [&] {
            std::fill(out.begin(), out.end(), 1.0);
            sink = sink + out[records / 2];
        });
        return static_cast<double>(records) / t;
    };
    const double bound = fillRate();
    std::printf("records %zu, best of %d runs\n", records, repeats);
    std::printf("values per second and share of the fill speed measured beside each line;\n"
                "\"short runs\" is the worst case of the run-length kinds, \"long runs\" the\n"
                "data they are meant for\n\n");
    std::printf("%-10s %-13s %22s %22s\n", "layout", "compression", "short runs", "long runs");
    std::printf("%-10s %-13s %14.3e %6.1f%%\n", "-", "std::fill", bound, 100.0);

    for (int layout = 0; layout < MUZColLayoutCount; ++layout) {
        for (int comp = 0; comp < MUZColCompressionCount; ++comp) {
            const auto lf = static_cast<TMUZColDataLayoutFormat>(layout);
            const auto cf = static_cast<TMUZColDataCompressionFormat>(comp);
            if (filter && !std::strstr(ColDataLayoutName(layout), filter) &&
                !std::strstr(ColDataCompressionName(comp), filter) &&
                !(std::strcmp(filter, "plain") == 0 && comp == cdcfNoCompression))
                continue;
            const std::size_t runValues = (cf == cdcfRLE_3_4 || cf == cdcfRLE_3_8) ? 3 : 1;
            const std::vector<double> columns[2] = {
                MakeShortRuns(Palette(lf), Distinct(cf), records),
                MakeLongRuns(Palette(lf), Distinct(cf), runValues, records)};
            double rates[2];
            const double rowBound = fillRate();
            for (int shape = 0; shape < 2; ++shape) {
                const std::vector<double>& col = columns[shape];
                const TDynByteArr block = EncodeColumnBlock(col, lf, cf);
                const auto r = static_cast<std::int32_t>(records);
                const double t = Best(repeats, [&] {
                    DecodeColumnToDoubles(block, out, r);
                    sink = sink + out[records / 2];
                });
                if (!std::equal(out.begin(), out.end(), col.begin())) {
                    std::fprintf(stderr, "decoded values differ: %s %s\n",
                                 ColDataLayoutName(layout), ColDataCompressionName(comp));
                    return 1;
                }
                rates[shape] = static_cast<double>(records) / t;
            }
            std::printf("%-10s %-13s %14.3e %6.1f%% %14.3e %6.1f%%\n", ColDataLayoutName(layout),
                        comp == 0 ? "plain" : ColDataCompressionName(comp) + 4, rates[0],
                        100.0 * rates[0] / rowBound, rates[1], 100.0 * rates[1] / rowBound);
        }
    }
    return 0;
}
