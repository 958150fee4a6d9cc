/*
 * Turns numbers, texts and date-times into one another: printf-like formatting, parsing that falls
 * back to a default, case mapping and calendar arithmetic. Format takes one argument per place and
 * hands it to IntegerText, FixedFormat or GeneralText; the last two put the configured decimal
 * separator in through ReplacePoint. Date-times are doubles, and DecodeDate, DecodeTime and
 * DayOfTheWeek take them apart through SplitDateTime, so all three agree on how a moment rounds.
 * FormatDateTime builds its text from their results, expanding the formats held in the settings
 * one level deep.
 */
#include "framework/delphi.h"

#include "framework/codepage.h"
#include "framework/kernel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale.h>

namespace {

using std::string;

constexpr std::int64_t MSecsPerDay = 86400000;
// Days from 1970-01-01 (the civil-day origin below) to 1899-12-30.
constexpr std::int64_t UnixDateDelta = -25569;

// ---- number texts ----

// The number of characters of a UTF-8 text (bytes that do not continue a sequence).
size_t CharCount(const string& s)
{
    size_t n = 0;
    // A continuation byte has the top bits 10, so masking with 0xC0 leaves 0x80. "Łódź" has 7
    // bytes, 3 of them continuations, and counts as 4.
    for (unsigned char b : s)
        if ((b & 0xC0) != 0x80)
            ++n;
    return n;
}

// The first n characters of a UTF-8 text.
string CharHead(const string& s, size_t n)
{
    size_t i = 0;
    // n goes down only at a byte that starts a character, and the loop stops at the start of
    // character n + 1, so a multi-byte character is never split. CharHead("Łódź", 2) keeps the 4
    // bytes of "Łó"; a shorter text comes back whole.
    for (; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n-- == 0)
            break;
    return s.substr(0, i);
}

// Expects NaN or an infinity: a finite value would also come out as "INF" or "-INF", so callers
// test isfinite first. NaN is tested before the sign because NaN < 0 is false and would lead to
// "INF".
string SpecialFloatText(double v)
{
    if (std::isnan(v))
        return "NAN";
    return v < 0 ? "-INF" : "INF";
}

// |v| in fixed notation with exactly prec decimals and "." as the point; halves are rounded
// away from zero. v must be finite and below 1e18.
string FixedText(double av, int prec)
{
    char buf[64];
    // A value exactly halfway between two results has at most prec + 1 fractional bits and
    // so exactly prints with prec + 1 decimals; round that text by hand. Any other value is
    // rounded correctly by the C library.
    double scaled = std::ldexp(av, prec + 1);
    // A fraction left after scaling by 2^(prec + 1) means that the value is no exact half. 0.125
    // with 2 decimals scales to 1 and goes on to the manual rounding below.
    if (scaled != std::floor(scaled)) {
        std::snprintf(buf, sizeof buf, "%.*f", prec, av);
        return buf;
    }
    // One decimal more than asked for; its digit decides the rounding and is then dropped. 0.125
    // prints as "0.125", loses the 5 and becomes "0.13". With at most 18 integer digits and 19
    // decimals the text fits the buffer.
    std::snprintf(buf, sizeof buf, "%.*f", prec + 1, av);
    string s = buf;
    char last = s.back();
    s.pop_back();
    if (prec == 0)
        s.pop_back(); // the point
    if (last >= '5') {
        long i = static_cast<long>(s.size()) - 1;
        // Carries the one leftwards, stepping over the point: a 9 turns into 0 and passes the
        // carry on, and the first other digit takes it and ends the loop.
        for (; i >= 0; --i) {
            if (s[i] == '.')
                continue;
            if (s[i] == '9') {
                s[i] = '0';
            } else {
                ++s[i];
                break;
            }
        }
        // The carry ran off the front, so the number gains a digit: 9.5 without decimals is cut to
        // "9", becomes "0" and then "10".
        if (i < 0)
            s.insert(s.begin(), '1');
    }
    return s;
}

// Inserts the separator between groups of three digits of the integer part.
string GroupThousands(const string& s, char separator)
{
    // A zero character stands for no separator.
    if (separator == '\0')
        return s;
    // The integer part ends at the first character that is not a digit (the decimal point,
    // whichever character it already is).
    size_t intLen = 0;
    while (intLen < s.size() && s[intLen] >= '0' && s[intLen] <= '9')
        ++intLen;
    string r;
    for (size_t i = 0; i < intLen; ++i) {
        // A separator goes in wherever the number of integer digits still to come is a multiple of
        // three. In "1234567" that is before index 1 (6 left) and index 4 (3 left).
        if (i > 0 && (intLen - i) % 3 == 0)
            r += separator;
        r += s[i];
    }
    r.append(s, intLen, string::npos);
    return r;
}

// Looks for the digits 1 to 9 and ignores everything else, so separators already put in do not
// disturb it.
bool AllZeroDigits(const string& s)
{
    for (char c : s)
        if (c >= '1' && c <= '9')
            return false;
    return true;
}

// The general form: at most prec significant digits without trailing zeros, fixed unless
// the value is below 0.00001 or has more than prec integer digits, then scientific with at
// least expDigits exponent digits. "." is the point.
string GeneralText(double v, int prec, int expDigits)
{
    if (!std::isfinite(v))
        return SpecialFloatText(v);
    if (v == 0)
        return "0";
    char buf[64];
    // Printing in scientific form does the rounding first, so the exponent read below already
    // includes any carry: 9.9996 with prec 4 gives "1.000e+01", hence the digits "1" and exp10 =
    // 1.
    std::snprintf(buf, sizeof buf, "%.*e", prec - 1, std::fabs(v));
    string mant = buf;
    size_t e = mant.find('e');
    int exp10 = std::atoi(mant.c_str() + e + 1); // value = d.ddd x 10^exp10
    string digits;
    for (size_t i = 0; i < e; ++i)
        if (mant[i] != '.')
            digits += mant[i];
    // Keeps at least one digit, since the branches below read digits[0].
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int pointPos = exp10 + 1; // digits before the point
    string r = v < 0 ? "-" : "";
    // 0.0001 has exp10 = -4 and pointPos = -3 and stays fixed; 0.00005 has pointPos = -4 and
    // becomes "5E-5". At the other end, with prec 15, 1e14 has pointPos 15 and is written out,
    // while 1e15 has 16 and becomes "1E15".
    if (pointPos > prec || pointPos < -3) {
        r += digits[0];
        if (digits.size() > 1)
            r += "." + digits.substr(1);
        string ed = std::to_string(std::abs(exp10));
        if (ed.size() < static_cast<size_t>(expDigits))
            ed.insert(0, static_cast<size_t>(expDigits) - ed.size(), '0');
        r += "E" + string(exp10 < 0 ? "-" : "") + ed;
    } else if (pointPos <= 0) {
        // The point lies before the first digit, with -pointPos zeros between: 0.0015 has the
        // digits "15" and pointPos -2, which gives "0.0015".
        r += "0." + string(static_cast<size_t>(-pointPos), '0') + digits;
    } else if (static_cast<size_t>(pointPos) >= digits.size()) {
        // Puts back the integer zeros that the trimming took away: 1500 has the digits "15" and
        // pointPos 4, so two zeros follow.
        r += digits + string(static_cast<size_t>(pointPos) - digits.size(), '0');
    } else {
        r += digits.substr(0, static_cast<size_t>(pointPos)) + "." + digits.substr(static_cast<size_t>(pointPos));
    }
    return r;
}

string ReplacePoint(string s, char decimalSeparator)
{
    for (char& c : s)
        if (c == '.')
            c = decimalSeparator;
    return s;
}

// The fixed form with prec decimals (grouped with the thousand separator when asked).
string FixedFormat(double v, int prec, bool thousands, const TFormatSettings& fs)
{
    if (!std::isfinite(v))
        return SpecialFloatText(v);
    // FixedText needs a value below 1e18, both for its rounding and for its buffer; larger ones
    // take the general form, without grouping.
    if (std::fabs(v) >= 1e18)
        return ReplacePoint(GeneralText(v, 15, 3), fs.DecimalSeparator);
    // The decimal point becomes the separator before grouping, so that a thousand separator
    // equal to "." is never mistaken for the decimal point.
    string s = ReplacePoint(FixedText(std::fabs(v), prec), fs.DecimalSeparator);
    // The text has no sign yet. GroupThousands counts digits from the first character, so a
    // leading "-" would end the integer part at length 0 and nothing would be grouped.
    if (thousands)
        s = GroupThousands(s, fs.ThousandSeparator);
    // A value that rounds to zero shows no sign.
    if (v < 0 && !AllZeroDigits(s))
        s.insert(s.begin(), '-');
    return s;
}


string IntegerText(const TFormatArg& arg, int prec, bool hex)
{
    std::int64_t v = arg.AsInteger();
    string digits;
    bool negative = false;
    if (hex) {
        std::uint64_t u = static_cast<std::uint64_t>(v);
        // AsInteger has widened the value with its sign, so -1 from a 32-bit type would print 16
        // F's; the mask brings it back to "FFFFFFFF". Hexadecimal texts carry no minus sign.
        if (arg.Is32Bit())
            u &= 0xFFFFFFFFu;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(u));
        digits = buf;
    } else {
        negative = v < 0;
        // The magnitude as unsigned, so that the smallest int64 has one.
        std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        digits = std::to_string(u);
    }
    // Zeros are added before the sign, so the precision counts digits alone: -5 with precision 3
    // gives "-005".
    if (prec > 0 && digits.size() < static_cast<size_t>(prec))
        digits.insert(0, static_cast<size_t>(prec) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

// Raises the one error Format uses for a malformed place, a missing argument and a wrong kind,
// with the whole format text in the message. Being noreturn, it lets the code after a failed check
// rely on that check.
[[noreturn]] void FormatError(const string& format)
{
    throw EQORException("<PLK>Format '%s' jest nieprawidłowy lub niezgodny z argumentem<ENU>Format '%s' invalid or incompatible with argument",
                        {format});
}

// ---- UTF-8 case mapping ----

char32_t LowerCp(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    // Must come before the range test below, which would pair 0x130 with 0x131, the dotless i. The
    // result is one byte long in UTF-8 instead of two, so mapped texts can shrink.
    if (c == 0x130)
        return 'i';
    // In these two ranges the capital is the even code and its small letter the next odd one
    // (0x104 and 0x105 for Ą and ą). In the ranges tested after them the capital is the odd one
    // (0x141 and 0x142 for Ł and ł).
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x178)
        return 0xFF;
    return c;
}

// Mirrors LowerCp, with the special cases again ahead of the ranges. The two are not full
// inverses: 0x131 goes up to "I", which comes down as "i".
char32_t UpperCp(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    if (c == 0x131)
        return 'I';
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 1) ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c % 2 == 0) ? c - 1 : c;
    return c;
}

// Maps the letters of a UTF-8 text. Only two-byte sequences can hold a mapped letter; every
// other byte (ASCII aside) is copied unchanged, valid or not.
string MapCase(const string& s, char32_t (*map)(char32_t))
{
    string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // A lead byte of 0xC0 or 0xC1 could only start an overlong form, hence the lower bound of
        // 0xC2 below. A lead without its continuation byte is copied alone, and the loop looks at
        // the next byte afresh.
        if (b < 0x80) {
            AppendUtf8Char(out, map(b));
        } else if ((b & 0xE0) == 0xC0 && b >= 0xC2 && i + 1 < s.size() &&
                   (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            char32_t c = (static_cast<char32_t>(b & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
            AppendUtf8Char(out, map(c));
            // Skips the continuation byte that was just decoded; the loop's own step passes the
            // lead.
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

// ---- dates ----

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last. The rest works in eras of 400 years, or 146097 days. For 1970-01-01, y
    // becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted by 399 first to get the
    // floor; yoe then stays within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The proleptic Gregorian date of a day counted from 1970-01-01.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    // Undoes DaysFromCivil step by step: the era, the year in the era, the day in the March-based
    // year, then the month. The constants must match in both functions.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days gathered so far, so that dividing by 365 gives the year in the era
    // even on the last day of a leap year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February get back the year that the March-based count took from them.
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be within 1..12, as it indexes the table; TryEncodeDate checks that before it
// calls.
int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Splits a date-time into its day number (counted from 1899-12-30) and the milliseconds of
// its time of day, rounding to the millisecond (23:59:59.9996 becomes the next midnight).
void SplitDateTime(TDateTime dt, std::int64_t& day, std::int64_t& ms)
{
    // The limit also keeps the conversion to an integer day in range. The message shows the value
    // with "." as the point, whatever the settings say.
    if (!std::isfinite(dt) || std::fabs(dt) > 1e7)
        throw EQORException("<PLK>Nieprawidłowa data: %s<ENU>Invalid date: %s", {GeneralText(dt, 15, 0)});
    // trunc together with fabs lets the fraction count forward from midnight on both sides of day
    // 0: -1.25 gives day -1 and 21600000 ms, that is 06:00. It also makes -0.25 and 0.25 the same
    // moment, day 0 at 06:00.
    double whole = std::trunc(dt);
    day = static_cast<std::int64_t>(whole);
    ms = static_cast<std::int64_t>(std::llround(std::fabs(dt - whole) * MSecsPerDay));
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        day += dt < 0 ? -1 : 1;
    }
}

// A count of 2 or more asks for a leading zero below 10: 7 gives "7" for count 1 and "07" for
// count 2.
string Pad2(int v, int count) { return (count >= 2 && v < 10 ? "0" : "") + std::to_string(v); }

// Pads with zeros up to the width but never cuts, so a longer number stays whole.
string PadN(int v, size_t width)
{
    string s = std::to_string(v);
    if (s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

void AppendDateTime(string& out, const string& format, TDateTime dt, const TFormatSettings& fs, int depth);

} // namespace

// ---- numbers ----

std::int64_t Round(double x)
{
    // Values from 2^63 on, below -2^63, and NaN have no int64.
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0))
        throw EQORException("<PLK>Nieprawidłowa operacja zmiennoprzecinkowa<ENU>Invalid floating point operation");
    // floor leaves a diff from 0 up to 1 for negative values as well, so one rule serves both
    // signs. -2.5 has f = -3, which is odd, and goes up to -2; -3.5 has f = -4, which is even, and
    // stays.
    double f = std::floor(x);
    double diff = x - f; // exact
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0))
        f += 1;
    if (!(f < 9223372036854775808.0))
        throw EQORException("<PLK>Nieprawidłowa operacja zmiennoprzecinkowa<ENU>Invalid floating point operation");
    return static_cast<std::int64_t>(f);
}

std::string Format(const std::string& format, const std::vector<TFormatArg>& args, const TFormatSettings& fs)
{
    string out;
    size_t argIndex = 0;
    const size_t n = format.size();
    for (size_t i = 0; i < n; ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // A lone "%" at the end of the text is an error, not a literal.
        if (++i >= n)
            FormatError(format);
        if (format[i] == '%') {
            out += '%';
            continue;
        }
        bool left = false;
        if (format[i] == '-') {
            left = true;
            ++i;
        }
        // Reads digits at i and leaves -1 when there are none, which tells "not given" from 0. The
        // cap of 9999 keeps the sum from overflowing and bounds the padding.
        auto readNumber = [&](int& value) {
            value = -1;
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                value = (value < 0 ? 0 : value) * 10 + (format[i] - '0');
                if (value > 9999)
                    FormatError(format);
                ++i;
            }
        };
        int width = -1, prec = -1;
        readNumber(width);
        if (i < n && format[i] == '.') {
            ++i;
            readNumber(prec);
            // A point without digits means precision 0: "%.f" shows no decimals, while "%f" shows
            // two.
            if (prec < 0)
                prec = 0;
        }
        // Arguments are taken in order, one per place, and "%%" uses none. Too few raise the
        // error; surplus ones are ignored.
        if (i >= n || argIndex >= args.size())
            FormatError(format);
        const TFormatArg& arg = args[argIndex++];
        const bool isNumber = arg.Kind() != TFormatArg::TKind::String;
        string text;
        switch (format[i] | 0x20) { // either letter case
        case 'd':
        case 'x':
            if (arg.Kind() != TFormatArg::TKind::Integer)
                FormatError(format);
            text = IntegerText(arg, prec, (format[i] | 0x20) == 'x');
            break;
        case 's':
            if (arg.Kind() != TFormatArg::TKind::String)
                FormatError(format);
            text = prec >= 0 ? CharHead(arg.AsString(), static_cast<size_t>(prec)) : arg.AsString();
            break;
        case 'f':
        case 'n':
            if (!isNumber)
                FormatError(format);
            // The cap of 18 decimals keeps FixedText within its buffer.
            text = FixedFormat(arg.AsFloat(), prec < 0 ? 2 : std::min(prec, 18),
                               (format[i] | 0x20) == 'n', fs);
            break;
        case 'g':
            if (!isNumber)
                FormatError(format);
            // The lower bound of 1 matters because GeneralText prints prec - 1 decimals, and
            // printf treats a negative precision as if none were given.
            text = ReplacePoint(GeneralText(arg.AsFloat(), prec < 0 ? 15 : std::clamp(prec, 1, 18), 3),
                                fs.DecimalSeparator);
            break;
        default:
            FormatError(format);
        }
        // Padding goes by characters, not bytes: "Ł" in a width of 3 gets two blanks although it
        // takes two bytes.
        size_t len = CharCount(text);
        if (width > 0 && len < static_cast<size_t>(width)) {
            string pad(static_cast<size_t>(width) - len, ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

std::string Format(const std::string& format, const std::vector<TFormatArg>& args)
{
    return Format(format, args, GetLangManager().FormatSettings());
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::int32_t StrToIntDef(const std::string& s, std::int32_t def)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && s[i] == ' ')
        ++i;
    bool negative = false;
    // The sign comes before a hexadecimal prefix, so "-$10" is -16, while "$-10" gives def.
    if (i < n && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    bool hex = false;
    if (i < n && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Nothing follows the blanks, sign or prefix, so "", "-", "$" and "0x" all end here.
    if (i >= n)
        return def;
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const int digit =
            hex ? HexDigitValue(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (digit < 0)
            return def;
        // The limit is checked after each digit, so value is below 2^32 before it is multiplied
        // and the 64-bit sum cannot overflow, however many digits follow. Leading zeros cost
        // nothing.
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFull)
            return def;
    }
    std::uint32_t bits;
    if (hex) {
        bits = static_cast<std::uint32_t>(value);
    } else {
        // The negative range reaches one further than the positive one: "-2147483648" is accepted,
        // "2147483648" gives def.
        if (value > (negative ? 2147483648ull : 2147483647ull))
            return def;
        bits = static_cast<std::uint32_t>(value);
    }
    // Negating in unsigned arithmetic is defined for every pattern; 2147483648 maps to itself and
    // reads as the smallest 32-bit integer.
    if (negative)
        bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

double StrToFloatDef(const std::string& s, double def, char decimalSeparator)
{
    size_t b = s.find_first_not_of(' ');
    if (b == string::npos)
        return def;
    size_t e = s.find_last_not_of(' ') + 1;
    // Check the syntax and build the same number with "." as the point.
    string t;
    size_t i = b;
    if (s[i] == '+' || s[i] == '-')
        t += s[i++];
    int digits = 0;
    while (i < e && s[i] >= '0' && s[i] <= '9')
        t += s[i++], ++digits;
    if (i < e && s[i] == decimalSeparator) {
        t += '.';
        ++i;
        while (i < e && s[i] >= '0' && s[i] <= '9')
            t += s[i++], ++digits;
    }
    // Digits on either side of the separator are enough, so "5." and ".5" pass, while a separator
    // or a sign alone gives def.
    if (digits == 0)
        return def;
    if (i < e && (s[i] == 'e' || s[i] == 'E')) {
        t += 'e';
        ++i;
        if (i < e && (s[i] == '+' || s[i] == '-'))
            t += s[i++];
        int expDigits = 0;
        while (i < e && s[i] >= '0' && s[i] <= '9')
            t += s[i++], ++expDigits;
        if (expDigits == 0)
            return def;
    }
    // Something is left after the number. Checking the syntax here also keeps out forms that
    // strtod itself would take, such as "inf", "nan" and "0x10".
    if (i != e)
        return def;
    // strtod in the "C" locale, whatever the process locale says.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (cLocale == locale_t(0))
        return def;
    double v = strtod_l(t.c_str(), nullptr, cLocale);
    // strtod answers an infinity when the number is too large, as for "1e400".
    if (std::isinf(v))
        return def;
    return v;
}

double StrToFloatDef(const std::string& s, double def, const TFormatSettings& settings)
{
    return StrToFloatDef(s, def, settings.DecimalSeparator);
}

double StrToFloatDef(const std::string& s, double def) { return StrToFloatDef(s, def, GetLangManager().FormatSettings()); }

std::string FloatToStr(double value, const TFormatSettings& settings)
{
    return ReplacePoint(GeneralText(value, 15, 0), settings.DecimalSeparator);
}

std::string FloatToStr(double value) { return FloatToStr(value, GetLangManager().FormatSettings()); }

// ---- texts ----

int CompareText(const std::string& a, const std::string& b)
{
    // Letters are compared as capitals, which decides where the signs between "Z" and "a" sort:
    // "_" (95) comes after "b", taken as "B" (66). When the common part is equal, the shorter text
    // comes first.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(a[i]);
        int cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z')
            ca -= 32;
        if (cb >= 'a' && cb <= 'z')
            cb -= 32;
        if (ca != cb)
            return ca - cb;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string Trim(const std::string& s)
{
    size_t first = 0;
    size_t last = s.size();
    // The unsigned cast matters: where char is signed, the bytes of an accented letter would be
    // negative, count as blanks and be trimmed. In a text of blanks alone, first meets last and
    // the result is empty.
    while (first < last && static_cast<unsigned char>(s[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ')
        --last;
    return s.substr(first, last - first);
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

std::string UpperCase(const std::string& s)
{
    string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return r;
}

std::string LowerCase(const std::string& s)
{
    string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return r;
}

std::string AnsiLowerCase(const std::string& s) { return MapCase(s, LowerCp); }
std::string AnsiUpperCase(const std::string& s) { return MapCase(s, UpperCp); }
bool AnsiSameText(const std::string& a, const std::string& b) { return AnsiLowerCase(a) == AnsiLowerCase(b); }

// ---- date-times ----

bool TryEncodeDate(int year, int month, int day, TDateTime& date)
{
    // The month is checked before DaysInMonth uses it as an index, so the order of the tests
    // counts. On failure date keeps its old value.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    date = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - UnixDateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d))
        throw EQORException("<PLK>Nieprawidłowa data: %s<ENU>Invalid date: %s",
                            {std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day)});
    return d;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day)
{
    std::int64_t d, ms;
    // Goes through the same rounding as DecodeTime, so just before midnight the two move together:
    // the date steps to the next day as the time becomes 00:00.
    SplitDateTime(dt, d, ms);
    CivilFromDays(d + UnixDateDelta, year, month, day);
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time)
{
    // Second 60 is refused too, which is why Now limits the seconds it passes on. On failure time
    // keeps its old value.
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    // The factor 1000.0 turns the sum into a double, so the division keeps its fraction: 6:00 is
    // 21600000 / 86400000 = 0.25.
    time = ((hour * 3600 + min * 60 + sec) * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t))
        throw EQORException("<PLK>Nieprawidłowy czas: %s<ENU>Invalid time: %s",
                            {std::to_string(hour) + ":" + std::to_string(min) + ":" + std::to_string(sec) + "." +
                             std::to_string(msec)});
    return t;
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec)
{
    std::int64_t d, ms;
    SplitDateTime(dt, d, ms);
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

namespace {

void AppendDateTime(string& out, const string& f, TDateTime dt, const TFormatSettings& fs, int depth)
{
    // The nested formats of the settings are expanded once, never recursively.
    if (depth > 1)
        return;
    int year, month, day, hour, min, sec, msec;
    // Both calls run before any token is read, so a date-time that cannot be split raises the
    // exception even for an empty or purely literal format.
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
    const int weekday = DayOfTheWeek(dt) % 7; // 0 = Sunday, as the name lists count
    char lastToken = 0;
    size_t i = 0;
    while (i < f.size()) {
        char token = f[i];
        if (token >= 'a' && token <= 'z')
            token = static_cast<char>(token - 32);
        size_t count = 1;
        if (token >= 'A' && token <= 'Z') {
            // A token is a run of one letter in either case, so "Yyyy" counts as four; other
            // characters are handled one at a time.
            while (i + count < f.size() && (f[i + count] & ~0x20) == token)
                ++count;
            // Signs and quoted text leave lastToken alone, so in "hh:mm" the hour still counts as
            // the letter token before "mm". Once read as minutes the token is stored as N, so in
            // "hh:mm mm" the second "mm" is the month.
            if (token == 'M' && lastToken == 'H' && count <= 2)
                token = 'N';
            lastToken = token;
        }
        switch (token) {
        case 'Y':
            out += count <= 2 ? PadN(year % 100, 2) : PadN(year, 4);
            break;
        case 'M':
            if (count <= 2)
                out += Pad2(month, static_cast<int>(count));
            else
                out += count == 3 ? fs.ShortMonthNames[month - 1] : fs.LongMonthNames[month - 1];
            break;
        case 'D':
            if (count <= 2)
                out += Pad2(day, static_cast<int>(count));
            else if (count == 3)
                out += fs.ShortDayNames[weekday];
            else if (count == 4)
                out += fs.LongDayNames[weekday];
            else
                AppendDateTime(out, count == 5 ? fs.ShortDateFormat : fs.LongDateFormat, dt, fs, depth + 1);
            break;
        case 'H':
            out += Pad2(hour, static_cast<int>(std::min<size_t>(count, 2)));
            break;
        case 'N':
            out += Pad2(min, static_cast<int>(std::min<size_t>(count, 2)));
            break;
        case 'S':
            out += Pad2(sec, static_cast<int>(std::min<size_t>(count, 2)));
            break;
        case 'Z':
            out += count >= 3 ? PadN(msec, 3) : std::to_string(msec);
            break;
        case 'T':
            AppendDateTime(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, fs, depth + 1);
            break;
        case 'C':
            AppendDateTime(out, fs.ShortDateFormat, dt, fs, depth + 1);
            // Midnight is judged after rounding to the millisecond, so a time that rounds to
            // 00:00:00.000 is left out as well.
            if (hour != 0 || min != 0 || sec != 0 || msec != 0) {
                out += ' ';
                AppendDateTime(out, fs.LongTimeFormat, dt, fs, depth + 1);
            }
            break;
        case '/':
            out += fs.DateSeparator;
            break;
        case ':':
            out += fs.TimeSeparator;
            break;
        case '"':
        case '\'': {
            // The text runs to the next quote of the same sort, so one sort can enclose the other.
            // Without a closing quote the rest of the format is literal.
            size_t close = f.find(f[i], i + 1);
            if (close == string::npos)
                close = f.size();
            out.append(f, i + 1, close - i - 1);
            // Counts both quotes: 'at' at position 0 has close = 3, copies two characters and
            // moves on by 4. Without a closing quote this would go one past the end, which the
            // next test corrects.
            count = close + 1 - i;
            if (i + count > f.size())
                count = f.size() - i;
            break;
        }
        // Letters that are no token are copied as a whole run, in the case they were written in.
        default:
            out.append(f, i, count);
            break;
        }
        i += count;
    }
}

} // namespace

std::string FormatDateTime(const std::string& format, TDateTime dt, const TFormatSettings& settings)
{
    string out;
    AppendDateTime(out, format, dt, settings, 0);
    return out;
}

std::string FormatDateTime(const std::string& format, TDateTime dt)
{
    return FormatDateTime(format, dt, GetLangManager().FormatSettings());
}

std::string DateTimeToStr(TDateTime dt, const TFormatSettings& settings) { return FormatDateTime("c", dt, settings); }
std::string DateTimeToStr(TDateTime dt) { return DateTimeToStr(dt, GetLangManager().FormatSettings()); }

TDateTime Now()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two parts cannot come from
    // different moments.
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm lt{};
    localtime_r(&t, &lt);
    // A leap second may be reported as 60, which EncodeTime would refuse, so it is held at 59.
    return EncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) +
           EncodeTime(lt.tm_hour, lt.tm_min, std::min(lt.tm_sec, 59), ms < 0 ? 0 : ms);
}

// Day 0 gives (0 + 5) % 7 + 1 = 6, Saturday, and day 1 gives 7, Sunday. The second "+ 7) % 7" is
// for days before the origin, where % is negative: day -6 gives -1, then 6, and so 7, Sunday.
int DayOfTheWeek(TDateTime dt)
{
    std::int64_t day, ms;
    SplitDateTime(dt, day, ms);
    // 1899-12-30 was a Saturday (6).
    return static_cast<int>(((day + 5) % 7 + 7) % 7) + 1;
}
