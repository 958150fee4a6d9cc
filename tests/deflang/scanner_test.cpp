/*
 * Checks the scanner, its tokens and the table of terminals, both with the bare scanner and with a
 * small test language built on it. Most scanner tests hand a table of cases to RunCases, which
 * reads each text to its end through ScanAll and compares two strings, one for the tokens and one
 * for the recorded messages. The tests after them drive a scanner step by step, since they look at
 * its window of current, previous and older token or at its reporting switch. The rest build
 * tokens and terminal tables directly. Positions count from 1 and appear as pos:line:column, and
 * the end of a token is the position just after it.
 */
#include "deflang/scanner.h"

#include "framework/delphi.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A small language: a few terminals, one keyword, long texts on.
QOR_TOKEN_CLASS(TTestTokenSemi, TQORTerminal::Class);
// Parent of the "<" and "<=" classes, so a test can ask for either of them through one class.
QOR_TOKEN_CLASS(TTestTokenCmp, TQORTerminal::Class);
QOR_TOKEN_CLASS(TTestTokenLT, TTestTokenCmp);
QOR_TOKEN_CLASS(TTestTokenLE, TTestTokenCmp);
QOR_TOKEN_CLASS(TTestTokenEq, TQORTerminal::Class);
QOR_TOKEN_CLASS(TTestTokenAnd, TQORTerminal::Class);

// The table of the small language. "and" has a token class of its own, while the keyword "def"
// yields the plain TQORTerminal::Class. "<" is added before "<=", yet the longer one wins in a
// match, so the order here does not matter.
class TTestTerminalList : public TQORTerminalList {
public:
    using TQORTerminalList::TQORTerminalList;
    void FillTerminals() override
    {
        AddTerminal(";", TTestTokenSemi);
        AddTerminal("<", TTestTokenLT);
        AddTerminal("=", TTestTokenEq);
        AddTerminal("<=", TTestTokenLE);
        AddTerminal("and", TTestTokenAnd);
        AddKeyword("def");
    }
};

// The bare scanner plus the table above and long texts. Case is ignored by default, as the match
// of "AND" with "and" shows.
class TTestScanner : public TQORScanner {
public:
    using TQORScanner::TQORScanner;

protected:
    std::unique_ptr<TQORTerminalList> CreateTerminalList() override
    {
        // Make returns a table that is already filled and indexed, ready for matching.
        return TQORTerminalList::Make<TTestTerminalList>(CaseSensitive_);
    }
    void SetDefaults() override
    {
        // The base defaults come first, so they cannot overwrite the setting below.
        TQORScanner::SetDefaults();
        LongTexts_ = true;
    }
};

std::string PosText(const TQORTextPos& p)
{
    return std::to_string(p.Pos) + ":" + std::to_string(p.Line) + ":" + std::to_string(p.Col);
}

std::string ShortName(const TQORTokenClass& cls)
{
    std::string name(cls.Name);
    // The longer prefix has to be tried before "TQOR", or TQORTokenInteger would shorten to
    // "TokenInteger". TQORTerminal does not begin with "TQORToken" and so becomes "Terminal".
    for (const char* prefix : {"TQORToken", "TTestToken", "TQOR"})
        if (name.rfind(prefix, 0) == 0)
            return name.substr(std::string(prefix).size());
    return name;
}

// A token as Class'text'=value@start-end.
std::string DumpToken(const TQORToken& t)
{
    std::string s = ShortName(t.GetClass());
    // Tokens without text, such as the end of file, show just their name and span.
    if (t.IsA(TQORTokenText::Class))
        s += "'" + t.GetText() + "'";
    if (auto n = t.As<TQORTokenNumber>())
        s += "=" + n->AsString();
    // Bytes are written in decimal with a dot after each, so the digits 0A1b show as "10.27.".
    if (auto b = t.As<TQORTokenBinData>()) {
        s += "=";
        for (auto byte : b->Data())
            s += std::to_string(byte) + ".";
    }
    return s + "@" + PosText(t.StartPos()) + "-" + PosText(t.EndPos());
}

std::string DumpMsgs(const TQORMsgList& list)
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        const TQORMsg& m = *list.GetMsg(i);
        if (!s.empty())
            s += " ";
        std::string name(m.GetClass().Name);
        // Keeps the part of the class name after its last underscore. Without one, rfind returns
        // npos, and npos + 1 wraps to 0, which keeps the whole name.
        s += name.substr(name.rfind('_') + 1) + "@" + PosText(m.GetPos());
        for (const auto& a : m.Args())
            s += "(" + a + ")";
    }
    return s;
}

// Both parts are single strings, so a failed comparison shows the whole sequence at once.
struct TScanResult {
    std::string tokens;
    std::string msgs;
};

// Reads every token up to the end; a fatal stop shows as "!" after the token it came with.
template <class TScanner>
TScanResult ScanAll(const std::string& text)
{
    // Declared before the scanner, which receives a pointer to it, so the list is destroyed after
    // the scanner.
    TQORMsgList list;
    auto scanner = TQORScanner::CreateFromText<TScanner>(text, &list);
    std::string tokens;
    // The bound turns a scanner that never reaches the end into a failed comparison instead of an
    // endless loop.
    for (int guard = 0; guard < 100; ++guard) {
        bool fatal = false;
        try {
            scanner->NextToken();
        } catch (const EMsgList_FatalError&) {
            // The loop goes on after a stop, because the scanner has already made the token
            // current and can read further.
            fatal = true;
        }
        if (!tokens.empty())
            tokens += " ";
        tokens += DumpToken(*scanner->Token()) + (fatal ? "!" : "");
        if (scanner->Token()->IsA(TQORTokenEOF::Class))
            break;
    }
    return {tokens, DumpMsgs(list)};
}

// One text with the tokens and messages expected from it, in the notation of DumpToken and
// DumpMsgs.
struct TScanCase {
    bool language; // the small language above, else the bare scanner
    std::string text;
    std::string tokens;
    std::string msgs;
};

void RunCases(const std::vector<TScanCase>& cases)
{
    ScopedLanguage lang("enu");
    for (const auto& c : cases) {
        // Adds the scanned text to the report of a failure, since all the rows share the same two
        // comparisons.
        SCOPED_TRACE(c.text);
        const TScanResult r = c.language ? ScanAll<TTestScanner>(c.text) : ScanAll<TQORScanner>(c.text);
        EXPECT_EQ(r.tokens, c.tokens);
        EXPECT_EQ(r.msgs, c.msgs);
    }
}

TEST(Scanner, IdentifiersKeywordsAndTerminals)
{
    // Words are taken whole before they are looked up, so "andy" stays an identifier although it
    // begins with "and", and a token keeps the spelling of the source. A blank splits "< =" into
    // two terminals. Blanks at the end belong to no token: for a text of blanks alone the end of
    // file stays at 1:1:1.
    RunCases({
        {false, "a.b.c _x1", "Identifier'a.b.c'@1:1:1-6:1:6 Identifier'_x1'@7:1:7-10:1:10 EOF@10:1:10-10:1:10", ""},
        {true, "AND andy Def", "And'AND'@1:1:1-4:1:4 Identifier'andy'@5:1:5-9:1:9 Terminal'Def'@10:1:10-13:1:13 EOF@13:1:13-13:1:13", ""},
        {true, "<=", "LE'<='@1:1:1-3:1:3 EOF@3:1:3-3:1:3", ""},
        {true, "< =", "LT'<'@1:1:1-2:1:2 Eq'='@3:1:3-4:1:4 EOF@4:1:4-4:1:4", ""},
        {true, "x;", "Identifier'x'@1:1:1-2:1:2 Semi';'@2:1:2-3:1:3 EOF@3:1:3-3:1:3", ""},
        {false, "", "EOF@1:1:1-1:1:1", ""},
        {false, " \t\r\n ", "EOF@1:1:1-1:1:1", ""},
    });
}

TEST(Scanner, Numbers)
{
    // A whole number above 2147483647 becomes a float. Hexadecimal covers 32 bits and is read as
    // signed, so 0xFFFFFFFF is -1; leading zeros do no harm, but 0x100000000 needs a 33rd bit and
    // fails. A malformed number is taken as one Text token with the message at its end, as "12abc"
    // with position 6. A sign belongs to a number only after the exponent letter: "1e+5" is one
    // token, while in "1+5" the plus is an unknown symbol, reported with its decimal code 043.
    RunCases({
        {false, "0 2147483647 2147483648",
         "Integer'0'=0@1:1:1-2:1:2 Integer'2147483647'=2147483647@3:1:3-13:1:13 "
         "Float'2147483648'=2147483648@14:1:14-24:1:24 EOF@24:1:24-24:1:24", ""},
        {false, "0x1F 0X1f 0x7fffffff 0xFFFFFFFF 0x000000001",
         "Integer'0x1F'=31@1:1:1-5:1:5 Integer'0X1f'=31@6:1:6-10:1:10 "
         "Integer'0x7fffffff'=2147483647@11:1:11-21:1:21 Integer'0xFFFFFFFF'=-1@22:1:22-32:1:32 "
         "Integer'0x000000001'=1@33:1:33-44:1:44 EOF@44:1:44-44:1:44", ""},
        {false, "0x 0x100000000 0x1g",
         "Text'0x'@1:1:1-3:1:3 Text'0x100000000'@4:1:4-15:1:15 Text'0x1g'@16:1:16-20:1:20 EOF@20:1:20-20:1:20",
         "InvalidNumericFormat@3:1:3 InvalidNumericFormat@15:1:15 InvalidNumericFormat@20:1:20"},
        {false, "12abc 1.2.3",
         "Text'12abc'@1:1:1-6:1:6 Text'1.2.3'@7:1:7-12:1:12 EOF@12:1:12-12:1:12",
         "InvalidNumericFormat@6:1:6 InvalidNumericFormat@12:1:12"},
        {false, "1e+5 1.5E-3 1. 1e400",
         "Float'1e+5'=100000@1:1:1-5:1:5 Float'1.5E-3'=0.0015@6:1:6-12:1:12 Float'1.'=1@13:1:13-15:1:15 "
         "Text'1e400'@16:1:16-21:1:21 EOF@21:1:21-21:1:21",
         "InvalidNumericFormat@21:1:21"},
        {false, "1+5",
         "Integer'1'=1@1:1:1-2:1:2 Integer'5'=5@3:1:3-4:1:4 EOF@4:1:4-4:1:4", "UnknownSymbol@2:1:2(+)(043)"},
        {false, "99999999999999999999", "Float'99999999999999999999'=1E020@1:1:1-21:1:21 EOF@21:1:21-21:1:21", ""},
    });
}

TEST(Scanner, QuotedStrings)
{
    // A doubled quote stands for one quote, so the text can be shorter than its span: seven
    // characters of source give the four of ab"c. An open string ends at the line end with a
    // message there, and reading goes on in the next line. That is why the last quote of the third
    // text opens a new, empty string. In the last one the two final quotes form a pair, so nothing
    // closes the string.
    RunCases({
        {false, "\"ab\"\"c\" \"\"",
         "String'ab\"c'@1:1:1-8:1:8 String''@9:1:9-11:1:11 EOF@11:1:11-11:1:11", ""},
        {false, "\"ab\r\nc",
         "String'ab'@1:1:1-4:1:4 Identifier'c'@6:2:1-7:2:2 EOF@7:2:2-7:2:2", "StringExceedsEOLn@4:1:4"},
        {false, "\"x\ny\"",
         "String'x'@1:1:1-3:1:3 Identifier'y'@4:2:1-5:2:2 String''@5:2:2-6:2:3 EOF@6:2:3-6:2:3",
         "StringExceedsEOLn@3:1:3 StringExceedsEOLn@6:2:3"},
        {false, "\"a\"\"", "String'a\"'@1:1:1-5:1:5 EOF@5:1:5-5:1:5", "StringExceedsEOLn@5:1:5"},
    });
}

TEST(Scanner, LongTexts)
{
    // Inside << and >>, four closing brackets stand for two in the text. Of three, one belongs to
    // the text and two close it, so "<<a>>>;" holds "a>". Line breaks are kept as written and
    // still advance the line number. If the text ends first, the token comes with what was read,
    // followed by a fatal stop.
    RunCases({
        {true, "<<x>>>>y>>", "StringMultiLine'x>>y'@1:1:1-11:1:11 EOF@11:1:11-11:1:11", ""},
        {true, "<<a>>>;", "StringMultiLine'a>'@1:1:1-7:1:7 Semi';'@7:1:7-8:1:8 EOF@8:1:8-8:1:8", ""},
        {true, "<<l1\r\nl2\nl3>>", "StringMultiLine'l1\r\nl2\nl3'@1:1:1-14:3:5 EOF@14:3:5-14:3:5", ""},
        {true, "a <<open\r\n", "Identifier'a'@1:1:1-2:1:2 StringMultiLine'open\r\n'@3:1:3-11:2:1! EOF@11:2:1-11:2:1",
         "UnexpectedEOF@11:2:1"},
        // Without long texts "<<" is no string opener.
        {false, "<<x>>",
         "Identifier'x'@3:1:3-4:1:4 EOF@6:1:6-6:1:6",
         "UnknownSymbol@1:1:1(<)(060) UnknownSymbol@2:1:2(<)(060) UnknownSymbol@4:1:4(>)(062) "
         "UnknownSymbol@5:1:5(>)(062)"},
    });
}

TEST(Scanner, CommentsAndLineEnds)
{
    RunCases({
        {false, "a // c\r\nb", "Identifier'a'@1:1:1-2:1:2 Identifier'b'@9:2:1-10:2:2 EOF@10:2:2-10:2:2", ""},
        {false, "a // c\nb", "Identifier'a'@1:1:1-2:1:2 Identifier'b'@8:2:1-9:2:2 EOF@9:2:2-9:2:2", ""},
        {false, "a // c\rb", "Identifier'a'@1:1:1-2:1:2 Identifier'b'@8:1:8-9:1:9 EOF@9:1:9-9:1:9", ""},
        {false, "x // note", "Identifier'x'@1:1:1-2:1:2 EOF@2:1:2-2:1:2", ""},
        {false, "a /* x /* y */ b", "Identifier'a'@1:1:1-2:1:2 Identifier'b'@16:1:16-17:1:17 EOF@17:1:17-17:1:17", ""},
        {false, "a /* x\n*/b", "Identifier'a'@1:1:1-2:1:2 Identifier'b'@10:2:3-11:2:4 EOF@11:2:4-11:2:4", ""},
        {false, "a /* open", "Identifier'a'@1:1:1-2:1:2 EOF@2:1:2-2:1:2", "EndOfCommentExpected@10:1:10"},
        {false, "a/", "Identifier'a'@1:1:1-2:1:2 EOF@3:1:3-3:1:3", "UnknownSymbol@2:1:2(/)(047)"},
        {false, "ab\r\nc", "Identifier'ab'@1:1:1-3:1:3 Identifier'c'@5:2:1-6:2:2 EOF@6:2:2-6:2:2", ""},
        {false, "ab\nc", "Identifier'ab'@1:1:1-3:1:3 Identifier'c'@4:2:1-5:2:2 EOF@5:2:2-5:2:2", ""},
        {false, "ab\rc", "Identifier'ab'@1:1:1-3:1:3 Identifier'c'@4:1:4-5:1:5 EOF@5:1:5-5:1:5", ""},
    });
}

TEST(Scanner, BinaryDataAndUnknownSymbols)
{
    // The span of a BinData token includes the $, its text does not. Faulty data gives a message
    // and no token. In "$0z" the letter is consumed together with the digit, whereas in "$;" the
    // semicolon is left over and read as a token.
    RunCases({
        {false, "$0A1b", "BinData'0A1b'=10.27.@1:1:1-6:1:6 EOF@6:1:6-6:1:6", ""},
        {false, "$0A1", "EOF@5:1:5-5:1:5", "InvalidBinData@5:1:5"},
        {false, "$0z", "EOF@4:1:4-4:1:4", "InvalidBinData@4:1:4"},
        {true, "$;", "Semi';'@2:1:2-3:1:3 EOF@3:1:3-3:1:3", "InvalidBinData@2:1:2"},
        {false, "a # b", "Identifier'a'@1:1:1-2:1:2 Identifier'b'@5:1:5-6:1:6 EOF@6:1:6-6:1:6",
         "UnknownSymbol@3:1:3(#)(035)"},
        // A character of several bytes is one symbol and one column.
        {false, "\xC5\xBCx", "Identifier'x'@3:1:2-4:1:3 EOF@4:1:3-4:1:3", "UnknownSymbol@1:1:1(\xC5\xBC)(380)"},
        {false, "\xFFx", "Identifier'x'@2:1:2-3:1:3 EOF@3:1:3-3:1:3", "UnknownSymbol@1:1:1(\xEF\xBF\xBD)(255)"},
        {false, "\"\xC5\xBC\" x", "String'\xC5\xBC'@1:1:1-5:1:4 Identifier'x'@6:1:5-7:1:6 EOF@7:1:6-7:1:6", ""},
    });
}

TEST(Scanner, StepBackMakesThePreviousTokenCurrentAndReadsItAgain)
{
    auto scanner = TQORScanner::CreateFromText<TTestScanner>("a b c", nullptr);
    // With nothing read there is nothing to return to, and the scanner stays at its
    // beginning-of-file token.
    EXPECT_FALSE(scanner->StepBack());
    EXPECT_TRUE(scanner->Token()->IsA(TQORTokenBOF::Class));
    scanner->NextToken();
    scanner->NextToken();
    scanner->NextToken();
    // The window of c, b, a shifts back to b, a and nothing, so the oldest place is empty
    // afterwards.
    ASSERT_TRUE(scanner->StepBack());
    EXPECT_EQ(scanner->Token()->GetText(), "b");
    EXPECT_EQ(scanner->PrevToken()->GetText(), "a");
    EXPECT_EQ(scanner->OlderToken(), nullptr);
    // Reads "b" from the source again rather than going on to "c". The earlier "b" moves to the
    // previous place, so for one step the window holds it twice.
    scanner->NextToken();
    EXPECT_EQ(DumpToken(*scanner->Token()), "Identifier'b'@3:1:3-4:1:4");
    EXPECT_EQ(scanner->PrevToken()->GetText(), "b");
    EXPECT_EQ(scanner->OlderToken()->GetText(), "a");
    scanner->NextToken();
    EXPECT_EQ(DumpToken(*scanner->Token()), "Identifier'c'@5:1:5-6:1:6");
}

TEST(Scanner, RestartAtARememberedPositionReadsFromThereAgain)
{
    auto scanner = TQORScanner::CreateFromText<TTestScanner>("a\nb c d", nullptr);
    scanner->NextToken();
    scanner->NextToken();
    // A whole position is remembered, because the scanner needs the line and column as well as the
    // offset to number the tokens after a restart.
    const TQORTextPos b = scanner->Token()->StartPos();
    scanner->NextToken();
    scanner->NextToken();
    scanner->RestartAt(b);
    // A restart empties the window, so older tokens cannot be reached by stepping back across it.
    EXPECT_TRUE(scanner->Token()->IsA(TQORTokenBOF::Class));
    EXPECT_EQ(scanner->PrevToken(), nullptr);
    scanner->NextToken();
    EXPECT_EQ(DumpToken(*scanner->Token()), "Identifier'b'@3:2:1-4:2:2");
    scanner->NextToken();
    EXPECT_EQ(scanner->Token()->GetText(), "c");
    EXPECT_EQ(scanner->PrevToken()->GetText(), "b");
}

TEST(Scanner, SkipTokenAndKeyword)
{
    auto scanner = TQORScanner::CreateFromText<TTestScanner>("Key = 7 ;", nullptr);
    scanner->NextToken();
    EXPECT_FALSE(scanner->SkipKeyword("other"));
    // The comparison ignores case, and the word need not be in the terminal table: "Key" is a
    // plain identifier here.
    EXPECT_TRUE(scanner->SkipKeyword("KEY"));
    EXPECT_EQ(scanner->PrevToken()->GetText(), "Key");
    EXPECT_FALSE(scanner->SkipToken(TTestTokenCmp));
    // A symbol is no keyword even when its text is equal; it has to be skipped by its class.
    EXPECT_FALSE(scanner->SkipKeyword("="));
    // Descendants count as well, so "=" is skipped through the parent class of the terminals. A
    // successful skip moves on, and the skipped token is then the previous one, where the value 7
    // is read below.
    EXPECT_TRUE(scanner->SkipToken(TQORTerminal::Class));
    EXPECT_TRUE(scanner->SkipToken(TQORTokenNumber::Class));
    ASSERT_TRUE(scanner->PrevToken()->As<TQORTokenInteger>());
    EXPECT_EQ(scanner->PrevToken()->As<TQORTokenInteger>()->Value(), 7);
    EXPECT_TRUE(scanner->SkipToken(TTestTokenSemi));
    EXPECT_TRUE(scanner->Token()->IsA(TQORTokenEOF::Class));
    EXPECT_FALSE(scanner->SkipToken(TTestTokenSemi));
}

TEST(Scanner, SkipToStopsAtTheClassOrReportsTheEnd)
{
    ScopedLanguage lang("enu");
    TQORMsgList list;
    auto scanner = TQORScanner::CreateFromText<TTestScanner>("a # b ; c #", &list);
    scanner->NextToken();
    // Unreported skipping records nothing on the way.
    EXPECT_TRUE(scanner->SkipTo(TTestTokenSemi, false));
    EXPECT_EQ(scanner->Token()->StartPos().Pos, 7);
    EXPECT_TRUE(scanner->Reporting());
    EXPECT_EQ(list.Count(), 0);
    // A current token of the class is not skipped.
    EXPECT_TRUE(scanner->SkipTo(TTestTokenSemi, true));
    EXPECT_EQ(scanner->Token()->StartPos().Pos, 7);

    scanner->NextToken();
    scanner->SetReporting(false);
    try {
        // The argument overrides the switch for this call: the "#" and the missing semicolon are
        // recorded although reporting was off.
        scanner->SkipTo(TTestTokenSemi, true);
        FAIL() << "no fatal stop";
    } catch (const EMsgList_FatalError& e) {
        EXPECT_STREQ(e.what(), "Unexpected end of file.");
    }
    // The former setting comes back even when the skip ends with an exception.
    EXPECT_FALSE(scanner->Reporting());
    EXPECT_EQ(DumpMsgs(list), "UnknownSymbol@11:1:11(#)(035) UnexpectedEOF@12:1:12");
}

TEST(Scanner, NothingIsRecordedWithoutListOrReporting)
{
    // Holds four faults: an unknown symbol, an open string, an odd number of hexadecimal digits
    // and an unclosed comment.
    const std::string text = "# \"open\n$1 /* x";
    auto bare = TQORScanner::CreateFromText(text, nullptr);
    // NextToken returns the new current token, so the condition does all the work and the body
    // stays empty.
    while (!bare->NextToken()->IsA(TQORTokenEOF::Class)) {
    }
    TQORMsgList list;
    auto quiet = TQORScanner::CreateFromText(text, &list);
    quiet->SetReporting(false);
    while (!quiet->NextToken()->IsA(TQORTokenEOF::Class)) {
    }
    EXPECT_EQ(list.Count(), 0);
}

TEST(Scanner, FatalStopLeavesTheScannerWhole)
{
    ScopedLanguage lang("enu");
    // With a limit of 1 the first recorded error already stops the reading.
    TQORMsgList list(0, 1);
    auto scanner = TQORScanner::CreateFromText("# a b", &list);
    try {
        scanner->NextToken();
        FAIL() << "no fatal stop";
    } catch (const EMsgList_FatalError& e) {
        EXPECT_STREQ(e.what(), "Too many errors; the rest will be ignored.");
    }
    // The token read together with the message is current, and reading can go on.
    ASSERT_NE(scanner->Token(), nullptr);
    EXPECT_EQ(DumpToken(*scanner->Token()), "Identifier'a'@3:1:3-4:1:4");
    EXPECT_EQ(scanner->NextToken()->GetText(), "b");
    EXPECT_EQ(scanner->PrevToken()->GetText(), "a");
    EXPECT_EQ(DumpMsgs(list), "UnknownSymbol@1:1:1(#)(035) TooManyErrors@1:1:1");
}

TEST(Scanner, ProgressAfterEachToken)
{
    auto scanner = TQORScanner::CreateFromText("ab cd", nullptr);
    std::vector<double> seen;
    scanner->SetOnProgress([&](double f) { seen.push_back(f); });
    while (!scanner->NextToken()->IsA(TQORTokenEOF::Class)) {
    }
    // The callback runs once for each NextToken, the end of file included. The text has 5 bytes:
    // 0.6 is three fifths after "ab", and the value stays at 1.0 once "cd" has been read. The
    // doubles are compared exactly.
    EXPECT_EQ(seen, (std::vector<double>{0.6, 1.0, 1.0}));
}

TEST(Scanner, StreamSourceAndRawText)
{
    std::istringstream stream("skip;def a = <<x\r\ny>>; end");
    // The source starts where the stream stands, so the five characters of "skip;" are not part of
    // it and positions count from "def".
    stream.seekg(5);
    auto scanner = TQORScanner::CreateFromStream<TTestScanner>(stream, nullptr);
    EXPECT_EQ(scanner->Source(), "def a = <<x\r\ny>>; end");
    EXPECT_EQ(scanner->SourceLength(), 21);
    scanner->NextToken();
    const TQORTextPos from = scanner->Token()->StartPos();
    while (!scanner->NextToken()->IsA(TQORTokenEOF::Class)) {
    }
    EXPECT_EQ(scanner->SourceText(from, scanner->PrevToken()->EndPos()), scanner->Source());
    // A range includes its start and excludes its end: 9 to 17 gives eight characters, with the
    // line break unchanged.
    EXPECT_EQ(scanner->SourceText(MakeTextPos(9, 1, 9), MakeTextPos(17, 2, 4)), "<<x\r\ny>>");
    // The offset alone selects the text, whatever line and column say. An end beyond the source is
    // cut to its length, and an end before the start gives an empty text.
    EXPECT_EQ(scanner->SourceText(MakeTextPos(19, 1, 1), MakeTextPos(99, 1, 1)), "end");
    EXPECT_EQ(scanner->SourceText(MakeTextPos(5, 1, 1), MakeTextPos(2, 1, 1)), "");
}

TEST(Tokens, CopiesKeepClassAndValues)
{
    const TQORTextPos a = MakeTextPos(1, 1, 1), b = MakeTextPos(3, 1, 3);
    TQORTokenList list;
    // AddCopy stores a clone, so temporaries can be passed. A terminal names its class as an
    // argument, because many classes share this one C++ type.
    list.AddCopy(TQORTerminal(TTestTokenLE, a, "<=", b));
    // Value and text are stored independently: the text has no sign, the value is -5.
    list.AddCopy(TQORTokenInteger(a, -5, "5", b));
    list.AddCopy(TQORTokenFloat(a, 2.5, "2.5", b));
    list.AddCopy(TQORTokenStringMultiLine(a, "t", b));
    list.AddCopy(TQORTokenEOF(b, b));
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(DumpToken(*list.GetItem(0)), "LE'<='@1:1:1-3:1:3");
    EXPECT_TRUE(list.GetItem(0)->IsA(TTestTokenCmp));
    EXPECT_EQ(DumpToken(*list.GetItem(1)), "Integer'5'=-5@1:1:1-3:1:3");
    EXPECT_EQ(DumpToken(*list.GetItem(2)), "Float'2.5'=2.5@1:1:1-3:1:3");
    EXPECT_TRUE(list.GetItem(3)->IsA(TQORTokenString::Class));
    EXPECT_EQ(list.GetItem(4)->GetText(), "");

    auto copy = CopyObject(list);
    ASSERT_TRUE(copy);
    EXPECT_EQ(DumpToken(*copy->GetItem(0)), DumpToken(*list.GetItem(0)));

    TQORTokenBinData bin(a, "0aFF", b);
    auto binCopy = CopyObject(bin);
    // Setting the text decodes it again, so text and data stay in step. The copy made before keeps
    // its own bytes.
    bin.SetText("01");
    EXPECT_EQ(bin.Data(), (TDynByteArr{1}));
    EXPECT_EQ(binCopy->Data(), (TDynByteArr{10, 255}));
    // A failed change leaves the token as it was: both the text and the data still belong to "01".
    EXPECT_THROW(bin.SetText("0g"), EQORInvalidBinData);
    EXPECT_EQ(bin.GetText(), "01");
    EXPECT_EQ(bin.Data(), (TDynByteArr{1}));
    // The class given to a terminal must descend from TQORTerminal::Class.
    EXPECT_THROW((void)TQORTerminal(TQORTokenIdentifier::Class, a, "x", b), std::invalid_argument);
}

TEST(Tokens, BinaryDataDecoder)
{
    ScopedLanguage lang("enu");
    struct Case {
        const char* text;
        TDynByteArr data;
        const char* error;
    };
    // A null error marks a row that must decode. The empty text is refused for its size like an
    // odd number of digits, while "0x" and "a." have an even length and fail on their characters.
    const Case cases[] = {
        {"0A1b", {10, 27}, nullptr},
        {"00ff", {0, 255}, nullptr},
        {"", {}, "Invalid binary data size."},
        {"0A1", {}, "Invalid binary data size."},
        {"0x", {}, "Invalid characters in binary data."},
        {"a.", {}, "Invalid characters in binary data."},
    };
    for (const auto& c : cases) {
        if (c.error) {
            try {
                DecodeBinData(c.text);
                // Reached only when nothing was thrown. ADD_FAILURE records this and lets the
                // remaining rows run.
                ADD_FAILURE() << c.text;
            } catch (const EQORInvalidBinData& e) {
                EXPECT_STREQ(e.what(), c.error) << c.text;
            }
        } else {
            EXPECT_EQ(DecodeBinData(c.text), c.data) << c.text;
        }
    }
}

// A float token prints like every other "%g" of the program, with the current separator.
TEST(Tokens, FloatAsStringIsTheProjectsGeneralFormat)
{
    struct Case {
        double value;
        char separator;
        const char* text;
    };
    // The format keeps 15 significant digits, so 123456789012345678 rounds to
    // 1.23456789012346E017, and the exponent has at least three digits. The separator changes
    // nothing where there is no fraction, as in 1E020.
    const Case cases[] = {
        {100000, '.', "100000"},   {1e20, '.', "1E020"},     {1e20, ',', "1E020"},
        {1.5e-5, '.', "1.5E-005"}, {1.5e-5, ',', "1,5E-005"}, {0.1, '.', "0.1"},
        {0.1, ',', "0,1"},         {-2.5, '.', "-2.5"},       {-2.5, ',', "-2,5"},
        {123456789012345678.0, '.', "1.23456789012346E017"},
        {123456789012345678.0, ',', "1,23456789012346E017"},
    };
    // The settings are shared by the whole program, so they are saved here and put back after the
    // loop; otherwise later tests would print with the last separator.
    const TFormatSettings saved = GetLangManager().FormatSettings();
    for (const auto& c : cases) {
        TFormatSettings fs = saved;
        fs.DecimalSeparator = c.separator;
        GetLangManager().SetFormatSettings(fs);
        const std::string text =
            TQORTokenFloat(MakeTextPos(1, 1, 1), c.value, "", MakeTextPos(1, 1, 1)).AsString();
        // The first comparison ties the token to Format, the second to a fixed text, so a change
        // that altered both sides alike would still be noticed.
        EXPECT_EQ(text, Format("%g", {c.value})) << c.value << " " << c.separator;
        EXPECT_EQ(text, c.text) << c.value << " " << c.separator;
    }
    GetLangManager().SetFormatSettings(saved);
}

TEST(TerminalList, MatchingAndWords)
{
    auto insensitive = TQORTerminalList::Make<TTestTerminalList>(false);
    auto sensitive = TQORTerminalList::Make<TTestTerminalList>(true);
    struct Case {
        const TQORTerminalList* table;
        const char* source;
        int pos;
        const TQORTokenClass* cls;
        const char* matched;
    };
    // MatchAt takes a position counted from 1 and finds nothing beyond the end of the text. It
    // does not look at what follows, so "ANDx" matches "AND"; keeping whole words together is left
    // to the caller. The matched text has the spelling of the source.
    const Case cases[] = {
        {insensitive.get(), "a<=b", 2, &TTestTokenLE, "<="},
        {insensitive.get(), "a<b", 2, &TTestTokenLT, "<"},
        {insensitive.get(), "<", 1, &TTestTokenLT, "<"},
        {insensitive.get(), "ANDx", 1, &TTestTokenAnd, "AND"},
        {sensitive.get(), "ANDx", 1, nullptr, ""},
        {sensitive.get(), "and", 1, &TTestTokenAnd, "and"},
        {insensitive.get(), "a", 1, nullptr, ""},
        {insensitive.get(), "a", 5, nullptr, ""},
    };
    for (const auto& c : cases) {
        auto m = c.table->MatchAt(c.source, c.pos);
        SCOPED_TRACE(std::string(c.source) + "@" + std::to_string(c.pos));
        if (!c.cls) {
            EXPECT_FALSE(m);
            // Without a match there is no result to look into.
            continue;
        }
        ASSERT_TRUE(m);
        EXPECT_EQ(m->TokenClass, c.cls);
        EXPECT_EQ(m->Text, c.matched);
    }
    // FindWord wants the whole word: "DeF" finds the keyword when case is ignored, "de" finds
    // nothing.
    EXPECT_EQ(insensitive->FindWord("DeF"), &TQORTerminal::Class);
    EXPECT_EQ(insensitive->FindWord("de"), nullptr);
    EXPECT_EQ(sensitive->FindWord("DEF"), nullptr);
    EXPECT_EQ(insensitive->FindWord(""), nullptr);

    // Terminals added after the first index are found after the next one, longest first.
    insensitive->AddTerminal("<<=", TTestTokenCmp);
    // Until the index is rebuilt the new terminal is unknown, so the longest match at this place
    // is the single "<".
    EXPECT_EQ(insensitive->MatchAt("<<=", 1)->TokenClass, &TTestTokenLT);
    insensitive->BuildIndex();
    EXPECT_EQ(insensitive->MatchAt("<<=", 1)->TokenClass, &TTestTokenCmp);
    EXPECT_EQ(insensitive->MatchAt("<=", 1)->TokenClass, &TTestTokenLE);
    EXPECT_THROW(insensitive->AddTerminal("", TTestTokenCmp), std::invalid_argument);
}

} // namespace
