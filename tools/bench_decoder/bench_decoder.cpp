// Decodes a 1,000,000-record column block in every layout and compression and prints the
// values decoded per second, next to the speed of writing as many doubles with std::fill
// (the bound for the output). Usage: bench_decoder [records] [repeats]
#include "datakit/column_decoder.h"
#include "surveywriter/column_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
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

// Survey-like data: runs of 1 to 5 records, now and then a run of up to 300, mostly of the
// three common values.
std::vector<double> MakeColumn(const std::vector<double>& palette, std::size_t distinct,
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
    std::vector<double> out(records);
    volatile double sink = 0;

    const double fillTime = Best(repeats, [&] {
        std::fill(out.begin(), out.end(), 1.0);
        sink = sink + out[records / 2];
    });
    const double bound = static_cast<double>(records) / fillTime;
    std::printf("records %zu, best of %d runs\n", records, repeats);
    std::printf("%-10s %-18s %12s %14s %8s\n", "layout", "compression", "block bytes",
                "values/s", "of fill");
    std::printf("%-10s %-18s %12s %14.3e %7.1f%%\n", "-", "std::fill", "-", bound, 100.0);

    for (int layout = 0; layout < MUZColLayoutCount; ++layout) {
        for (int comp = 0; comp < MUZColCompressionCount; ++comp) {
            const auto lf = static_cast<TMUZColDataLayoutFormat>(layout);
            const auto cf = static_cast<TMUZColDataCompressionFormat>(comp);
            const std::vector<double> col = MakeColumn(Palette(lf), Distinct(cf), records);
            TDynByteArr block;
            try {
                block = EncodeColumnBlock(col, lf, cf);
            } catch (const std::invalid_argument&) {
                continue;
            }
            const auto r = static_cast<std::int32_t>(records);
            const double t = Best(repeats, [&] {
                DecodeColumnToDoubles(block, out, r);
                sink = sink + out[records / 2];
            });
            if (!std::equal(out.begin(), out.end(), col.begin(), [](double a, double b) {
                    return a == b;
                })) {
                std::fprintf(stderr, "decoded values differ: %s %s\n", ColDataLayoutName(layout),
                             ColDataCompressionName(comp));
                return 1;
            }
            const double rate = static_cast<double>(records) / t;
            std::printf("%-10s %-18s %12zu %14.3e %7.1f%%\n", ColDataLayoutName(layout),
                        comp == 0 ? "plain" : ColDataCompressionName(comp), block.size(), rate,
                        100.0 * rate / bound);
        }
    }
    return 0;
}
