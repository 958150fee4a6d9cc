// Fuzz target: a survey file written to disk and opened through the real file stream, with
// every column of every record set read afterwards.
#include "fuzz/fuzz_support.h"

#include <string>

namespace {

std::string FileName;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FileName = MakeScratchFile("qor-fuzz-", "fuzz.wsv");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteScratchFile(FileName, data, size);
    RegisterAppSurveyClasses();
    auto survey = TMUBSurvey::Create<TMURSurvey>(FileName);
    OpenAndReadSurvey(*survey, FileName);
    return 0;
}
