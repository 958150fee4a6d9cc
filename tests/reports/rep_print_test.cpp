// Printing of an element on the recording print engine: the title line, the demonstration
// warning, notes continued over pages, and pages too short for more than the title.
#include "reports/rep_analysis.h"

#include "rep_fixture.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

// Margins of 10 on every side, 80 characters of text; the title takes 24 units (12-point
// line and a blank line), a heading 10, a text line 8.
constexpr TMURPageMargins Margins{10, 10, 10, 10};

std::string NumberedLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + (i < count ? "\r\n" : "");
    return text;
}

struct TPrintedAnalysis {
    std::unique_ptr<TMURRep> Report;
    TMURRepElemAnalysis* Analysis;

    explicit TPrintedAnalysis(TMURSurvey* survey)
        : Report(std::make_unique<TMURRep>(survey))
    {
        Report->Title = "Media";
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&Report->Root(), survey);
        analysis->Number = 1;
        Analysis = static_cast<TMURRepElemAnalysis*>(Report->Root().AddChild(std::move(analysis)));
    }

    // Prints the analysis the way the report window drives it; answers the page count.
    int Print(TRecordingPrintEngine& engine)
    {
        TMURRepPrinter printer(engine);
        Analysis->BeginPrint();
        while (Analysis->PrintPage(printer))
            printer.NewPage();
        return engine.Page;
    }
};

TEST(RepPrint, NotesOverThreePagesAreContinuedUnderTheTitleOfEachPage)
{
    ScopedLanguage english("enu");
    TPrintedAnalysis printed(nullptr);
    printed.Analysis->Notes = NumberedLines(25);
    // 10 text lines fit on each page below the title and the heading.
    TRecordingPrintEngine engine(100, 134, Margins);
    printed.Print(engine);
    const std::vector<std::string> first = engine.PageTexts(1);
    ASSERT_GE(first.size(), 12u);
    EXPECT_EQ(first[0], "Media - Analysis 1");
    EXPECT_EQ(first[1], "Notes");
    EXPECT_EQ(first[2], "line 1");
    EXPECT_EQ(first[11], "line 10");
    for (int page : {2, 3}) {
        const std::vector<std::string> texts = engine.PageTexts(page);
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0], "Media - Analysis 1") << page;
        EXPECT_EQ(texts[1], "Notes (cont.)") << page;
        EXPECT_EQ(texts[2], "line " + std::to_string(10 * page - 9)) << page;
    }
    const std::vector<std::string> third = engine.PageTexts(3);
    EXPECT_EQ(third[6], "line 25");
    EXPECT_EQ(third[7], "Comments");
    EXPECT_EQ(third[8], "Data weighting: ");
    EXPECT_EQ(engine.Page, 3);

    // Fonts: title, heading and text.
    EXPECT_EQ(engine.Texts[0].Font, "Arial 12 bold");
    EXPECT_EQ(engine.Texts[1].Font, "Arial 10 bold");
    EXPECT_EQ(engine.Texts[2].Font, "Arial 8");
    EXPECT_EQ(engine.Texts[2].X, 10);

    // The notes print once per print run.
    TRecordingPrintEngine again(100, 134, Margins);
    TMURRepPrinter printer(again);
    printed.Analysis->PrintPage(printer);
    EXPECT_EQ(again.PageTexts(1)[1], "Comments");
}

TEST(RepPrint, TheDemoSurveyAddsTheWarningBeforeTheNotes)
{
    ScopedLanguage english("enu");
    TPrintedAnalysis printed(&DemoReportSurvey());
    printed.Analysis->Notes = "A note";
    TRecordingPrintEngine engine(100, 1000, Margins);
    printed.Print(engine);
    const std::vector<std::string> texts = engine.PageTexts(1);
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[1], "Warning");
    EXPECT_EQ(texts[2], "This is a demonstration version of the survey.");
    EXPECT_EQ(texts[3].substr(0, 24), "Results are based on non");
    const auto notes = std::find(texts.begin(), texts.end(), "Notes");
    ASSERT_NE(notes, texts.end());
    EXPECT_EQ(*(notes + 1), "A note");
}

TEST(RepPrint, APageWithRoomForTheTitleOnlyStillEnds)
{
    ScopedLanguage english("enu");
    TPrintedAnalysis printed(nullptr);
    printed.Analysis->Notes = NumberedLines(5);
    // Below the title nothing fits: each page gets the heading and one line whatever fits.
    TRecordingPrintEngine engine(100, 45, Margins);
    const int pages = printed.Print(engine);
    EXPECT_EQ(pages, 6); // five note lines, then the comments
    for (int page = 1; page <= 5; ++page) {
        const std::vector<std::string> texts = engine.PageTexts(page);
        EXPECT_EQ(texts, (std::vector<std::string>{"Media - Analysis 1",
                                                   page == 1 ? "Notes" : "Notes (cont.)",
                                                   "line " + std::to_string(page)}))
            << page;
    }
    EXPECT_EQ(engine.PageTexts(6),
              (std::vector<std::string>{"Media - Analysis 1", "Comments", "Data weighting: "}));
}

} // namespace
