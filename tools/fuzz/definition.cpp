// Fuzz target: the definition text of a whole survey (Windows-1250 bytes, as the survey file
// stores it), read with every section's reader.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadWholeDefinition(data, size);
    return 0;
}
