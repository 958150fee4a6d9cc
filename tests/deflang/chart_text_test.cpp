// The chart text kept as a long text of a definition file: written by the definition writer
// with ">>" doubled, read back by the definition scanner.
#include "deflang/def_scanner.h"
#include "deflang/messages.h"
#include "deflang/writer.h"
#include "framework/chart.h"
#include "framework/codepage.h"
#include "framework/strutils.h"

#include <gtest/gtest.h>

namespace {

TEST(ChartTextInDefinitions, LongTextComesBackByteForByte)
{
    TQORChart chart;
    chart.Title.Text = {"Zażółć gęślą jaźń >> 2003", "//! not a comment", ">>"};
    auto& bar = chart.AddSeries(std::make_unique<TBarSeries>());
    bar.Title = "Łódź >>> Kraków";
    bar.AddPoint(12.5, "Ślęża");
    bar.AddNull("//? no");

    const std::string text = ComponentToText(chart, MakeSpaces(4));
    std::string out;
    WriteDefObject(out, 2, "", "", DoubleSubstr(text, ">>"));
    // Report files are Windows-1250 on disk.
    const std::string file = Utf8ToWin1250(out);
    EXPECT_EQ(Win1250ToUtf8(file), out); // the chart text is ASCII: nothing is lost

    TQORMsgList msgs(0, 0);
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(Win1250ToUtf8(file), &msgs);
    scanner->NextToken();
    ASSERT_EQ(scanner->Token()->GetText(), "object");
    scanner->NextToken();
    const std::string back = scanner->Token()->GetText();
    auto read = TextToComponent(back);
    ASSERT_TRUE(read);
    EXPECT_EQ(ComponentToText(*read, MakeSpaces(4)), text);
    EXPECT_EQ(read->Title.Text, chart.Title.Text);
    EXPECT_EQ(read->Series[0]->Title, "Łódź >>> Kraków");
    EXPECT_EQ(read->Series[0]->Points[1].Label, "//? no");
}

} // namespace
