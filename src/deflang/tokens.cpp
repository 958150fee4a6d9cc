/*
 * Builds the tokens of a definition-language text and the table that recognises its terminal
 * symbols. A token's kind is a pointer to a class descriptor, and kinds are tested by walking the
 * descriptors' parent links, so several terminals can share one C++ type. Copies are made through
 * the virtual CreateCopy, which keeps both the C++ type and the descriptor. Terminals are first
 * collected as pending, then BuildIndex moves them into buckets by first byte; MatchAt and
 * FindWord read only those buckets, so a terminal added later stays invisible until the index is
 * built again.
 */
#include "deflang/tokens.h"

#include "framework/delphi.h"
#include "framework/kernel.h"
#include "framework/lang.h"

#include <algorithm>
#include <stdexcept>

bool TQORTokenClass::InheritsFrom(const TQORTokenClass& other) const
{
    // Descriptors are compared by address, not by Name, and the walk starts at this one, so a
    // class inherits from itself. TQORTokenStringMultiLine tested against TQORTokenString fails on
    // the first step and matches on the second.
    for (const TQORTokenClass* c = this; c; c = c->Parent)
        if (c == &other)
            return true;
    return false;
}

namespace {
char UpperAscii(char c)
{
    // Only a to z are changed, whatever the locale; bytes from 0x80 up pass through, so letters
    // outside ASCII stay case-sensitive.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = UpperAscii(c);
    return r;
}
} // namespace

TDynByteArr DecodeBinData(std::string_view text)
{
    // An odd length would leave a digit without its partner: "A1F" is refused before anything is
    // decoded.
    if (text.empty() || text.size() % 2 != 0)
        throw EQORInvalidBinData(
            "<PLK>Nieprawidłowa wielkość danych binarnych.<ENU>Invalid binary data size.");
    TDynByteArr data(text.size() / 2);
    for (size_t i = 0; i < data.size(); ++i) {
        const int hi = HexDigitValue(text[2 * i]);
        const int lo = HexDigitValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            throw EQORInvalidBinData(
                "<PLK>Nieprawidłowe znaki w danych binarnych.<ENU>Invalid characters in binary data.");
        // "1F" gives 1 * 16 + 15 = 31; two digits reach at most 255, so the cast loses nothing.
        data[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return data;
}

// ---------------------------------------------------------------------------------------
// Tokens

TQORToken::TQORToken(const TQORTextPos& startPos, const TQORTextPos& endPos)
    : TQORToken(TQORToken::Class, startPos, endPos)
{
}

// Only the address of the descriptor is kept, so it must outlive the token. The static and
// namespace-level descriptors do.
TQORToken::TQORToken(const TQORTokenClass& tokenClass, const TQORTextPos& startPos,
                     const TQORTextPos& endPos)
    : Class_(&tokenClass), StartPos_(startPos), EndPos_(endPos)
{
}

TQORToken::TQORToken(const TQORToken& other)
    : TQORObject(), Class_(other.Class_), StartPos_(other.StartPos_), EndPos_(other.EndPos_)
{
}

std::unique_ptr<TQORObject> TQORToken::CreateCopy() const
{
    // The copy constructor is protected, so std::make_unique could not call it; the same holds for
    // TQORTokenText.
    return std::unique_ptr<TQORObject>(new TQORToken(*this));
}

const std::string& TQORToken::GetText() const
{
    // Static because the method returns a reference, which must stay valid after the call.
    static const std::string empty;
    return empty;
}

// A plain token has no place for text, so the new text is dropped; TQORTokenText overrides this to
// store it.
void TQORToken::SetText(const std::string& text)
{
    (void)text;
}

TQORTokenBOF::TQORTokenBOF(const TQORTextPos& startPos, const TQORTextPos& endPos)
    : TQORToken(TQORTokenBOF::Class, startPos, endPos)
{
}

std::unique_ptr<TQORObject> TQORTokenBOF::CreateCopy() const
{
    return std::unique_ptr<TQORObject>(new TQORTokenBOF(*this));
}

TQORTokenEOF::TQORTokenEOF(const TQORTextPos& startPos, const TQORTextPos& endPos)
    : TQORToken(TQORTokenEOF::Class, startPos, endPos)
{
}

std::unique_ptr<TQORObject> TQORTokenEOF::CreateCopy() const
{
    return std::unique_ptr<TQORObject>(new TQORTokenEOF(*this));
}

TQORTokenText::TQORTokenText(const TQORTextPos& startPos, std::string text,
                             const TQORTextPos& endPos)
    : TQORTokenText(TQORTokenText::Class, startPos, std::move(text), endPos)
{
}

TQORTokenText::TQORTokenText(const TQORTokenClass& tokenClass, const TQORTextPos& startPos,
                             std::string text, const TQORTextPos& endPos)
    : TQORToken(tokenClass, startPos, endPos), Text_(std::move(text))
{
}

std::unique_ptr<TQORObject> TQORTokenText::CreateCopy() const
{
    return std::unique_ptr<TQORObject>(new TQORTokenText(*this));
}

TQORTokenUnknown::TQORTokenUnknown(const TQORTextPos& startPos, std::string text,
                                   const TQORTextPos& endPos)
    : TQORTokenText(TQORTokenUnknown::Class, startPos, std::move(text), endPos)
{
}

std::unique_ptr<TQORObject> TQORTokenUnknown::CreateCopy() const
{
    return std::unique_ptr<TQORObject>(new TQORTokenUnknown(*this));
}

TQORTokenString::TQORTokenString(const TQORTextPos& startPos, std::string text,
                                 const TQORTextPos& endPos)
    : TQORTokenText(TQORTokenString::Class, startPos, std::move(text), endPos)
{
}

std::unique_ptr<TQORObject> TQORTokenString::CreateCopy() const
{
    return std::unique_ptr<TQORObject>(new TQORTokenString(*this));
}

TQORTokenStringMultiLine::TQORTokenStringMultiLine(const TQORTextPos& startPos, std::string text,
                                                   const TQORTextPos& endPos)
    : TQORTokenString(TQORTokenStringMultiLine::Class, startPos, std::move(text), endPos)
{
}

std::unique_ptr<TQORObject> TQORTokenStringMultiLine::CreateCopy() const
{
    return std::unique_ptr<TQORObject>(new TQORTokenStringMultiLine(*this));
}

TQORTokenIdentifier::TQORTokenIdentifier(const TQORTextPos& startPos, std::string text,
                                         const TQORTextPos& endPos)
    : TQORTokenText(TQORTokenIdentifier::Class, startPos, std::move(text), endPos)
{
}

std::unique_ptr<TQORObject> TQORTokenIdentifier::CreateCopy() const
{
    return std::unique_ptr<TQORObject>(new TQORTokenIdentifier(*this));
}

TQORTokenInteger::TQORTokenInteger(const TQORTextPos& startPos, std::int32_t value,
                                   std::string text, const TQORTextPos& endPos)
    : TQORTokenNumber(TQORTokenInteger::Class, startPos, std::move(text), endPos), Value_(value)
{
}

std::unique_ptr<TQORObject> TQORTokenInteger::CreateCopy() const
{
    return std::unique_ptr<TQORObject>(new TQORTokenInteger(*this));
}

// Built from the value, not from the text: a token with value 7 written as "007" gives "7". The
// inherited SetText replaces the text alone and leaves this result as it was.
std::string TQORTokenInteger::AsString() const
{
    return std::to_string(Value_);
}

TQORTokenFloat::TQORTokenFloat(const TQORTextPos& startPos, double value, std::string text,
                               const TQORTextPos& endPos)
    : TQORTokenNumber(TQORTokenFloat::Class, startPos, std::move(text), endPos), Value_(value)
{
}

std::unique_ptr<TQORObject> TQORTokenFloat::CreateCopy() const
{
    return std::unique_ptr<TQORObject>(new TQORTokenFloat(*this));
}

std::string TQORTokenFloat::AsString() const
{
    // The program's general format: 15 significant digits, the current decimal separator.
    return Format("%g", {Value_});
}

// By the time Data_ is initialised the parameter has been moved into the base, so the digits are
// read back through GetText. A decoding error leaves no token behind.
TQORTokenBinData::TQORTokenBinData(const TQORTextPos& startPos, std::string text,
                                   const TQORTextPos& endPos)
    : TQORTokenText(TQORTokenBinData::Class, startPos, std::move(text), endPos),
      Data_(DecodeBinData(GetText()))
{
}

std::unique_ptr<TQORObject> TQORTokenBinData::CreateCopy() const
{
    return std::unique_ptr<TQORObject>(new TQORTokenBinData(*this));
}

void TQORTokenBinData::SetText(const std::string& text)
{
    TDynByteArr data = DecodeBinData(text);
    // The bytes are moved in last: should copying the text fail, the old text and the old bytes
    // still belong together.
    TQORTokenText::SetText(text);
    Data_ = std::move(data);
}

TQORTerminal::TQORTerminal(const TQORTextPos& startPos, std::string text,
                           const TQORTextPos& endPos)
    : TQORTokenText(TQORTerminal::Class, startPos, std::move(text), endPos)
{
}

TQORTerminal::TQORTerminal(const TQORTokenClass& terminalClass, const TQORTextPos& startPos,
                           std::string text, const TQORTextPos& endPos)
    : TQORTokenText(terminalClass, startPos, std::move(text), endPos)
{
    // Ensures that IsA(TQORTerminal::Class) holds for every TQORTerminal, whichever descriptor it
    // was given.
    if (!terminalClass.InheritsFrom(TQORTerminal::Class))
        throw std::invalid_argument("terminal token of a class that is no terminal");
}

std::unique_ptr<TQORObject> TQORTerminal::CreateCopy() const
{
    // The specific terminal class survives, because the base copy constructor takes over the
    // descriptor pointer instead of resetting it to TQORTerminal::Class.
    return std::unique_ptr<TQORObject>(new TQORTerminal(*this));
}

std::unique_ptr<TQORObject> TQORTokenList::CreateCopy() const
{
    auto copy = std::make_unique<TQORTokenList>();
    copy->CopyItemsFrom(*this);
    return copy;
}

void TQORTokenList::AddCopy(const TQORToken& token)
{
    // The virtual call keeps the derived part, such as the value of an integer token; the caller's
    // token is left untouched.
    Add(token.CreateCopy());
}

// ---------------------------------------------------------------------------------------
// Terminal table

unsigned char TQORTerminalList::Key(char c) const
{
    // The result indexes the 256 buckets, so it must not be negative: where char is signed, byte
    // 0xB9 is -71 and becomes 185 here.
    return static_cast<unsigned char>(CaseSensitive_ ? c : UpperAscii(c));
}

void TQORTerminalList::AddTerminal(std::string_view text, const TQORTokenClass& tokenClass)
{
    // BuildIndex picks the bucket from the first character, so a text must have one.
    if (text.empty())
        throw std::invalid_argument("empty terminal text");
    if (!tokenClass.InheritsFrom(TQORTerminal::Class))
        throw std::invalid_argument("terminal class that is no terminal");
    // Folding the stored text once means that lookups need to fold only the source: "end" is kept
    // as "END" in a case-insensitive table.
    Pending_.push_back({CaseSensitive_ ? std::string(text) : UpperAscii(text), &tokenClass});
}

void TQORTerminalList::AddKeyword(std::string_view text)
{
    // Keywords added this way share one class, so readers can tell them apart only by their text.
    AddTerminal(text, TQORTerminal::Class);
}

void TQORTerminalList::BuildIndex()
{
    // The counts serve twice: to reserve space in the buckets and to sort again only those that
    // received something.
    std::array<size_t, 256> counts{};
    for (const auto& item : Pending_)
        ++counts[static_cast<unsigned char>(item.Text[0])];
    for (size_t c = 0; c < counts.size(); ++c)
        if (counts[c])
            Map_[c].reserve(Map_[c].size() + counts[c]);
    for (auto& item : Pending_) {
        // The text was already folded by AddTerminal, so its first byte equals what Key returns
        // for a matching source character.
        const unsigned char c = static_cast<unsigned char>(item.Text[0]);
        Map_[c].push_back(std::move(item));
    }
    // The sort is stable and new items are appended behind old ones, so of two equal texts the one
    // added first is found, even across several builds.
    for (size_t c = 0; c < counts.size(); ++c)
        if (counts[c])
            std::stable_sort(Map_[c].begin(), Map_[c].end(),
                             [](const TQORTerminalMapItem& a, const TQORTerminalMapItem& b) {
                                 // With "<" and "<=" in one bucket, "<=" must be tried first, or
                                 // MatchAt would stop at "<".
                                 return a.Text.size() > b.Text.size();
                             });
    // The items have been moved from; left here, they would be indexed again by the next build.
    Pending_.clear();
}

// Looks only at the characters of the terminal itself, not at what follows: "END" also matches at
// the start of "ENDING". FindWord is the test for whole words.
std::optional<TQORTerminalMatch> TQORTerminalList::MatchAt(std::string_view source,
                                                           std::int32_t pos) const
{
    if (pos < 1 || static_cast<size_t>(pos) > source.size())
        return std::nullopt;
    const size_t start = static_cast<size_t>(pos) - 1;
    for (const auto& item : Map_[Key(source[start])]) {
        // Skips rather than stops, since shorter terminals that still fit may follow. Subtracting
        // from the size cannot wrap, as start lies inside the source.
        if (source.size() - start < item.Text.size())
            continue;
        bool equal = true;
        for (size_t i = 0; i < item.Text.size() && equal; ++i)
            equal = Key(source[start + i]) == static_cast<unsigned char>(item.Text[i]);
        // The text is cut from the source, so it keeps the case in which it was written.
        if (equal)
            return TQORTerminalMatch{item.TokenClass, std::string(source.substr(start, item.Text.size()))};
    }
    return std::nullopt;
}

const TQORTokenClass* TQORTerminalList::FindWord(std::string_view word) const
{
    if (word.empty())
        return nullptr;
    for (const auto& item : Map_[Key(word[0])]) {
        // Equal length is what makes this a whole-word test: "ending" is not taken for "END".
        if (item.Text.size() != word.size())
            continue;
        bool equal = true;
        // Both sides are compared as unsigned bytes; a negative char would never equal the result
        // of Key.
        for (size_t i = 0; i < word.size() && equal; ++i)
            equal = Key(word[i]) == static_cast<unsigned char>(item.Text[i]);
        if (equal)
            return item.TokenClass;
    }
    return nullptr;
}
