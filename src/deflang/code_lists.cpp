/*
 * Handles lists of numeric codes, each a single value or a range that may be open at either end:
 * reads them from a definition, writes them as text or query conditions, tests, merges and draws
 * from them. ReadCodeList appends what ReadOneCode builds, and the list routines work through the
 * methods of TMUVCode. CodeMin and CodeMax mark an open end; FormatCodeValue turns them into an
 * empty text, which tells the range texts to write a one-sided form. NormalizeCodeList changes its
 * list in place, and CodeListsEqual and RandomCodeList depend on it.
 */
#include "deflang/code_lists.h"

#include "deflang/def_scanner.h"
#include "framework/delphi.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Int32Low = static_cast<double>(std::numeric_limits<std::int32_t>::min());
constexpr double Int32High = static_cast<double>(std::numeric_limits<std::int32_t>::max());

bool IsIntegral(double v)
{
    return std::isfinite(v) && v == std::trunc(v);
}

bool IsOpenEnd(double v)
{
    return v == CodeMin || v == CodeMax;
}

// An integer-valued double held to the 32-bit range (NaN gives the lower limit).
std::int32_t ClampToInt32(double v)
{
    // Written as a negated comparison so that NaN, for which every ordering comparison is false,
    // lands here; casting NaN or a value far outside the range would be undefined.
    if (!(v > Int32Low))
        return std::numeric_limits<std::int32_t>::min();
    if (v >= Int32High)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

const TFormatSettings& USASettings()
{
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.DecimalSeparator = '.';
        s.ThousandSeparator = ',';
        return s;
    }();
    return settings;
}

// The one-sided text of a range with one open end: "> a", ">= a", "< b" or "<= b".
std::string OneSidedText(const std::string& low, const std::string& high, bool exclLow, bool exclHigh)
{
    if (!low.empty())
        return (exclLow ? "> " : ">= ") + low;
    return (exclHigh ? "< " : "<= ") + high;
}

bool Coin(TQORRandGen& gen)
{
    return gen.RandomInt(2) == 1;
}

// A random value between b and a rounded to an integer. RandomCodeValue only caps a from
// above and b from below, so a list open below with a finite top asks for a value far below
// the 32-bit range; it is held at the range's limits before rounding.
double RandomCodeInteger(double a, double b, TQORRandGen& gen)
{
    const double v = std::clamp(RandomCodeValue(a, b, gen), -Int32High, Int32High);
    return static_cast<double>(Round(v));
}

} // namespace

std::string FormatCodeValue(double value, const TFormatSettings& settings)
{
    if (IsOpenEnd(value))
        return "";
    return Format("%g", {value}, settings);
}

std::string FormatCodeValueUSA(double value)
{
    return FormatCodeValue(value, USASettings());
}

// ---------------------------------------------------------------------------------------
// TMUVCode

std::string TMUVCode::AsString() const
{
    return AsString(GetLangManager().FormatSettings());
}

std::int64_t TMUVCode::IntWidth(std::int32_t lowBound, std::int32_t lowSpan, std::int32_t highBound,
                                std::int32_t highSpan) const
{
    // For "> 3" with highBound 100 and highSpan 5, lo is 4 and hi is min(100, 4 + 5) = 9, which
    // makes 6 integers: the first one and a span of 5 beyond it.
    const double lo = IntMinExact(lowBound, lowSpan);
    const double hi = IntMaxExact(highBound, highSpan);
    // Integers outside the 32-bit range are not counted, so that every counted integer can
    // be handed out by RandomCodeFromList.
    if (!(hi >= lo) || lo > Int32High || hi < Int32Low)
        return 0;
    return static_cast<std::int64_t>(ClampToInt32(hi)) - ClampToInt32(lo) + 1;
}

std::int32_t TMUVCode::IntWidthMax(std::int32_t highBound, std::int32_t span) const
{
    return ClampToInt32(IntMaxExact(highBound, span));
}

std::int32_t TMUVCode::IntWidthMin(std::int32_t lowBound, std::int32_t span) const
{
    return ClampToInt32(IntMinExact(lowBound, span));
}

// ---------------------------------------------------------------------------------------
// TMUVCodeSingle

std::unique_ptr<TQORObject> TMUVCodeSingle::CreateCopy() const
{
    return std::make_unique<TMUVCodeSingle>(Value);
}

std::string TMUVCodeSingle::AsString(const TFormatSettings& settings) const
{
    return FormatCodeValue(Value, settings);
}

std::string TMUVCodeSingle::AsUSAString() const
{
    return FormatCodeValueUSA(Value);
}

std::string TMUVCodeSingle::AsUSAText() const
{
    return AsUSAString();
}

bool TMUVCodeSingle::Equals(const TMUVCode& code) const
{
    const auto* other = dynamic_cast<const TMUVCodeSingle*>(&code);
    return other && other->Value == Value;
}

std::string TMUVCodeSingle::GetQueryStr(const std::string& fieldName) const
{
    return fieldName + " = " + FormatCodeValueUSA(Value);
}

bool TMUVCodeSingle::InRange(double value) const
{
    return value == Value;
}

std::int64_t TMUVCodeSingle::IntWidth(std::int32_t, std::int32_t, std::int32_t, std::int32_t) const
{
    // The bounds play no part for a single: 7 counts as one integer even with a highBound of 5. A
    // fraction or a value beyond 32 bits counts as none, so RandomCodeFromList cannot pick it.
    return IsIntegral(Value) && Value >= Int32Low && Value <= Int32High ? 1 : 0;
}

bool TMUVCodeSingle::IsInt() const
{
    return IsIntegral(Value);
}

double TMUVCodeSingle::IntMaxExact(std::int32_t, std::int32_t) const
{
    return std::trunc(Value);
}

double TMUVCodeSingle::IntMinExact(std::int32_t, std::int32_t) const
{
    return IsIntegral(Value) ? Value : std::ceil(Value);
}

// ---------------------------------------------------------------------------------------
// TMUVCodeRange

std::unique_ptr<TQORObject> TMUVCodeRange::CreateCopy() const
{
    return std::make_unique<TMUVCodeRange>(Low, High, ExclLow, ExclHigh);
}

std::string TMUVCodeRange::AsString(const TFormatSettings& settings) const
{
    if (IsLowOpen() && IsHighOpen())
        return "min : max";
    const std::string a = FormatCodeValue(Low, settings);
    const std::string b = FormatCodeValue(High, settings);
    if (!a.empty() && !b.empty())
        return a + " : " + b;
    return OneSidedText(a, b, ExclLow, ExclHigh);
}

std::string TMUVCodeRange::AsUSAString() const
{
    return AsString(USASettings());
}

std::string TMUVCodeRange::AsUSAText() const
{
    return (IsLowOpen() ? std::string("min") : FormatCodeValueUSA(Low)) + ":" +
           (IsHighOpen() ? std::string("max") : FormatCodeValueUSA(High));
}

bool TMUVCodeRange::Equals(const TMUVCode& code) const
{
    const auto* other = dynamic_cast<const TMUVCodeRange*>(&code);
    return other && other->Low == Low && other->High == High && other->ExclLow == ExclLow &&
           other->ExclHigh == ExclHigh;
}

std::string TMUVCodeRange::GetQueryStr(const std::string& fieldName) const
{
    // A range open at both ends rules nothing out, so there is no condition to write. Otherwise,
    // for a field age, the range 1 to 5 gives "age between 1 and 5" and ">= 18" gives "age>= 18".
    if (IsLowOpen() && IsHighOpen())
        return "";
    const std::string a = FormatCodeValueUSA(Low);
    const std::string b = FormatCodeValueUSA(High);
    if (!a.empty() && !b.empty())
        return fieldName + " between " + a + " and " + b;
    return fieldName + OneSidedText(a, b, ExclLow, ExclHigh);
}

bool TMUVCodeRange::InRange(double value) const
{
    return (value > Low || (value == Low && !ExclLow)) && (value < High || (value == High && !ExclHigh));
}

bool TMUVCodeRange::IsInt() const
{
    return IsIntegral(Low) && IsIntegral(High);
}

double TMUVCodeRange::LowestCovered() const
{
    // Exclusion matters only for a whole-number end: "> 2" starts at 3, while "> 2.5" and ">= 2.5"
    // both start at 3 by rounding up. IntMinExact and IntMaxExact test for an open low end before
    // they ask.
    return IsIntegral(Low) ? Low + (ExclLow ? 1 : 0) : std::ceil(Low);
}

double TMUVCodeRange::HighestCovered() const
{
    // Rounded down, not towards zero: the highest integer of "<= -1.5" is -2.
    return IsIntegral(High) ? High - (ExclHigh ? 1 : 0) : std::floor(High);
}

double TMUVCodeRange::IntMaxExact(std::int32_t highBound, std::int32_t span) const
{
    if (!IsHighOpen())
        return HighestCovered();
    if (IsLowOpen())
        return highBound;
    // A low end above the bound gives a maximum below the minimum: ">= 50" with highBound 20
    // yields 20 against 50, which IntWidth counts as no integers.
    return std::min(static_cast<double>(highBound), LowestCovered() + span);
}

double TMUVCodeRange::IntMinExact(std::int32_t lowBound, std::int32_t span) const
{
    if (!IsLowOpen())
        return LowestCovered();
    if (IsHighOpen())
        return lowBound;
    return std::max(static_cast<double>(lowBound), HighestCovered() - span);
}

// ---------------------------------------------------------------------------------------
// TMUVCodeList

std::unique_ptr<TQORObject> TMUVCodeList::CreateCopy() const
{
    auto copy = std::make_unique<TMUVCodeList>();
    copy->CopyItemsFrom(*this);
    return copy;
}

// ---------------------------------------------------------------------------------------
// Reading

namespace {

// One code at the scanner's current token; null after a missing number, which has been
// reported and skipped to the end of the statement.
std::unique_ptr<TMUVCode> ReadOneCode(TMUVScanner& scanner, const TQORTokenClass* endTokenClass)
{
    auto fail = [&scanner]() -> std::unique_ptr<TMUVCode> {
        scanner.SkipStatement(true);
        return nullptr;
    };
    if (scanner.SkipToken(TMUVTokenOpCmp)) {
        const TQORTokenClass& op = scanner.PrevToken()->GetClass();
        double x;
        if (!scanner.ParseNumber(x))
            return fail();
        if (&op == &TMUVTokenOpLT)
            return std::make_unique<TMUVCodeRange>(CodeMin, x, false, true);
        if (&op == &TMUVTokenOpLE)
            return std::make_unique<TMUVCodeRange>(CodeMin, x);
        if (&op == &TMUVTokenOpGT)
            return std::make_unique<TMUVCodeRange>(x, CodeMax, true, false);
        return std::make_unique<TMUVCodeRange>(x, CodeMax);
    }

    double low = CodeMin;
    // The order of the tests matters: a number is parsed only when neither "min" nor a leading
    // separator stands here, so the low end may be left out and then stays CodeMin.
    if (!scanner.SkipKeyword("min") && !scanner.Token()->IsA(TMUVTokenRangeSep) && !scanner.ParseNumber(low))
        return fail();
    if (!scanner.SkipToken(TMUVTokenRangeSep))
        return std::make_unique<TMUVCodeSingle>(low);

    double high = CodeMax;
    const TQORToken& next = *scanner.Token();
    // The high end may be left out before a list separator, the end of the text or the closing
    // token. This is settled before "max" is skipped, because skipping changes the current token.
    const bool openAbove = next.IsA(TMUVTokenListSep) || next.IsA(TQORTokenEOF::Class) ||
                           (endTokenClass && next.IsA(*endTokenClass));
    if (!scanner.SkipKeyword("max") && !openAbove && !scanner.ParseNumber(high))
        return fail();
    // Both findings are only reported and the range is still returned: a reversed one covers
    // nothing, and one with equal ends covers just that value.
    if (low > high)
        scanner.AddMsgAt(TMUVError_LeftGTRight, scanner.PrevToken()->StartPos());
    else if (low == high)
        scanner.AddMsgAt(TMUVWarning_LeftEQRight, scanner.PrevToken()->StartPos());
    return std::make_unique<TMUVCodeRange>(low, high);
}

} // namespace

void ReadCodeList(TMUVCodeList& list, TMUVScanner& scanner, const TQORTokenClass* endTokenClass)
{
    for (;;) {
        std::unique_ptr<TMUVCode> code = ReadOneCode(scanner, endTokenClass);
        if (!code)
            return;
        list.AddNew(std::move(code));
        if (scanner.SkipToken(TMUVTokenListSep)) {
            if (scanner.Token()->IsA(TQORTokenEOF::Class)) {
                scanner.AddMsgAt(TQORMsg_FatalError_UnexpectedEOF, scanner.Token()->StartPos());
                return;
            }
            continue;
        }
        // The closing token is consumed, and without an endTokenClass only the end of the text
        // closes the list. Anything else is reported and left standing; the codes read so far stay
        // in the list.
        if (endTokenClass) {
            if (scanner.SkipToken(*endTokenClass))
                return;
        } else if (scanner.Token()->IsA(TQORTokenEOF::Class)) {
            return;
        }
        scanner.AddMsgAt(TMUVMsgError_InstrSepExpected, scanner.Token()->StartPos());
        return;
    }
}

// ---------------------------------------------------------------------------------------
// List routines

std::string CodeListToString(const TMUVCodeList& list, const TFormatSettings& settings)
{
    const std::string separator = std::string(1, settings.ListSeparator) + " ";
    std::string result;
    for (int i = 0; i < list.Count(); ++i) {
        if (i > 0)
            result += separator;
        result += list[i]->AsString(settings);
    }
    return result;
}

std::string CodeListToUSAString(const TMUVCodeList& list)
{
    std::string result;
    for (int i = 0; i < list.Count(); ++i) {
        if (i > 0)
            result += ", ";
        result += list[i]->AsUSAString();
    }
    return result;
}

void CopyCodeList(TMUVCodeList& dest, const TMUVCodeList& source)
{
    // Counted first, so that copying a list onto itself ends.
    const int count = source.Count();
    for (int i = 0; i < count; ++i)
        dest.AddNew(CopyObject(*source[i]));
}

TMUVCode* GetCodeItem(const TMUVCodeList& list, int index)
{
    return list.Item(index);
}

bool CodeListHasValue(const TMUVCodeList& list, double value)
{
    for (const TQORObject* item : list)
        if (static_cast<const TMUVCode*>(item)->InRange(value))
            return true;
    return false;
}

bool CodeListOverlapsInto(const TMUVCodeList& a, const TMUVCodeList& b)
{
    for (const TQORObject* item : a) {
        // Only the end values are tried, so a code that encloses one of b goes unseen: 1:10
        // against 3:4 gives false, 3:4 against 1:10 gives true. CodeListsOverlap therefore asks in
        // both directions.
        const auto* code = static_cast<const TMUVCode*>(item);
        if (CodeListHasValue(b, code->LowerValue()) || CodeListHasValue(b, code->UpperValue()))
            return true;
    }
    return false;
}

bool CodeListsOverlap(const TMUVCodeList& a, const TMUVCodeList& b)
{
    return CodeListOverlapsInto(a, b) || CodeListOverlapsInto(b, a);
}

bool CodeListIsDiscrete(const TMUVCodeList& list)
{
    for (const TQORObject* item : list)
        if (!static_cast<const TMUVCode*>(item)->IsDiscrete())
            return false;
    return true;
}

bool CodeListIsInt(const TMUVCodeList& list)
{
    for (const TQORObject* item : list)
        if (!static_cast<const TMUVCode*>(item)->IsInt())
            return false;
    return true;
}

double CodeListMin(const TMUVCodeList& list)
{
    // An empty list answers the open end, as it does in CodeListMax, so RandomCodeList draws from
    // an unlimited range for it.
    if (list.Empty())
        return CodeMin;
    double result = list[0]->LowerValue();
    for (const TQORObject* item : list)
        result = std::min(result, static_cast<const TMUVCode*>(item)->LowerValue());
    return result;
}

double CodeListMax(const TMUVCodeList& list)
{
    if (list.Empty())
        return CodeMax;
    double result = list[0]->UpperValue();
    for (const TQORObject* item : list)
        result = std::max(result, static_cast<const TMUVCode*>(item)->UpperValue());
    return result;
}

std::int64_t CodeListIntCount(const TMUVCodeList& list, std::int32_t lowBound, std::int32_t lowSpan,
                              std::int32_t highBound, std::int32_t highSpan)
{
    // Codes that overlap count their common integers more than once: 1:3 with 2:4 gives 6.
    // RandomCodeFromList draws such integers more often accordingly; a normalized list avoids
    // both.
    std::int64_t count = 0;
    for (const TQORObject* item : list)
        count += static_cast<const TMUVCode*>(item)->IntWidth(lowBound, lowSpan, highBound, highSpan);
    return count;
}

std::int32_t RandomCodeFromList(const TMUVCodeList& list, std::int32_t lowBound, std::int32_t lowSpan,
                                std::int32_t highBound, std::int32_t highSpan, TQORRandGen& gen)
{
    const std::int64_t count = CodeListIntCount(list, lowBound, lowSpan, highBound, highSpan);
    if (count <= 0)
        return lowBound;
    std::int64_t r;
    // RandomInt takes a 32-bit limit, so larger counts are scaled from a random real; the cap at
    // count - 1 keeps a product rounded up to count from running past the last code.
    if (count <= std::numeric_limits<std::int32_t>::max())
        r = gen.RandomInt(static_cast<std::int32_t>(count));
    else
        r = std::min(count - 1, static_cast<std::int64_t>(gen.RandomReal() * static_cast<double>(count)));
    // Walks the codes as one row of integers. For 1:3, 7 and 10:11 the count is 6; r = 4 passes
    // the first code with 1 left, the 7 with 0 left, and gives 10. The bounds must be those used
    // for the count, or r could run off the end.
    for (const TQORObject* item : list) {
        const auto* code = static_cast<const TMUVCode*>(item);
        const std::int64_t width = code->IntWidth(lowBound, lowSpan, highBound, highSpan);
        if (r < width)
            return static_cast<std::int32_t>(code->IntWidthMin(lowBound, lowSpan) + r);
        r -= width;
    }
    return lowBound;
}

namespace {

// One end of two overlapping codes merged: the outer value, excluded only when every code
// supplying that value excludes it.
void MergeEnd(double a, bool exclA, double b, bool exclB, bool takeLower, double& value, bool& excl)
{
    // When one code excludes 5 and the other includes it, 5 is included, as the second still
    // covers it. For upper ends 5 and 8 takeLower is false while a < b is true, so b = 8 wins.
    if (a == b) {
        value = a;
        excl = exclA && exclB;
    } else if ((a < b) == takeLower) {
        value = a;
        excl = exclA;
    } else {
        value = b;
        excl = exclB;
    }
}

bool ContainsBoth(const TMUVCode& outer, const TMUVCode& inner)
{
    return outer.InRange(inner.LowerValue()) && outer.InRange(inner.UpperValue());
}

bool ContainsEither(const TMUVCode& outer, const TMUVCode& inner)
{
    return outer.InRange(inner.LowerValue()) || outer.InRange(inner.UpperValue());
}

} // namespace

void NormalizeCodeList(TMUVCodeList& list)
{
    // Merge: each code from the last on against every code before it.
    for (int j = list.Count() - 1; j >= 1; --j) {
        // After a change the inner loop stops and j goes down by one. When i is deleted, the code
        // at j moves to j - 1 and so is compared again; a merged range at i is still met by the
        // codes between and then by those before it.
        for (int i = j - 1; i >= 0; --i) {
            const TMUVCode& ci = *list[i];
            const TMUVCode& cj = *list[j];
            if (ContainsBoth(ci, cj)) {
                list.Delete(j);
                break;
            }
            if (ContainsBoth(cj, ci)) {
                list.Delete(i);
                break;
            }
            // Touching is enough when one side covers the shared end: "< 3" and 3:5 merge to "<=
            // 5", while "< 3" and "> 3" stay apart. So do 1:3 and 4:6, as 3.5 lies in neither.
            if (ContainsEither(ci, cj) || ContainsEither(cj, ci)) {
                double low, high;
                bool exclLow, exclHigh;
                MergeEnd(ci.LowerValue(), ci.LowerExcluded(), cj.LowerValue(), cj.LowerExcluded(), true, low,
                         exclLow);
                MergeEnd(ci.UpperValue(), ci.UpperExcluded(), cj.UpperValue(), cj.UpperExcluded(), false, high,
                         exclHigh);
                // The ends were copied out above because ci and cj refer to the items deleted
                // here; j goes first, as deleting i would shift it.
                list.Delete(j);
                list.Delete(i);
                list.Insert(i, std::make_unique<TMUVCodeRange>(low, high, exclLow, exclHigh));
                break;
            }
        }
    }
    // Ranges with equal ends become singles (or nothing when an end is excluded); reversed
    // ranges cover nothing and go.
    for (int k = list.Count() - 1; k >= 0; --k) {
        const auto* range = dynamic_cast<const TMUVCodeRange*>(list[k]);
        if (!range)
            continue;
        if (range->Low == range->High) {
            if (!range->ExclLow && !range->ExclHigh)
                list.Put(k, std::make_unique<TMUVCodeSingle>(range->Low));
            else
                list.Delete(k);
        } else if (range->Low > range->High) {
            list.Delete(k);
        }
    }
    // Sorted so that lists covering the same values in another order line up for the item by item
    // comparison in CodeListsEqual.
    list.Sort([](const TQORObject* a, const TQORObject* b) {
        return static_cast<const TMUVCode*>(a)->LowerValue() < static_cast<const TMUVCode*>(b)->LowerValue();
    });
}

bool CodeListsEqual(TMUVCodeList* a, TMUVCodeList* b)
{
    if (!a || !b)
        return !a && !b;
    // The comparison changes both lists, so references to their codes must not be kept across it.
    // The codes 5, 1:3, 2:4 become 1:4, 5 and so equal a list written that way.
    NormalizeCodeList(*a);
    NormalizeCodeList(*b);
    if (a->Count() != b->Count())
        return false;
    for (int i = 0; i < a->Count(); ++i)
        if (!(*a)[i]->Equals(*(*b)[i]))
            return false;
    return true;
}

double RandomCodeValue(double a, double b, TQORRandGen& gen)
{
    // The upper limit comes first and the lower one second. An open top is brought down to
    // 2147483647 and an open bottom up to -2147483647, which keeps the draw between two moderate
    // ends.
    a = std::min(a, Int32High);
    b = std::max(b, -Int32High);
    return RandomBetween(gen, b, a);
}

std::unique_ptr<TMUVCodeList> RandomCodeList(const TMUVCodeList& list, TQORRandGen& gen)
{
    const double lo = CodeListMin(list);
    const double hi = CodeListMax(list);
    // A tenth of the span, taken end by end so that the open ends do not overflow.
    const double tenth = hi / 10 - lo / 10;
    auto result = std::make_unique<TMUVCodeList>();
    do {
        // About one code in twenty is a single, and it is not rounded. The continue goes to the
        // loop's condition, so the coin still decides whether another code follows.
        if (gen.RandomReal() < 0.05) {
            result->AddNew(std::make_unique<TMUVCodeSingle>(RandomCodeValue(hi, lo, gen)));
            continue;
        }
        // An end that is open in the source stays open when the coin, drawn only in that case,
        // says so. A drawn lower end keeps out of the top tenth: for 1:100 tenth is 9.9, so it is
        // at most 90.1 before rounding. The upper end is then drawn from lower to hi.
        double lower = lo;
        if (lo != CodeMin || Coin(gen))
            lower = RandomCodeInteger(hi - tenth, lo, gen);
        double upper = hi;
        if (hi != CodeMax || Coin(gen))
            upper = RandomCodeInteger(hi, lower, gen);
        // Widened by 1 to one side, as equal ends would turn into a single in NormalizeCodeList:
        // 7:7 becomes 6:7 or 7:8.
        if (lower == upper) {
            if (Coin(gen))
                lower -= 1;
            else
                upper += 1;
        }
        result->AddNew(std::make_unique<TMUVCodeRange>(lower, upper));
    } while (Coin(gen));
    NormalizeCodeList(*result);
    return result;
}
