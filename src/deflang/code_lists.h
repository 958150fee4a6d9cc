#pragma once
// Code lists: sets of numeric values written in definitions and typed by users (answer codes
// of a response, value ranges of a numeric question, conditions of target groups, limits of
// the media-plan optimiser). A list holds single values and ranges; a range may be open at
// either end and may exclude either end.
//
// Text forms of one code:
//   "3"                a single value
//   "1 : 5"            a closed range (both ends included)
//   "min : 2", ": 2"   open below          "7 : max", "7 :"   open above
//   "> 10", ">= 10"    open above, the lower end excluded or included
//   "< -1", "<= -1"    open below, the upper end excluded or included
// Codes are separated by ",". Values may have a fraction everywhere.
#include "deflang/messages.h"
#include "framework/lang.h"
#include "framework/objects.h"
#include "framework/random.h"

#include <cstdint>
#include <memory>
#include <string>

struct TQORTokenClass;
class TMUVScanner;

// The open range ends: a range end equal to one of them is open. All comparisons treat them
// as ordinary numbers.
inline constexpr double CodeMin = -1.600006e308;
inline constexpr double CodeMax = 1.600006e308;

QOR_MSG_CLASS(TMUVError_LeftGTRight, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Pierwsza wartość jest większa od drugiej wartości.<ENU>First value is greater "
              "than second value.");
QOR_MSG_CLASS(TMUVWarning_LeftEQRight, TQORMsg::Class, TQORMsgKind_Warning,
              "<PLK>Pierwsza wartość jest równa drugiej wartości.<ENU>First value is equal to the "
              "second value.");

// A value in the general format ("%g", 15 significant digits) with the settings' decimal
// separator; an open end gives the empty text.
std::string FormatCodeValue(double value, const TFormatSettings& settings);
// The same with "." as the decimal separator.
std::string FormatCodeValueUSA(double value);

// One code of a list.
class TMUVCode : public TQORObject {
public:
    // The display form with the settings' decimal separator.
    virtual std::string AsString(const TFormatSettings& settings) const = 0;
    // The display form with the application's current format settings.
    std::string AsString() const;
    // The display form with "." as the decimal separator: the form of definition files.
    virtual std::string AsUSAString() const = 0;
    // The compact form: "min:4", "1:5", "7:max" (no blanks, no exclusive marks).
    virtual std::string AsUSAText() const = 0;
    // Same class and same values (for ranges also the same exclusive marks).
    virtual bool Equals(const TMUVCode& code) const = 0;
    // The code as a query condition on the field: "q = 3", "q between 1 and 5", "q>= 2";
    // empty for a range open at both ends.
    virtual std::string GetQueryStr(const std::string& fieldName) const = 0;
    virtual bool InRange(double value) const = 0;
    // How many integers the code covers, from IntWidthMin(lowBound, lowSpan) to
    // IntWidthMax(highBound, highSpan); 0 when none. Only integers of the 32-bit range count.
    virtual std::int64_t IntWidth(std::int32_t lowBound, std::int32_t lowSpan,
                                  std::int32_t highBound, std::int32_t highSpan) const;
    // The highest integer the code covers. An open upper end stands for highBound, or at most
    // span above the lowest covered integer when the lower end is closed. Results beyond the
    // 32-bit range are held at its limits.
    virtual std::int32_t IntWidthMax(std::int32_t highBound, std::int32_t span) const;
    // The lowest integer the code covers; an open lower end as above, mirrored.
    virtual std::int32_t IntWidthMin(std::int32_t lowBound, std::int32_t span) const;
    // A single value, or a range whose ends are equal.
    virtual bool IsDiscrete() const = 0;
    // The value, or both ends, without fraction (open ends count as integral).
    virtual bool IsInt() const = 0;

    // The bounds of the code: a single has its value as both ends and excludes neither.
    virtual double LowerValue() const = 0;
    virtual double UpperValue() const = 0;
    virtual bool LowerExcluded() const { return false; }
    virtual bool UpperExcluded() const { return false; }

protected:
    // IntWidthMax and IntWidthMin before they are held to the 32-bit range.
    virtual double IntMaxExact(std::int32_t highBound, std::int32_t span) const = 0;
    virtual double IntMinExact(std::int32_t lowBound, std::int32_t span) const = 0;
};

class TMUVCodeSingle : public TMUVCode {
public:
    explicit TMUVCodeSingle(double value) : Value(value) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;

    using TMUVCode::AsString;
    std::string AsString(const TFormatSettings& settings) const override;
    std::string AsUSAString() const override;
    std::string AsUSAText() const override;
    bool Equals(const TMUVCode& code) const override;
    std::string GetQueryStr(const std::string& fieldName) const override;
    bool InRange(double value) const override;
    std::int64_t IntWidth(std::int32_t lowBound, std::int32_t lowSpan, std::int32_t highBound,
                          std::int32_t highSpan) const override;
    bool IsDiscrete() const override { return true; }
    bool IsInt() const override;
    double LowerValue() const override { return Value; }
    double UpperValue() const override { return Value; }

    double Value;

protected:
    double IntMaxExact(std::int32_t highBound, std::int32_t span) const override;
    double IntMinExact(std::int32_t lowBound, std::int32_t span) const override;
};

class TMUVCodeRange : public TMUVCode {
public:
    TMUVCodeRange(double low, double high, bool exclLow = false, bool exclHigh = false)
        : Low(low), High(high), ExclLow(exclLow), ExclHigh(exclHigh)
    {
    }
    std::unique_ptr<TQORObject> CreateCopy() const override;

    using TMUVCode::AsString;
    std::string AsString(const TFormatSettings& settings) const override;
    std::string AsUSAString() const override;
    std::string AsUSAText() const override;
    bool Equals(const TMUVCode& code) const override;
    std::string GetQueryStr(const std::string& fieldName) const override;
    bool InRange(double value) const override;
    bool IsDiscrete() const override { return Low == High; }
    bool IsInt() const override;
    double LowerValue() const override { return Low; }
    double UpperValue() const override { return High; }
    bool LowerExcluded() const override { return ExclLow; }
    bool UpperExcluded() const override { return ExclHigh; }

    bool IsLowOpen() const { return Low == CodeMin; }
    bool IsHighOpen() const { return High == CodeMax; }

    double Low;
    double High;
    bool ExclLow;  // the lower end itself is not included
    bool ExclHigh; // the upper end itself is not included

protected:
    double IntMaxExact(std::int32_t highBound, std::int32_t span) const override;
    double IntMinExact(std::int32_t lowBound, std::int32_t span) const override;

private:
    // The lowest and highest integer the range covers at a closed end.
    double LowestCovered() const;
    double HighestCovered() const;
};

// An owning list of codes.
class TMUVCodeList : public TQORTypedList<TMUVCode> {
public:
    TMUVCodeList() : TQORTypedList<TMUVCode>(true) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

// Reads code text from the scanner's current token on and appends the codes to the list.
// With an end token class, the list must end with a token of that class, which is consumed;
// without one it must end with the text. Problems are recorded in the scanner's message
// list: a missing number skips to the end of the statement, a range whose first value is
// greater than the second is an error, equal values a warning (such ranges are still added).
void ReadCodeList(TMUVCodeList& list, TMUVScanner& scanner, const TQORTokenClass* endTokenClass);

// The codes' display forms joined by the settings' list separator and a blank.
std::string CodeListToString(const TMUVCodeList& list, const TFormatSettings& settings);
// The codes' "." forms joined by ", ": the form written into definition files and read back
// by ReadCodeList.
std::string CodeListToUSAString(const TMUVCodeList& list);
// Appends copies of the source's codes to dest.
void CopyCodeList(TMUVCodeList& dest, const TMUVCodeList& source);
TMUVCode* GetCodeItem(const TMUVCodeList& list, int index);

bool CodeListHasValue(const TMUVCodeList& list, double value);
// Some single value or range end of A lies in B.
bool CodeListOverlapsInto(const TMUVCodeList& a, const TMUVCodeList& b);
bool CodeListsOverlap(const TMUVCodeList& a, const TMUVCodeList& b);
// Every code is discrete, respectively integral; true for an empty list.
bool CodeListIsDiscrete(const TMUVCodeList& list);
bool CodeListIsInt(const TMUVCodeList& list);
// The smallest single value or lower end, the largest single value or upper end; CodeMin
// and CodeMax for an empty list.
double CodeListMin(const TMUVCodeList& list);
double CodeListMax(const TMUVCodeList& list);
// The sum of the codes' IntWidth (overlapping codes count twice).
std::int64_t CodeListIntCount(const TMUVCodeList& list, std::int32_t lowBound, std::int32_t lowSpan,
                              std::int32_t highBound, std::int32_t highSpan);
// An integer drawn uniformly from those CodeListIntCount counts; lowBound when it counts none.
std::int32_t RandomCodeFromList(const TMUVCodeList& list, std::int32_t lowBound, std::int32_t lowSpan,
                                std::int32_t highBound, std::int32_t highSpan,
                                TQORRandGen& gen = GetDefaultRandGen());

// Merges overlapping and touching codes, drops contained ones, turns ranges with equal ends
// into singles (or drops them when an end is excluded), drops ranges whose ends are
// reversed, and sorts by lower value. 5, 1 : 3, 2 : 8, 4 becomes 1 : 8.
void NormalizeCodeList(TMUVCodeList& list);
// Both absent is equal, one absent is not; otherwise both lists are normalised in place and
// compared code by code.
bool CodeListsEqual(TMUVCodeList* a, TMUVCodeList* b);

// A random double between b and a, with a held at most 2147483647 and b at least
// -2147483647.
double RandomCodeValue(double a, double b, TQORRandGen& gen = GetDefaultRandGen());
// A random normalised list within the smallest and largest value of the list (test data).
std::unique_ptr<TMUVCodeList> RandomCodeList(const TMUVCodeList& list,
                                             TQORRandGen& gen = GetDefaultRandGen());
