#pragma once
// Value definitions: the statements "key = value;" of a grammar. Each kind fixes the token
// type of its value, the checks the value must pass and how it is stored into a published
// property of the block's object. Readers derive their own kinds where a value needs special
// handling (typically overriding AcceptValue or AssignValue).
#include "deflang/grammar.h"

#include <string>
#include <vector>

// Message class of invalid dates.
QOR_MSG_CLASS(TMUVMsgError_InvalidDate, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nieprawidłowa data.<ENU>Invalid date.");

// Plain message texts of value definitions (kind error unless stated).
extern const char* const MUVTextMissingListElem;
extern const char* const MUVTextInvalidListElemType;
extern const char* const MUVTextMissingElem;
extern const char* const MUVTextInvalidElemType;
extern const char* const MUVTextInvalidValue;
extern const char* const MUVTextBlankNotAllowedLangs;
extern const char* const MUVTextBlankNotAllowed;
extern const char* const MUVTextEmptyNotAllowedLangs;
extern const char* const MUVTextEmptyNotAllowed;
extern const char* const MUVTextDefinitionNotNeeded; // kind warning

class TMUVDefSimple : public TMUVDef {
public:
    // valueTokenClass: the token class a value must have; null for kinds that read their
    // value themselves.
    TMUVDefSimple(std::string key, TMUVDefFlags flags, const TQORTokenClass* valueTokenClass);

    const TQORTokenClass* ValueTokenClass;

    // The type word of the grammar text (empty here).
    virtual std::string GetTypeName() const { return {}; }
    // True when values go into the object held by the property PropName (of the class
    // "TMUJ" + PropName) instead of the target itself.
    virtual bool UsesPropObject() const { return false; }
    // Reads the value (or the list) after "=", up to and including the ";".
    virtual void ParseValue(TQORObject* target, TMUVNodeSimple& node);
    // Reads what may follow a single value before the ";" (nothing here).
    virtual void ParseValueTail(TQORObject* target, TMUVNodeSimple& node);
    // Stores one accepted value into the target.
    virtual void AssignValue(TQORObject& target, const TQORToken& token);
    // Checks a value; a refused value is not stored (true here).
    virtual bool AcceptValue(const TQORToken& token);

    void WriteGrammar(TDynStringArr& lines, int indent) const override;
    void Parse(TQORObject* target, TMUVNodeComplex* parentNode,
               std::unique_ptr<TQORToken> tokenCopy) override;

    // With dfList and dfUniqueElems: reports the first value that repeats an earlier one
    // (ignoring case).
    void CheckUniqueElements(const TQORTokenList& valueTokens);

protected:
    // Records the text as a plain message of the kind at the position.
    void AddText(const TQORTextPos& pos, const std::string& text,
                 const TQORMsgKind& kind = TQORMsgKind_Error) const;
    // Stores an accepted value: the "ignored" warning with dfIgnore, else AssignValue with
    // its exceptions turned into messages at the token.
    void StoreValue(TQORObject* target, const TQORToken& token);

private:
    void ParseSingle(TQORObject* target, TMUVNodeSimple& node);
    void ParseList(TQORObject* target, TMUVNodeSimple& node);
    TQORObject* PropObject(TQORObject* target, const TQORToken& at);
};

class TMUVDefSimpleIdentifier : public TMUVDefSimple {
public:
    TMUVDefSimpleIdentifier(std::string key, TMUVDefFlags flags);
    std::string GetTypeName() const override { return "identifier"; }
    void AssignValue(TQORObject& target, const TQORToken& token) override;
};

class TMUVDefSimpleInteger : public TMUVDefSimple {
public:
    TMUVDefSimpleInteger(std::string key, TMUVDefFlags flags);
    std::string GetTypeName() const override { return "integer"; }
    void AssignValue(TQORObject& target, const TQORToken& token) override;
};

class TMUVDefSimpleBoolean : public TMUVDefSimpleInteger {
public:
    using TMUVDefSimpleInteger::TMUVDefSimpleInteger;
    std::string GetTypeName() const override { return "boolean"; }
    // 0 and 1 only.
    bool AcceptValue(const TQORToken& token) override;
};

class TMUVDefSimpleStringLong : public TMUVDefSimple {
public:
    TMUVDefSimpleStringLong(std::string key, TMUVDefFlags flags);
    std::string GetTypeName() const override { return "long_string"; }
    // The empty and blank checks of dfNotEmpty and dfNotBlank, in every language.
    bool AcceptValue(const TQORToken& token) override;
    void AssignValue(TQORObject& target, const TQORToken& token) override;
};

class TMUVDefSimpleStringShort : public TMUVDefSimpleStringLong {
public:
    using TMUVDefSimpleStringLong::TMUVDefSimpleStringLong;
    std::string GetTypeName() const override { return "short_string"; }
    // Refuses texts over several lines, then checks as the long kind.
    bool AcceptValue(const TQORToken& token) override;
};

class TMUVDefSimpleEnum : public TMUVDefSimple {
public:
    // values: the allowed identifiers; the stored value is prefix + the value as written.
    TMUVDefSimpleEnum(std::string key, TMUVDefFlags flags, const std::vector<std::string>& values,
                      std::string prefix);

    const std::string Prefix;
    const std::vector<std::string> Values; // upper-cased

    std::string GetTypeName() const override { return "enum"; }
    bool AcceptValue(const TQORToken& token) override;
    void AssignValue(TQORObject& target, const TQORToken& token) override;
    void WriteGrammar(TDynStringArr& lines, int indent) const override;
};

class TMUVDefSimpleDate : public TMUVDefSimple {
public:
    TMUVDefSimpleDate(std::string key, TMUVDefFlags flags);
    std::string GetTypeName() const override { return "date"; }
    // year/month/day; only the complete form gives a date.
    void ParseValue(TQORObject* target, TMUVNodeSimple& node) override;
};
