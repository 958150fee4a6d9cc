// Robustness of the survey-definition reading against damaged definitions: the whole example
// survey, with every section read by its own reader, is damaged and read again. The reader may
// stop on a fatal message; it must never crash, hang, overrun or leave a survey that cannot be
// searched or destroyed.
#include "datakit/data_objects.h"
#include "datakit/question_tree.h"
#include "datakit/media/radio.h"
#include "datakit/survey.h"
#include "datakit/media/tv.h"
#include "datakit/waves.h"
#include "datakit/weights.h"
#include "deflang/def_scanner.h"
#include "kit_fixture.h"
#include "support/example_survey.h"
#include "support/lang_fixture.h"
#include "support/text_mutator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// A survey of the kit that reads every section, the media ones included.
class TFuzzSurvey : public TKitMediaSurvey {
public:
    using TKitMediaSurvey::TKitMediaSurvey;
};

constexpr std::chrono::seconds InputLimit{5};

// Reads the text into a new survey and then asks the survey what a user's first look would:
// its identity and a few questions by identifier. Answers the messages as "line:col text"
// and, when asked, whether the question is found afterwards.
std::vector<std::string> ReadSurvey(const std::string& text, std::int32_t maxErrors,
                                    const char* question = nullptr, bool* found = nullptr)
{
    TQORMsgList msgs(0, maxErrors);
    auto survey = TMUBSurvey::Create<TFuzzSurvey>("/nowhere/survey.qsv");
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &msgs);
    try {
        survey->ReadDefinition(*scanner);
    } catch (const EMsgList_FatalError&) {
        // A fatal message ends the reading; that is an answer, not a fault.
    }
    (void)survey->GetFullID();
    if (const TMUZData* data = survey->Data()) {
        for (const char* id : {"press.tom", "R00__050", "Qs.01", "age", "nothing"})
            (void)data->FindQuestion(id, false);
        if (question && found)
            *found = data->FindQuestion(question, false) != nullptr;
    }
    std::vector<std::string> result;
    for (int i = 0; i < msgs.Count(); ++i) {
        const TQORMsg* m = msgs.GetMsg(i);
        result.push_back(std::to_string(m->GetPos().Line) + ":" +
                         std::to_string(m->GetPos().Col) + " " + m->GetText());
    }
    return result;
}

// The example with the text inserted at the start of its "data" section.
std::string WithinData(const std::string& insert)
{
    std::string text = ExampleSurveyDefinition();
    const std::size_t at = text.find("def data") + 8;
    return text.substr(0, at) + "\r\n" + insert + text.substr(at);
}

std::string Label(const char* what, std::uint32_t seed, int round)
{
    return std::string(what) + " seed " + std::to_string(seed) + " round " + std::to_string(round);
}

TEST(FuzzDefinition, TheUndamagedExampleReadsWithoutMessages)
{
    ScopedLanguage english("enu");
    EXPECT_EQ(ReadSurvey(ExampleSurveyDefinition(), 0), std::vector<std::string>{});
}

TEST(FuzzDefinition, DamagedExampleSurveysAreReadOrRefused)
{
    ScopedLanguage english("enu");
    TReadWatchdog watchdog(InputLimit);
    const std::string base = ExampleSurveyDefinition();
    for (std::uint32_t seed = 1; seed <= 1; ++seed) {
        TTextMutator mutator(seed);
        for (int round = 0; round < 80; ++round) {
            const std::string text = mutator.Mutate(base);
            watchdog.Arm(Label("survey", seed, round), text);
            // Every third input with an error limit, so that the fatal stop also strikes in
            // the middle of a section.
            ReadSurvey(text, round % 3 == 0 ? 3 : 0);
            watchdog.Disarm();
        }
    }
}

TEST(FuzzDefinition, TruncatedExampleSurveysAreRefusedCleanly)
{
    ScopedLanguage english("enu");
    TReadWatchdog watchdog(InputLimit);
    const std::string base = ExampleSurveyDefinition();
    for (std::size_t cut = 0; cut < base.size(); cut += 53) {
        const std::string text = base.substr(0, cut);
        watchdog.Arm("truncated at " + std::to_string(cut), text);
        ReadSurvey(text, 0);
        watchdog.Disarm();
    }
}

// Modules nested one level deeper than the tree allows: the deepest block is reported and
// skipped with everything inside it, and reading goes on after it.
TEST(FuzzDefinition, BlocksNestedTooDeeplyAreSkippedAndReadingGoesOn)
{
    ScopedLanguage english("enu");
    const int levels = MUVMaxBlockDepth + 3;
    std::string nested;
    for (int i = 0; i < levels; ++i)
        nested += "def module id = m" + std::to_string(i) + "; name = \"M\";\r\n";
    for (int i = 0; i < levels; ++i)
        nested += "end;\r\n";
    bool found = false;
    // The "data" line is the 33rd; the modules start on the next one.
    EXPECT_EQ(ReadSurvey(WithinData(nested), 0, "age", &found),
              std::vector<std::string>{std::to_string(34 + MUVMaxBlockDepth) +
                                       ":1 Blocks nested too deeply."});
    EXPECT_TRUE(found);

    // The media sections: the same single message, and the sections' questions after the
    // nest are still generated.
    const std::string base = ExampleSurveyDefinition();
    for (const char* section : {"def press", "def radio", "def tv"}) {
        const std::size_t at = base.find("def module", base.find(section));
        const std::vector<std::string> msgs =
            ReadSurvey(base.substr(0, at) + nested + base.substr(at), 0, "press.tom", &found);
        ASSERT_EQ(msgs.size(), 1u) << section << ": " << (msgs.empty() ? "" : msgs.back());
        EXPECT_NE(msgs[0].find(" Blocks nested too deeply."), std::string::npos) << section;
        EXPECT_TRUE(found) << section;
    }
}

// Far deeper nesting than any stack holds, mostly left open, in every reader of nested
// blocks: refused without exhausting the stack.
TEST(FuzzDefinition, DeeplyNestedBlocksAreRefused)
{
    ScopedLanguage english("enu");
    struct Case {
        const char* section; // the block is nested before the first "before" after it
        const char* before;
        const char* block;
    };
    const Case cases[] = {
        {"def data", "def module", "def module id = m; name = \"M\"; "},
        {"def survey", "def infopage", "def infopage name = \"I\"; "},
        {"def press", "def module", "def module id = p; name = \"P\"; "},
        {"def radio", "def module", "def module id = r; name = \"R\"; "},
        {"def tv", "def module", "def module id = t; name = \"T\"; "},
    };
    const std::string base = ExampleSurveyDefinition();
    for (const Case& c : cases) {
        const std::size_t at = base.find(c.before, base.find(c.section));
        ASSERT_NE(at, std::string::npos) << c.section;
        std::string nested;
        for (int i = 0; i < 20000; ++i)
            nested += c.block;
        EXPECT_FALSE(ReadSurvey(base.substr(0, at) + nested + base.substr(at), 0).empty())
            << c.section;
    }
}

} // namespace
