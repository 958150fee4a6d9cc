// Fuzz target: a workbook file (.xlsx or .xls, told by its first bytes) read through the
// workbook reader, with every cell of every sheet asked for.
#include "framework/workbook_reader.h"
#include "fuzz/fuzz_support.h"

#include <csignal>
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#include <string>

namespace {

std::string FileName;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FileName = MakeScratchFile("qor-fuzz-wb-", "fuzz.xlsx");
    // The reader hands .xls files to a child process, which a damaged file may bring down:
    // that is what the child is for, and the reader then answers a clear error. The child
    // therefore dies without the fuzzer's crash report, so that the findings hold only faults
    // of the reader itself.
    pthread_atfork(nullptr, nullptr, [] {
        __sanitizer_set_death_callback(nullptr);
        for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE})
            std::signal(sig, SIG_DFL);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteScratchFile(FileName, data, size);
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
