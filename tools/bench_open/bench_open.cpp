// Opens a survey file (the demo survey, written to a temporary file, unless a file is named)
// and reads every column of the respondents once; prints the best time of several rounds
// beside the best time zlib alone takes to inflate the compressed parts the same work
// inflates (the definition text, the column directories and the zlib code streams).
// Usage: bench_open [survey.wsv] [rounds]
#include "datakit/storage/column_decoder.h"
#include "demo_survey/demo_survey.h"
#include "parameters/app_survey.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double BestMs(int rounds, const std::function<void()>& work)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto start = TClock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(TClock::now() - start).count());
    }
    return best;
}

// One zlib stream of the file and the size it inflates to (0: unknown).
struct TPacked {
    TDynByteArr Bytes;
    std::size_t Size = 0;
};

TDynByteArr ReadAt(TQORStream& stream, std::int64_t pos, std::int64_t count)
{
    stream.SetPosition(pos);
    return stream.ReadBytes(static_cast<std::size_t>(count));
}

// The compressed parts that opening the survey and reading its respondent columns inflate.
std::vector<TPacked> CollectPacked(const std::string& fileName, const TMURSurvey& survey)
{
    std::vector<TPacked> parts;
    TQORFileStream stream(fileName);
    const TMURSurveyFileHeader& header = survey.FileHeader();
    stream.SetPosition(header.DefinitionOffset + 17);
    const std::int32_t packed = stream.ReadInt32();
    const std::int32_t inflated = stream.ReadInt32();
    parts.push_back({ReadAt(stream, header.DefinitionOffset + 25, packed), std::size_t(inflated)});

    // The directories of the respondents' blocks.
    stream.SetPosition(header.RecsetOffset);
    const TMUBRecsetHeader recset(stream);
    std::int64_t blockPos = recset.FirstBlockPos();
    while (blockPos >= 0) {
        stream.SetPosition(blockPos);
        const TMUZFileHeader block(stream, recset.StartPos);
        parts.push_back({ReadAt(stream, block.StartPos + block.OffsetsOffset + 5, block.OffsetsSize), 0});
        parts.push_back({ReadAt(stream, block.StartPos + block.NamesOffset + 5, block.NamesSize), 0});
        blockPos = block.NextBlockPos(recset.StartPos);
    }

    // The zlib code streams of the respondents' columns.
    const TMURRecset& resp = *survey.GetRecset(0);
    for (int c = 0; c < resp.ColList().Count(); ++c) {
        const TMURCol& col = *resp.ColList().GetItem(c);
        for (std::size_t k = 0; k < col.Offsets.size(); ++k) {
            if (col.Offsets[k] < 0)
                continue;
            stream.SetPosition(col.Offsets[k]);
            const TDynByteArr head = stream.ReadBytes(
                static_cast<std::size_t>(std::min<std::int64_t>(18, stream.Remaining())));
            const std::int64_t size = ColumnBlockSize(head);
            const TDynByteArr block = ReadAt(stream, col.Offsets[k], size);
            const TMUZColBlockHead h = ReadColBlockHead(block);
            if (h.Mode == cdmTable && h.Compression == cdcfZLib)
                parts.push_back({TDynByteArr(block.begin() + h.CodesPos,
                                             block.begin() + h.CodesPos + h.CodeLength),
                                 static_cast<std::size_t>(resp.BlockRecCounts()[k])});
        }
    }
    return parts;
}

void InflateAll(const std::vector<TPacked>& parts, TDynByteArr& out)
{
    for (const TPacked& p : parts) {
        uLongf size = static_cast<uLongf>(std::max<std::size_t>(p.Size, p.Bytes.size() * 64 + 1024));
        if (out.size() < size)
            out.resize(size);
        if (uncompress(out.data(), &size, p.Bytes.data(), static_cast<uLong>(p.Bytes.size())) != Z_OK) {
            std::fprintf(stderr, "bench_open: zlib could not inflate a part\n");
            std::exit(1);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string fileName = argc > 1 ? argv[1] : "";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    std::filesystem::path temp;
    try {
        if (fileName.empty()) {
            temp = std::filesystem::temp_directory_path() /
                   ("bench_open_" + std::to_string(::getpid()) + ".wsv");
            fileName = temp.string();
            WriteSurveyFile(fileName, DemoSurveyData());
        }
        RegisterAppSurveyClasses();

        std::size_t columns = 0;
        std::int32_t records = 0;
        double checksum = 0;
        const double openMs = BestMs(rounds, [&] {
            checksum = 0;
            auto survey = TMUBSurvey::Create<TMURSurvey>(fileName);
            survey->Open(fileName);
            TMURRecset& resp = *survey->GetRecset(0);
            TDynDoubleArr values;
            columns = static_cast<std::size_t>(resp.ColList().Count());
            records = resp.GetRecCount();
            for (int c = 0; c < resp.ColList().Count(); ++c) {
                resp.ReadColumnValues(resp.ColList().GetItem(c), values);
                checksum += static_cast<double>(std::count_if(
                    values.begin(), values.end(), [](double v) { return v != MUZColMissingValue; }));
            }
        });

        auto survey = TMUBSurvey::Create<TMURSurvey>(fileName);
        survey->Open(fileName);
        const std::vector<TPacked> parts = CollectPacked(fileName, *survey);
        std::size_t packedBytes = 0;
        for (const TPacked& p : parts)
            packedBytes += p.Bytes.size();
        TDynByteArr out;
        const double zlibMs = BestMs(rounds, [&] { InflateAll(parts, out); });

        std::printf("survey: %s (%d records, %zu columns)\n", fileName.c_str(), records, columns);
        std::printf("open and read every column:  %8.3f ms\n", openMs);
        std::printf("zlib alone, %zu parts, %zu bytes: %8.3f ms\n", parts.size(), packedBytes, zlibMs);
        std::printf("ratio: %.2f  (values present: %.0f)\n", zlibMs > 0 ? openMs / zlibMs : 0.0, checksum);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_open: %s\n", e.what());
        if (!temp.empty())
            std::filesystem::remove(temp);
        return 1;
    }
    if (!temp.empty())
        std::filesystem::remove(temp);
    return 0;
}
