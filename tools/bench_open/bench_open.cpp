// Opens a survey file and reads every column of every record set (the panels included) once,
// next to the time zlib alone takes to inflate the compressed parts the same work inflates
// (the definition text, the column directories and the zlib code streams).
//
// Usage: bench_open [--respondents N] [--rounds R] [--dir DIR]
//        bench_open [--rounds R] SURVEY.wsv
// With a size (1,000,000 by default) it writes the demo survey at N and at N/10 respondents
// (into DIR, where files written before are used again; a temporary folder otherwise), times
// both and reports the growth from the smaller to the larger. Every round opens a new survey
// object, so nothing is warm inside the process. The files are written by a child process, so
// that the peak memory reported is that of this process opening the larger survey. The last
// line reads "bench_open: ratio R at N respondents, growth G".
#include "datakit/storage/column_decoder.h"
#include "demo_survey/demo_survey.h"
#include "parameters/app_survey.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Ms(TClock::time_point since)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - since).count();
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

// The compressed parts that opening the survey and reading every column inflate.
std::vector<TPacked> CollectPacked(const std::string& fileName, const TMURSurvey& survey)
{
    std::vector<TPacked> parts;
    TQORFileStream stream(fileName);
    const TMURSurveyFileHeader& header = survey.FileHeader();
    stream.SetPosition(header.DefinitionOffset + 17);
    const std::int32_t packed = stream.ReadInt32();
    const std::int32_t inflated = stream.ReadInt32();
    parts.push_back({ReadAt(stream, header.DefinitionOffset + 25, packed), std::size_t(inflated)});

    // The directories of every record set's blocks.
    std::int64_t recsetPos = header.RecsetOffset;
    for (int r = 0; r < survey.RecsetList().Count() && recsetPos >= 0; ++r) {
        stream.SetPosition(recsetPos);
        const TMUBRecsetHeader recset(stream);
        std::int64_t blockPos = recset.BlockCount > 0 ? recset.FirstBlockPos() : -1;
        while (blockPos >= 0) {
            stream.SetPosition(blockPos);
            const TMUZFileHeader block(stream, recset.StartPos);
            parts.push_back(
                {ReadAt(stream, block.StartPos + block.OffsetsOffset + 5, block.OffsetsSize), 0});
            parts.push_back(
                {ReadAt(stream, block.StartPos + block.NamesOffset + 5, block.NamesSize), 0});
            blockPos = block.NextBlockPos(recset.StartPos);
        }
        recsetPos = recset.NextHeader;
    }

    // The zlib code streams of every column.
    for (int r = 0; r < survey.RecsetList().Count(); ++r) {
        const TMURRecset& recset = *survey.GetRecset(r);
        for (int c = 0; c < recset.ColList().Count(); ++c) {
            const TMURCol& col = *recset.ColList().GetItem(c);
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
                                     static_cast<std::size_t>(recset.BlockRecCounts()[k])});
            }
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

// The peak resident memory of this process so far, in MiB.
double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct TTimes {
    double OpenMs = 1e300;    // open alone (definition, directories, joins), best round
    double TotalMs = 1e300;   // open and read every column, best round
    double ZlibMs = 1e300;    // zlib alone on the same bytes, best round
    double PeakAtOpenMiB = 0; // after the first open, before any column is read
    std::int32_t Respondents = 0;
    std::size_t Columns = 0;
    std::int64_t FileBytes = 0;
};

TTimes Measure(const std::string& fileName, int rounds)
{
    TTimes t;
    t.FileBytes = static_cast<std::int64_t>(std::filesystem::file_size(fileName));
    double checksum = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto start = TClock::now();
        auto survey = TMUBSurvey::Create<TMURSurvey>(fileName);
        survey->Open(fileName);
        t.OpenMs = std::min(t.OpenMs, Ms(start));
        if (r == 0)
            t.PeakAtOpenMiB = PeakMiB();
        checksum = 0;
        t.Columns = 0;
        for (int s = 0; s < survey->RecsetList().Count(); ++s) {
            TMURRecset& recset = *survey->GetRecset(s);
            for (int c = 0; c < recset.ColList().Count(); ++c) {
                const auto values = recset.ColumnValues(recset.ColList().GetItem(c));
                // One value per column proves the column was read; counting them all would
                // time this loop rather than the reader.
                if (!values->empty())
                    checksum += (*values)[values->size() / 2] != MUZColMissingValue;
                ++t.Columns;
            }
        }
        t.TotalMs = std::min(t.TotalMs, Ms(start));
        t.Respondents = survey->GetRecset(0)->GetRecCount();
    }

    auto survey = TMUBSurvey::Create<TMURSurvey>(fileName);
    survey->Open(fileName);
    const std::vector<TPacked> parts = CollectPacked(fileName, *survey);
    std::size_t packedBytes = 0;
    for (const TPacked& p : parts)
        packedBytes += p.Bytes.size();
    TDynByteArr out;
    for (int r = 0; r < rounds; ++r) {
        const auto start = TClock::now();
        InflateAll(parts, out);
        t.ZlibMs = std::min(t.ZlibMs, Ms(start));
    }
    std::printf("survey: %s (%lld bytes, %d respondents, %zu columns of all record sets)\n",
                fileName.c_str(), static_cast<long long>(t.FileBytes), t.Respondents, t.Columns);
    std::printf("  open alone:                   %10.3f ms (%.1f%% of open and read)\n", t.OpenMs,
                100.0 * t.OpenMs / t.TotalMs);
    std::printf("  open and read every column:   %10.3f ms\n", t.TotalMs);
    std::printf("  zlib alone, %zu parts, %zu bytes: %10.3f ms\n", parts.size(), packedBytes,
                t.ZlibMs);
    std::printf("  ratio %.2f, columns with a middle value %.0f\n", t.TotalMs / t.ZlibMs, checksum);
    return t;
}

// Writes the demo survey of that many respondents to the file in a child process, unless the
// file is there already.
void WriteDemo(const std::filesystem::path& file, int respondents)
{
    if (std::filesystem::exists(file))
        return;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot start the writer process");
    if (child == 0) {
        int code = 0;
        try {
            const auto [wave1, wave2] = DemoSurveyWaves(respondents);
            const std::filesystem::path part = file.string() + ".part";
            WriteSurveyFile(part.string(), DemoSurveyData(wave1, wave2));
            std::filesystem::rename(part, file);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_open: %s\n", e.what());
            code = 1;
        }
        std::fflush(stderr);
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the demo survey could not be written");
}

int Usage()
{
    std::fprintf(stderr, "usage: bench_open [--respondents N] [--rounds R] [--dir DIR]\n"
                         "       bench_open [--rounds R] SURVEY.wsv\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    long long respondents = 1000000;
    int rounds = 3;
    std::string file;
    std::filesystem::path dir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto number = [&](long long low, long long high) {
            char* end = nullptr;
            const long long n = i + 1 < argc ? std::strtoll(argv[++i], &end, 10) : -1;
            return end && *end == '\0' && n >= low && n <= high ? n : -1;
        };
        if (arg == "--respondents") {
            if ((respondents = number(10, 100000000)) < 0)
                return Usage();
        } else if (arg == "--rounds") {
            if ((rounds = static_cast<int>(number(1, 1000))) < 0)
                return Usage();
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (file.empty() && !arg.empty() && arg[0] != '-') {
            file = arg;
        } else {
            return Usage();
        }
    }
    std::filesystem::path temp;
    try {
        RegisterAppSurveyClasses();
        if (!file.empty()) {
            const TTimes t = Measure(file, rounds);
            std::printf("  peak memory at open: %.1f MiB (file %.1f MiB)\n", t.PeakAtOpenMiB,
                        static_cast<double>(t.FileBytes) / 1048576.0);
            std::printf("bench_open: ratio %.2f at %d respondents, growth n/a\n",
                        t.TotalMs / t.ZlibMs, t.Respondents);
            return 0;
        }
        if (dir.empty()) {
            temp = std::filesystem::temp_directory_path() /
                   ("bench_open_" + std::to_string(::getpid()));
            dir = temp;
        }
        std::filesystem::create_directories(dir);
        const int large = static_cast<int>(respondents);
        const int small = std::max(1, large / 10);
        const std::filesystem::path largeFile = dir / ("demo_" + std::to_string(large) + ".wsv");
        const std::filesystem::path smallFile = dir / ("demo_" + std::to_string(small) + ".wsv");
        for (const auto& [path, n] : {std::pair{smallFile, small}, std::pair{largeFile, large}}) {
            const auto start = TClock::now();
            const bool fresh = !std::filesystem::exists(path);
            WriteDemo(path, n);
            if (fresh)
                std::printf("wrote %s in %.1f s\n", path.c_str(), Ms(start) / 1000.0);
        }
        const TTimes big = Measure(largeFile.string(), rounds);
        const TTimes little = Measure(smallFile.string(), rounds);
        std::printf("  peak memory at open of %d respondents: %.1f MiB (file %.1f MiB)\n",
                    big.Respondents, big.PeakAtOpenMiB,
                    static_cast<double>(big.FileBytes) / 1048576.0);
        std::printf("bench_open: ratio %.2f at %d respondents, growth %.1f\n",
                    big.TotalMs / big.ZlibMs, big.Respondents, big.TotalMs / little.TotalMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_open: %s\n", e.what());
        if (!temp.empty())
            std::filesystem::remove_all(temp);
        return 1;
    }
    if (!temp.empty())
        std::filesystem::remove_all(temp);
    return 0;
}
