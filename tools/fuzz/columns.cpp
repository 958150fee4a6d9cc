// Fuzz target: one column block. The first two bytes give the block's record count R
// (little-endian); the rest is the column block, decoded into doubles, bytes and runs. The
// three forms must agree with each other wherever they decode.
#include "datakit/storage/column_decoder.h"
#include "fuzz/fuzz_support.h"

#include <cmath>
#include <span>
#include <vector>

namespace {

// The byte form of a decoded double: missing for the missing marker, NaN and values beyond a
// 64-bit integer, else the lowest byte of the value rounded half to even.
std::uint8_t ByteOf(double v)
{
    if (!(v > -9.0e18 && v < 9.0e18))
        return MUZColMissingByte;
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(std::llrint(v)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::int32_t records = data[0] | (data[1] << 8);
    const std::span<const std::uint8_t> block(data + 2, size - 2);

    std::vector<double> doubles(static_cast<std::size_t>(records), 7.5);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(records), 7);
    TMUZColRunArr runs;
    bool doublesRead = false, bytesRead = false, runsRead = false;
    int runCount = 0;
    try {
        DecodeColumnToDoubles(block, doubles, records);
        doublesRead = true;
    } catch (const EQORException&) {
    }
    try {
        DecodeColumnToBytes(block, bytes, records);
        bytesRead = true;
    } catch (const EQORException&) {
    }
    try {
        runCount = DecodeColumnToRuns(block, runs, records);
        runsRead = true;
    } catch (const EQORException&) {
    }
    if (doublesRead != bytesRead)
        Fail("the double and the byte form disagree on whether the block decodes");
    if (doublesRead) {
        for (std::int32_t i = 0; i < records; ++i)
            if (ByteOf(doubles[std::size_t(i)]) != bytes[std::size_t(i)])
                Fail("record " + std::to_string(i) + ": byte " + std::to_string(bytes[std::size_t(i)]) +
                     " for the double " + std::to_string(doubles[std::size_t(i)]));
    }
    if (runsRead && runCount >= 0 && static_cast<std::size_t>(runCount) != runs.size())
        Fail("the run count differs from the runs");
    // Runs cover the records in order where the block has them (the zlib kind gives none).
    if (runsRead && bytesRead && !runs.empty()) {
        std::size_t at = 0;
        for (const TMUZColRun& run : runs) {
            if (run.Count <= 0)
                Fail("a run without records");
            for (std::int32_t k = 0; k < run.Count && at < bytes.size(); ++k, ++at)
                if (bytes[at] != run.Value)
                    Fail("run value differs from the byte form at record " + std::to_string(at));
        }
        if (at < bytes.size())
            Fail("the runs end before the records");
    }
    return 0;
}
