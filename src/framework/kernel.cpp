/*
 * Builds exception messages in the current language and converts doubles to and from hexadecimal
 * text and compares versions. A constructor stores the raw text and arguments, then BuildMessage
 * has the language manager translate the text before FillPlaceholders inserts the arguments, so
 * language tags inside an argument are not interpreted. HexToDouble undoes DoubleToHex, both
 * keeping the machine's own byte order.
 */
#include "framework/kernel.h"

#include "framework/lang.h"

#include <cstring>

EQORException::EQORException(std::string rawMessage)
    : RawMessage_(std::move(rawMessage))
{
    // A virtual call here could not reach a descendant's override, so the base version is named
    // outright; the raw text must already be stored.
    Message_ = EQORException::BuildMessage();
}

EQORException::EQORException(std::string rawMessage, TDynStringArr args)
    : RawMessage_(std::move(rawMessage)), Args_(std::move(args))
{
    Message_ = EQORException::BuildMessage();
}

std::string FillPlaceholders(const std::string& text, const TDynStringArr& args)
{
    if (args.empty() || text.size() < 2)
        return text;
    std::string s = text;
    // With arguments {a, b}, "%s %s %s" becomes "a a b", while a lone "%s" takes b and leaves a
    // unused.
    long i = static_cast<long>(args.size()) - 1;
    // Right to left, from the second-to-last character; inserted arguments lie to the right
    // of the scan and are never searched again.
    for (long pos = static_cast<long>(s.size()) - 2; pos >= 0; --pos) {
        if (s[pos] == '%' && s[pos + 1] == 's') {
            s.replace(static_cast<size_t>(pos), 2, args[static_cast<size_t>(i)]);
            if (i > 0)
                --i;
        }
    }
    return s;
}

std::string EQORException::BuildMessage() const
{
    return FillPlaceholders(GetLangManager().Translate(RawMessage_), Args_);
}

std::string DoubleToHex(const std::string& prefix, double value)
{
    static const char digits[] = "0123456789ABCDEF";
    unsigned char bytes[8];
    std::memcpy(bytes, &value, 8);
    std::string s = prefix;
    for (unsigned char b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

double BytesToDouble(const TDynByteArr& bytes)
{
    if (bytes.size() < 8)
        throw EQORException("<PLK>Za mało bajtów liczby zmiennoprzecinkowej.<ENU>Too few bytes for a floating-point number.");
    double d;
    std::memcpy(&d, bytes.data(), 8);
    return d;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool HexToDouble(const std::string& digits, double& value)
{
    if (digits.size() != 16)
        return false;
    TDynByteArr bytes(8);
    for (size_t i = 0; i < 16; ++i) {
        const int v = HexDigitValue(digits[i]);
        if (v < 0)
            return false;
        // An even index overwrites the byte with the high half, the odd one adds the low half:
        // "3F" gives 48, then 48 | 15 = 63.
        bytes[i / 2] = static_cast<std::uint8_t>((i % 2 == 0) ? (v << 4) : (bytes[i / 2] | v));
    }
    value = BytesToDouble(bytes);
    return true;
}

namespace {

// A version component: the whole text must be an optionally signed decimal number, else 0.
long VersionPart(const std::string& s)
{
    if (s.empty())
        return 0;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i >= s.size())
        return 0;
    long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return 0;
        v = v * 10 + (s[i] - '0');
        // A component above 2147483647 counts as 0, just as "12a" does.
        if (v > 2147483647L)
            return 0;
    }
    return neg ? -v : v;
}

std::string SplitOff(std::string& rest)
{
    // "1.2.3" yields "1" and leaves "2.3"; an empty rest yields empty text.
    size_t dot = rest.find('.');
    std::string head;
    if (dot == std::string::npos) {
        head = rest;
        rest.clear();
    } else {
        head = rest.substr(0, dot);
        rest.erase(0, dot + 1);
    }
    return head;
}

} // namespace

int CompareVersions(const std::string& a, const std::string& b)
{
    std::string ra = a.substr(0, a.find(' '));
    std::string rb = b.substr(0, b.find(' '));
    for (int k = 0; k < 4; ++k) {
        // Missing components read as 0, so "1.2" equals "1.2.0"; "1.10" against "1.9" gives 9 - 10
        // = -1, so A is newer.
        long pa = VersionPart(SplitOff(ra));
        long pb = VersionPart(SplitOff(rb));
        if (pb - pa != 0)
            return static_cast<int>(pb - pa);
    }
    return 0;
}
