#pragma once
// The runtime semantics the whole system relies on: banker's rounding, printf-style
// formatting with locale separators, integer and float conversions, case-insensitive text
// comparison and date-times held as doubles.
//
// Routines that take no TFormatSettings use the application language manager's settings
// (GetLangManager().FormatSettings()).
#include "framework/lang.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- numbers ----

// x rounded to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). Raises EQORException for NaN, infinities and values beyond the int64 range.
std::int64_t Round(double x);

// One argument of Format: an integer, a floating-point number or a text (a char is a text
// of one character).
class TFormatArg {
public:
    enum class TKind { Integer, Float, String };

    template <std::integral T>
        requires(!std::same_as<T, char> && !std::same_as<T, bool>)
    TFormatArg(T v) : Kind_(TKind::Integer), Int_(static_cast<std::int64_t>(v)), Is32_(sizeof(T) <= 4)
    {
    }
    template <std::floating_point T>
    TFormatArg(T v) : Kind_(TKind::Float), Float_(static_cast<double>(v))
    {
    }
    TFormatArg(char c) : Kind_(TKind::String), Str_(1, c) {}
    TFormatArg(const char* s) : Kind_(TKind::String), Str_(s ? s : "") {}
    TFormatArg(std::string s) : Kind_(TKind::String), Str_(std::move(s)) {}
    TFormatArg(std::string_view s) : Kind_(TKind::String), Str_(s) {}

    TKind Kind() const { return Kind_; }
    std::int64_t AsInteger() const { return Int_; }
    // An integer given where a floating-point number is expected is converted.
    double AsFloat() const { return Kind_ == TKind::Integer ? static_cast<double>(Int_) : Float_; }
    const std::string& AsString() const { return Str_; }
    // Whether the integer came from a type of at most 32 bits (for "%x" of negatives).
    bool Is32Bit() const { return Is32_; }

private:
    TKind Kind_;
    std::int64_t Int_ = 0;
    double Float_ = 0;
    std::string Str_;
    bool Is32_ = false;
};

// Formats the arguments into the format text. Each place is
//   "%" ["-"] [width] ["." precision] conversion
// and "%%" is a percent sign. Conversions (either letter case):
//   d  integer; the precision is the minimum number of digits (zero-padded)
//   x  integer in upper-case hexadecimal, precision as for d
//   s  text; the precision is the maximum number of characters
//   f  fixed: precision decimals (2 by default), halves rounded away from zero
//   n  as f, with the thousand separator between groups of three digits
//   g  general: at most precision significant digits (15 by default), no trailing zeros,
//      scientific ("1.5E-005") below 0.00001 and beyond precision integer digits
// The width pads the result with blanks on the left ("-": on the right); widths and
// precisions count characters. f, n and g use the settings' decimal separator.
// Raises EQORException for a malformed place, a missing argument or an argument of the
// wrong kind (an integer is accepted for f, n and g).
std::string Format(const std::string& format, const std::vector<TFormatArg>& args, const TFormatSettings& settings);
std::string Format(const std::string& format, const std::vector<TFormatArg>& args);

// The decimal text of the value.
std::string IntToStr(std::int64_t value);

// The integer in the text, or def when the text is not one. Accepted: leading blanks, an
// optional "+" or "-", then decimal digits, or hexadecimal digits after "$", "0x" or "0X".
// Nothing may follow the digits, not even blanks. Decimal values must fit a signed 32-bit
// integer; hexadecimal ones are read as 32-bit patterns ("$FFFFFFFF" is -1), up to 8 digits
// of value.
std::int32_t StrToIntDef(const std::string& s, std::int32_t def);

// The number in the text, or def when the text is not one. Accepted: blanks around, an
// optional sign, digits with at most one decimal separator (at least one digit in all) and
// an optional exponent "E" or "e" with an optional sign and digits. A value too large for a
// double gives def; one too small becomes 0.
double StrToFloatDef(const std::string& s, double def, char decimalSeparator);
double StrToFloatDef(const std::string& s, double def, const TFormatSettings& settings);
double StrToFloatDef(const std::string& s, double def);

// The value in the general form with 15 significant digits: "0.3" for 0.1 + 0.2, "1E15",
// "1.5E-5"; "NAN", "INF" and "-INF" for the special values.
std::string FloatToStr(double value, const TFormatSettings& settings);
std::string FloatToStr(double value);

// ---- texts ----

// ASCII case-insensitive comparisons and conversions; other bytes compare exactly.
bool SameText(std::string_view a, std::string_view b);
// The text without leading and trailing blanks and control characters (every byte up to " ").
std::string Trim(const std::string& s);
// Negative, 0 or positive as a sorts before, with or after b, ignoring ASCII case.
int CompareText(const std::string& a, const std::string& b);
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);

// UTF-8 aware forms: also convert the accented Latin letters (Latin-1 and Latin Extended-A,
// among them the Polish Ą Ć Ę Ł Ń Ó Ś Ź Ż). Bytes that are not valid UTF-8 stay as they are.
std::string AnsiLowerCase(const std::string& s);
std::string AnsiUpperCase(const std::string& s);
bool AnsiSameText(const std::string& a, const std::string& b);

// ---- date-times ----

// Days since 1899-12-30 00:00 with the time of day as the fraction. Before that day the
// whole part counts back and the fraction still counts forward from midnight: -1.25 is
// 1899-12-29 06:00.
// The routines that take a date-time apart raise EQORException for one that is not a finite
// number or lies beyond ten million days.
using TDateTime = double;

// The date (years 1 to 9999, proleptic Gregorian calendar); EncodeDate raises EQORException
// for an invalid date, TryEncodeDate answers false.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);

// The time of day as a fraction of a day (hours 0 to 23); EncodeTime raises EQORException
// for an invalid time, TryEncodeTime answers false.
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
// The time of day, rounded to the millisecond.
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);

// The date-time written by the format, whose tokens are (in either letter case):
//   yyyy, yy   year in 4 or 2 digits        m, mm  month        mmm, mmmm  month name
//   d, dd      day                          ddd, dddd  day name
//   ddddd      short date format            dddddd  long date format
//   h, hh      hour (0-23)                  n, nn   minute ("m", "mm" right after an hour too)
//   s, ss      second                       z, zzz  millisecond
//   t, tt      short and long time format   c       short date, then long time unless midnight
//   /  date separator    :  time separator    "..." or '...'  literal text
// Other characters are copied.
std::string FormatDateTime(const std::string& format, TDateTime dt, const TFormatSettings& settings);
std::string FormatDateTime(const std::string& format, TDateTime dt);
// FormatDateTime("c", dt).
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& settings);
std::string DateTimeToStr(TDateTime dt);

// The current local date and time.
TDateTime Now();

// The day of the week, 1 = Monday to 7 = Sunday.
int DayOfTheWeek(TDateTime dt);
