// Fuzz target: a survey file written to disk and opened through the real file stream, with
// every column of every record set read afterwards.
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string FileName;

void RemoveFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(FileName).parent_path(), ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A folder of this process, in memory when the system has one.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::filesystem::path folder = base / ("qor-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    FileName = (folder / "fuzz.wsv").string();
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::FILE* f = std::fopen(FileName.c_str(), "wb");
        if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
            Fail("cannot write " + FileName);
    }
    RegisterAppSurveyClasses();
    auto survey = TMUBSurvey::Create<TMURSurvey>(FileName);
    OpenAndReadSurvey(*survey, FileName);
    return 0;
}
