// Fuzz target: a workbook file (.xlsx or .xls, told by its first bytes) read through the
// workbook reader, with every cell of every sheet asked for.
#include "framework/workbook_reader.h"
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
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::filesystem::path folder = base / ("qor-fuzz-wb-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    FileName = (folder / "fuzz.xlsx").string();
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
    try {
        TQORWorkbookReader reader(FileName);
        for (int s = 0; s < reader.SheetCount(); ++s) {
            (void)reader.SheetName(s);
            for (const auto& [place, value] : reader.Cells(s)) {
                const auto [row, col] = place;
                if (&reader.GetCell(s, col, row) != &value)
                    Fail("GetCell answers another cell than the sheet holds");
                (void)reader.GetText(s, col, row);
                try {
                    (void)reader.GetInteger(s, col, row);
                } catch (const EQORException&) {
                    // Not an integer: a clear error.
                }
            }
        }
    } catch (const EQORException&) {
    } catch (const std::exception& e) {
        Fail(std::string("not a clear error: ") + e.what());
    }
    return 0;
}
