#pragma once
// The base of the system's own exceptions and a few low-level helpers:
// exact doubles as hexadecimal text and version comparison.
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

using TDynBooleanArr = std::vector<bool>;
using TDynByteArr = std::vector<std::uint8_t>;
using TDynIntegerArr = std::vector<std::int32_t>;
using TDynLongintArr = std::vector<std::int32_t>;
using TDynDoubleArr = std::vector<double>;
using TDynSingleArr = std::vector<float>;
using TDynStringArr = std::vector<std::string>;

// An exception with a bilingual message ("<PLK>...<ENU>...") and string arguments for its
// "%s" places. The shown message is built once, in the language current at construction.
class EQORException : public std::exception {
public:
    explicit EQORException(std::string rawMessage);
    EQORException(std::string rawMessage, TDynStringArr args);

    const char* what() const noexcept override { return Message_.c_str(); }
    const std::string& Message() const noexcept { return Message_; }
    const std::string& RawMessage() const noexcept { return RawMessage_; }
    const TDynStringArr& Args() const noexcept { return Args_; }

    // The message to show: the raw message translated, its "%s" places filled from the right.
    virtual std::string BuildMessage() const;

protected:
    // A descendant that overrides BuildMessage calls this at the end of its constructor.
    void RebuildMessage() { Message_ = BuildMessage(); }
    void SetMessage(std::string message) { Message_ = std::move(message); }

private:
    std::string RawMessage_;
    TDynStringArr Args_;
    std::string Message_;
};

// Fills the "%s" places of an already translated text from the right: the last place takes
// the last argument, and so on; surplus leading places all take the first argument.
std::string FillPlaceholders(const std::string& text, const TDynStringArr& args);

// Raised by the start-up version check to stop the program.
class EVerErr : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The prefix followed by the 16 upper-case hex digits of the double's 8 bytes in memory
// order (least significant byte first): 1.0 gives "$000000000000F03F".
std::string DoubleToHex(const std::string& prefix, double value);
// The double held in the first 8 bytes; raises EQORException when fewer than 8 are given.
double BytesToDouble(const TDynByteArr& bytes);
// Reads 16 hex digits (as written by DoubleToHex, without the prefix); false when malformed.
bool HexToDouble(const std::string& digits, double& value);
// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);

// Positive when B is the newer version, negative when A is, 0 when they count as equal.
// Only the part before a blank counts; up to four "."-separated numbers are compared.
int CompareVersions(const std::string& a, const std::string& b);
