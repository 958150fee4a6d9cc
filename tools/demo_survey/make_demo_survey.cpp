// make-demo-survey OUTPUT.wsv: writes the demo survey to the named file.
#include "demo_survey/demo_survey.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-demo-survey OUTPUT.wsv\n");
        return 2;
    }
    try {
        WriteSurveyFile(argv[1], DemoSurveyData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-demo-survey: %s\n", e.what());
        return 1;
    }
    return 0;
}
