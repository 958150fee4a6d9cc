// The Qt print engine laying texts out as a memo: every line fits the width and no character
// is lost.
#include "reports/gui/qt_print_engine.h"

#include "parameters/survey_fixture.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

// Five texts run through one engine, from words that all fit to words that must be split.
// SCOPED_TRACE puts the case name into each failure, since the loop reports from the same two
// checks.
TEST(PrintEngineGui, BrokenLinesFitTheWidthAndKeepEveryCharacter)
{
    TTempFolder folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder.File("lines.pdf")));
    QPainter painter(&printer);
    TMURQtPrintEngine engine(printer, painter);
    engine.SetFont("Arial", 8, false);
    // The width is measured after SetFont, as it depends on the font; ten digits give a line far
    // too short for longWord, which forces a break inside a word.
    const int width = engine.TextWidth("0123456789");
    const std::string longWord = "http://example.com/a/very/long/address/that/never/fits";
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"short words", "one two three four five six seven eight nine ten"},
        {"a long word alone", longWord},
        {"a long word after a short one", "see " + longWord},
        {"a long word between short ones", "see " + longWord + " and more"},
        {"two long words", longWord + " " + longWord},
    };
    // Blanks are dropped from both sides before comparing, since a break may fall on a blank.
    // Lost, doubled or reordered letters still show up; a lost blank does not.
    const auto letters = [](const std::string& s) {
        std::string kept;
        for (char c : s)
            if (c != ' ')
                kept += c;
        return kept;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> lines = engine.BreakLines(c.Text, width);
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(engine.TextWidth(line), width) << line;
            joined += line;
        }
        EXPECT_EQ(letters(joined), letters(c.Text));
    }
}

} // namespace
