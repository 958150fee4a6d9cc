#pragma once
// The scanner of the definition language: the text language of survey definitions, report
// files, parameter-definition files and chart templates. It fixes the language's terminals
// and keywords, turns long texts on, and offers one reader per value type for statements of
// the form "key = value;", together with the recovery all definition readers share: a reader
// that meets something unexpected records a positioned message, skips to the end of the
// statement (or of the block) and lets the caller carry on with the next key.
//
// Reader conventions:
// - Read...(key, ...) first checks for the key and "=" (ReadKeyAssign). When the key is not
//   the next token the reader returns false and consumes nothing, so a section reader can
//   try its keys one after another on the same statement.
// - After the value a ";" is expected without recovery: a missing ";" is recorded at the
//   start of the token that stands there, nothing is skipped, and the reader still succeeds.
// - Messages are recorded at the start of the offending token unless stated otherwise.
// - Readers never raise, except ReadSignature/ReadVersion (ESIGErr, EVERErr) and the message
//   list's fatal stop (EMsgList_FatalError).
#include "deflang/messages.h"
#include "deflang/scanner.h"
#include "deflang/streams.h"
#include "deflang/tokens.h"
#include "framework/kernel.h"
#include "framework/weekdays.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TQORLangManager;

// ---------------------------------------------------------------------------------------
// Terminals

QOR_TOKEN_CLASS(TMUVTokenInstrSep, TQORTerminal::Class);    // ";"
QOR_TOKEN_CLASS(TMUVTokenDefStart, TQORTerminal::Class);    // "def"
QOR_TOKEN_CLASS(TMUVTokenDefEnd, TQORTerminal::Class);      // "end"
QOR_TOKEN_CLASS(TMUVTokenDefSimple, TQORTerminal::Class);   // "="
QOR_TOKEN_CLASS(TMUVTokenIDPartSep, TQORTerminal::Class);   // "@"
QOR_TOKEN_CLASS(TMUVTokenExprLPar, TQORTerminal::Class);    // "("
QOR_TOKEN_CLASS(TMUVTokenExprRPar, TQORTerminal::Class);    // ")"
QOR_TOKEN_CLASS(TMUVTokenConjunction, TQORTerminal::Class); // "and"
QOR_TOKEN_CLASS(TMUVTokenDisjunction, TQORTerminal::Class); // "or"
QOR_TOKEN_CLASS(TMUVTokenNegation, TQORTerminal::Class);    // "not"
QOR_TOKEN_CLASS(TMUVTokenInList, TQORTerminal::Class);      // "in"
QOR_TOKEN_CLASS(TMUVTokenListLPar, TQORTerminal::Class);    // "["
QOR_TOKEN_CLASS(TMUVTokenListRPar, TQORTerminal::Class);    // "]"
QOR_TOKEN_CLASS(TMUVTokenListSep, TQORTerminal::Class);     // ","
QOR_TOKEN_CLASS(TMUVTokenRangeSep, TQORTerminal::Class);    // ":"
QOR_TOKEN_CLASS(TMUVTokenMinus, TQORTerminal::Class);       // "-"
QOR_TOKEN_CLASS(TMUVTokenDateSep, TQORTerminal::Class);     // "/"
// The common class of the four comparisons.
QOR_TOKEN_CLASS(TMUVTokenOpCmp, TQORTerminal::Class);
QOR_TOKEN_CLASS(TMUVTokenOpLT, TMUVTokenOpCmp); // "<"
QOR_TOKEN_CLASS(TMUVTokenOpLE, TMUVTokenOpCmp); // "<="
QOR_TOKEN_CLASS(TMUVTokenOpGT, TMUVTokenOpCmp); // ">"
QOR_TOKEN_CLASS(TMUVTokenOpGE, TMUVTokenOpCmp); // ">="

// The terminal table of the language. Keywords are matched as whole words, so "index" and
// "ending" stay identifiers.
class TMUVTerminalList : public TQORTerminalList {
public:
    using TQORTerminalList::TQORTerminalList;
    void FillTerminals() override;
};

// How deep the readers let definition blocks nest. Real definitions stay far below; the
// limit keeps the recursive readers, and the trees they build, off the end of the stack.
inline constexpr int MUVMaxBlockDepth = 128;

// ---------------------------------------------------------------------------------------
// Messages

QOR_MSG_CLASS(TMUVMsgError_InstrSepExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwany \";\".<ENU>\";\" expected.");
QOR_MSG_CLASS(TMUVMsgError_ListSepExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwany \",\" lub \";\".<ENU>\",\" or \";\" expected.");
QOR_MSG_CLASS(TMUVMsgError_DefEndExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwany \"end\".<ENU>\"end\" expected.");
QOR_MSG_CLASS(TMUVMsgError_DefSimpleExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwany \"=\".<ENU>\"=\" expected.");
QOR_MSG_CLASS(TMUVMsgError_Unknown, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nieznany błąd.<ENU>Unknown error.");
QOR_MSG_CLASS(TMUVMsgError_UnknownKey, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nieznany klucz.<ENU>Unknown key.");
QOR_MSG_CLASS(TMUVMsgError_BinDataExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwane dane binarne.<ENU>Binary data expected.");
QOR_MSG_CLASS(TMUVMsgError_BooleanExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwana wartość \"0\" lub \"1\".<ENU>\"0\" or \"1\" expected.");
QOR_MSG_CLASS(TMUVMsgError_GUIDExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwany GUID (\"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}\").<ENU>GUID "
              "(\"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}\") expected.");
QOR_MSG_CLASS(TMUVMsgError_IdentifierExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwany identyfikator.<ENU>Identifier expected.");
QOR_MSG_CLASS(TMUVMsgError_NumberExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwana liczba.<ENU>Number expected.");
QOR_MSG_CLASS(TMUVMsgError_IntegerExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwana liczba całkowita.<ENU>Integer expected.");
QOR_MSG_CLASS(TMUVMsgError_StringExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwany tekst.<ENU>String expected.");
QOR_MSG_CLASS(TMUVMsgError_StringMultiLineNotAllowed, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Tekst wielolinijkowy w tym miejscu nie jest dozwolony.<ENU>Multi-line "
              "strings are not allowed here.");
QOR_MSG_CLASS(TMUVMsgError_ListRParExpected, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Oczekiwany nawias zamykający ']'.<ENU>Closing parenthesis expected: ']'.");
QOR_MSG_CLASS(TMUVMsgError_ListRParInvalid, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nieprawidłowy nawias zamykający ']'.<ENU>Closing parenthesis invalid: ']'.");
QOR_MSG_CLASS(TMUVError_LanguageStringEmpty, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Tekst pusty w jednym z języków.<ENU>String empty in one of the languages.");
// A block nested deeper than MUVMaxBlockDepth; the block is skipped.
QOR_MSG_CLASS(TMUVMsgError_NestedTooDeep, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Bloki zagnieżdżone zbyt głęboko.<ENU>Blocks nested too deeply.");
QOR_MSG_CLASS(TMUVWarning_Ignored, TQORMsg::Class, TQORMsgKind_Warning,
              "<PLK>Ustawienie zignorowane; już nie używane.<ENU>Setting ignored; deprecated.");

// ---------------------------------------------------------------------------------------
// List elements: the values of the list readers keep their tokens, so that later checks can
// report at the element's position.

class TMUVListElem : public TQORObject {
public:
    // Holds a copy of the token made through the token's own class.
    explicit TMUVListElem(const TQORToken& token);
    std::unique_ptr<TQORObject> CreateCopy() const override;

    const TQORToken* Token() const { return Token_.get(); }

protected:
    std::unique_ptr<TQORToken> Token_;
};

class TMUVIntegerElem : public TMUVListElem {
public:
    using TMUVListElem::TMUVListElem;
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The integer of the held token (0 when it is no integer token).
    std::int32_t Value() const;
};

class TMUVTextElem : public TMUVListElem {
public:
    using TMUVListElem::TMUVListElem;
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // The text of the held token.
    const std::string& Text() const;
};

class TMUVIntegerList : public TQORTypedList<TMUVIntegerElem> {
public:
    TMUVIntegerList() : TQORTypedList<TMUVIntegerElem>(true) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    TMUVIntegerElem* GetItem(int index) const { return Item(index); }
};

class TMUVTextList : public TQORTypedList<TMUVTextElem> {
public:
    TMUVTextList() : TQORTypedList<TMUVTextElem>(true) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    TMUVTextElem* GetItem(int index) const { return Item(index); }
};

// ---------------------------------------------------------------------------------------
// Scanner

// Create with TQORScanner::CreateFromText<TMUVScanner>(text, msgList) (or CreateFromStream).
// As with every scanner, the current token of a new one is the start-of-text token: call
// NextToken once before the first reader.
class TMUVScanner : public TQORScanner {
public:
    explicit TMUVScanner(TQORMsgList* msgList);

    // Passed by the readers of question references to the survey's question search as its
    // raise-on-another-survey argument; false after construction.
    bool RaiseOnOtherSurvey = false;

    // When "def" and then the identifier name (any letter case) stand here, consumes both and
    // returns true; otherwise returns false and leaves the scanner as it was.
    virtual bool SkipDefStart(std::string_view name);
    // With a non-empty key: false unless the key is next (then consumed). Then expects "="
    // (DefSimpleExpected, with recovery) and returns whether it was there.
    virtual bool ReadKeyAssign(std::string_view key);

    // Typed readers of "key = value;". True when the key was found, unless stated otherwise.
    virtual bool ReadBinData(std::string_view key, TDynByteArr& bytes);
    // 0 or 1; another integer is reported and leaves the flag unchanged.
    virtual bool ReadBoolean(std::string_view key, bool& flag);
    virtual bool ReadDaySet(std::string_view key, TQORDaySet& days);
    // True only when a string holding a valid GUID was read.
    virtual bool ReadGUID(std::string_view key, TGUID& guid);
    // Identifier parts joined by "@", lower-cased.
    virtual bool ReadIdentifier(std::string_view key, std::string& name);
    // The list is reset first and created by the parse.
    virtual bool ReadIdentifierList(std::string_view key, std::unique_ptr<TMUVTextList>& list);
    // An optional "-" and an integer; false when no integer follows.
    virtual bool ReadInteger(std::string_view key, std::int32_t& n);
    virtual bool ReadNumber(std::string_view key, double& x);
    // languages: the language set whose texts must all be non-empty (a survey's own), or null
    // for the text itself.
    virtual bool ReadString(std::string_view key, std::string& s, bool multiLineAllowed,
                            bool emptyAllowed, const TQORLangManager* languages = nullptr);
    virtual bool ReadStringList(std::string_view key, std::unique_ptr<TMUVTextList>& list,
                                bool multiLineAllowed, bool emptyAllowed,
                                const TQORLangManager* languages = nullptr);

    // File-header statements. False when the key is not next. A missing, malformed or
    // different GUID raises ESIGErr; a missing integer or a version outside [min, max]
    // (low byte) raises EVERErr.
    bool ReadSignature(std::string_view key, const TQORGUIDSignature& expected);
    bool ReadVersion(std::string_view key, std::uint8_t min, std::uint8_t max);
    bool ReadIntegerList(std::string_view key, std::unique_ptr<TMUVIntegerList>& list);

    // Value parsers (no key, no "="). Name keeps the letter case of the source.
    bool ParseIdentifier(std::string& name);
    bool ParseIdentifierList(std::unique_ptr<TMUVTextList>& list);
    bool ParseIntegerList(std::unique_ptr<TMUVIntegerList>& list);
    // The same list into plain values, without an element per value: values beyond the
    // first limit ones are counted in dropped and not kept. False when no integer follows.
    bool ParseIntegerValues(std::vector<std::int32_t>& values, std::size_t limit, std::size_t& dropped);
    bool ParseStringList(std::unique_ptr<TMUVTextList>& list, bool multiLineAllowed,
                         bool emptyAllowed, const TQORLangManager* languages = nullptr);
    // An optional "-" and an integer or float; NumberExpected (no recovery) and false
    // otherwise.
    bool ParseNumber(double& x);
    bool ParseString(std::string& s, bool multiLineAllowed, bool emptyAllowed,
                     const TQORLangManager* languages = nullptr);
    // "mon:fri, sun;" up to and including the ";". Always true.
    bool ParseDaySet(TQORDaySet& days);

    // True when the text is non-empty in every language of the set (or, without a set or
    // with an empty one, when the text itself is non-empty); trimmed first when asked.
    static bool HasTextInAllLanguages(const std::string& text, const TQORLangManager* languages,
                                      bool trimFirst);

    // Consumes a token of the class and returns true; otherwise records the message at the
    // current token and, with recover, skips the statement.
    bool ExpectToken(const TQORTokenClass& tokenClass, const TQORMsgClass& msgClass, bool recover);
    // The same with a plain message of the kind and bilingual text.
    bool ExpectTokenText(const TQORTokenClass& tokenClass, const TQORMsgKind& kind, bool recover,
                         const std::string& text);
    // Skips to and over the next ";". Stops before a "def" or at the end of the text, and
    // then, with report, records InstrSepExpected at the cursor.
    void SkipStatement(bool report);
    // Skips the rest of a block whose "def" and name were consumed, up to and including its
    // "end;". startPos is where the missing "end" is reported when the text ends first.
    void SkipDefinition(const TQORTextPos& startPos);

    // Normalises a string value: CR LF pairs to blanks, trimmed, blank runs folded, blanks
    // around the "\n" escape dropped, then every "\n" escape becomes CR LF.
    static std::string NormalizeString(const std::string& s);
    // Turns every line feed that does not follow a carriage return into CR LF, so that the
    // content of a long text does not depend on the line ends of the file it stands in.
    static std::string LoneLineFeedsToCrLf(const std::string& content);
    // Drops the lines of a long text that begin with "//!" or "//?".
    static std::string FilterCommentLines(const std::string& content);

protected:
    std::unique_ptr<TQORTerminalList> CreateTerminalList() override;
    void SetDefaults() override;
    std::string ScanMultiLineStringBody() override;
};
