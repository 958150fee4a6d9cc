// Fuzz target: a survey file held in memory, opened as the application opens it, with every
// column of every record set read afterwards.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RegisterAppSurveyClasses();
    auto survey = TMUBSurvey::Create<TMemorySurvey>("fuzz.wsv");
    survey->Bytes.assign(data, data + size);
    OpenAndReadSurvey(*survey, "fuzz.wsv");
    return 0;
}
