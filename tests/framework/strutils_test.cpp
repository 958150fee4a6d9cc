/*
 * Checks the string helpers on literal inputs, with the weight on edge cases: empty text, empty
 * pieces, counts outside the text, overlapping matches and non-ASCII letters. Where many inputs
 * share one check, a local table holds input and expected output, and a loop runs the helper on
 * each row and names the row on failure. Two conventions run through the tables: positions count
 * from 1 with 0 for not found, and an empty piece matches nothing, so the text comes back
 * unchanged. The tests share no state and can run in any order.
 */
#include "framework/strutils.h"

#include "framework/kernel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

TEST(Strutils, TrimsCharactersAndPieces)
{
    // The helpers take either a character or a string to trim, so lambdas bring them to one
    // signature and a single loop can run them. The string versions remove whole pieces only:
    // "ababaxab" loses "ab" twice on the left and keeps the one at its end, and "aaa" trimmed of
    // "aa" on the right keeps one "a", which is too short to match again.
    struct Case {
        std::function<std::string(const std::string&)> fn;
        const char* name;
        const char* in;
        const char* out;
    } cases[] = {
        {[](const std::string& s) { return TrimLeftChar(s, '0'); }, "TrimLeftChar", "0070", "70"},
        {[](const std::string& s) { return TrimLeftChar(s, '0'); }, "TrimLeftChar", "000", ""},
        {[](const std::string& s) { return TrimLeftChar(s, '0'); }, "TrimLeftChar", "", ""},
        {[](const std::string& s) { return TrimRightChar(s, '0'); }, "TrimRightChar", "0070", "007"},
        {[](const std::string& s) { return TrimRightChar(s, '0'); }, "TrimRightChar", "000", ""},
        {[](const std::string& s) { return TrimChar(s, '"'); }, "TrimChar", "\"\"a\"b\"", "a\"b"},
        {[](const std::string& s) { return TrimChar(s, '"'); }, "TrimChar", "\"", ""},
        {[](const std::string& s) { return TrimLeftStr(s, "ab"); }, "TrimLeftStr", "ababaxab", "axab"},
        {[](const std::string& s) { return TrimLeftStr(s, "ab"); }, "TrimLeftStr", "abab", ""},
        {[](const std::string& s) { return TrimLeftStr(s, "ab"); }, "TrimLeftStr", "a", "a"},
        {[](const std::string& s) { return TrimLeftStr(s, ""); }, "TrimLeftStr", "abc", "abc"},
        {[](const std::string& s) { return TrimRightStr(s, "\r\n"); }, "TrimRightStr", "x\r\n\r\n", "x"},
        {[](const std::string& s) { return TrimRightStr(s, "\r\n"); }, "TrimRightStr", "\r\nx\n", "\r\nx\n"},
        {[](const std::string& s) { return TrimRightStr(s, "aa"); }, "TrimRightStr", "aaa", "a"},
        {[](const std::string& s) { return TrimRightStr(s, ""); }, "TrimRightStr", "abc", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(c.in), c.out) << c.name << "(\"" << c.in << "\")";
}

TEST(Strutils, DeletesReplacesAndPads)
{
    // Neighbouring separators and one at the end all go, and nothing is left in their place.
    EXPECT_EQ(DeleteChar("a,b,,c,", ','), "abc");
    EXPECT_EQ(DeleteChar("", ','), "");
    EXPECT_EQ(ReplaceChar("a.b.c", '.', '/'), "a/b/c");

    // Matches are taken from the left and do not overlap: "aaaa" holds "aa" at its first and third
    // characters, so two replacements give "aa", while in "aaa" the last "a" is left over and
    // follows the "b". An empty piece must change nothing; a search that found it at each position
    // would never advance.
    struct Case {
        const char* s;
        const char* piece;
        const char* repl;
        const char* out;
    } cases[] = {
        {"a.b.c", ".", "::", "a::b::c"},
        {"aaaa", "aa", "a", "aa"},     // non-overlapping, left to right
        {"aaa", "aa", "b", "ba"},
        {"abab", "ab", "abab", "abababab"}, // the replacement is not searched again
        {"x--y--", "--", "", "xy"},
        {"abc", "", "z", "abc"},
        {"", "a", "b", ""},
        {"abc", "abcd", "z", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceSubstr(c.s, c.piece, c.repl), c.out) << c.s << " / " << c.piece;

    // The number is a minimum width, not a fixed one: "7" gets two zeros to reach 3, but "1234" is
    // already longer and must not be cut. Zero and negative widths therefore add nothing.
    EXPECT_EQ(PadLeft("7", '0', 3), "007");
    EXPECT_EQ(PadLeft("1234", '0', 3), "1234");
    EXPECT_EQ(PadLeft("12", ' ', 0), "12");
    EXPECT_EQ(PadLeft("12", ' ', -5), "12");
    EXPECT_EQ(MakeSpaces(3), "   ");
    EXPECT_EQ(MakeSpaces(0), "");
    // A negative count must be caught before it becomes a string length, where it would turn into
    // a huge unsigned number.
    EXPECT_EQ(MakeSpaces(-1), "");
}

TEST(Strutils, CopiesHeadsTailsAndPrefixes)
{
    // Counts are held to the range from 0 to the length of the text, at the head and the tail
    // alike, so callers may pass a computed count without checking it first.
    EXPECT_EQ(CopyHead("abcdef", 2), "ab");
    EXPECT_EQ(CopyHead("ab", 5), "ab");
    EXPECT_EQ(CopyHead("ab", 0), "");
    EXPECT_EQ(CopyHead("ab", -1), "");
    EXPECT_EQ(CopyTail("abcdef", 2), "ef");
    EXPECT_EQ(CopyTail("ab", 5), "ab");
    EXPECT_EQ(CopyTail("ab", 0), "");
    EXPECT_EQ(CopyTail("ab", -3), "");
    EXPECT_EQ(CommonPrefix("report1", "reports"), "report");
    // The comparison is case-sensitive, so a first letter that differs only in case ends the
    // prefix at once.
    EXPECT_EQ(CommonPrefix("Abc", "abc"), "");
    EXPECT_EQ(CommonPrefix("ab", "abc"), "ab");
    EXPECT_EQ(CommonPrefix("", "abc"), "");
    EXPECT_EQ(GetLastChar("ab"), 'b');
    // The zero character stands for "no last character", so callers can compare the result without
    // testing for empty text.
    EXPECT_EQ(GetLastChar(""), '\0');
}

TEST(Strutils, SplitsAtFirstAndLastSeparator)
{
    using P = std::pair<std::string, std::string>;
    // The separator itself belongs to neither half, and any further ones stay in the text: here
    // the second point remains in the right half, and with the split at the last point the first
    // remains in the left.
    EXPECT_EQ(SplitAtFirst("a.b.c", '.'), P("a", "b.c"));
    EXPECT_EQ(SplitAtLast("a.b.c", '.'), P("a.b", "c"));
    EXPECT_EQ(SplitAtFirst("abc", '.'), P("abc", ""));
    // Without a separator the whole text is the first half, also when searching from the right. A
    // caller cannot tell "abc" from "abc." by the result.
    EXPECT_EQ(SplitAtLast("abc", '.'), P("abc", ""));
    EXPECT_EQ(SplitAtFirst(".", '.'), P("", ""));
    EXPECT_EQ(SplitAtFirst("", '.'), P("", ""));
    EXPECT_EQ(SplitAtFirst("k = v = w", " = "), P("k", "v = w"));
    EXPECT_EQ(SplitAtLast("k = v = w", " = "), P("k = v", "w"));
    EXPECT_EQ(SplitAtLast("k = v", "::"), P("k = v", ""));
    // An empty separator counts as not found rather than as found at the start.
    EXPECT_EQ(SplitAtFirst("abc", ""), P("abc", ""));
}

TEST(Strutils, FindsNthOccurrences)
{
    // The last four columns follow from the two positions. In "a/b/c/d" the slashes stand at 2, 4
    // and 6, so for n = 3 the count from the left ends at 6 ("a/b/c" and "d") and the count from
    // the right at 2 ("a" and "b/c/d"). For n = 4, and for n of 0 or less, there is no such slash
    // and all four texts are empty. The row "/" also gives empty texts although the position is 1,
    // so only the position tells whether something was found.
    struct Case {
        const char* s;
        char c;
        int n;
        int pos, lastPos;
        const char *before, *after, *beforeLast, *afterLast;
    } cases[] = {
        {"2.13 beta", ' ', 1, 5, 5, "2.13", "beta", "2.13", "beta"},
        {"C:\\a\\prog.exe", '.', 1, 10, 10, "C:\\a\\prog", "exe", "C:\\a\\prog", "exe"},
        {"a/b/c/d", '/', 1, 2, 6, "a", "b/c/d", "a/b/c", "d"},
        {"a/b/c/d", '/', 2, 4, 4, "a/b", "c/d", "a/b", "c/d"},
        {"a/b/c/d", '/', 3, 6, 2, "a/b/c", "d", "a", "b/c/d"},
        {"a/b/c/d", '/', 4, 0, 0, "", "", "", ""},
        {"a/b", '/', 0, 0, 0, "", "", "", ""},
        {"a/b", '/', -1, 0, 0, "", "", "", ""},
        {"/", '/', 1, 1, 1, "", "", "", ""},
        {"", '/', 1, 0, 0, "", "", "", ""},
    };
    for (const Case& c : cases) {
        // Six checks share one row, so the trace names the text and n for whichever of them fails.
        SCOPED_TRACE(std::string(c.s) + " n=" + std::to_string(c.n));
        EXPECT_EQ(PosNthChar(c.s, c.c, c.n), c.pos);
        EXPECT_EQ(PosNthLastChar(c.s, c.c, c.n), c.lastPos);
        EXPECT_EQ(CopyBeforeNthChar(c.s, c.c, c.n), c.before);
        EXPECT_EQ(CopyAfterNthChar(c.s, c.c, c.n), c.after);
        EXPECT_EQ(CopyBeforeNthLastChar(c.s, c.c, c.n), c.beforeLast);
        EXPECT_EQ(CopyAfterNthLastChar(c.s, c.c, c.n), c.afterLast);
    }
}

TEST(Strutils, FindsPieces)
{
    // Searching and counting allow overlaps: "aaa" holds "aa" at 1 and 2, which makes the count 2.
    // The text after the first match is then "a", and the text before the last match is also "a".
    struct Case {
        const char* s;
        const char* piece;
        int pos, lastPos, count;
        const char *before, *after, *beforeLast;
    } cases[] = {
        {"a<>b<>c", "<>", 2, 5, 2, "a", "b<>c", "a<>b"},
        {"aaa", "aa", 1, 2, 2, "", "a", "a"},
        {"abc", "x", 0, 0, 0, "", "", ""},
        {"abc", "", 0, 0, 0, "", "", ""},
        {"", "a", 0, 0, 0, "", "", ""},
        {"ab", "abc", 0, 0, 0, "", "", ""},
        {"abc", "abc", 1, 1, 1, "", "", ""},
        {"Abc", "a", 0, 0, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.s) + " / " + c.piece);
        EXPECT_EQ(PosStr(c.s, c.piece), c.pos);
        EXPECT_EQ(LastPosStr(c.s, c.piece), c.lastPos);
        EXPECT_EQ(CountSubstr(c.s, c.piece), c.count);
        EXPECT_EQ(CopyBeforeStr(c.s, c.piece), c.before);
        EXPECT_EQ(CopyAfterStr(c.s, c.piece), c.after);
        EXPECT_EQ(CopyBeforeLastStr(c.s, c.piece), c.beforeLast);
    }
    EXPECT_EQ(CountChar("a.b..c", '.'), 3);
    EXPECT_EQ(CountChar("", '.'), 0);
    // Matches at 1, 2 and 3 all count, whereas ReplaceSubstr makes just two replacements in the
    // same text, so this count does not predict the number of replacements.
    EXPECT_EQ(CountSubstr("aaaa", "aa"), 3);
}

TEST(Strutils, DoublesAndUndoublesPieces)
{
    // Doubling uses matches that do not overlap: "aaa" holds one such "aa", so it grows by two
    // characters to five, not by four to seven.
    struct Case {
        const char* s;
        const char* piece;
        const char* doubled;
    } cases[] = {
        {"a>>b", ">>", "a>>>>b"},
        {"say \"hi\"", "\"", "say \"\"hi\"\""},
        {">>", ">>", ">>>>"},
        {"x", ">>", "x"},
        {"", "\"", ""},
        {"abc", "", "abc"},
        {"aaa", "aa", "aaaaa"}, // found from the right: "a" + "aa" doubled
        {">>>", ">>", ">>>>>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoubleSubstr(c.s, c.piece), c.doubled) << c.s;

    // Round trips for pieces that do not overlap themselves in the text.
    for (const char* s : {"a>>b>>", ">>>>", "plain", "", "\"q\"\"", "x\"\"\"y"})
        for (const char* piece : {">>", "\""})
            EXPECT_EQ(UndoubleSubstr(DoubleSubstr(s, piece), piece), s) << s << " / " << piece;

    // Three quotes are one pair and one single: the pair shrinks to one quote and the single is
    // kept, which leaves two.
    EXPECT_EQ(UndoubleSubstr("a\"\"\"b", "\""), "a\"\"b"); // a lone copy stays
    // Each pair is reduced once and the result is not searched again, or the four quotes would end
    // as one.
    EXPECT_EQ(UndoubleSubstr("\"\"\"\"", "\""), "\"\"");
    EXPECT_EQ(UndoubleSubstr("abc", ""), "abc");
}

TEST(Strutils, MatchesWildcards)
{
    // The long row of "a" guards the running time: the text ends in "b" and the mask in "c", so
    // the answer is false, but a matcher that tried each way of sharing the text among the stars
    // would take millions of attempts to find out. In the Polish rows one question mark stands for
    // one whole letter, even where its encoding takes several bytes.
    struct Case {
        const char* text;
        const char* mask;
        // The two flags work separately: without wildcards a question mark or star matches only
        // itself, and without sets so does a bracket. Inside a set a hyphen at either end or after
        // a backslash is a plain character, so "[a\-c]" does not match "b". A set without a
        // closing bracket matches nothing, and "[a\]" is such a set because its bracket is
        // escaped. A negated set still needs one character, so it fails on empty text.
        bool wildcards, sets, expected;
    } cases[] = {
        {"", "", true, true, true},
        {"a", "", true, true, false},
        {"", "*", true, false, true},
        {"", "?", true, false, false},
        {"report1.wrp", "report?.*", true, false, true},
        {"report12.wrp", "report?.*", true, false, false},
        {"report1.wrp", "report?.*", false, false, false},
        {"report?.*", "report?.*", false, false, true},
        {"Report1.wrp", "report?.*", true, false, false},
        {"abc", "a*c", true, false, true},
        {"ac", "a*c", true, false, true},
        {"abcbd", "a*b?", true, false, true},
        {"abcbc", "*bc", true, false, true},
        {"a", "a**", true, false, true},
        {"axbxcx", "*x*x*x", true, false, true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", true, false, false},
        {"a*b", "a\\*b", true, false, true},
        {"axb", "a\\*b", true, false, false},
        {"a\\b", "a\\b", false, false, true},
        {"a\\", "a\\", true, false, true},
        {"b", "[a-c]", false, true, true},
        {"b", "[!a-c]", false, true, false},
        {"d", "[!a-c]", false, true, true},
        {"d", "[^a-c]", false, true, true},
        {"", "[a-c]", false, true, false},
        {"", "[!a-c]", false, true, false},
        {"[a-c]", "[a-c]", true, false, true},
        {"-", "[-a]", false, true, true},
        {"b", "[-ac]", false, true, false},
        {"-", "[a-]", false, true, true},
        {"]", "[\\]]", false, true, true},
        {"x", "[\\]]", false, true, false},
        {"-", "[a\\-c]", false, true, true},
        {"b", "[a\\-c]", false, true, false},
        {"b", "[a-c", false, true, false},
        {"a", "[a\\]", false, true, false},
        {"x", "[]", false, true, false},
        {"x", "[!]", false, true, true},
        {"q7.txt", "[p-r][0-9].*", true, true, true},
        {"q7.txt", "[p-r][a-z].*", true, true, false},
        {"zażółć", "za??ł?", true, false, true},
        {"żółw", "[ąćęłńóśźż]*", true, true, true},
        {"zolw", "[ąćęłńóśźż]*", true, true, false},
        {"ćma", "[a-z]ma", true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.text, c.mask, c.wildcards, c.sets), c.expected)
            << "text \"" << c.text << "\" mask \"" << c.mask << "\" wildcards " << c.wildcards
            << " sets " << c.sets;
}

TEST(Strutils, FormatsWithAPoint)
{
    // The settings use a decimal comma, so a point in the results shows that FormatDot replaced
    // it. The thousands separator is kept, as the space in "12 345.3" shows; that value also shows
    // the tie 12345.25 rounding up at one decimal.
    TFormatSettings pl;
    pl.DecimalSeparator = ',';
    pl.ThousandSeparator = ' ';
    EXPECT_EQ(FormatDot("%1.2f", {1.5}, pl), "1.50");
    EXPECT_EQ(FormatDot("%g;%1.1n", {0.25, 12345.25}, pl), "0.25;12 345.3");
    // Every separator character goes, also one that an argument brings along.
    EXPECT_EQ(FormatDot("%s=%d", {"a,b", 2}, pl), "a.b=2");
    EXPECT_EQ(FormatDot("%1.2f", {1.5}, TFormatSettings()), "1.50");
    // A text argument for a number format must raise an error, not print something.
    EXPECT_THROW(FormatDot("%d", {"x"}, pl), EQORException);
}

TEST(Strutils, RemovesDuplicateLinesIgnoringCase)
{
    // The first spelling of a line stays, in its place: "A" and "b" go because "a" and "B" came
    // before them. Case is ignored for Polish letters too, but accents count, so "Lodz" is a line
    // of its own. Empty lines are compared like others.
    struct Case {
        std::vector<std::string> in, out;
    } cases[] = {
        {{"a", "B", "A", "b", "c", "a"}, {"a", "B", "c"}},
        {{"Łódź", "ŁÓDŹ", "łódź", "Lodz"}, {"Łódź", "Lodz"}},
        {{"", "", "x"}, {"", "x"}},
        {{"x"}, {"x"}},
        {{}, {}},
    };
    // The row is not const because the lines are removed from its own vector.
    for (Case& c : cases) {
        RemoveDuplicateLines(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(Strutils, ProgramDirIsTheFolderOfThisTest)
{
    std::string dir = GetProgramDir();
    // This has to stop the test, since back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    // The file name is appended directly, which relies on the slash at the end. The test program
    // must be called test_framework; renaming the target breaks this check.
    EXPECT_TRUE(std::filesystem::exists(dir + "test_framework"));
}

} // namespace
