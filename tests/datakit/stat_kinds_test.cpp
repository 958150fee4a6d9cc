/*
 * Checks the statistic kinds against tables of literal answers: identifiers, captions and
 * directions, the texts and masks given for values, and the lists that hold kinds. Loops take each
 * table row through a class object or through an instance made by its CreateStat. KindCases is
 * tied by position to GetStatKindClasses, and MakeCatalogue builds its list in that same order, so
 * the class test and the list view test can both index the table. Language and the media indicator
 * query live outside the kinds, so a scope object or a fixture has to set them before a kind is
 * asked.
 */
#include "datakit/stat_kinds.h"

#include "framework/delphi.h"
#include "framework/kernel.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using TClassFn = const TMUZStatClass& (*)();

// The class answers of every kind as the system documents them.
struct TKindCase {
    // Holds the address of the accessor, not a class object, so filling the table calls no Class
    // function; each one is called only when a test runs.
    TClassFn cls;
    const char* id;
    const char* prefix;
    // Empty when the kind has no old identifier; the positive old-identifier checks are then
    // skipped.
    const char* oldID;
    const char* enuCaption;
    const char* plkCaption;
    const char* shortCaption;
    bool alongRows, alongCols;
    // Null for kinds without a row or column counterpart. Where set, the entries are mutual:
    // pctRow names pctCol and pctCol names pctRow, so transposing twice leads back to the start.
    TClassFn transposed;
    bool summary; // summarizes along the directions it runs along
};

// Row order is part of the expectation: row i must describe the class at index i of
// GetStatKindClasses. A new kind needs its row at the matching position, or the comparisons of all
// later rows shift.
const TKindCase KindCases[] = {
    {&TMUZStatCntA::Class, "cntA", "cnt", "", "Count (actual)", "Liczebność (faktyczna)", "Cnt",
     false, false, nullptr, false},
    {&TMUZStatCntW::Class, "cntW", "cnt", "cnt", "Count (weighted)", "Liczebność (ważona)", "CntW",
     false, false, nullptr, false},
    {&TMUZStatPctLayer::Class, "pctLayer", "pct", "TotPct", "Layer percent", "Procent w warstwie",
     "Layer %", false, false, nullptr, false},
    {&TMUZStatPctRow::Class, "pctRow", "pct", "RowPct", "Row percent", "Procent w wierszach",
     "Row %", true, false, &TMUZStatPctCol::Class, false},
    {&TMUZStatPctCol::Class, "pctCol", "pct", "ColPct", "Column percent", "Procent w kolumnach",
     "Col %", false, true, &TMUZStatPctRow::Class, false},
    {&TMUZStatIndex::Class, "index", "index", "", "Affinity index", "Indeks podobieństwa", "Index",
     true, true, nullptr, false},
    {&TMUZStatEst::Class, "est", "est", "", "Population estimation", "Estymacja populacyjna",
     "Est ('000)", false, false, nullptr, false},
    {&TMUZStatMeanRow::Class, "meanRow", "mean", "", "Row mean", "Średnia w wierszach", "Row Mean",
     true, false, &TMUZStatMeanCol::Class, true},
    {&TMUZStatMeanCol::Class, "meanCol", "mean", "", "Column mean", "Średnia w kolumnach",
     "Col Mean", false, true, &TMUZStatMeanRow::Class, true},
    {&TMUZStatVarianceRow::Class, "varRow", "var", "", "Row variance", "Wariancja w wierszach",
     "Row Var", true, false, &TMUZStatVarianceCol::Class, true},
    {&TMUZStatVarianceCol::Class, "varCol", "var", "", "Column variance", "Wariancja w kolumnach",
     "Col Var", false, true, &TMUZStatVarianceRow::Class, true},
    {&TMUZStatStdDevRow::Class, "stdDevRow", "stdDev", "", "Row standard deviation",
     "Odchylenie standardowe w wierszach", "Row StdDev", true, false, &TMUZStatStdDevCol::Class,
     true},
    {&TMUZStatStdDevCol::Class, "stdDevCol", "stdDev", "", "Column standard deviation",
     "Odchylenie standardowe w kolumnach", "Col StdDev", false, true, &TMUZStatStdDevRow::Class,
     true},
    {&TMUZStatSumRow::Class, "sumRow", "sum", "", "Row sum", "Suma w wierszach", "Row Sum", true,
     false, &TMUZStatSumCol::Class, true},
    {&TMUZStatSumCol::Class, "sumCol", "sum", "", "Column sum", "Suma w kolumnach", "Col Sum", false,
     true, &TMUZStatSumRow::Class, true},
    // Shares run along the other direction than their name.
    {&TMUZStatShareRow::Class, "shareRow", "share", "", "Row share", "Udział w wierszach",
     "Row Share", false, true, &TMUZStatShareCol::Class, true},
    {&TMUZStatShareCol::Class, "shareCol", "share", "", "Column share", "Udział w kolumnach",
     "Col Share", true, false, &TMUZStatShareRow::Class, true},
    {&TMUZStatMediaIndLayer::Class, "indLayer", "ind", "", "Layer indicator", "Wskaźnik w warstwie",
     "Layer Ind", false, false, nullptr, false},
    {&TMUZStatMediaIndRow::Class, "indRow", "ind", "", "Row indicator", "Wskaźnik w wierszach",
     "Row Ind", true, false, &TMUZStatMediaIndCol::Class, false},
    {&TMUZStatMediaIndCol::Class, "indCol", "ind", "", "Column indicator", "Wskaźnik w kolumnach",
     "Col Ind", false, true, &TMUZStatMediaIndRow::Class, false},
};

// The catalogue: one instance of every kind, in catalogue order, owned.
std::unique_ptr<TMUZStatList> MakeCatalogue()
{
    // The list is created as owner, so the instances handed to it live as long as it does. Tests
    // that borrow pointers from the catalogue must keep it alive meanwhile.
    auto list = std::make_unique<TMUZStatList>(true);
    for (const TMUZStatClass* cls : GetStatKindClasses())
        list->AddNew(cls->CreateStat());
    return list;
}

TEST(StatKindClasses, AnswerTheirIdentifiersCaptionsAndDirections)
{
    const auto& classes = GetStatKindClasses();
    // Stops the test on a length mismatch, because the loop below indexes KindCases by the
    // position in the class list and could otherwise read past its end.
    ASSERT_EQ(classes.size(), std::size(KindCases));
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const TKindCase& k = KindCases[i];
        const TMUZStatClass& cls = k.cls();
        SCOPED_TRACE(k.id);
        // Compares addresses, which works because Class returns a reference to the same object
        // that the class list points to.
        EXPECT_EQ(classes[i], &cls) << "catalogue order";
        EXPECT_FALSE(cls.IsAbstract());
        EXPECT_FALSE(cls.IsHidden());
        EXPECT_EQ(cls.GetID(), k.id);
        EXPECT_EQ(cls.IDPrefix(), k.prefix);
        EXPECT_EQ(cls.GetShortCaption(), k.shortCaption);
        EXPECT_EQ(cls.GetDisplayShortCaption(), k.shortCaption);
        EXPECT_EQ(cls.IsAlong(MUZDirRows), k.alongRows);
        EXPECT_EQ(cls.IsAlong(MUZDirCols), k.alongCols);
        // 2 is neither of the two directions. Even the index kind, which runs along both rows and
        // columns, must answer false for it.
        EXPECT_FALSE(cls.IsAlong(2));
        // Both conditions are needed. pctRow runs along rows but does not summarize, so it expects
        // false; shareRow summarizes but runs along columns, so it expects false here and true for
        // columns on the next line.
        EXPECT_EQ(cls.SummarizesAlong(MUZDirRows), k.summary && k.alongRows);
        EXPECT_EQ(cls.SummarizesAlong(MUZDirCols), k.summary && k.alongCols);
        EXPECT_EQ(cls.GetTransposedClass(), k.transposed ? &k.transposed() : nullptr);
        // Old identifiers match in any letter case: for pctRow both "RowPct" and "ROWPCT" are
        // accepted. The guard keeps kinds without one out, since an empty text must never match,
        // as checked right after.
        if (*k.oldID) {
            EXPECT_TRUE(cls.MatchesOldID(k.oldID));
            EXPECT_TRUE(cls.MatchesOldID(UpperCase(k.oldID)));
        }
        EXPECT_FALSE(cls.MatchesOldID(""));
        // The current identifier does not count as an old one, not even for cntW, whose old
        // identifier "cnt" differs from it by a single letter. Finding a kind by either identifier
        // is the job of the list's FindByID.
        EXPECT_FALSE(cls.MatchesOldID(k.id));
        {
            // The block limits the English setting to these checks, so that it ends before the
            // Polish one is made.
            ScopedLanguage language(LangENU);
            EXPECT_EQ(cls.GetCaption(), k.enuCaption);
            EXPECT_EQ(cls.GetDisplayCaption(), k.enuCaption);
            EXPECT_EQ(cls.GetDescription().find('<'), std::string::npos);
            EXPECT_NE(cls.GetDescription(), "");
        }
        {
            ScopedLanguage language(LangPLK);
            EXPECT_EQ(cls.GetCaption(), k.plkCaption);
        }
        // An instance answers through its class and copies into the same class.
        std::unique_ptr<TMUZStat> stat = cls.CreateStat();
        // A fatal check, because the following lines dereference the pointer.
        ASSERT_TRUE(stat);
        EXPECT_EQ(&stat->ClassType(), &cls);
        EXPECT_EQ(stat->GetID(), k.id);
        std::unique_ptr<TMUZStat> copy = CopyObject(*stat);
        ASSERT_TRUE(copy);
        EXPECT_EQ(&copy->ClassType(), &cls);
    }
}

TEST(StatKindClasses, FamiliesAreAbstractAndHoldTheirKinds)
{
    struct Case {
        TClassFn family;
        const char* prefix;
        // Must be listed in catalogue order, since the collected members are compared as a
        // sequence and not as a set. Stays empty for the root class, which is checked by count
        // instead.
        std::vector<const char*> ids;
    };
    const Case cases[] = {
        {&TMUZStat::Class, "", {}},
        {&TMUZStatCnt::Class, "cnt", {"cntA", "cntW"}},
        {&TMUZStatPct::Class, "pct", {"pctLayer", "pctRow", "pctCol"}},
        {&TMUZStatSummary::Class, "",
         {"meanRow", "meanCol", "varRow", "varCol", "stdDevRow", "stdDevCol", "sumRow", "sumCol",
          "shareRow", "shareCol"}},
        {&TMUZStatShare::Class, "share", {"shareRow", "shareCol"}},
        {&TMUZStatMedia::Class, "", {"indLayer", "indRow", "indCol"}},
        {&TMUZStatMediaInd::Class, "ind", {"indLayer", "indRow", "indCol"}},
        {&TMUZStatDistribution::Class, "",
         {"cntA", "cntW", "pctLayer", "pctRow", "pctCol", "index", "est", "indLayer", "indRow",
          "indCol"}},
    };
    for (const Case& c : cases) {
        const TMUZStatClass& family = c.family();
        SCOPED_TRACE(family.Name);
        EXPECT_TRUE(family.IsAbstract());
        // An abstract class answers CreateStat with an empty pointer instead of throwing, so
        // callers going through arbitrary classes have to test the result.
        EXPECT_FALSE(family.CreateStat());
        EXPECT_EQ(family.IDPrefix(), c.prefix);
        // Membership is derived by asking each catalogue class whether it inherits from the
        // family, so a kind can appear under several families: indRow is found under
        // TMUZStatMedia, TMUZStatMediaInd and TMUZStatDistribution.
        std::vector<std::string> members;
        for (const TMUZStatClass* cls : GetStatKindClasses())
            if (cls->InheritsFrom(&family))
                members.push_back(cls->GetID());
        // Every kind inherits from the root, so the expected number is the size of the catalogue
        // and needs no list of identifiers.
        if (&family == &TMUZStat::Class())
            EXPECT_EQ(members.size(), GetStatKindClasses().size());
        else
            EXPECT_EQ(members, std::vector<std::string>(c.ids.begin(), c.ids.end()));
    }
}

TEST(StatKindClasses, MediaDescriptionsHaveTwoParagraphsPerLanguage)
{
    ScopedLanguage language(LangENU);
    // Compared as a whole, so the CR LF line ends and the blank line between the two paragraphs
    // are part of the expected text.
    EXPECT_EQ(TMUZStatMediaIndRow::Class().GetDescription(),
              "Percent indicators:\r\n"
              "Number of respondents in a cell defined by conditions in layers, rows and columns "
              "shown as the percent of respondents defined by conditions in layers and rows.\r\n"
              "\r\n"
              "Summary indicators:\r\n"
              "The indicator's value for respondents defined by conditions in layers, rows and "
              "columns (equal to layer indicator).");
    const std::string layer = TMUZStatMediaIndLayer::Class().GetDescription();
    EXPECT_NE(layer.find("conditions in layers.\r\n\r\nSummary"), std::string::npos) << layer;
    // 12 is the length of "and columns.". Ending there shows that the layer text lacks the closing
    // remark "(equal to layer indicator)" that the row text carries, as it would refer to itself.
    EXPECT_EQ(layer.substr(layer.size() - 12), "and columns.") << layer;
    const std::string col = TMUZStatMediaIndCol::Class().GetDescription();
    EXPECT_NE(col.find("in layers and columns.\r\n\r\n"), std::string::npos) << col;

    // Nested inside the English scope, which is still alive. Locals are destroyed in reverse
    // order, so the Polish scope ends first.
    ScopedLanguage polish(LangPLK);
    const std::string plk = TMUZStatMediaIndCol::Class().GetDescription();
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" check.
    EXPECT_EQ(plk.rfind("Wskaźniki procentowe:\r\n", 0), 0u) << plk;
    EXPECT_NE(plk.find("w warstwach i kolumnach.\r\n\r\nWskaźniki podsumowujące:\r\n"),
              std::string::npos)
        << plk;
    EXPECT_NE(plk.find("(tożsama ze wskaźnikiem w warstwie)."), std::string::npos) << plk;
}

// ---- undefined values ----

std::uint64_t Bits(double value)
{
    // Copying the bytes gives the exact representation without breaking aliasing rules. Comparing
    // the doubles themselves would not pin the pattern down to the last bit in the test's own
    // terms.
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(UndefinedValues, MarkersHaveTheirBitPatternsAndTexts)
{
    EXPECT_EQ(Bits(MUZMissingValue), 0xFFEE42D130773B76ull);
    EXPECT_EQ(Bits(MUZEmptyValue), 0xFFEC7B29BC790DF7ull);
    EXPECT_EQ(Bits(MUZUndefinedValue), 0xFFEC7B2891D41953ull);

    struct Case {
        double value;
        bool defined;
        const char* text; // for markers
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Markers are singled out exactly and not by size. -1.6000085e308 lies between the undefined
    // marker, about -1.600008e308, and the empty marker, about -1.600009e308, yet is an ordinary
    // value. 1.7e308 has about the magnitude of the missing marker but the opposite sign. The open
    // range limits and the infinities are defined as well.
    const Case cases[] = {
        {MUZMissingValue, false, "--"},
        {MUZEmptyValue, false, ""},
        {MUZUndefinedValue, false, "!DEF"},
        {MUZOpenRangeMin, true, nullptr},
        {MUZOpenRangeMax, true, nullptr},
        {inf, true, nullptr},
        {-inf, true, nullptr},
        {0.0, true, nullptr},
        {-1.6000085e308, true, nullptr},
        {1.7e308, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(IsDefinedValue(c.value), c.defined);
        // A preset text reveals whether the call wrote to it: for defined values it must stay as
        // it was. The empty marker yields an empty text together with true, so callers must go by
        // the return value and not by the text.
        std::string text = "untouched";
        EXPECT_EQ(GetUndefinedValueText(c.value, text), !c.defined);
        EXPECT_EQ(text, c.defined ? "untouched" : c.text);
    }
    // The three markers are finite numbers and NaN compares equal to nothing, so NaN passes as a
    // defined value.
    EXPECT_TRUE(IsDefinedValue(std::nan("")));
}

// ---- formatting ----

// Binds a media indicator into media kinds for a test: the indicator is only an address that
// the installed query recognises, never read.
class MediaIndFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The query captures this fixture, so it must not stay installed after the fixture is
        // gone; TearDown replaces it with an empty one. Indicators are told apart by address
        // alone.
        SetMediaIndStatQuery([this](const TMUZMediaInd& ind, int decimals) {
            TMUZMediaIndStatAnswers a;
            a.DisplayFormat = MUZDecimalsFormat(decimals);
            if (&ind == Pct()) {
                a.PctCalcs = a.ShowsPctSign = true;
            } else if (&ind == GI()) {
                // Replaces the format built from the requested decimals, so for this indicator the
                // number of decimals has no effect: the format has thousands separators and no
                // decimals.
                a.DisplayFormat = "%1.0n";
                a.PctCalcs = true; // shown in thousands even so
                a.InThousands = true;
            } else if (&ind == Mean()) {
                a.Means = true;
            } else if (&ind == Grp()) {
                a.PctCalcs = true; // a percentage of the population shown without the sign
            }
            // Counts the calls, which lets a test prove that kinds without an indicator never ask.
            ++Queries;
            return a;
        });
    }
    void TearDown() override { SetMediaIndStatQuery({}); }

    const TMUZMediaInd* Pct() const { return Ind(0); }
    const TMUZMediaInd* GI() const { return Ind(1); }
    const TMUZMediaInd* Mean() const { return Ind(2); }
    const TMUZMediaInd* Grp() const { return Ind(3); }
    const TMUZMediaInd* Ind(int i) const
    {
        // The result may be compared and passed on but never dereferenced, since no TMUZMediaInd
        // object exists at that address.
        return reinterpret_cast<const TMUZMediaInd*>(&Storage_[i]);
    }

    int Queries = 0;

private:
    // One element for each of the four indicators, which gives them distinct addresses. A further
    // indicator needs a further element, because Ind does not check its index.
    alignas(16) std::uint64_t Storage_[4] = {};
};

TEST(StatFormat, KindsFormatScaleAndMaskTheirValues)
{
    TFormatSettings en; // "," thousands, "." decimals
    TFormatSettings pl;
    pl.ThousandSeparator = ' ';
    pl.DecimalSeparator = ',';
    struct Case {
        TClassFn cls;
        const TFormatSettings* fs;
        // Counts, estimates and the index have a fixed format and ignore this, so -1 and 3 alike
        // give no decimals there.
        int decimals;
        double value;
        const char* formatted; // FormatValue
        const char* display;   // FormatCellValue mode 0
        const char* displayPct; // mode 0 with the percent sign asked for
        const char* displayRaw; // mode 0, raw
        const char* raw;        // mode 1
        const char* mask;       // GetNumberMask
        bool isPct, isMean;
    };
    // An estimate is divided by 1000: 12345.6 becomes 12.3456 and shows as "12". A percentage is
    // multiplied by 100: 0.1234 becomes 12.34 and shows as "12.3". Raw display keeps the scaled
    // value unrounded. Raw mode gives 12.3456 for the estimate but leaves the percentage at
    // 0.1234, since the "%" in its mask multiplies by 100 again. Halves round away from zero: 2.25
    // gives "2,3" and 12.5 gives "13".
    const Case cases[] = {
        {&TMUZStatCntA::Class, &en, -1, 12345.6, "12,346", "12346", "12346", "12345.6", "12345.6",
         "#,##0", false, false},
        {&TMUZStatCntW::Class, &pl, 3, 1234567.25, "1 234 567", "1234567", "1234567", "1234567,25",
         "1234567,25", "# ##0", false, false},
        {&TMUZStatEst::Class, &en, -1, 12345.6, "12", "12", "12", "12.3456", "12.3456", "#,##0",
         false, false},
        {&TMUZStatEst::Class, &en, -1, 1234567890.0, "1,234,568", "1234568", "1234568",
         "1234567.89", "1234567.89", "#,##0", false, false},
        {&TMUZStatIndex::Class, &en, 2, 123.4, "123", "123", "123", "123.4", "123.4", "0", false,
         false},
        {&TMUZStatPctRow::Class, &en, 1, 0.1234, "12.3", "12.3", "12.3%", "12.34", "0.1234",
         "0.0%", true, false},
        {&TMUZStatPctCol::Class, &pl, 2, 0.5, "50,00", "50,00", "50,00%", "50", "0,5", "0,00%",
         true, false},
        {&TMUZStatPctLayer::Class, &en, 0, 1.0, "100", "100", "100%", "100", "1", "0%", true,
         false},
        {&TMUZStatMeanRow::Class, &en, 2, 1234.5678, "1234.57", "1234.57", "1234.57", "1234.5678",
         "1234.5678", "0.00", false, true},
        {&TMUZStatVarianceCol::Class, &pl, 1, 2.25, "2,3", "2,3", "2,3", "2,25", "2,25", "0,0",
         false, true},
        {&TMUZStatStdDevRow::Class, &en, 0, 7.5, "8", "8", "8", "7.5", "7.5", "0", false, true},
        {&TMUZStatSumCol::Class, &en, 3, 1234567.0, "1234567.000", "1234567.000", "1234567.000",
         "1234567", "1234567", "0.000", false, true},
        // Only the one digit after the point counts for the mask.
        {&TMUZStatSumRow::Class, &en, 12, 0.5, "0.500000000000", "0.500000000000",
         "0.500000000000", "0.5", "0.5", "0.0", false, true},
        {&TMUZStatShareRow::Class, &en, 1, 0.25, "25.0", "25.0", "25.0%", "25", "0.25", "0.0%",
         true, true},
        {&TMUZStatShareCol::Class, &pl, 0, 0.125, "13", "13", "13%", "12,5", "0,125", "0%", true,
         true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TMUZStat> stat = c.cls().CreateStat();
        SCOPED_TRACE(stat->GetID() + " " + std::to_string(c.value));
        const TFormatSettings& fs = *c.fs;
        EXPECT_EQ(stat->FormatValue(fs, c.decimals, c.value), c.formatted);
        // Cell text drops the thousands separators that FormatValue writes: 12345.6 as a count is
        // "12,346" there and "12346" here. The decimal separator still follows the settings.
        EXPECT_EQ(stat->FormatCellValue(fs, MUZCellTextDisplay, c.value, c.decimals, false, false),
                  c.display);
        EXPECT_EQ(stat->FormatCellValue(fs, MUZCellTextDisplay, c.value, c.decimals, false, true),
                  c.displayPct);
        EXPECT_EQ(stat->FormatCellValue(fs, MUZCellTextDisplay, c.value, c.decimals, true, false),
                  c.displayRaw);
        // Asks for the percent sign on purpose: raw mode must ignore the request and return the
        // bare number.
        EXPECT_EQ(stat->FormatCellValue(fs, MUZCellTextRaw, c.value, c.decimals, false, true),
                  c.raw);
        // An unknown mode yields an empty text for an ordinary value. Markers are handled earlier
        // and keep their text even in this mode.
        EXPECT_EQ(stat->FormatCellValue(fs, 2, c.value, c.decimals, false, false), "");
        EXPECT_EQ(stat->GetNumberMask(fs, c.decimals), c.mask);
        EXPECT_EQ(stat->IsPct(), c.isPct);
        EXPECT_EQ(stat->ShowsPctSign(), c.isPct);
        // True for the summary kinds as a group, so sums, variances, standard deviations and
        // shares answer true as well, not just the two means.
        EXPECT_EQ(stat->IsMean(), c.isMean);
    }
}

// The marker check has to come before scaling. Multiplied by 100, a marker such as the missing
// value overflows to infinity, and divided by 1000 it becomes a common number; either way it would
// no longer be recognised.
TEST_F(MediaIndFixture, EveryKindShowsTheMarkersInEveryModeBeforeScaling)
{
    const TFormatSettings fs;
    struct Marker {
        double value;
        const char* text;
    };
    const Marker markers[] = {
        {MUZMissingValue, "--"}, {MUZEmptyValue, ""}, {MUZUndefinedValue, "!DEF"}};
    for (const TMUZStatClass* cls : GetStatKindClasses()) {
        // The cast gives the braced list a single element type, which the loop needs to deduce it.
        // Media kinds run three times, unbound and with two indicators that scale differently;
        // other kinds run once, for the null entry.
        for (const TMUZMediaInd* ind : {static_cast<const TMUZMediaInd*>(nullptr), Pct(), GI()}) {
            std::unique_ptr<TMUZStat> stat = cls->CreateStat();
            if (auto* media = dynamic_cast<TMUZStatMedia*>(stat.get()))
                media->SetMediaInd(ind);
            else if (ind)
                continue;
            for (const Marker& m : markers) {
                SCOPED_TRACE(stat->GetID() + " -> " + m.text);
                EXPECT_EQ(stat->FormatValue(fs, 1, m.value), m.text);
                for (int mode : {0, 1, 2})
                    for (bool raw : {false, true})
                        EXPECT_EQ(stat->FormatCellValue(fs, mode, m.value, -1, raw, true), m.text);
            }
        }
    }
}

TEST_F(MediaIndFixture, MediaKindsWithoutIndicatorAreNotDefined)
{
    const TFormatSettings fs;
    for (TClassFn cls : {&TMUZStatMediaIndLayer::Class, &TMUZStatMediaIndRow::Class,
                         &TMUZStatMediaIndCol::Class}) {
        std::unique_ptr<TMUZStat> stat = cls().CreateStat();
        SCOPED_TRACE(stat->GetID());
        // Without an indicator there is no format to derive, so the formats and the texts of
        // ordinary values both become "!DEF", the same text as that of the undefined marker.
        EXPECT_EQ(stat->GetFormat(1), "!DEF");
        EXPECT_EQ(stat->GetValueFormat(1, false, true), "!DEF");
        EXPECT_EQ(stat->GetRawFormat(), "!DEF");
        EXPECT_EQ(stat->FormatValue(fs, 1, 0.5), "!DEF");
        EXPECT_EQ(stat->FormatCellValue(fs, MUZCellTextDisplay, 0.5, 1, false, true), "!DEF");
        EXPECT_EQ(stat->FormatCellValue(fs, MUZCellTextRaw, 0.5, 1, false, true), "!DEF");
        EXPECT_EQ(stat->GetNumberMask(fs, 1), "");
        EXPECT_FALSE(stat->IsPct());
        EXPECT_FALSE(stat->ShowsPctSign());
        EXPECT_FALSE(stat->IsMean());
        double value = 0.5;
        // Scaling has to leave the value alone when no indicator says how to scale it.
        stat->ScaleValue(value);
        EXPECT_EQ(value, 0.5);
    }
    // The query takes its indicator by reference, so an unbound kind must answer by itself and
    // never call it.
    EXPECT_EQ(Queries, 0);
}

TEST_F(MediaIndFixture, MediaKindsAnswerFromTheBoundIndicator)
{
    const TFormatSettings fs;
    struct Case {
        const TMUZMediaInd* ind;
        double value;
        int decimals;
        const char* formatted;
        const char* displayPct;
        const char* raw;
        const char* mask;
        bool isPct, showsPct, isMean;
    };
    // Being a percentage and showing the sign are separate answers. Grp scales 1.5199 to 151.99
    // and shows "152.0" without a sign although one is asked for. GI also counts as a percentage,
    // but is divided by 1000 and not multiplied by 100.
    const Case cases[] = {
        // Raw output of a percentage shown with its sign stays a fraction, which the "%" of
        // its mask shows as the percentage.
        {Pct(), 0.1234, 1, "12.3", "12.3%", "0.1234", "0.0%", true, true, false},
        // Shown in thousands before the percentage rule; without a "%" in its mask the raw
        // value is scaled as shown, so that a worksheet shows the grid's figure.
        {GI(), 12345.6, 1, "12", "12", "12.3456", "#,##0", true, false, false},
        {Grp(), 1.5199, 1, "152.0", "152.0", "151.99", "0.0", true, false, false},
        {Mean(), 2.25, 1, "2.3", "2.3", "2.25", "0.0", false, false, true},
    };
    for (const Case& c : cases) {
        TMUZStatMediaIndCol stat;
        stat.SetMediaInd(c.ind);
        SCOPED_TRACE(c.formatted);
        EXPECT_EQ(stat.FormatValue(fs, c.decimals, c.value), c.formatted);
        EXPECT_EQ(stat.FormatCellValue(fs, MUZCellTextDisplay, c.value, c.decimals, false, true),
                  c.displayPct);
        EXPECT_EQ(stat.GetNumberMask(fs, c.decimals), c.mask);
        EXPECT_EQ(stat.IsPct(), c.isPct);
        EXPECT_EQ(stat.ShowsPctSign(), c.showsPct);
        EXPECT_EQ(stat.IsMean(), c.isMean);
        EXPECT_EQ(stat.FormatCellValue(fs, MUZCellTextRaw, c.value, c.decimals, false, true),
                  c.raw);
    }
}

TEST_F(MediaIndFixture, MediaCopiesKeepTheBoundIndicator)
{
    TMUZStatMediaIndRow stat;
    stat.SetMediaInd(Pct());
    std::unique_ptr<TMUZStatMediaIndRow> copy = CopyObject(stat);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->MediaInd(), Pct());
    // Unbinding the source must not reach the copy. Each holds its own pointer, while the
    // indicator itself is shared and not duplicated.
    stat.SetMediaInd(nullptr);
    EXPECT_EQ(copy->MediaInd(), Pct());
}

// ---- lists ----

TEST(StatList, FindByIDPrefersIdentifiersThenOldIdentifiers)
{
    const std::unique_ptr<TMUZStatList> catalogue = MakeCatalogue();
    struct Case {
        const char* text;
        const char* id; // nullptr: not found
    };
    // Case is ignored, but the text must match in full: "cntW " with its trailing blank fails, and
    // so do "pct" and "ind", which are only prefixes. "cnt" succeeds because it is the old
    // identifier of cntW. The empty text finds nothing, although many kinds have no old
    // identifier.
    const Case cases[] = {
        {"CNT", "cntW"},        {"cnt", "cntW"},         {"rowpct", "pctRow"},
        {"PCTROW", "pctRow"},   {"TotPct", "pctLayer"},  {"colPCT", "pctCol"},
        {"indlayer", "indLayer"}, {"SHARECOL", "shareCol"}, {"pct", nullptr},
        {"", nullptr},          {"cntW ", nullptr},       {"ind", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TMUZStat* found = catalogue->FindByID(c.text);
        if (!c.id) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetID(), c.id);
    }
}

TEST(StatList, FindByClassCountsOnlyTheExactClass)
{
    const std::unique_ptr<TMUZStatList> catalogue = MakeCatalogue();
    // The catalogue holds descendants of each of these families, yet none counts as a match, so
    // FindByClass cannot be used to ask for "some percentage kind".
    for (TClassFn family : {&TMUZStat::Class, &TMUZStatPct::Class, &TMUZStatSummary::Class,
                            &TMUZStatMediaInd::Class})
        EXPECT_EQ(catalogue->FindByClass(family()), nullptr) << family().Name;
    for (const TMUZStatClass* cls : GetStatKindClasses()) {
        TMUZStat* found = catalogue->FindByClass(*cls);
        ASSERT_NE(found, nullptr) << cls->Name;
        EXPECT_EQ(&found->ClassType(), cls);
    }
    EXPECT_EQ(TMUZStatList().FindByClass(TMUZStatPctRow::Class()), nullptr);
}

TEST(StatList, DeleteByIDRemovesAndFreesOnlyWhatItOwns)
{
    std::unique_ptr<TMUZStatList> catalogue = MakeCatalogue();
    TMUZStatList selection(false);
    // The selection only borrows these pointers from the catalogue.
    selection.AddRef(catalogue->FindByID("pctRow"));
    selection.AddRef(catalogue->FindByID("sumCol"));

    selection.DeleteByID("ROWPCT"); // found by its old identifier; the catalogue keeps it
    ASSERT_EQ(selection.Count(), 1);
    EXPECT_EQ(selection.GetItem(0)->GetID(), "sumCol");
    EXPECT_NE(catalogue->FindByID("pctRow"), nullptr);

    const int count = catalogue->Count();
    // Deleting from the owning list also frees the objects. The selection still holds the pointer
    // to sumCol, so it must not be read from here on.
    for (const char* id : {"sumRow", "sumCol", "shareRow", "shareCol"})
        catalogue->DeleteByID(id);
    // An unknown identifier is ignored without an error, which is why the count below falls by
    // exactly four.
    catalogue->DeleteByID("nothing");
    EXPECT_EQ(catalogue->Count(), count - 4);
    EXPECT_EQ(catalogue->FindByID("shareRow"), nullptr);
}

TEST(StatList, AllAlongAsksEveryKind)
{
    const std::unique_ptr<TMUZStatList> catalogue = MakeCatalogue();
    struct Case {
        std::vector<const char*> ids;
        TMUZStatDirection dir;
        bool all;
    };
    // An empty selection answers true for either direction, as no kind objects. shareCol passes
    // for rows because shares run across their name, and index passes for both. One pctLayer,
    // which runs along neither, turns the answer to false.
    const Case cases[] = {
        {{}, MUZDirRows, true},
        {{}, MUZDirCols, true},
        {{"pctRow", "shareCol"}, MUZDirRows, true},
        {{"pctRow", "shareCol", "index"}, MUZDirRows, true},
        {{"pctRow", "shareCol", "index", "pctLayer"}, MUZDirRows, false},
        {{"pctRow", "shareCol"}, MUZDirCols, false},
        {{"pctCol", "shareRow", "meanCol", "indCol"}, MUZDirCols, true},
        {{"pctCol"}, 2, false},
    };
    for (const Case& c : cases) {
        // A fresh, non-owning selection for each case, so nothing carries over and its destruction
        // leaves the catalogue's kinds intact.
        TMUZStatList selection(false);
        for (const char* id : c.ids)
            selection.AddRef(catalogue->FindByID(id));
        EXPECT_EQ(selection.AllAlong(c.dir), c.all)
            << c.ids.size() << " kinds, direction " << int(c.dir);
    }
}

TEST(StatList, FillListViewShowsCaptionsShortCaptionsAndKinds)
{
    struct Sink : TMUZStatListViewSink {
        struct Item {
            std::string caption, shortCaption;
            TMUZStat* data;
        };
        std::vector<Item> items;
        void AddItem(const std::string& caption, const std::string& shortCaption,
                     TMUZStat* data) override
        {
            items.push_back({caption, shortCaption, data});
        }
    };
    // Set before the list is filled, because the sink receives finished caption texts in the
    // language current at that moment.
    ScopedLanguage language(LangENU);
    const std::unique_ptr<TMUZStatList> catalogue = MakeCatalogue();
    Sink sink;
    catalogue->FillListView(sink);
    ASSERT_EQ(sink.items.size(), static_cast<std::size_t>(catalogue->Count()));
    for (int i = 0; i < catalogue->Count(); ++i) {
        // The sink gets the list's own pointer and not a copy, so an entry of the view is valid
        // only while the list keeps that kind.
        EXPECT_EQ(sink.items[i].data, catalogue->GetItem(i));
        EXPECT_EQ(sink.items[i].caption, KindCases[i].enuCaption);
        EXPECT_EQ(sink.items[i].shortCaption, KindCases[i].shortCaption);
    }
}

TEST(StatList, ItemsThatAreNoKindAreRejectedAndCopiesKeepTheListClass)
{
    TMUZStatList list(true);
    list.AddNew(std::make_unique<TMUZStatCntW>());
    // The list accepts any object on Add; the type is checked only on access, so the error appears
    // when the item is read.
    list.Add(std::make_unique<TQORObjectList>());
    EXPECT_EQ(list.GetItem(0)->GetID(), "cntW");
    EXPECT_THROW(list.GetItem(1), EQORException);
    // "x" does not match the first item, so the search goes on to the foreign object and throws
    // instead of returning null.
    EXPECT_THROW(list.FindByID("x"), EQORException);
    // An index past the end raises a different exception from an item of the wrong type, and
    // callers can tell the two apart.
    EXPECT_THROW(list.GetItem(2), std::out_of_range);

    const std::unique_ptr<TMUZStatList> catalogue = MakeCatalogue();
    std::unique_ptr<TMUZStatList> copy = CopyObject(*catalogue);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->OwnsObjects());
    ASSERT_EQ(copy->Count(), catalogue->Count());
    for (int i = 0; i < copy->Count(); ++i) {
        // Both lists own their items, so the copy needs instances of its own; shared ones would be
        // freed twice.
        EXPECT_NE(copy->GetItem(i), catalogue->GetItem(i));
        EXPECT_EQ(&copy->GetItem(i)->ClassType(), &catalogue->GetItem(i)->ClassType());
    }
}

} // namespace
