#pragma once
// Tokens of the scanner and the table of terminal symbols.
//
// Every token carries a token class: a descriptor with a name and a parent, tested with
// IsA. Each C++ token class has its own descriptor as the static member Class; a language's
// terminal symbols and keywords are descriptors only (their tokens are TQORTerminal objects),
// declared in one line each:
//
//   QOR_TOKEN_CLASS(TXXXTokenSemicolon, TQORTerminal::Class);
//
// Token classes are what the readers test for and what terminal tables hand out.
#include "deflang/messages.h"
#include "framework/kernel.h"
#include "framework/objects.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TQORTokenClass {
    std::string_view Name;
    const TQORTokenClass* Parent = nullptr;

    bool InheritsFrom(const TQORTokenClass& other) const;
};

// Declares a token class: QOR_TOKEN_CLASS(Name, ParentClass).
#define QOR_TOKEN_CLASS(Name, ParentClass) \
    inline constexpr TQORTokenClass Name { #Name, &(ParentClass) }

// Raised by the binary-data decoder.
class EQORInvalidBinData : public EQORException {
public:
    using EQORException::EQORException;
};

// Decodes pairs of hexadecimal digits (either case, high half first) into bytes. The text
// must be non-empty and of even length; raises EQORInvalidBinData otherwise.
TDynByteArr DecodeBinData(std::string_view text);

// ---------------------------------------------------------------------------------------
// Tokens

class TQORToken : public TQORObject {
public:
    static constexpr TQORTokenClass Class{"TQORToken", nullptr};

    TQORToken(const TQORTextPos& startPos, const TQORTextPos& endPos);

    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The token's text: empty here, the text as written (or the content of strings and
    // binary data) from TQORTokenText on.
    virtual const std::string& GetText() const;
    virtual void SetText(const std::string& text);

    const TQORTokenClass& GetClass() const { return *Class_; }
    bool IsA(const TQORTokenClass& tokenClass) const { return Class_->InheritsFrom(tokenClass); }
    // The token as one of the C++ token classes, or null.
    template <class T>
    const T* As() const { return dynamic_cast<const T*>(this); }

    // The cursor before the first character and after the last one.
    const TQORTextPos& StartPos() const { return StartPos_; }
    const TQORTextPos& EndPos() const { return EndPos_; }
    void SetEndPos(const TQORTextPos& pos) { EndPos_ = pos; }

protected:
    TQORToken(const TQORTokenClass& tokenClass, const TQORTextPos& startPos,
              const TQORTextPos& endPos);
    TQORToken(const TQORToken& other);

private:
    const TQORTokenClass* Class_;
    TQORTextPos StartPos_;
    TQORTextPos EndPos_;
};

// The current token of a new scanner.
class TQORTokenBOF : public TQORToken {
public:
    static constexpr TQORTokenClass Class{"TQORTokenBOF", &TQORToken::Class};
    TQORTokenBOF(const TQORTextPos& startPos, const TQORTextPos& endPos);
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

class TQORTokenEOF : public TQORToken {
public:
    static constexpr TQORTokenClass Class{"TQORTokenEOF", &TQORToken::Class};
    TQORTokenEOF(const TQORTextPos& startPos, const TQORTextPos& endPos);
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

// A run of text; also the token of an invalid number.
class TQORTokenText : public TQORToken {
public:
    static constexpr TQORTokenClass Class{"TQORTokenText", &TQORToken::Class};
    TQORTokenText(const TQORTextPos& startPos, std::string text, const TQORTextPos& endPos);

    std::unique_ptr<TQORObject> CreateCopy() const override;
    const std::string& GetText() const override { return Text_; }
    void SetText(const std::string& text) override { Text_ = text; }

protected:
    TQORTokenText(const TQORTokenClass& tokenClass, const TQORTextPos& startPos,
                  std::string text, const TQORTextPos& endPos);
    TQORTokenText(const TQORTokenText& other) = default;

private:
    std::string Text_;
};

class TQORTokenUnknown : public TQORTokenText {
public:
    static constexpr TQORTokenClass Class{"TQORTokenUnknown", &TQORTokenText::Class};
    TQORTokenUnknown(const TQORTextPos& startPos, std::string text, const TQORTextPos& endPos);
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

// A quoted string; the text is its content.
class TQORTokenString : public TQORTokenText {
public:
    static constexpr TQORTokenClass Class{"TQORTokenString", &TQORTokenText::Class};
    TQORTokenString(const TQORTextPos& startPos, std::string text, const TQORTextPos& endPos);
    std::unique_ptr<TQORObject> CreateCopy() const override;

protected:
    using TQORTokenText::TQORTokenText;
};

// A long text between the long-text delimiters; the text is its content.
class TQORTokenStringMultiLine : public TQORTokenString {
public:
    static constexpr TQORTokenClass Class{"TQORTokenStringMultiLine", &TQORTokenString::Class};
    TQORTokenStringMultiLine(const TQORTextPos& startPos, std::string text,
                             const TQORTextPos& endPos);
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

// An identifier that is no keyword.
class TQORTokenIdentifier : public TQORTokenText {
public:
    static constexpr TQORTokenClass Class{"TQORTokenIdentifier", &TQORTokenText::Class};
    TQORTokenIdentifier(const TQORTextPos& startPos, std::string text, const TQORTextPos& endPos);
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

class TQORTokenNumber : public TQORTokenText {
public:
    static constexpr TQORTokenClass Class{"TQORTokenNumber", &TQORTokenText::Class};
    virtual std::string AsString() const = 0;

protected:
    using TQORTokenText::TQORTokenText;
};

class TQORTokenInteger : public TQORTokenNumber {
public:
    static constexpr TQORTokenClass Class{"TQORTokenInteger", &TQORTokenNumber::Class};
    TQORTokenInteger(const TQORTextPos& startPos, std::int32_t value, std::string text,
                     const TQORTextPos& endPos);
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The value in decimal.
    std::string AsString() const override;
    std::int32_t Value() const { return Value_; }

private:
    std::int32_t Value_;
};

class TQORTokenFloat : public TQORTokenNumber {
public:
    static constexpr TQORTokenClass Class{"TQORTokenFloat", &TQORTokenNumber::Class};
    TQORTokenFloat(const TQORTextPos& startPos, double value, std::string text,
                   const TQORTextPos& endPos);
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The value in general format with 15 significant digits and the current decimal
    // separator ("1.5", "1E20").
    std::string AsString() const override;
    double Value() const { return Value_; }

private:
    double Value_;
};

// Binary data: the text holds the hexadecimal digits, Data the decoded bytes.
class TQORTokenBinData : public TQORTokenText {
public:
    static constexpr TQORTokenClass Class{"TQORTokenBinData", &TQORTokenText::Class};
    // Decodes at once; raises EQORInvalidBinData for bad digits.
    TQORTokenBinData(const TQORTextPos& startPos, std::string text, const TQORTextPos& endPos);
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // Decodes the new text first, so that a bad text changes nothing.
    void SetText(const std::string& text) override;
    const TDynByteArr& Data() const { return Data_; }

private:
    TDynByteArr Data_;
};

// A terminal symbol or keyword. Its class is the terminal's own class from the language's
// terminal table (a descendant of TQORTerminal::Class).
class TQORTerminal : public TQORTokenText {
public:
    static constexpr TQORTokenClass Class{"TQORTerminal", &TQORTokenText::Class};
    TQORTerminal(const TQORTextPos& startPos, std::string text, const TQORTextPos& endPos);
    TQORTerminal(const TQORTokenClass& terminalClass, const TQORTextPos& startPos, std::string text,
                 const TQORTextPos& endPos);
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

// An owning list of tokens.
class TQORTokenList : public TQORTypedList<TQORToken> {
public:
    TQORTokenList() : TQORTypedList<TQORToken>(true) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // Appends a copy made by the token's own class.
    void AddCopy(const TQORToken& token);
    TQORToken* GetItem(int index) const { return Item(index); }
};

// ---------------------------------------------------------------------------------------
// Terminal table

struct TQORTerminalMapItem {
    std::string Text; // upper-cased unless the table is case-sensitive
    const TQORTokenClass* TokenClass = nullptr;
};
using TQORTerminalMapArr = std::vector<TQORTerminalMapItem>;
using TQORTerminalMap = std::array<TQORTerminalMapArr, 256>;

struct TQORTerminalMatch {
    const TQORTokenClass* TokenClass = nullptr;
    std::string Text; // as written in the source
};

// The terminal symbols and keywords of a language, indexed by their first character. A
// language derives a table and adds its terminals in FillTerminals; create tables with
// Make, which runs FillTerminals and BuildIndex.
class TQORTerminalList : public TQORObject {
public:
    explicit TQORTerminalList(bool caseSensitive) : CaseSensitive_(caseSensitive) {}

    template <class T = TQORTerminalList>
    static std::unique_ptr<T> Make(bool caseSensitive)
    {
        auto list = std::make_unique<T>(caseSensitive);
        list->FillTerminals();
        list->BuildIndex();
        return list;
    }

    // Adds a terminal (non-empty text, a descendant of TQORTerminal::Class) to the pending
    // ones; it is found after the next BuildIndex.
    virtual void AddTerminal(std::string_view text, const TQORTokenClass& tokenClass);
    virtual void FillTerminals() {}
    // Adds a terminal of the class TQORTerminal.
    virtual void AddKeyword(std::string_view text);
    // Moves the pending terminals into their buckets; within a bucket longer texts come
    // first, so that matching finds the longest terminal.
    virtual void BuildIndex();

    // The longest terminal that stands in the source at the 1-based byte position.
    std::optional<TQORTerminalMatch> MatchAt(std::string_view source, std::int32_t pos) const;
    // The class of the terminal equal to the whole word, or null.
    const TQORTokenClass* FindWord(std::string_view word) const;

    bool CaseSensitive() const { return CaseSensitive_; }

private:
    unsigned char Key(char c) const;

    bool CaseSensitive_;
    TQORTerminalMap Map_;
    TQORTerminalMapArr Pending_;
};
