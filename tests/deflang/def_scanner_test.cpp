/*
 * Feeds short definition texts to TMUVScanner and checks what comes out: the result and value of a
 * read, the messages with their positions, and the token where reading resumes. A fixture ties one
 * scanner to one message list and reads the first token, because the readers work from the current
 * token. Small factories wrap the typed readers into one callable shape that renders the value as
 * text, so a single table runner can compare them all. Variables start with marker values, which
 * show whether a reader wrote to them. Later tests cover block skipping, fatal stops, signatures
 * and a round trip through the writer functions.
 */
#include "deflang/def_scanner.h"

#include "deflang/writer.h"
#include "framework/codepage.h"
#include "framework/lang.h"

#include "support/msg_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Joins line and column with a colon, the form used in the expected messages: "2:1" is the first
// column of the second line.
std::string PosText(const TQORTextPos& p)
{
    return std::to_string(p.Line) + ":" + std::to_string(p.Col);
}

// A plain message as its kind's code and its text.
std::string CodeAndText(const TQORMsg& m) { return std::string(m.Kind()->Code) + ":" + m.Text(); }

// Where reading resumes: the text of the current token, or "EOF".
std::string Next(const TQORScanner& scanner)
{
    const TQORToken* t = scanner.Token();
    // The end is recognised by its class; other tokens are shown by their text, so a case can tell
    // a stop at "x" from a run to the end.
    return t->IsA(TQORTokenEOF::Class) ? "EOF" : t->GetText();
}

// A scanner over the text with its first token read.
struct TFixture {
    TQORMsgList Msgs;
    // Declared after Msgs on purpose: the scanner reports into that list through a pointer, so the
    // list must be built first and destroyed last.
    std::unique_ptr<TMUVScanner> Scanner;

    // With the default limit of 0 the cases can collect several errors in one read. A limit of 1
    // turns the first error into the fatal stop, as the list test near the end needs.
    explicit TFixture(const std::string& text, std::int32_t maxErrors = 0) : Msgs(0, maxErrors)
    {
        Scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &Msgs);
        // The readers compare their key with the current token, so one token must be read before
        // the first call. A message caused by that token is already in Msgs when the constructor
        // returns.
        Scanner->NextToken();
    }
};

// Renders elements as text[start-end] joined by "|". The end is one column past the last
// character, so "A" at column 5 gives "a[1:5-1:6]". A null list gives "nil" and an empty one gives
// "", so the two stay distinct in the expected values.
std::string DumpTextList(const TMUVTextList* list)
{
    if (!list)
        return "nil";
    std::string s;
    for (int i = 0; i < list->Count(); ++i) {
        const TMUVTextElem* e = list->GetItem(i);
        if (!s.empty())
            s += "|";
        s += e->Text() + "[" + PosText(e->Token()->StartPos()) + "-" + PosText(e->Token()->EndPos()) + "]";
    }
    return s;
}

// Renders value@start joined by "|", with "nil" for a null list. The values 1 and 2 in "k = 1, 2;"
// give "1@1:5|2@1:8".
std::string DumpIntList(const TMUVIntegerList* list)
{
    if (!list)
        return "nil";
    std::string s;
    for (int i = 0; i < list->Count(); ++i)
        s += (i ? "|" : "") + std::to_string(list->GetItem(i)->Value()) + "@" +
             PosText(list->GetItem(i)->Token()->StartPos());
    return s;
}

// Uses the same separators as the input, so Monday to Friday with Sunday gives "mon:fri,sun". Two
// neighbouring days are listed, not joined: "sat,sun".
std::string DaysText(TQORDaySet days)
{
    return DaySetToKeywords(days, ",", ":");
}

// A reader call: returns the reader's result and renders the value it left.
using TReader = std::function<bool(TMUVScanner&, std::string& value)>;

TReader Int(const char* key)
{
    // The lambda stores the pointer and not the characters, so the key must outlive the reader.
    // The callers pass string literals, which do.
    return [key](TMUVScanner& s, std::string& v) {
        // 77 is a marker: a case that expects "77" proves that the reader left the caller's
        // variable untouched.
        std::int32_t n = 77;
        const bool r = s.ReadInteger(key, n);
        v = std::to_string(n);
        return r;
    };
}

TReader Bool(const char* key)
{
    // Starts true so that an unchanged flag shows.
    return [key](TMUVScanner& s, std::string& v) {
        bool f = true;
        const bool r = s.ReadBoolean(key, f);
        v = f ? "1" : "0";
        return r;
    };
}

TReader Ident(const char* key)
{
    return [key](TMUVScanner& s, std::string& v) {
        // The marker "?" tells an untouched string from one that was set to empty. The reader
        // writes straight into v, so no rendering follows.
        v = "?";
        return s.ReadIdentifier(key, v);
    };
}

TReader Number(const char* key)
{
    return [key](TMUVScanner& s, std::string& v) {
        double x = 77;
        const bool r = s.ReadNumber(key, x);
        char buf[32];
        // "%g" drops trailing zeros, so an integer read as a number shows as "3" and not
        // "3.000000". Its six significant digits are enough for the values used here.
        std::snprintf(buf, sizeof buf, "%g", x);
        v = buf;
        return r;
    };
}

TReader Str(const char* key, bool multiLine = true, bool emptyAllowed = true)
{
    return [=](TMUVScanner& s, std::string& v) {
        v = "?";
        // No languages are passed here; LanguagesOfTexts exercises that argument.
        return s.ReadString(key, v, multiLine, emptyAllowed, nullptr);
    };
}

TReader Guid(const char* key)
{
    return [key](TMUVScanner& s, std::string& v) {
        TGUID g;
        // Only the first field is marked, so an untouched value prints as
        // {00000077-0000-0000-0000-000000000000}. This relies on a new TGUID starting with its
        // other fields at zero.
        g.D1 = 0x77;
        const bool r = s.ReadGUID(key, g);
        v = GUIDToString(g);
        return r;
    };
}

TReader Bin(const char* key)
{
    return [key](TMUVScanner& s, std::string& v) {
        // A single marker byte renders as "7.", which is what a failed read must leave. The bytes
        // are appended to v, so callers have to pass an empty string.
        TDynByteArr bytes{7};
        const bool r = s.ReadBinData(key, bytes);
        for (auto b : bytes)
            v += std::to_string(b) + ".";
        return r;
    };
}

TReader Days(const char* key)
{
    return [key](TMUVScanner& s, std::string& v) {
        // Starts with seven bits set, so the empty text expected for "fri:mon" proves that the
        // reader stored an empty set and did not merely leave the variable alone.
        TQORDaySet d = 0x7F;
        const bool r = s.ReadDaySet(key, d);
        v = DaysText(d);
        return r;
    };
}

TReader IdentList(const char* key)
{
    return [key](TMUVScanner& s, std::string& v) {
        // Starts as an existing empty list, so "nil" in a case means that the reader gave up the
        // list it was handed.
        auto list = std::make_unique<TMUVTextList>();
        const bool r = s.ReadIdentifierList(key, list);
        v = DumpTextList(list.get());
        return r;
    };
}

TReader StrList(const char* key)
{
    return [key](TMUVScanner& s, std::string& v) {
        auto list = std::make_unique<TMUVTextList>();
        const bool r = s.ReadStringList(key, list, true, true, nullptr);
        v = DumpTextList(list.get());
        return r;
    };
}

TReader IntList(const char* key)
{
    return [key](TMUVScanner& s, std::string& v) {
        auto list = std::make_unique<TMUVIntegerList>();
        const bool r = s.ReadIntegerList(key, list);
        v = DumpIntList(list.get());
        return r;
    };
}

// One read and its whole expected outcome. The result alone does not tell success from failure: a
// list whose first element fails still returns true, so value, messages and resume point are
// compared as well.
struct TReadCase {
    const char* name;
    std::string text;
    TReader read;
    bool result;
    std::string value;
    std::string msgs;
    std::string next;
};

// Gives each case a fresh scanner and message list, so errors cannot leak from one row to the
// next. EXPECT is used rather than ASSERT, so a failing row does not hide the rows after it; the
// case name identifies it.
void RunReadCases(const std::vector<TReadCase>& cases)
{
    for (const TReadCase& c : cases) {
        TFixture f(c.text);
        std::string value;
        const bool result = c.read(*f.Scanner, value);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), c.msgs) << c.name;
        EXPECT_EQ(Next(*f.Scanner), c.next) << c.name;
    }
}

TEST(DefScanner, TerminalsAndKeywords)
{
    // The tokens stand in the same order as the classes below. The last two words begin with the
    // keywords "in" and "end" but must come out as identifiers, which proves that keywords match
    // whole words only.
    TFixture f("; def END = @ ( ) And or NOT in [ ] , : - / < <= > >= index ending");
    const TQORTokenClass* expected[] = {
        &TMUVTokenInstrSep, &TMUVTokenDefStart, &TMUVTokenDefEnd, &TMUVTokenDefSimple,
        &TMUVTokenIDPartSep, &TMUVTokenExprLPar, &TMUVTokenExprRPar, &TMUVTokenConjunction,
        &TMUVTokenDisjunction, &TMUVTokenNegation, &TMUVTokenInList, &TMUVTokenListLPar,
        &TMUVTokenListRPar, &TMUVTokenListSep, &TMUVTokenRangeSep, &TMUVTokenMinus,
        &TMUVTokenDateSep, &TMUVTokenOpLT, &TMUVTokenOpLE, &TMUVTokenOpGT, &TMUVTokenOpGE,
        &TQORTokenIdentifier::Class, &TQORTokenIdentifier::Class,
    };
    for (const TQORTokenClass* cls : expected) {
        EXPECT_TRUE(f.Scanner->Token()->IsA(*cls))
            << f.Scanner->Token()->GetText() << " is not " << cls->Name;
        f.Scanner->NextToken();
    }
    EXPECT_EQ(Next(*f.Scanner), "EOF");
    EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), "");

    TFixture cmp("<= >");
    // The test is against a broader class than the TMUVTokenOpLE checked above: "<=" counts as a
    // comparison, yet not as the "=" of a simple definition.
    EXPECT_TRUE(cmp.Scanner->Token()->IsA(TMUVTokenOpCmp));
    EXPECT_FALSE(cmp.Scanner->Token()->IsA(TMUVTokenDefSimple));
}

// Fixes the shared contract of the simple readers. Another key gives false, with no message and
// nothing consumed. A bad value leaves the variable alone and the rest of the statement is
// skipped. A missing ";" is only reported, and the value still counts.
TEST(DefScanner, KeyAssignAndSimpleReaders)
{
    // Recovery stops after the next ";" or at a "def". In "k = abc def b" the value fails at 1:5,
    // no ";" follows, and reading halts on "def" with a second message at 1:12, just past that
    // word. The GUID reader differs when no string follows: it reports at the "=" and skips
    // nothing. A boolean of 2 is reported but returns true, since an integer was there.
    RunReadCases({
        // Integers
        {"integer", "k = 12; x", Int("k"), true, "12", "", "x"},
        {"key in another case", "K = 3; x", Int("k"), true, "3", "", "x"},
        {"sign apart, with a comment", "k = - /* c */ 12 ; x", Int("k"), true, "-12", "", "x"},
        {"other key consumes nothing", "other = 1;", Int("k"), false, "77", "", "other"},
        {"no key asked: only the =", "= 5;", Int(""), true, "5", "", "EOF"},
        {"missing ; before next statement", "k = 1\r\nx = 2;", Int("k"), true, "1",
         "InstrSepExpected@2:1", "x"},
        {"missing =", "k 12; x", Int("k"), false, "77", "DefSimpleExpected@1:3", "x"},
        {"wrong value token", "k = abc; x", Int("k"), false, "77", "IntegerExpected@1:5", "x"},
        {"float is no integer", "k = 1.5; x", Int("k"), false, "77", "IntegerExpected@1:5", "x"},
        {"statement broken before a block", "k = abc def b", Int("k"), false, "77",
         "IntegerExpected@1:5 InstrSepExpected@1:12", "def"},
        {"end of text after =", "k =", Int("k"), false, "77",
         "IntegerExpected@1:4 InstrSepExpected@1:4", "EOF"},
        // Booleans
        {"true", "k = 1; x", Bool("k"), true, "1", "", "x"},
        {"false", "k = 0; x", Bool("k"), true, "0", "", "x"},
        {"other integer leaves the flag", "k = 2; x", Bool("k"), true, "1",
         "BooleanExpected@1:5", "x"},
        {"no integer", "k = yes; x", Bool("k"), false, "1", "BooleanExpected@1:5", "x"},
        // Identifiers
        {"identifier parts, lower-cased", "k = Region@Radio; x", Ident("k"), true, "region@radio", "", "x"},
        {"keyword-like words", "k = Index; x", Ident("k"), true, "index", "", "x"},
        {"keyword is no identifier", "k = end; x", Ident("k"), false, "?", "IdentifierExpected@1:5", "x"},
        {"nothing after @", "k = a@; x", Ident("k"), false, "?", "IdentifierExpected@1:7", "x"},
        {"identifier without ;", "k = a x", Ident("k"), true, "a", "InstrSepExpected@1:7", "x"},
        // Numbers
        {"negative float", "k = -1.5; x", Number("k"), true, "-1.5", "", "x"},
        {"integer as number", "k = 3; x", Number("k"), true, "3", "", "x"},
        {"no number", "k = x; y", Number("k"), false, "77", "NumberExpected@1:5", "y"},
        {"no number before ;", "k = ; y", Number("k"), false, "77", "NumberExpected@1:5", "y"},
        {"no number at the end", "k = ", Number("k"), false, "77",
         "NumberExpected@1:4 InstrSepExpected@1:4", "EOF"},
        // GUIDs
        {"guid", "k = \"{3991c166-F2A3-4C70-B115-FB13D7491403}\"; x", Guid("k"), true,
         "{3991C166-F2A3-4C70-B115-FB13D7491403}", "", "x"},
        {"malformed guid", "k = \"{3991C166}\"; x", Guid("k"), false,
         "{00000077-0000-0000-0000-000000000000}", "GUIDExpected@1:5", "x"},
        {"no string: reported at =, nothing skipped", "k = 5; x", Guid("k"), false,
         "{00000077-0000-0000-0000-000000000000}", "GUIDExpected@1:3", "5"},
        // Binary data
        {"binary data", "k = $0aFF; x", Bin("k"), true, "10.255.", "", "x"},
        {"no binary data", "k = 5; x", Bin("k"), false, "7.", "BinDataExpected@1:5", "x"},
    });
}

// The same three situations for every reader: another key, a good value whose ";" is
// missing before the next statement, and the end of the text right after the "=".
TEST(DefScanner, EveryReaderOnOtherKeysMissingSeparatorsAndTheEnd)
{
    struct Case {
        const char* name;
        TReader read;
        std::string value;        // a good value
        // Single-value readers stop at "n", so the following statement survives. Lists skip on to
        // the next ";" and swallow "n = 1;", which leaves "EOF".
        std::string missingNext;  // where reading resumes when its ";" is missing
        bool endResult;           // the result at the end of the text, or
        bool endFatal;            // the fatal stop there
        std::string endMsgs;
    } cases[] = {
        {"binary data", Bin("k"), "$00", "n", false, false, "BinDataExpected@1:4 InstrSepExpected@1:4"},
        {"boolean", Bool("k"), "1", "n", false, false, "BooleanExpected@1:4 InstrSepExpected@1:4"},
        {"day set", Days("k"), "mon", "n", false, true, "UnexpectedEOF@1:4"},
        {"guid", Guid("k"), "\"{3991C166-F2A3-4C70-B115-FB13D7491403}\"", "n", false,
         false, "GUIDExpected@1:3"},
        {"identifier", Ident("k"), "a", "n", false, false, "IdentifierExpected@1:4 InstrSepExpected@1:4"},
        {"identifier list", IdentList("k"), "a", "EOF", true,
         false, "IdentifierExpected@1:4 InstrSepExpected@1:4"},
        {"integer", Int("k"), "1", "n", false, false, "IntegerExpected@1:4 InstrSepExpected@1:4"},
        {"integer list", IntList("k"), "1", "EOF", true, false, "IntegerExpected@1:4 InstrSepExpected@1:4"},
        {"number", Number("k"), "1.5", "n", false, false, "NumberExpected@1:4 InstrSepExpected@1:4"},
        {"string", Str("k"), "\"a\"", "n", false, false, "StringExpected@1:4 InstrSepExpected@1:4"},
        {"string list", StrList("k"), "\"a\"", "EOF", true, false, "StringExpected@1:4 InstrSepExpected@1:4"},
    };
    for (const Case& c : cases) {
        {
            TFixture f("zz = 1;");
            std::string v;
            EXPECT_FALSE(c.read(*f.Scanner, v)) << c.name;
            EXPECT_EQ(Next(*f.Scanner), "zz") << c.name;
            EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), "") << c.name;
        }
        {
            // The value ends its line without ";", so the fault is reported at 2:1, where the next
            // token starts, and the read still returns true.
            TFixture f("k = " + c.value + "\r\nn = 1;");
            std::string v;
            EXPECT_TRUE(c.read(*f.Scanner, v)) << c.name;
            EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), "InstrSepExpected@2:1") << c.name;
            EXPECT_EQ(Next(*f.Scanner), c.missingNext) << c.name;
        }
        {
            TFixture f("k =");
            std::string v;
            bool fatal = false;
            try {
                // When the read throws, this comparison is never made, so endResult has no effect
                // in the row with endFatal set.
                EXPECT_EQ(c.read(*f.Scanner, v), c.endResult) << c.name;
            } catch (const EMsgList_FatalError&) {
                fatal = true;
            }
            EXPECT_EQ(fatal, c.endFatal) << c.name;
            EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), c.endMsgs) << c.name;
            // Holds after the fatal stop too: the scanner still has a current token that can be
            // asked for.
            EXPECT_EQ(Next(*f.Scanner), "EOF") << c.name;
        }
    }
}

TEST(DefScanner, Strings)
{
    // Cutting a multi-line text keeps the first line and returns true; the message stands just
    // past the ">>", at 2:6. Emptiness is judged after normalising: "  " in quotes shrinks to
    // nothing and is reported at 1:9, again just past the token. A missing string, in contrast, is
    // reported where the wrong token starts.
    RunReadCases({
        {"quoted with doubled quotes", "k = \"a \"\"q\"\"\"; x", Str("k"), true, "a \"q\"", "", "x"},
        {"long text is a string", "k = <<a\r\n  b>>; x", Str("k"), true, "a b", "", "x"},
        {"multi-line cut at the first break", "k = <<one\r\ntwo>>; x", Str("k", false), true,
         "one", "StringMultiLineNotAllowed@2:6", "x"},
        {"lone line feed counts as a break", "k = <<one\ntwo>>; x", Str("k", false), true, "one",
         "StringMultiLineNotAllowed@2:6", "x"},
        {"empty allowed", "k = \"\"; x", Str("k", true, true), true, "", "", "x"},
        {"empty not allowed", "k = \"  \"; x", Str("k", true, false), true, "",
         "LanguageStringEmpty@1:9", "x"},
        // The failed value is skipped once: the next statement is still there to be read.
        {"no string", "k = 5; x = 1;", Str("k"), false, "?", "StringExpected@1:5", "x"},
        {"string without ;", "k = \"a\" x", Str("k"), true, "a", "InstrSepExpected@1:9", "x"},
    });
}

TEST(DefScanner, StringNormalisation)
{
    // In these literals "\\n" is a backslash and an n in the text, while "\r\n" is a real line
    // break. A real break with the blanks around it becomes one space; the written escape becomes
    // CR LF and loses the blanks beside it. So "a \\n \\n b" gives two breaks and no spaces. Tabs
    // and a lone LF pass unchanged.
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"  a  \\n  b  ", "a\r\nb"},
        {"a\r\n   b", "a b"},
        {"a \r\n\r\n b", "a b"},
        {"a\\nb\\n", "a\r\nb\r\n"},
        {"a \\n \\n b", "a\r\n\r\nb"},
        {"tab\tand\nlone lf", "tab\tand\nlone lf"},
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMUVScanner::NormalizeString(c.in), c.out) << c.in;
}

TEST(DefScanner, CommentLineFilter)
{
    // Only a marker in the first column makes a comment line, and the line goes together with its
    // break. Once a line is removed, the remaining ones are joined with CR LF, so "a\n//! x\nb"
    // becomes "a\r\nb". Where no line is removed, the text keeps even its lone LF breaks.
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"a\r\n//! note\r\nb", "a\r\nb"},
        {"a\r\n//? q\r\nb\r\n", "a\r\nb\r\n"},
        {"a\n//! x\nb", "a\r\nb"},
        {"a\r\n//! last", "a"},
        {"//! only\r\n", ""},
        {"a\r\n  //! indented stays\r\nb", "a\r\n  //! indented stays\r\nb"},
        {"no marker\nkeeps lone\r\nbreaks\n", "no marker\nkeeps lone\r\nbreaks\n"},
        {"a //! inside\r\nb", "a //! inside\r\nb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMUVScanner::FilterCommentLines(c.in), c.out) << c.in;

    // The scanner applies the filter to long texts only.
    TFixture f("<<a\r\n//! note\r\nb>> \"x\r\n");
    EXPECT_EQ(f.Scanner->Token()->GetText(), "a\r\nb");
    f.Scanner->NextToken();
    // The quote is never closed before the text ends, and the scanner still delivers a string
    // token.
    EXPECT_TRUE(f.Scanner->Token()->IsA(TQORTokenString::Class));
}

// A long text reads the same value whether its file ends lines with CR LF or with LF alone.
TEST(DefScanner, LongTextsReadTheSameWithEitherLineEnd)
{
    struct Case {
        const char* name;
        std::string lf; // the text between "<<" and ">>" with LF line ends
        std::string value;
    } cases[] = {
        {"plain", "a\n   b\nc", "a b c"},
        {"runs of blanks", "  a   \n\n   b  ", "a b"},
        {"escapes", "first\\n\nsecond \\n third", "first\r\nsecond\r\nthird"},
        {"comment lines", "a\n//! note\n   b\n//? ask\nc", "a b c"},
        {"final line break", "a\nb\n", "a b"},
        {"comment line and final break", "//? q\na\n//! n\n", "a"},
        {"CR LF inside an LF file", "a\r\nb\nc", "a b c"},
    };
    for (const Case& c : cases) {
        std::string crlf;
        // Builds the CR LF form of the text. An LF that already follows a CR is left alone, so
        // "a\r\nb\nc" becomes "a\r\nb\r\nc" without a doubled CR. The check for empty comes first
        // because back() must not be called on an empty string.
        for (char ch : c.lf)
            crlf += ch == '\n' && (crlf.empty() || crlf.back() != '\r') ? std::string("\r\n")
                                                                         : std::string(1, ch);
        std::string content[2];
        std::string value[2];
        const std::string* forms[2] = {&crlf, &c.lf};
        for (int i = 0; i < 2; ++i) {
            // The temporary fixture lives until the end of this statement, long enough for the
            // token text to be copied into content.
            content[i] = TFixture("<<" + *forms[i] + ">>").Scanner->Token()->GetText();
            TFixture f("k = <<" + *forms[i] + ">>;");
            EXPECT_TRUE(f.Scanner->ReadString("k", value[i], true, true, nullptr)) << c.name;
            EXPECT_EQ(DumpMsgs(f.Msgs), "") << c.name;
        }
        EXPECT_EQ(content[1], content[0]) << c.name;
        EXPECT_EQ(value[0], c.value) << c.name;
        EXPECT_EQ(value[1], c.value) << c.name;
        // Checks the raw token of the LF form: its line breaks must already be CR LF. Normalising
        // treats only CR LF as a break, so a lone LF left here would survive into the value.
        for (size_t i = 0; i < content[1].size(); ++i) {
            if (content[1][i] == '\n') {
                EXPECT_TRUE(i > 0 && content[1][i - 1] == '\r') << c.name << " at " << i;
            }
        }
    }
}

TEST(DefScanner, LanguagesOfTexts)
{
    TQORLangManager langs;
    langs.AddLanguage("plk");
    langs.AddLanguage("enu");
    // A manager without languages behaves like a null one in the table: the tags are not told
    // apart and the text is judged as a whole.
    TQORLangManager none;
    // With known languages, each needs some text after its tag, but a text without tags serves
    // them all. Blanks count as text unless trim is set: "<PLK> <ENU>Yes" passes untrimmed and
    // fails trimmed.
    struct Case {
        std::string text;
        const TQORLangManager* languages;
        bool trim;
        bool expected;
    } cases[] = {
        {"<PLK>Tak<ENU>Yes", &langs, false, true},
        {"<PLK><ENU>Yes", &langs, false, false},
        {"<PLK> <ENU>Yes", &langs, false, true},
        {"<PLK> <ENU>Yes", &langs, true, false},
        {"plain", &langs, false, true},
        {"", &langs, false, false},
        {"<PLK><ENU>Yes", nullptr, false, true},
        {"<PLK><ENU>Yes", &none, false, true},
        {" \t", nullptr, false, true},
        {" \t", nullptr, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMUVScanner::HasTextInAllLanguages(c.text, c.languages, c.trim), c.expected)
            << c.text << " trim " << c.trim;

    TFixture f("k = \"<PLK><ENU>Yes\"; x");
    std::string s;
    // The gap in one language is reported but does not fail the read: the result is true and the
    // text arrives whole. The message stands at 1:20, just past the closing quote.
    EXPECT_TRUE(f.Scanner->ReadString("k", s, false, false, &langs));
    EXPECT_EQ(s, "<PLK><ENU>Yes");
    EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), "LanguageStringEmpty@1:20");
}

TEST(DefScanner, DaySets)
{
    // A bad element is reported and dropped, and reading goes on with the next one, so "mon, xyz,
    // wed" keeps both good days. A range with an unknown end loses its start too: "mon:xyz, wed"
    // gives only "wed". A reversed range does not wrap round the week.
    RunReadCases({
        {"ranges and days", "days = mon:fri, sun; x", Days("days"), true, "mon:fri,sun", "", "x"},
        {"any letter case", "days = SAT , Sun; x", Days("days"), true, "sat,sun", "", "x"},
        {"reversed range is empty", "days = fri:mon; x", Days("days"), true, "", "", "x"},
        {"unknown word adds nothing", "days = mon, xyz, wed; x", Days("days"), true, "mon,wed",
         "IdentifierExpected@1:13", "x"},
        {"unknown range end", "days = mon:xyz, wed; x", Days("days"), true, "wed",
         "IdentifierExpected@1:12", "x"},
        {"number instead of a day", "days = mon, 5; x", Days("days"), true, "mon",
         "IdentifierExpected@1:13", "x"},
        {"missing ;", "days = tue x", Days("days"), true, "tue", "InstrSepExpected@1:12", "x"},
    });

    // The end of the text inside the list ends the whole read.
    TFixture f("days = mon,");
    TQORDaySet d = 0;
    // The fixture has no error limit, so this stop comes from the end of the text itself and not
    // from the number of errors. It leaves the reader as an exception, so callers must be ready
    // for one.
    EXPECT_THROW(f.Scanner->ReadDaySet("days", d), EMsgList_FatalError);
    EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), "UnexpectedEOF@1:12");
}

TEST(DefScanner, Lists)
{
    // A bad element ends the list, unlike in a day set: the elements before it are kept and the
    // rest is skipped up to the ";". The result is true even with a null list, because it says
    // that the key matched. Integer lists take no minus sign, so "-2" fails at the "-", at 1:8,
    // although the single integer reader accepts one.
    RunReadCases({
        {"identifiers with positions", "k = A, b@C ,d; x", IdentList("k"), true,
         "a[1:5-1:6]|b@c[1:8-1:11]|d[1:13-1:14]", "", "x"},
        {"failed element ends the list", "k = a, 5, b; x", IdentList("k"), true, "a[1:5-1:6]",
         "IdentifierExpected@1:8", "x"},
        {"failed first element", "k = 5, a; x", IdentList("k"), true, "nil",
         "IdentifierExpected@1:5", "x"},
        // Without its ";" a list runs on to the next ";".
        {"identifier list without ;", "k = a, b x = 1; y", IdentList("k"), true,
         "a[1:5-1:6]|b[1:8-1:9]", "InstrSepExpected@1:10", "y"},
        {"strings normalised", "k = \" a  b \", <<c\r\nd>>; x", StrList("k"), true,
         "a b[1:5-1:13]|c d[1:15-2:4]", "", "x"},
        {"integers", "k = 1, 2,3; x", IntList("k"), true, "1@1:5|2@1:8|3@1:10", "", "x"},
        {"no sign in integer lists", "k = 1, -2; x", IntList("k"), true, "1@1:5",
         "IntegerExpected@1:8", "x"},
        {"failed first integer", "k = a; x", IntList("k"), true, "nil", "IntegerExpected@1:5", "x"},
        // The ";" is expected with recovery, silently: one message for one fault.
        {"integer list without ,", "k = 1 2; x", IntList("k"), true, "1@1:5",
         "InstrSepExpected@1:7", "x"},
    });

    // A parse whose first element fails leaves a given list as it was.
    TFixture f("5;");
    auto list = std::make_unique<TMUVTextList>();
    list->AddNew(std::make_unique<TMUVTextElem>(TQORTokenIdentifier({}, "keep", {})));
    // Parsing works on the elements alone, without key or "=". It returns false when there is no
    // first element, whereas the reader with a key returns true and nulls the list.
    EXPECT_FALSE(f.Scanner->ParseIdentifierList(list));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetItem(0)->Text(), "keep");

    // Elements copy through their own class.
    auto copy = CopyObject(*list);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetItem(0)->Text(), "keep");
    // The addresses differ, so the copy does not share its token with the original.
    EXPECT_NE(copy->GetItem(0)->Token(), list->GetItem(0)->Token());
}

TEST(DefScanner, FatalStopInsideAListIsAbsorbed)
{
    // The first error reaches the limit and raises the fatal stop while the list is read.
    using TListRead = std::function<bool(TMUVScanner&)>;
    // Each text has one good element and then a bad one. The lambdas return true only if the read
    // succeeded and the partly filled list was given up, so the element read before the stop is
    // not kept.
    const std::vector<std::pair<std::string, TListRead>> reads = {
        {"k = 1, a; n = 4;",
         [](TMUVScanner& s) {
             auto l = std::make_unique<TMUVIntegerList>();
             const bool r = s.ReadIntegerList("k", l);
             return r && !l;
         }},
        {"k = a, 5; n = 4;",
         [](TMUVScanner& s) {
             auto l = std::make_unique<TMUVTextList>();
             const bool r = s.ReadIdentifierList("k", l);
             return r && !l;
         }},
        {"k = \"a\", 5; n = 4;",
         [](TMUVScanner& s) {
             auto l = std::make_unique<TMUVTextList>();
             const bool r = s.ReadStringList("k", l, true, true, nullptr);
             return r && !l;
         }},
    };
    for (const auto& [text, read] : reads) {
        // A limit of 1 makes the first error fatal. No exception may leave the list reader here.
        TFixture f(text, 1);
        EXPECT_TRUE(read(*f.Scanner)) << text;
        // The two messages are the error itself and the notice that the limit was reached. ASSERT
        // is needed because the next line reads the second message by index.
        ASSERT_EQ(f.Msgs.Count(), 2) << text;
        EXPECT_TRUE(f.Msgs.GetMsg(1)->IsA(TQORMsg_FatalError_TooManyErrors)) << text;
        // The scanner is whole and reading goes on.
        while (!f.Scanner->Token()->IsA(TQORTokenEOF::Class) && Next(*f.Scanner) != "n")
            f.Scanner->NextToken();
        std::int32_t n = 0;
        EXPECT_TRUE(f.Scanner->ReadInteger("n", n)) << text;
        EXPECT_EQ(n, 4) << text;
    }
}

TEST(DefScanner, DefinitionBlocks)
{
    {
        TFixture f("x = 1; def Name1 a = 1; end;");
        f.Scanner->NextToken(); // x
        f.Scanner->NextToken(); // =
        f.Scanner->NextToken(); // 1
        f.Scanner->NextToken(); // ;
        // To compare the name the scanner has to read past "def". After a mismatch it must stand
        // as before, so the current token, the previous token and the cursor are each checked.
        EXPECT_FALSE(f.Scanner->SkipDefStart("name2"));
        EXPECT_EQ(Next(*f.Scanner), "def");
        EXPECT_EQ(f.Scanner->PrevToken()->GetText(), ";");
        // "def" fills columns 8 to 10, so the cursor is back just after it and not after the name.
        EXPECT_EQ(PosText(f.Scanner->Cursor()), "1:11");
        // The name is matched without regard to letter case, and a match consumes both "def" and
        // the name.
        EXPECT_TRUE(f.Scanner->SkipDefStart("NAME1"));
        EXPECT_EQ(Next(*f.Scanner), "a");
        EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), "");
    }
    {
        // Nothing is lost or reported twice around a refused name.
        TFixture f("def ~ other");
        EXPECT_FALSE(f.Scanner->SkipDefStart("name"));
        // Looking ahead met the unknown "~", but its message must be withdrawn with the refused
        // name. The NextToken below meets the symbol again and reports it, so it appears exactly
        // once.
        EXPECT_EQ(f.Msgs.Count(), 0);
        f.Scanner->NextToken();
        EXPECT_EQ(Next(*f.Scanner), "other");
        EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), "UnknownSymbol@1:5");
    }
    {
        TFixture f("k = 1;");
        EXPECT_FALSE(f.Scanner->SkipDefStart("k"));
        EXPECT_EQ(Next(*f.Scanner), "k");
    }

    // The block's "def" and name are consumed first; a missing "end" is reported at the name.
    struct Case {
        const char* name;
        std::string text;
        std::string msgs;
        std::string next;
    } cases[] = {
        {"nested blocks", "def outer a = 1; def inner b = 2; end; end; next", "", "next"},
        {"missing ; after end", "def outer a = 1; end next", "InstrSepExpected@1:21", "next"},
        {"end of text inside", "def outer a = 1; def inner end;", "DefEndExpected@1:5", "EOF"},
    };
    for (const Case& c : cases) {
        TFixture f(c.text);
        ASSERT_TRUE(f.Scanner->SkipDefStart("outer")) << c.name;
        // After a successful SkipDefStart the previous token is the block's name, and its start is
        // handed over as the place to report a missing "end". Nested blocks are counted: in the
        // last case the only "end" closes "inner", so "outer" is reported at 1:5.
        f.Scanner->SkipDefinition(f.Scanner->PrevToken()->StartPos());
        EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), c.msgs) << c.name;
        EXPECT_EQ(Next(*f.Scanner), c.next) << c.name;
    }
}

TEST(DefScanner, Expectations)
{
    {
        // The boolean argument chooses recovery. Without it the wrong token stays current; with it
        // reading skips past the next ";", here from "a" to "c". Both messages stand at 1:1, where
        // the unexpected token is.
        TFixture f("a b; c");
        EXPECT_FALSE(f.Scanner->ExpectToken(TMUVTokenDefSimple, TMUVMsgError_DefSimpleExpected, false));
        EXPECT_EQ(Next(*f.Scanner), "a");
        EXPECT_FALSE(f.Scanner->ExpectTokenText(TMUVTokenDefSimple, TQORMsgKind_Warning, true,
                                                "<PLK>Uwaga.<ENU>Careful."));
        EXPECT_EQ(Next(*f.Scanner), "c");
        EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), "DefSimpleExpected@1:1 W:<PLK>Uwaga.<ENU>Careful.@1:1");
    }
    {
        // A missing ";" is reported once, not again by the recovery.
        TFixture f("a b");
        EXPECT_FALSE(f.Scanner->ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, true));
        EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), "InstrSepExpected@1:1");
        EXPECT_EQ(Next(*f.Scanner), "EOF");
    }
}

TEST(DefScanner, SignatureAndVersion)
{
    const TGUID guid{0x3991C166, 0xF2A3, 0x4C70, {0xB1, 0x15, 0xFB, 0x13, 0xD7, 0x49, 0x14, 0x03}};
    // The second member is the version that WriteDefSignature puts out next to the GUID; 7 lies
    // inside the range 1 to 9 accepted below.
    const TQORGUIDSignature sig{guid, 7};
    std::string out;
    int indent = 0;
    WriteDefSignature(out, indent, sig);
    {
        // The written text is converted from Windows-1250 to UTF-8 before scanning, as in the
        // round trip below.
        TFixture f(Win1250ToUtf8(out) + "x");
        // The signature comes first in the text, so asking for the version returns false and
        // consumes nothing. The repeated signature read below returns false in the same way, since
        // the version is then current.
        EXPECT_FALSE(f.Scanner->ReadVersion("version", 1, 9));
        EXPECT_TRUE(f.Scanner->ReadSignature("signature", sig));
        EXPECT_FALSE(f.Scanner->ReadSignature("signature", sig));
        EXPECT_TRUE(f.Scanner->ReadVersion("version", 1, 9));
        EXPECT_EQ(Next(*f.Scanner), "x");
        EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), "");
    }
    TQORGUIDSignature other = sig;
    // Changes only the last byte, so a comparison that stopped short of it would be caught.
    other.Guid.D4[7] = 0x04;
    struct Case {
        std::string text;
        bool signatureError;
    } bad[] = {
        {"signature = \"{3991C166-F2A3-4C70-B115-FB13D7491404}\";", true},
        {"signature = \"not a guid\";", true},
        {"signature = 5;", true},
        {"version = 10;", false},
        {"version = 0;", false},
        {"version = x;", false},
    };
    // Once the key matches, a wrong or unreadable value raises an exception instead of adding a
    // message. False is left for the case that another key is current.
    for (const Case& c : bad) {
        TFixture f(c.text);
        if (c.signatureError)
            EXPECT_THROW(f.Scanner->ReadSignature("signature", sig), ESIGErr) << c.text;
        else
            EXPECT_THROW(f.Scanner->ReadVersion("version", 1, 9), EVERErr) << c.text;
    }
    TFixture f("signature = \"{3991C166-F2A3-4C70-B115-FB13D7491403}\";");
    EXPECT_THROW(f.Scanner->ReadSignature("signature", other), ESIGErr);
    // The low byte counts.
    TFixture v("version = 263;");
    // 263 is 256 + 7, so its low byte is 7 and fits a range of exactly 7 to 7.
    EXPECT_TRUE(v.Scanner->ReadVersion("version", 7, 7));
}

TEST(DefScanner, ReadsBackWhatTheWriterWrites)
{
    // Values that a decimal text or a plain comparison would blur: negative zero, the smallest
    // denormal, infinity and NaN. They are read back as binary data.
    const double doubles[] = {
        0.0, -0.0, 0.1, 1.0 / 3.0, -1.7e308, std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
    };
    const std::string texts[] = {
        "Zażółć gęślą jaźń ŻÓŁĆ",
        "say \"hi\" \"\"twice\"\"",
        "",
    };
    // These contain the ">" and ">>" that close a long text, so a writer that copied them
    // unchanged would end the text too early.
    const std::string longTexts[] = {
        "a >> b",
        "ends with >",
        ">> at start and >>>> inside",
        "Łódź <<nested>> text",
    };
    const TGUID guid{0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};

    std::string out;
    int indent = 0;
    WriteDefStart(out, indent, "Block", "a comment");
    for (double d : doubles)
        WriteDefDouble(out, indent, "d", "", d);
    for (const std::string& t : texts)
        WriteDefString(out, indent, "s", "c", t);
    for (const std::string& t : longTexts)
        WriteDefLongText(out, indent, "l", "", t);
    WriteDefIdentifier(out, indent, "id", "", "Radio@Region");
    // The negative value also checks that the written minus sign and digits are read back as one
    // number.
    WriteDefInteger(out, indent, "i", "", -2147483647);
    WriteDefBoolean(out, indent, "b", "", true);
    WriteDefGUID(out, indent, "g", "", guid);
    WriteDefEnd(out, indent);

    TFixture f(Win1250ToUtf8(out));
    TMUVScanner& s = *f.Scanner;
    ASSERT_TRUE(s.SkipDefStart("block"));
    // Reads follow the order of the writes, because a reader looks only at the current key. The
    // ASSERTs stop at the first mismatch, since later reads would stand at the wrong statement.
    for (double d : doubles) {
        TDynByteArr bytes;
        ASSERT_TRUE(s.ReadBinData("d", bytes));
        const double back = BytesToDouble(bytes);
        // Compares the bits and not the values: NaN is unequal to itself, and 0.0 equals -0.0, so
        // "==" would fail on the one and miss a lost sign on the other.
        EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << d;
    }
    for (const std::string& t : texts) {
        std::string back;
        ASSERT_TRUE(s.ReadString("s", back, false, true, nullptr));
        EXPECT_EQ(back, t);
    }
    for (const std::string& t : longTexts) {
        std::string back;
        ASSERT_TRUE(s.ReadString("l", back, false, true, nullptr));
        EXPECT_EQ(back, t);
    }
    std::string id;
    EXPECT_TRUE(s.ReadIdentifier("id", id));
    // The reader lower-cases identifiers, so this name does not come back in the letter case it
    // was written in.
    EXPECT_EQ(id, "radio@region");
    std::int32_t i = 0;
    EXPECT_TRUE(s.ReadInteger("i", i));
    EXPECT_EQ(i, -2147483647);
    bool b = false;
    EXPECT_TRUE(s.ReadBoolean("b", b));
    EXPECT_TRUE(b);
    TGUID g;
    EXPECT_TRUE(s.ReadGUID("g", g));
    EXPECT_EQ(g, guid);
    // The readers consume their own ";", so only the block's "end" and its separator remain to be
    // taken by hand.
    EXPECT_TRUE(s.SkipToken(TMUVTokenDefEnd));
    EXPECT_TRUE(s.SkipToken(TMUVTokenInstrSep));
    EXPECT_EQ(Next(s), "EOF");
    EXPECT_EQ(DumpMsgs(f.Msgs, CodeAndText), "");
}

} // namespace
