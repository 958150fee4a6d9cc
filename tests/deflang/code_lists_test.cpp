/*
 * Checks code lists, which are lists of single numbers and ranges, from text to random draws. Most
 * cases go through Read, which scans a text into a list and flattens the reader's messages into
 * one string, so that a table row can state both. List does the same for texts that must give no
 * message, while MakeList builds codes directly, including exclusive marks that the text has no
 * form for. NormalizeCodeList and CodeListsEqual change the lists they are given, so the written
 * form of a list has to be checked before either of them runs on it.
 */
#include "deflang/code_lists.h"

#include "deflang/def_scanner.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr std::int32_t IntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t IntMax = std::numeric_limits<std::int32_t>::max();

// Holds everything a table row compares after one read. The messages are copied out as text
// because the message list is local to Read and is gone when the result is used.
struct TReadResult {
    std::unique_ptr<TMUVCodeList> List;
    std::string Msgs;    // "Class@line:col ..."
    std::string Current; // the text of the token the scanner stands at afterwards
};

// Reads the code text from its first token, as a definition reader would after "key =".
TReadResult Read(const std::string& text, const TQORTokenClass* endClass = nullptr)
{
    TQORMsgList msgs;
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &msgs);
    // The reader starts at the scanner's current token, so the first token has to be fetched
    // before ReadCodeList is called.
    scanner->NextToken();
    TReadResult r{std::make_unique<TMUVCodeList>(), "", ""};
    try {
        // The list is filled in place, so codes read before a failure stay in it: "1," ends in a
        // fatal error and still leaves the code 1.
        ReadCodeList(*r.List, *scanner, endClass);
    } catch (const EMsgList_FatalError&) {
        // Marks that the read ended by the exception. The messages are appended behind it, which
        // gives "! TQORMsg_FatalError_UnexpectedEOF@1:3" for "1,".
        r.Msgs = "!";
    }
    for (int i = 0; i < msgs.Count(); ++i) {
        const TQORMsg& m = *msgs.GetMsg(i);
        if (!r.Msgs.empty())
            r.Msgs += " ";
        // Columns count from 1: in "7 : 3" the last token, 3, is at column 5, hence
        // "TMUVError_LeftGTRight@1:5".
        r.Msgs += std::string(m.GetClass().Name) + "@" + std::to_string(m.GetPos().Line) + ":" +
                  std::to_string(m.GetPos().Col);
    }
    // The end of the text is recognised by its token class and given a fixed name, so a row can
    // tell it from an ordinary token.
    r.Current = scanner->Token()->IsA(TQORTokenEOF::Class) ? "EOF" : scanner->Token()->GetText();
    return r;
}

// A list read from text that is known to be valid.
std::unique_ptr<TMUVCodeList> List(const std::string& text)
{
    TReadResult r = Read(text);
    // A non-fatal check, since the ASSERT macros of GoogleTest need a function that returns void.
    // After a failure the list is still returned and the calling test goes on.
    EXPECT_EQ(r.Msgs, "") << text;
    return std::move(r.List);
}

// Changes the list passed in and not a copy. Callers that still need the original form must write
// it out first or pass a copy.
std::string Normalized(TMUVCodeList& list)
{
    NormalizeCodeList(list);
    return CodeListToUSAString(list);
}

// The list separator is ";" because "," is already the decimal mark: 1.5 followed by 2 : 4 is
// written "1,5; 2 : 4".
TFormatSettings CommaSettings()
{
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    fs.ListSeparator = ';';
    return fs;
}

// ---------------------------------------------------------------------------------------
// Reading and normalising

struct TTextCase {
    std::string text;
    std::string read;       // CodeListToUSAString right after reading
    std::string msgs;
    std::string normalized; // after NormalizeCodeList
};

// With no end token class the list runs to the end of the text. Each row is checked for the codes
// as read, then for the messages, then for the normalised form.
TEST(CodeListRead, EveryTextFormWithoutEndToken)
{
    ScopedLanguage lang("enu");
    // The merging rows follow the values and not the order of writing. "5, 1 : 3, 2 : 8, 4"
    // becomes 1 : 8 because 2 : 8 overlaps 1 : 3 and contains 4 and 5. "< 3, > 3" stays as two
    // codes because neither holds 3, whereas "> 5, 6, 1 : 5" joins to ">= 1" because 1 : 5
    // supplies the 5.
    const std::vector<TTextCase> cases = {
        {"3", "3", "", "3"},
        {"1 : 5", "1 : 5", "", "1 : 5"},
        {"min : 2", "<= 2", "", "<= 2"},
        {": 2", "<= 2", "", "<= 2"},
        {"7 : max", ">= 7", "", ">= 7"},
        {"7 :", ">= 7", "", ">= 7"},
        {"7 :, 1", ">= 7, 1", "", "1, >= 7"},
        {"MIN : Max", "min : max", "", "min : max"},
        {"> 10", "> 10", "", "> 10"},
        {">= 10", ">= 10", "", ">= 10"},
        {"< -1", "< -1", "", "< -1"},
        {"<= -1", "<= -1", "", "<= -1"},
        {"-5 : - 1", "-5 : -1", "", "-5 : -1"},
        {"1.5 : 2.25, -3", "1.5 : 2.25, -3", "", "-3, 1.5 : 2.25"},
        {"1/*a*/,//b\n2", "1, 2", "", "1, 2"},
        // Merging: overlapping, contained and touching codes.
        {"5, 1 : 3, 2 : 8, 4", "5, 1 : 3, 2 : 8, 4", "", "1 : 8"},
        {"3, 3", "3, 3", "", "3"},
        {"1 : 3, 3 : 5", "1 : 3, 3 : 5", "", "1 : 5"},
        {"1 : 2, 4 : 5, 2 : 4", "1 : 2, 4 : 5, 2 : 4", "", "1 : 5"},
        {"2 : 4, 1 : 10, 12", "2 : 4, 1 : 10, 12", "", "1 : 10, 12"},
        {"< 3, >= 3", "< 3, >= 3", "", "min : max"},
        {"< 3, > 3", "< 3, > 3", "", "< 3, > 3"},
        {"> 5, 6, 1 : 5", "> 5, 6, 1 : 5", "", ">= 1"},
        {"9, 1 : 2, 5", "9, 1 : 2, 5", "", "1 : 2, 5, 9"},
        // Reversed and equal ends are reported at the last token and kept until normalised.
        {"7 : 3", "7 : 3", "TMUVError_LeftGTRight@1:5", ""},
        {"3 : 3", "3 : 3", "TMUVWarning_LeftEQRight@1:5", "3"},
        {"7 : 3, 1", "7 : 3, 1", "TMUVError_LeftGTRight@1:5", "1"},
        // Errors: a missing number ends the read after skipping the statement.
        {"1 : x", "", "TMUVMsgError_NumberExpected@1:5 TMUVMsgError_InstrSepExpected@1:6", ""},
        {"1, > x", "1", "TMUVMsgError_NumberExpected@1:6 TMUVMsgError_InstrSepExpected@1:7", "1"},
        {"min", "", "", ""},
        {"1 2", "1", "TMUVMsgError_InstrSepExpected@1:3", "1"},
        {"1,", "1", "! TQORMsg_FatalError_UnexpectedEOF@1:3", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TReadResult r = Read(c.text);
        EXPECT_EQ(CodeListToUSAString(*r.List), c.read);
        EXPECT_EQ(r.Msgs, c.msgs);
        // Has to come last, because normalising rewrites the list that the check of the read form
        // looks at.
        EXPECT_EQ(Normalized(*r.List), c.normalized);
    }
}

TEST(CodeListRead, SingleMinIsTheOpenLowerEnd)
{
    // "min" without ":" is a single code of the open lower end.
    TReadResult r = Read("min");
    ASSERT_EQ(r.List->Count(), 1);
    // The class has to be checked as well as the value, since a range can also start at CodeMin.
    // The assertion after the cast protects the access to Value.
    const auto* single = dynamic_cast<const TMUVCodeSingle*>(r.List->Item(0));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->Value, CodeMin);
}

// After a good read the scanner stands behind the ";", so the current token is "next". When the
// end token is missing, as in "1 2; next", the scanner stays at the 2 that was found in its place.
TEST(CodeListRead, EndTokenEndsTheListAndIsConsumed)
{
    ScopedLanguage lang("enu");
    struct TCase {
        std::string text;
        std::string read;
        std::string msgs;
        std::string current;
    };
    // A missing number drops the whole code being read: "1 : y def b" leaves no code for the 1.
    // Skipping then stops at "def", which takes columns 7 to 9, and the second message carries
    // column 10.
    const std::vector<TCase> cases = {
        {"1 : 5; next", "1 : 5", "", "next"},
        {"7 :; next", ">= 7", "", "next"},
        {"< 2, 4 : max; next", "< 2, >= 4", "", "next"},
        // Nothing is skipped after a missing end token.
        {"1 2; next", "1", "TMUVMsgError_InstrSepExpected@1:3", "2"},
        {"1", "1", "TMUVMsgError_InstrSepExpected@1:2", "EOF"},
        // A missing number skips over the ";" without a second message.
        {"x; next", "", "TMUVMsgError_NumberExpected@1:1", "next"},
        {"1, ; next", "1", "TMUVMsgError_NumberExpected@1:4", "next"},
        // ":" before the end token is the whole range.
        {"1, :; next", "1, min : max", "", "next"},
        // A "def" is never skipped.
        {"1 : y def b", "", "TMUVMsgError_NumberExpected@1:5 TMUVMsgError_InstrSepExpected@1:10", "def"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TReadResult r = Read(c.text, &TMUVTokenInstrSep);
        EXPECT_EQ(CodeListToUSAString(*r.List), c.read);
        EXPECT_EQ(r.Msgs, c.msgs);
        EXPECT_EQ(r.Current, c.current);
    }
}

TEST(CodeListRead, WorksWithoutAMessageListAndReportsInBothLanguages)
{
    // Without a message list the reader still stops cleanly.
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>("1, 2 : x, 3", nullptr);
    scanner->NextToken();
    TMUVCodeList list;
    // The faulty "2 : x" is dropped as a whole and the 3 behind it is skipped, so just the 1 read
    // before it remains.
    ReadCodeList(list, *scanner, nullptr);
    EXPECT_EQ(CodeListToUSAString(list), "1");

    // The messages are bilingual texts of their own classes.
    ScopedLanguage lang("plk");
    // The Polish setting stays in force until the end of the test, so it covers both the reading
    // that creates the messages and the GetText calls that check them.
    TQORMsgList msgs;
    auto warn = TQORScanner::CreateFromText<TMUVScanner>("3 : 3, 4 : 1", &msgs);
    warn->NextToken();
    TMUVCodeList both;
    ReadCodeList(both, *warn, nullptr);
    ASSERT_EQ(msgs.Count(), 2);
    EXPECT_EQ(msgs.GetMsg(0)->GetText(), "Pierwsza wartość jest równa drugiej wartości.");
    // Kinds are compared by address, as each kind is represented by one object. Equal ends give a
    // warning and reversed ends an error, and neither stops the read: the second code is still
    // reached.
    EXPECT_EQ(msgs.GetMsg(0)->Kind(), &TQORMsgKind_Warning);
    EXPECT_EQ(msgs.GetMsg(1)->GetText(), "Pierwsza wartość jest większa od drugiej wartości.");
    EXPECT_EQ(msgs.GetMsg(1)->Kind(), &TQORMsgKind_Error);
}

// ---------------------------------------------------------------------------------------
// Text forms

struct TCodeDesc {
    // An open end is given as CodeMin here or CodeMax in high, which is how "<= 2" and ">= 7" are
    // described.
    double low;
    double high; // ignored for singles
    bool exclLow = false;
    bool exclHigh = false;
    bool single = false;

    // Creates a new object on each call and leaves the description unchanged. Descriptions are
    // plain values, so they can be copied into the initializer lists of the tables, which a
    // unique_ptr cannot.
    std::unique_ptr<TMUVCode> Make() const
    {
        if (single)
            return std::make_unique<TMUVCodeSingle>(low);
        return std::make_unique<TMUVCodeRange>(low, high, exclLow, exclHigh);
    }
};

// The second v just fills the field high, which Make ignores for a single.
TCodeDesc S(double v)
{
    return {v, v, false, false, true};
}

TCodeDesc R(double low, double high, bool exclLow = false, bool exclHigh = false)
{
    return {low, high, exclLow, exclHigh, false};
}

// Keeps the codes in the given order and does not normalise them, so overlapping, reversed or
// empty ranges reach the tested function as they were described.
std::unique_ptr<TMUVCodeList> MakeList(const std::vector<TCodeDesc>& descs)
{
    auto list = std::make_unique<TMUVCodeList>();
    for (const auto& s : descs)
        list->AddNew(s.Make());
    return list;
}

TEST(CodeText, WrittenFormsAndTheirReadBack)
{
    struct TCase {
        TCodeDesc code;
        std::string display; // AsString with "," as the decimal separator
        std::string usa;
        std::string usaText;
        std::string query; // for the field q
    };
    // Large and small values are written with a three-digit exponent, so 1e20 gives "1E020". The
    // query text keeps "." whatever the display settings are, and the full range gives an empty
    // query because it restricts nothing.
    const std::vector<TCase> cases = {
        {S(3), "3", "3", "3", "q = 3"},
        {S(-2.5), "-2,5", "-2.5", "-2.5", "q = -2.5"},
        {S(1e20), "1E020", "1E020", "1E020", "q = 1E020"},
        {S(0.00001234), "1,234E-005", "1.234E-005", "1.234E-005", "q = 1.234E-005"},
        {R(1, 5), "1 : 5", "1 : 5", "1:5", "q between 1 and 5"},
        {R(-1.5, 2.25), "-1,5 : 2,25", "-1.5 : 2.25", "-1.5:2.25", "q between -1.5 and 2.25"},
        {R(CodeMin, 2), "<= 2", "<= 2", "min:2", "q<= 2"},
        {R(CodeMin, 4, false, true), "< 4", "< 4", "min:4", "q< 4"},
        {R(7, CodeMax), ">= 7", ">= 7", "7:max", "q>= 7"},
        {R(10.5, CodeMax, true, false), "> 10,5", "> 10.5", "10.5:max", "q> 10.5"},
        {R(CodeMin, CodeMax), "min : max", "min : max", "min:max", ""},
    };
    const TFormatSettings comma = CommaSettings();
    for (const auto& c : cases) {
        const auto code = c.code.Make();
        SCOPED_TRACE(c.usa);
        EXPECT_EQ(code->AsString(comma), c.display);
        EXPECT_EQ(code->AsUSAString(), c.usa);
        EXPECT_EQ(code->AsUSAText(), c.usaText);
        EXPECT_EQ(code->GetQueryStr("q"), c.query);

        // The "." form is the file form: it reads back as an equal code.
        TReadResult r = Read(c.usa);
        EXPECT_EQ(r.Msgs, "");
        // Stops the row if the count is wrong, before Item(0) is used.
        ASSERT_EQ(r.List->Count(), 1);
        EXPECT_TRUE(r.List->Item(0)->Equals(*code)) << r.List->Item(0)->AsUSAString();

        // So does the compact form, except for the exclusive marks it leaves out.
        if (!c.code.exclLow && !c.code.exclHigh) {
            // Exclusive ranges are left out because "< 4" has the compact form "min:4", which
            // reads back with the 4 included and so is not equal.
            TReadResult t = Read(c.usaText);
            EXPECT_EQ(t.Msgs, "");
            ASSERT_EQ(t.List->Count(), 1);
            EXPECT_TRUE(t.List->Item(0)->Equals(*code)) << t.List->Item(0)->AsUSAString();
        }
    }
}

TEST(CodeText, ListFormsUseTheListSeparatorOrACommaAndReadBack)
{
    auto list = MakeList({R(CodeMin, 0, false, true), S(1.5), R(2, 4), R(9, CodeMax, true, false)});
    EXPECT_EQ(CodeListToString(*list, CommaSettings()), "< 0; 1,5; 2 : 4; > 9");
    const std::string usa = CodeListToUSAString(*list);
    EXPECT_EQ(usa, "< 0, 1.5, 2 : 4, > 9");
    auto back = List(usa);
    EXPECT_TRUE(CodeListsEqual(back.get(), list.get()));
    EXPECT_EQ(CodeListToUSAString(TMUVCodeList()), "");
}

// Equals on codes is stricter than CodeListsEqual on lists: 3 and 3 : 3 hold the same value but
// differ here by class, while the lists "1" and "1 : 1" compare equal after normalising. Both
// directions are checked so that the answer cannot depend on which side is asked.
TEST(CodeText, EqualityNeedsTheSameClassValuesAndMarks)
{
    struct TCase {
        TCodeDesc a, b;
        bool equal;
    };
    const std::vector<TCase> cases = {
        {S(3), S(3), true},
        {S(3), S(4), false},
        {S(3), R(3, 3), false},
        {R(1, 5), R(1, 5), true},
        {R(1, 5), R(1, 5, true, false), false},
        {R(1, 5), R(1, 5, false, true), false},
        {R(1, 5), R(1, 6), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.Make()->AsUSAString() + " / " + c.b.Make()->AsUSAString());
        EXPECT_EQ(c.a.Make()->Equals(*c.b.Make()), c.equal);
        EXPECT_EQ(c.b.Make()->Equals(*c.a.Make()), c.equal);
    }
}

TEST(CodeText, CopiesKeepClassAndEveryField)
{
    auto list = MakeList({S(2.5), R(1, 9, true, false), R(CodeMin, 3, false, true)});
    auto copy = CopyObject(*list);
    ASSERT_EQ(copy->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // The objects must be different as well as equal, which shows that the copy has codes of
        // its own and does not share pointers with the source.
        EXPECT_NE(copy->Item(i), list->Item(i));
        EXPECT_TRUE(copy->Item(i)->Equals(*list->Item(i)));
    }
    // Appending copies, also of a list onto itself.
    CopyCodeList(*list, *list);
    // The source grows while it is being copied onto itself, so the copying must stop at the three
    // codes present at the start. Item 4 is then the copy of item 1.
    ASSERT_EQ(list->Count(), 6);
    EXPECT_TRUE(GetCodeItem(*list, 4)->Equals(*GetCodeItem(*list, 1)));
}

// ---------------------------------------------------------------------------------------
// Membership and overlaps

TEST(CodeMembership, RangeEndsAndOpenEnds)
{
    struct TCase {
        std::string list;
        double value;
        bool in;
    };
    // Open ends include CodeMin and CodeMax themselves. The reversed range "7 : 3" holds nothing,
    // not even the 5 between its ends, and neither does the empty list.
    const std::vector<TCase> cases = {
        {"> 5", 5.5, true},     {"> 5", 5, false},         {">= 5", 5, true},
        {">= 5", 4.999, false}, {"<= 2", -1000, true},     {"<= 2", 2, true},
        {"< 2", 2, false},      {"< 2", 1.999, true},      {"1 : 5", 1, true},
        {"1 : 5", 5, true},     {"1 : 5", 0.999, false},   {"1 : 5", 5.001, false},
        {"3", 3, true},         {"3", 3.0001, false},      {"7 :", 1e300, true},
        {"7 :", CodeMax, true}, {": 7", CodeMin, true},    {"7 : 3", 5, false},
        {"", 0, false},         {"1, 4 : 6, > 9", 5, true}, {"1, 4 : 6, > 9", 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list + " holds " + std::to_string(c.value));
        // Uses Read and not List because "7 : 3" reports an error, which List would count as a
        // failure.
        EXPECT_EQ(CodeListHasValue(*Read(c.list).List, c.value), c.in);
    }
    // Exclusive ends that the text cannot express.
    EXPECT_FALSE(TMUVCodeRange(1, 5, false, true).InRange(5));
    EXPECT_FALSE(TMUVCodeRange(1, 5, true, false).InRange(1));
    EXPECT_TRUE(TMUVCodeRange(1, 5, true, true).InRange(3));
}

TEST(CodeMembership, OverlapsMinMaxAndKinds)
{
    struct TOverlap {
        std::string a, b;
        bool into; // CodeListOverlapsInto(a, b)
        bool overlap;
    };
    // The first two rows show that CodeListOverlapsInto depends on the order of its arguments: 4
    // lies inside 1 : 10, but neither end of 1 : 10 lies inside 4. CodeListsOverlap gives true for
    // both orders. Ranges that share just an included end, as 1 : 3 and 3 : 5 do, overlap.
    const std::vector<TOverlap> overlaps = {
        {"1 : 10", "4", false, true},
        {"4", "1 : 10", true, true},
        {"1 : 3", "4 : 5", false, false},
        {"1 : 3", "3 : 5", true, true},
        {"< 3", "> 3", false, false},
        {"2, 8", "3 : 7", false, false},
        {"", "1", false, false},
    };
    for (const auto& c : overlaps) {
        SCOPED_TRACE(c.a + " / " + c.b);
        auto a = Read(c.a).List;
        auto b = Read(c.b).List;
        EXPECT_EQ(CodeListOverlapsInto(*a, *b), c.into);
        EXPECT_EQ(CodeListsOverlap(*a, *b), c.overlap);
        EXPECT_EQ(CodeListsOverlap(*b, *a), c.overlap);
    }

    struct TKinds {
        std::string list;
        double min, max;
        bool discrete, integral;
    };
    // An empty list has the widest limits and counts as both discrete and integral, since no code
    // contradicts that. "2 : 2" is still discrete because its ends are equal, and open ends do not
    // make a list non-integral: "min : max" passes, while the 2.5 in "< 2.5, 4" does not.
    const std::vector<TKinds> kinds = {
        {"", CodeMin, CodeMax, true, true},
        {"3, -2 : 1, > 7", -2, CodeMax, false, true},
        {"1, 2 : 2", 1, 2, true, true},
        {"1.5", 1.5, 1.5, true, false},
        {"< 2.5, 4", CodeMin, 4, false, false},
        {"min : max", CodeMin, CodeMax, false, true},
    };
    for (const auto& c : kinds) {
        SCOPED_TRACE(c.list);
        auto list = Read(c.list).List;
        EXPECT_EQ(CodeListMin(*list), c.min);
        EXPECT_EQ(CodeListMax(*list), c.max);
        EXPECT_EQ(CodeListIsDiscrete(*list), c.discrete);
        EXPECT_EQ(CodeListIsInt(*list), c.integral);
    }
}

// ---------------------------------------------------------------------------------------
// Normalising codes that only programs make

TEST(CodeNormalize, ExclusiveEndsAndEqualEnds)
{
    struct TCase {
        std::string name;
        std::vector<TCodeDesc> codes;
        std::vector<TCodeDesc> expected;
    };
    // Joining needs a shared value that at least one side includes: 1 : 5 without its 5 joins 5 :
    // 9, but not 5 : 9 without its 5. Neighbouring integers are not joined, so 0 stays apart from
    // a range starting at 1, because the codes are real numbers with a gap between them.
    const std::vector<TCase> cases = {
        // At a shared end value the merged end is excluded only when both exclude it.
        {"shared low end", {R(1, 5, true, false), R(1, 3)}, {R(1, 5)}},
        {"shared excluded ends", {R(1, 5, true, false), R(1, 7, true, false)}, {R(1, 7, true, false)}},
        {"outer ends keep their marks", {R(1, 5, true, false), R(3, 8, false, true)}, {R(1, 8, true, true)}},
        {"touching at an excluded end", {R(1, 5, false, true), R(5, 9, true, false)},
         {R(1, 5, false, true), R(5, 9, true, false)}},
        {"touching at one included end", {R(1, 5, false, true), R(5, 9)}, {R(1, 9)}},
        {"a single fills an excluded end", {R(1, 5, false, true), S(5)}, {R(1, 5)}},
        {"a single beside an excluded end", {R(1, 5, true, true), S(1), S(0)}, {S(0), R(1, 5, false, true)}},
        {"equal ends become a single", {R(4, 4)}, {S(4)}},
        {"equal excluded ends vanish", {R(4, 4, true, false), R(6, 6, false, true)}, {}},
        {"reversed ranges vanish", {R(9, 2), S(1)}, {S(1)}},
        {"sorted by lower value", {S(8), R(CodeMin, 0), R(3, 4)}, {R(CodeMin, 0), R(3, 4), S(8)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = MakeList(c.codes);
        NormalizeCodeList(*list);
        auto expected = MakeList(c.expected);
        // The count must match before the loop, which uses the index of one list to reach into the
        // other.
        ASSERT_EQ(list->Count(), expected->Count()) << CodeListToUSAString(*list);
        for (int i = 0; i < list->Count(); ++i)
            EXPECT_TRUE(list->Item(i)->Equals(*expected->Item(i))) << CodeListToUSAString(*list);
    }
}

TEST(CodeNormalize, ListsCompareAfterNormalising)
{
    struct TCase {
        std::string a, b;
        bool equal;
    };
    // Lists are equal when their normalised forms are. "7 : 3" equals the empty text because the
    // reversed range vanishes.
    const std::vector<TCase> cases = {
        {"1 : 3, 2 : 5", "1 : 5", true},
        {"1 : 5", "1 : 4", false},
        {"1", "1 : 1", true},
        {"4, 1", "1, 4", true},
        {"1, 4", "1", false},
        {"", "7 : 3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        auto a = Read(c.a).List;
        auto b = Read(c.b).List;
        // The function takes pointers, so a missing list can be compared too: two nulls are equal,
        // and a null differs from an existing list.
        EXPECT_EQ(CodeListsEqual(a.get(), b.get()), c.equal);
    }
    auto a = List("2 : 4, 1 : 3");
    EXPECT_TRUE(CodeListsEqual(a.get(), a.get()));
    EXPECT_EQ(CodeListToUSAString(*a), "1 : 4"); // normalised in place
    EXPECT_TRUE(CodeListsEqual(nullptr, nullptr));
    EXPECT_FALSE(CodeListsEqual(a.get(), nullptr));
    EXPECT_FALSE(CodeListsEqual(nullptr, a.get()));
}

// ---------------------------------------------------------------------------------------
// Integer counting and random codes

TEST(CodeIntegers, WidthsOfSinglesAndRanges)
{
    struct TCase {
        std::string code;
        std::int32_t lowBound, lowSpan, highBound, highSpan;
        std::int32_t min, max; // of the one code
        // Needs 64 bits: the full 32-bit range has 4294967296 integers.
        std::int64_t width;
    };
    // Ends are rounded inwards, so 2.5 gives 3 as its minimum, 2 as its maximum and a width of 0.
    // An open end reaches as far as the span allows from the other end, but not past the bound:
    // ">= 3" with bound 10 and span 2 ends at 5, and "< 2" with bound -100 and span 1000 starts at
    // -100. With both ends open the bounds alone count. A span of IntMax must not overflow when
    // added to the 1 of "> 0". For 3000000000 both ends are held at IntMax, yet the width is 0.
    const std::vector<TCase> cases = {
        {"3", 0, 0, 0, 0, 3, 3, 1},
        {"2.5", 0, 0, 0, 0, 3, 2, 0},
        {"-2.5", 0, 0, 0, 0, -2, -2, 0},
        {"1.5 : 4", 0, 0, 0, 0, 2, 4, 3},
        {"1 : 5", 0, 0, 0, 0, 1, 5, 5},
        {"> 3", 0, 0, 10, 1000, 4, 10, 7},
        {">= 3", 0, 0, 10, 2, 3, 5, 3},
        {"> 3.5", 0, 0, 100, 0, 4, 4, 1},
        {"<= 2", -100, 5, 0, 0, -3, 2, 6},
        {"< 2", -100, 1000, 0, 0, -100, 1, 102},
        {"min : max", -5, 1, 5, 1, -5, 5, 11},
        {"<= -1.5", -10, 100, 0, 0, -10, -2, 9},
        {"-5.5 : -1.5", 0, 0, 0, 0, -5, -2, 4},
        {"7 : 3", 0, 0, 0, 0, 7, 3, 0},
        {"3.2 : 3.8", 0, 0, 0, 0, 4, 3, 0},
        {"> 0", 0, 0, 10, IntMax, 1, 10, 10},
        {"min : max", IntMin, 0, IntMax, 0, IntMin, IntMax, 4294967296LL},
        {"3000000000 : 4000000000", 0, 0, 0, 0, IntMax, IntMax, 0},
        {"2147483640 : 3000000000", 0, 0, 0, 0, 2147483640, IntMax, 8},
        {"3000000000", 0, 0, 0, 0, IntMax, IntMax, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto list = Read(c.code).List;
        ASSERT_EQ(list->Count(), 1);
        // A reference into the list, which must therefore stay alive until the checks are done.
        const TMUVCode& code = *list->Item(0);
        EXPECT_EQ(code.IntWidthMin(c.lowBound, c.lowSpan), c.min);
        EXPECT_EQ(code.IntWidthMax(c.highBound, c.highSpan), c.max);
        EXPECT_EQ(code.IntWidth(c.lowBound, c.lowSpan, c.highBound, c.highSpan), c.width);
    }
}

// A generator whose integer draw is fixed (held below n).
class TFixedRandGen : public TQORRandGen {
public:
    explicit TFixedRandGen(std::int32_t next) : Next_(next) {}
    std::int32_t GetSeed() const override { return 0; }
    void SetSeed(std::int32_t) override {}
    std::int32_t RandomInt(std::int32_t n) override
    {
        LastN = n;
        // Keeps the contract of a draw, a value from 0 to n - 1, even when the fixed number is too
        // large. With n of 0 or less it returns 0.
        return n <= 0 ? 0 : std::min(Next_, n - 1);
    }
    double RandomReal() override { return 0; }
    void Randomize() override {}
    // The n of the latest draw, which lets a test see how many integers the caller counted. The
    // value -1 means that nothing has been drawn yet.
    std::int32_t LastN = -1;

private:
    std::int32_t Next_;
};

TEST(CodeIntegers, RandomCodeWalksTheCountedIntegers)
{
    // Counted integers in order: 1 2 3 | 10 | (2.5 counts none) | 5 6 | 20 ... 22
    auto list = List("1 : 3, 10, 2.5, 5 : 6, >= 20");
    // Open ends need the limits: bound 22 stops ">= 20" at 22, so the codes count 3 + 1 + 0 + 2 +
    // 3 = 9.
    EXPECT_EQ(CodeListIntCount(*list, 0, 0, 22, 100), 9);
    EXPECT_EQ(CodeListIntCount(*list, 0, 0, 22, 1), 8); // ">= 20" reaches 21 only
    // Each pair is a draw and the integer it must lead to. Draw 4 passes the four integers 1, 2, 3
    // and 10 and lands on 5. Draw 8 passes six and lands on the third integer of the last code,
    // 22.
    const std::vector<std::pair<std::int32_t, std::int32_t>> draws = {
        {0, 1}, {2, 3}, {3, 10}, {4, 5}, {5, 6}, {6, 20}, {8, 22}};
    for (const auto& [r, value] : draws) {
        TFixedRandGen gen(r);
        EXPECT_EQ(RandomCodeFromList(*list, 0, 0, 22, 100, gen), value) << "draw " << r;
        EXPECT_EQ(gen.LastN, 9);
    }
    // Nothing to draw from: the lower bound.
    TFixedRandGen gen(0);
    EXPECT_EQ(RandomCodeFromList(TMUVCodeList(), -7, 0, 7, 0, gen), -7);
    // Neither code holds an integer, so this list behaves like the empty one. Read is used because
    // the reversed range reports an error.
    EXPECT_EQ(RandomCodeFromList(*Read("2.5, 7 : 3").List, -7, 0, 7, 0, gen), -7);
    // More integers than one draw of the generator holds.
    EXPECT_EQ(RandomCodeFromList(*List("min : max"), IntMin, 0, IntMax, 0, gen), IntMin);
}

TEST(CodeIntegers, RandomCodesStayInTheList)
{
    TQORRandGenDefault gen(12345);
    // The integers that can be drawn are -3, -2, -1, 4, 8 and 9. The upper end 9.5 must be rounded
    // down, as 10 would lie outside the list.
    auto list = List("-3 : -1, 4, 8 : 9.5");
    for (int i = 0; i < 200; ++i) {
        const std::int32_t v = RandomCodeFromList(*list, 0, 0, 0, 0, gen);
        EXPECT_TRUE(CodeListHasValue(*list, v)) << v;
    }
}

TEST(CodeRandom, ValuesAndListsStayWithinTheirLimits)
{
    TQORRandGenDefault gen(777);
    for (int i = 0; i < 100; ++i) {
        // The limits are passed in reverse order here and in the second call, so the function has
        // to accept them either way round. Open limits are narrowed to plus or minus 2147483647.
        const double v = RandomCodeValue(CodeMax, CodeMin, gen);
        EXPECT_GE(v, -2147483647.0);
        EXPECT_LE(v, 2147483647.0);
        const double w = RandomCodeValue(10, 5, gen);
        EXPECT_GE(w, 5.0);
        EXPECT_LE(w, 10.0);
    }
    struct TCase {
        std::string within;
        double low, high; // every code lies in [low, high]
    };
    const std::vector<TCase> cases = {
        {"1 : 100", 0, 101},
        {"5", 4, 6},
        {"", CodeMin, CodeMax},
        {"> 10", 9, CodeMax},
        {"< -10", CodeMin, -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.within);
        auto source = Read(c.within).List;
        for (int i = 0; i < 100; ++i) {
            auto list = RandomCodeList(*source, gen);
            // A random list has at least one code, even when the source list is empty.
            ASSERT_FALSE(list->Empty());
            for (const TQORObject* item : *list) {
                // The list iterates over its base object type. The cast is valid because its items
                // are codes.
                const auto* code = static_cast<const TMUVCode*>(item);
                EXPECT_GE(code->LowerValue(), c.low) << code->AsUSAString();
                EXPECT_LE(code->UpperValue(), c.high) << code->AsUSAString();
            }
            // Already normalised, and written in a form that reads back.
            auto again = CopyObject(*list);
            const std::string before = CodeListToUSAString(*list);
            // The copy is normalised and the original left alone, so an unchanged text shows that
            // the list was already sorted and merged.
            EXPECT_EQ(Normalized(*again), before);
            // Going through List also requires that the written form reads back without a message,
            // so equal or reversed ends would fail here.
            EXPECT_EQ(CodeListToUSAString(*List(before)), before);
        }
    }
}

} // namespace
