/*
 * Pins down, byte for byte, the text that the definition writers append to a string. The block
 * tests thread one indent variable through WriteDefStart and WriteDefEnd, which move it in and
 * out, while the statement writers between them use its current value. The remaining tests cover
 * the single statement forms, the Format functions that return bare text, conversion to
 * Windows-1250, the hexadecimal form of doubles, embedded object text and the lines at the head of
 * a file. Expected strings spell out every CR LF, so a change in spacing or line ends fails here.
 */
#include "deflang/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Printed as 3991C166-F2A3-4C70-B115-FB13D7491403: the first two bytes of the array form the
// fourth group and the other six the last one.
const TGUID ReportGuid = {0x3991C166, 0xF2A3, 0x4C70, {0xB1, 0x15, 0xFB, 0x13, 0xD7, 0x49, 0x14, 0x03}};

TEST(DefWriter, BlockWithStatementsAtExactLayout)
{
    std::string out;
    int indent = 0;
    // The opening line is written at the old indentation and only then does indent grow, from 0 to
    // 2, so the statements that follow sit one level deeper.
    WriteDefStart(out, indent, "survey", "");
    EXPECT_EQ(indent, 2);
    WriteDefIdentifier(out, indent, "id", "", "k1");
    // A quote inside a string is doubled, so "best" comes out with two quotes on each side.
    WriteDefString(out, indent, "name", "", "The \"best\" one");
    WriteDefEnd(out, indent, "");
    EXPECT_EQ(indent, 0);
    EXPECT_EQ(out,
              "def survey\r\n"
              "  id = k1;\r\n"
              "  name = \"The \"\"best\"\" one\";\r\n"
              "end;\r\n");
}

TEST(DefWriter, NestedBlocksIndentByTwoPerLevel)
{
    std::string out;
    int indent = 0;
    WriteDefStart(out, indent, "report", "");
    WriteDefStart(out, indent, "table", "t1");
    EXPECT_EQ(indent, 4);
    WriteDefInteger(out, indent, "rows", "", 3);
    // The end line goes back to the column of its def: indent drops from 4 to 2 before the line is
    // written, and its comment follows the semicolon.
    WriteDefEnd(out, indent, "t1");
    EXPECT_EQ(indent, 2);
    WriteDefBoolean(out, indent, "done", "", true);
    WriteDefEnd(out, indent);
    EXPECT_EQ(out,
              "def report\r\n"
              "  def table // t1\r\n"
              "    rows = 3;\r\n"
              "  end; // t1\r\n"
              "  done = 1;\r\n"
              "end;\r\n");
}

TEST(DefWriter, StatementForms)
{
    // Each lambda captures nothing, which is what lets it convert to the plain function pointer in
    // write. In the table, 0.5 has the bits 3FE0000000000000 and is written from the lowest byte
    // up, giving 000000000000E03F. In long text each pair >> is doubled and a single > is left
    // alone: >>> becomes five characters, and the closing >> makes seven.
    struct Case {
        const char* name;
        void (*write)(std::string&);
        const char* expected;
    } cases[] = {
        {"value as given", [](std::string& o) { WriteDefValue(o, 2, "list", "", "a, b , c"); }, "  list = a, b , c;\r\n"},
        {"empty value", [](std::string& o) { WriteDefValue(o, 0, "list", "", ""); }, "list = ;\r\n"},
        {"identifier", [](std::string& o) { WriteDefIdentifier(o, 0, "expr", "", "all"); }, "expr = all;\r\n"},
        {"negative integer", [](std::string& o) { WriteDefInteger(o, 0, "n", "", -42); }, "n = -42;\r\n"},
        {"large integer", [](std::string& o) { WriteDefInteger(o, 0, "n", "", 2147483647); }, "n = 2147483647;\r\n"},
        {"false", [](std::string& o) { WriteDefBoolean(o, 0, "b", "", false); }, "b = 0;\r\n"},
        {"half", [](std::string& o) { WriteDefDouble(o, 0, "x", "", 0.5); }, "x = $000000000000E03F;\r\n"},
        {"empty string", [](std::string& o) { WriteDefString(o, 0, "s", "", ""); }, "s = \"\";\r\n"},
        {"only quotes", [](std::string& o) { WriteDefString(o, 0, "s", "", "\"\""); }, "s = \"\"\"\"\"\";\r\n"},
        {"markers kept", [](std::string& o) { WriteDefString(o, 0, "s", "", "<PLK>a\\nb<ENU>c"); }, "s = \"<PLK>a\\nb<ENU>c\";\r\n"},
        {"long text", [](std::string& o) { WriteDefLongText(o, 0, "t", "", "ab"); }, "t = <<ab>>;\r\n"},
        {"long text ending in >", [](std::string& o) { WriteDefLongText(o, 0, "t", "", "a>"); }, "t = <<a>>>;\r\n"},
        {"long text with >>", [](std::string& o) { WriteDefLongText(o, 0, "t", "", "a>>b"); }, "t = <<a>>>>b>>;\r\n"},
        {"long text >>> doubles the last two", [](std::string& o) { WriteDefLongText(o, 0, "t", "", ">>>"); }, "t = <<>>>>>>>;\r\n"},
        {"long text >>>> doubles both", [](std::string& o) { WriteDefLongText(o, 0, "t", "", ">>>>"); }, "t = <<>>>>>>>>>>;\r\n"},
        {"long text line breaks kept", [](std::string& o) { WriteDefLongText(o, 0, "t", "", "a\r\nb\nc"); }, "t = <<a\r\nb\nc>>;\r\n"},
        {"guid", [](std::string& o) { WriteDefGUID(o, 2, "GUID", "", ReportGuid); }, "  GUID = \"{3991C166-F2A3-4C70-B115-FB13D7491403}\";\r\n"},
        {"comment", [](std::string& o) { WriteDefInteger(o, 0, "n", "x", 1); }, "n = 1; // x\r\n"},
        {"indented text", [](std::string& o) { WriteDefIndented(o, 4, "abc"); }, "    abc"},
        {"negative indentation", [](std::string& o) { WriteDefLine(o, -2, "end;"); }, "end;\r\n"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, because the writers append to what is already there.
        std::string out;
        c.write(out);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(DefWriter, FormattersAndComments)
{
    // The Format functions return the statement alone, with neither indentation nor line end.
    EXPECT_EQ(FormatDefStart("x"), "def x");
    EXPECT_EQ(FormatDefEnd(), "end;");
    EXPECT_EQ(FormatDefValue("k", "v"), "k = v;");
    EXPECT_EQ(FormatDefInteger("k", -1), "k = -1;");
    EXPECT_EQ(FormatDefString("k", "a\"b"), "k = \"a\"\"b\";");
    // The two > of the value become four, and the closing pair brings the run to six.
    EXPECT_EQ(FormatDefLongText("k", "x>>"), "k = <<x>>>>>>;");
    std::string comment = "note";
    // The comment is changed in place and gets its leading blank and slashes; an empty one stays
    // empty, so a line without a comment gets no trailing marker.
    AppendDefComment(comment);
    EXPECT_EQ(comment, " // note");
    std::string empty;
    AppendDefComment(empty);
    EXPECT_EQ(empty, "");
}

// Text is written in Windows-1250; characters the code page lacks become "?".
TEST(DefWriter, WritesWindows1250)
{
    std::string out;
    int indent = 0;
    WriteDefStart(out, indent, "grupa", "źródło");
    WriteDefString(out, indent, "name", "", "Zażółć gęślą jaźń");
    WriteDefLongText(out, indent, "info", "", "Łódź\r\nñ");
    WriteDefEnd(out, indent);
    // A hexadecimal escape takes in every hex digit after it, so the d after \xF3 must be kept
    // apart: once by splitting the literal, once by writing it as \x64.
    EXPECT_EQ(out,
              "def grupa // \x9Fr\xF3" "d\xB3o\r\n"
              "  name = \"Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1\";\r\n"
              "  info = <<\xA3\xF3\x64\x9F\r\n?>>;\r\n"
              "end;\r\n");
}

TEST(DefWriter, DoublesSurviveBitForBit)
{
    // Both zeros, the smallest denormal, values near the top of the range, infinity and NaN are
    // here because a detour through decimal text could lose or change them.
    const double values[] = {
        0.0, -0.0, 1.0, 0.1, -2.5, 1.0 / 3.0, 1e-300, -1.7e308, -1.600009e308, -1.600008e308,
        1.600006e308, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
    };
    for (double v : values) {
        std::string out;
        WriteDefDouble(out, 0, "x", "", v);
        ASSERT_EQ(out.substr(0, 5), "x = $");
        // Five characters up to the dollar sign, 16 hex digits for 8 bytes, then the semicolon and
        // CR LF: 24 in all. Stopping here on a wrong length keeps the fixed offsets 5 and 21 below
        // within the string.
        ASSERT_EQ(out.size(), 5u + 16u + 3u) << out;
        EXPECT_EQ(out.substr(21), ";\r\n");
        double back = 0;
        ASSERT_TRUE(HexToDouble(out.substr(5, 16), back)) << out;
        // Bytes are compared because == would accept -0.0 for 0.0 and would reject a NaN that came
        // back unchanged.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << out;
    }
}

TEST(DefWriter, ObjectText)
{
    // The text is trimmed of leading blank lines and of all trailing white space, but the first
    // line keeps its own indentation. Only the object line and the closing >> are indented by the
    // writer. Unlike long text, a run of >>>> passes through as it stands, and text made only of
    // blanks leaves one empty line between the delimiters.
    struct Case {
        const char* name;
        std::string objectName;
        std::string comment;
        std::string text;
        std::string expected;
    } cases[] = {
        {"named, trimmed", "Series1", "", "\r\n\r\n    object Series1: TBarSeries\r\n    end  \r\n\t ",
         "  object Series1 <<\r\n    object Series1: TBarSeries\r\n    end\r\n  >>;\r\n"},
        {"unnamed with comment", "", "c", "x = 1",
         "  object <<\r\nx = 1\r\n  >>; // c\r\n"},
        {"no escaping added", "", "", "a >>>> b",
         "  object <<\r\na >>>> b\r\n  >>;\r\n"},
        {"only blanks", "", "", " \r\n ",
         "  object <<\r\n\r\n  >>;\r\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        WriteDefObject(out, 2, c.objectName, c.comment, c.text);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(DefWriter, FileHeader)
{
    std::string out;
    int indent = 0;
    WriteDefLine(out, indent, "// Report");
    WriteDoNotChangeLine(out);
    // One call writes two statements, the quoted GUID and the bare version number. The blank line
    // after them is its work too, since WriteDefStart writes none.
    WriteDefSignature(out, indent, TQORGUIDSignature{ReportGuid, 7});
    WriteDefStart(out, indent, "report", "");
    WriteDefEnd(out, indent, "");
    EXPECT_EQ(indent, 0);
    EXPECT_EQ(out,
              "// Report\r\n"
              "// Do not change - may not function properly.\r\n"
              "\r\n"
              "signature = \"{3991C166-F2A3-4C70-B115-FB13D7491403}\";\r\n"
              "version = 7;\r\n"
              "\r\n"
              "def report\r\n"
              "end;\r\n");
}

} // namespace
