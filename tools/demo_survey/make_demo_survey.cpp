// make-demo-survey [--respondents N] OUTPUT.wsv: writes the demo survey to the named file,
// with N respondents in its two waves (the full size by default).
#include "demo_survey/demo_survey.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: make-demo-survey [--respondents N] OUTPUT.wsv\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output;
    // Stays -1 when the option is absent, which selects the full size; an explicit 0 is a valid
    // count and goes through DemoSurveyWaves.
    long long respondents = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--respondents" && i + 1 < argc) {
            char* end = nullptr;
            respondents = std::strtoll(argv[++i], &end, 10);
            // The whole argument must be a number, so "12x" is refused because end stops at the x.
            // The upper limit also catches the value strtoll returns on overflow and keeps the
            // later cast to int lossless.
            if (*end != '\0' || respondents < 0 || respondents > 100000000)
                return Usage();
        } else if (output.empty() && !arg.empty() && arg[0] != '-') {
            output = arg;
        } else {
            // Reached by a second output name, an unknown option, or --respondents as the last
            // argument.
            return Usage();
        }
    }
    if (output.empty())
        return Usage();
    try {
        if (respondents < 0) {
            WriteSurveyFile(output, DemoSurveyData());
        } else {
            const auto [wave1, wave2] = DemoSurveyWaves(static_cast<int>(respondents));
            WriteSurveyFile(output, DemoSurveyData(wave1, wave2));
        }
    } catch (const std::exception& e) {
        // A failed build or write exits with 1, apart from the 2 of wrong usage.
        std::fprintf(stderr, "make-demo-survey: %s\n", e.what());
        return 1;
    }
    return 0;
}
