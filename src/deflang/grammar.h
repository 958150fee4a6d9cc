#pragma once
// Grammar-driven reading of definition texts. A reader builds a grammar out of definitions:
// one per key that may occur, nested the way the text nests its "def" ... "end;" blocks. The
// parser walks the text with the definition-language scanner, finds the definition of every
// statement and block, creates an object for every block whose class is registered by name,
// stores the values into published properties of that object, checks order, repetition and
// mandatory keys, keeps a parse tree of what it read, and reports every problem as a
// positioned message and goes on.
//
// Block definitions live here; the value (statement) definitions are in grammar_values.h.
#include "deflang/def_scanner.h"
#include "deflang/messages.h"
#include "deflang/tokens.h"
#include "framework/kernel.h"
#include "framework/objects.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TQORLangManager;
class TMUVDefComplex;
class TMUVDefList;
class TMUVNode;
class TMUVNodeComplex;

// ---------------------------------------------------------------------------------------
// Definition flags (a 16-bit word; several may be combined)

using TMUVDefFlags = std::uint16_t;

inline constexpr TMUVDefFlags dfMandatory = 1;     // the key must occur in its block
inline constexpr TMUVDefFlags dfUnique = 2;        // at most once per block; blocks go into an object property
inline constexpr TMUVDefFlags dfNested = 4;        // a block that may contain blocks of its own key
inline constexpr TMUVDefFlags dfOrdered = 8;       // the children must appear in definition order
inline constexpr TMUVDefFlags dfList = 16;         // the value is a list
inline constexpr TMUVDefFlags dfEmptyList = 32;    // the list may be empty, written "[]"
inline constexpr TMUVDefFlags dfUniqueElems = 64;  // list elements must differ
inline constexpr TMUVDefFlags dfNotEmpty = 128;    // a text may not be empty in any language
inline constexpr TMUVDefFlags dfNotBlank = 256;    // a text may not be empty or blank in any language
inline constexpr TMUVDefFlags dfInherit = 512;     // a block's object takes the property from its owners
inline constexpr TMUVDefFlags dfIgnore = 1024;     // read and checked, but not stored

// ---------------------------------------------------------------------------------------
// Messages

// Argument: the lower-cased key of the definition that already occurred.
QOR_MSG_CLASS(TMUVMsgError_IncorrectOrder, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Nieprawidłowa kolejność (powinna być zamieniona z \"%s\").<ENU>Incorrect "
              "order (should be exchanged with \"%s\").");
QOR_MSG_CLASS(TMUVMsgError_UniqueKeyRepeated, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Definicja powtórzona.<ENU>Definition repeated.");
// Argument: the lower-cased key of the missing definition.
QOR_MSG_CLASS(TMUVMsgError_MandatoryDefOmitted, TQORMsg::Class, TQORMsgKind_Error,
              "<PLK>Brak obowiązkowej definicji \"%s\".<ENU>Mandatory definition \"%s\" omitted.");

// ---------------------------------------------------------------------------------------
// Definitions

// Where the language manager for text checks comes from. Asked at every check, because the
// manager may be set up while the same text is being parsed.
using TMUVLanguagesRef = std::function<const TQORLangManager*()>;

// Called with the parse node and the bound object (null when there is none).
using TMUVParseEvent = std::function<void(TMUVNode& node, TQORObject* object)>;

class TMUVDef : public TQORObject {
public:
    TMUVDef(std::string key, TMUVDefFlags flags);

    TMUVDefFlags Flags;
    // The published property the definition binds to; empty means GetPropName's default.
    std::string PropName;
    const std::string Key;
    const std::string KeyUpper;
    TMUVLanguagesRef Languages;
    TMUVParseEvent AfterParse;
    TMUVParseEvent BeforeParse;
    TMUVScanner* Scanner = nullptr; // not owned
    bool ReportUnknownKeys = false;

    bool HasFlag(TMUVDefFlags flag) const { return (Flags & flag) != 0; }
    // The language manager that Languages refers to, or null.
    const TQORLangManager* GetLanguages() const { return Languages ? Languages() : nullptr; }

    virtual void SetReportUnknownKeys(bool flag);
    // Appends the grammar documentation of the definition.
    virtual void WriteGrammar(TDynStringArr& lines, int indent) const = 0;
    // PropName when set, else Key.
    virtual std::string GetPropName() const;
    // Reads the statement or block whose key (or "def" and name) the list has consumed.
    // tokenCopy is a copy of the key token, or of the "def" token of a block.
    virtual void Parse(TQORObject* target, TMUVNodeComplex* parentNode,
                       std::unique_ptr<TQORToken> tokenCopy) = 0;
    // True for block definitions.
    virtual bool IsBlock() const { return false; }

protected:
    // Records a plain error at the position whose text is the exception's message (with its
    // arguments filled in). The message list's fatal stop is passed on.
    void RecordException(const std::exception& e, const TQORTextPos& pos) const;
};

// The definitions of a block (or of the top level); owns them.
class TMUVDefList : public TQORTypedList<TMUVDef> {
public:
    TMUVDefList() : TQORTypedList<TMUVDef>(true) {}

    TMUVLanguagesRef Languages;
    bool Ordered = false;
    TMUVScanner* Scanner = nullptr;
    bool Lenient = false; // only ever set on the top-level list
    bool ReportUnknownKeys = false;

    template <class T>
    T* AddDef(std::unique_ptr<T> def)
    {
        T* raw = def.get();
        AddNew(std::unique_ptr<TMUVDef>(def.release()));
        return raw;
    }
    TMUVDef* GetDef(int index) const { return Item(index); }

    // Reports the first mandatory definition (in list order) that has no node under Node.
    void CheckMandatory(TMUVNodeComplex& node) const;
    void WriteGrammar(TDynStringArr& lines, int indent) const;
    // The top-level loop: reads items to the end of the text (in lenient mode up to the first
    // item the grammar does not know).
    void ParseAll(TQORObject* target, TMUVDefComplex* owner, TMUVNodeComplex& node);
    // Reads one statement or block; false when the current token starts nothing this list
    // knows (and, in lenient mode, the item is left ahead).
    bool ParseItem(TQORObject* target, TMUVDefComplex* owner, TMUVNodeComplex& node);
    void SetReportUnknownKeys(bool flag);

private:
    bool ParseKeyedDef(bool blockKind, std::unique_ptr<TQORToken> tokenCopy, TQORObject* target,
                       TMUVDefComplex* owner, TMUVNodeComplex& node);
    void CheckDefOrder(int index, TMUVDefComplex* owner, TMUVNodeComplex& node) const;
    void CheckDefRepeated(const TMUVDef& def, TMUVNodeComplex& node) const;
};

// A "def" block.
class TMUVDefComplex : public TMUVDef {
public:
    TMUVDefComplex(std::string key, TMUVDefFlags flags, std::string classPrefix);

    TMUVDefList Children;
    std::string ClassSuffix;
    std::string ClassPrefix;

    // Appends a child definition, hands it this definition's Languages, Scanner and
    // ReportUnknownKeys, and returns it.
    template <class T>
    T* AddDef(std::unique_ptr<T> def)
    {
        T* raw = Children.AddDef(std::move(def));
        raw->Languages = Languages;
        raw->Scanner = Scanner;
        raw->ReportUnknownKeys = ReportUnknownKeys;
        return raw;
    }

    void SetReportUnknownKeys(bool flag) override;
    void WriteGrammar(TDynStringArr& lines, int indent) const override;
    // PropName, else ClassSuffix, else Key.
    std::string GetPropName() const override;
    void Parse(TQORObject* target, TMUVNodeComplex* parentNode,
               std::unique_ptr<TQORToken> tokenCopy) override;
    bool IsBlock() const override { return true; }

    // "T" + ClassPrefix + (ClassSuffix, or Key when the suffix is empty).
    std::string GetClassName() const;

protected:
    // The object the block binds to (created when needed); null when none.
    TQORObject* BindObject(TQORObject* target);
    // Takes the properties of the children flagged dfInherit from the nearest owner of the
    // object that publishes them.
    void InheritFromOwners(TQORObject& object, const TQORToken& nameToken);
    // Reads the block's contents up to and including "end;".
    void ParseContents(TQORObject* object, TMUVNodeComplex& node);
};

// The unnamed top level of a grammar.
class TMUVDefRoot : public TMUVDefComplex {
public:
    explicit TMUVDefRoot(TMUVDefFlags flags) : TMUVDefComplex("", flags, "") {}

    void WriteGrammar(TDynStringArr& lines, int indent) const override;
    // Reads the whole text into the target; parentNode is the root node itself.
    void Parse(TQORObject* target, TMUVNodeComplex* parentNode,
               std::unique_ptr<TQORToken> tokenCopy) override;
};

// ---------------------------------------------------------------------------------------
// Parse tree

class TMUVNodeList : public TQORTypedList<TMUVNode> {
public:
    TMUVNodeList() : TQORTypedList<TMUVNode>(true) {}
    TMUVNode* GetItem(int index) const { return Item(index); }
};

class TMUVNode : public TQORObject {
public:
    TMUVNodeComplex* Parent = nullptr;
    TMUVDef* Def = nullptr;
    std::unique_ptr<TQORToken> KeyToken; // the key, or the name of a block
    std::unique_ptr<TQORToken> EndToken; // the closing ";" when present

    // Appends one line (a statement) or several (a block) in the written form, with two
    // blanks of indentation per level.
    virtual void WriteTo(TDynStringArr& lines, int indent) const = 0;
    // The N-th (from 0) child whose key equals the name, ignoring case; null when none.
    virtual TMUVNode* FindChild(const std::string& name, int n) const;
    // The first child block bound to the object; with deep, searched through the child
    // blocks in order when no direct child is.
    virtual TMUVNodeComplex* FindNodeOf(const TQORObject* obj, bool deep) const;

    // The key text (empty when the node has no key token).
    std::string KeyText() const;

protected:
    TMUVNode(TMUVNodeComplex* parent, TMUVDef* def) : Parent(parent), Def(def) {}
};

class TMUVNodeSimple : public TMUVNode {
public:
    // A new node appended to the parent's children (which own it).
    static TMUVNodeSimple* Create(TMUVNodeComplex& parent, TMUVDef* def);

    std::unique_ptr<TQORToken> AssignToken; // the "="
    TQORTokenList ValueTokens;              // a copy of every value token accepted

    void AddToken(const TQORToken& token) { ValueTokens.AddCopy(token); }
    void WriteTo(TDynStringArr& lines, int indent) const override;

private:
    using TMUVNode::TMUVNode;
};

class TMUVNodeComplex : public TMUVNode {
public:
    // A node without parent (the root of a parse tree).
    static std::unique_ptr<TMUVNodeComplex> CreateRoot();
    // A new node appended to the parent's children (which own it).
    static TMUVNodeComplex* Create(TMUVNodeComplex& parent, TMUVDef* def);

    std::unique_ptr<TQORToken> DefToken;    // the "def"
    std::unique_ptr<TQORToken> EndDefToken; // the "end"
    TMUVNodeList Children;
    TQORObject* Object = nullptr; // the bound object, not owned

    void WriteTo(TDynStringArr& lines, int indent) const override;
    TMUVNode* FindChild(const std::string& name, int n) const override;
    TMUVNodeComplex* FindNodeOf(const TQORObject* obj, bool deep) const override;

private:
    using TMUVNode::TMUVNode;
};

// True when the node has a child of the name.
bool NodeHasChild(const TMUVNode& node, const std::string& name);

// ---------------------------------------------------------------------------------------
// Parser

// Readers derive their parsers from it and add their definitions to Root in their
// constructors.
class TMUVParser : public TQORObject {
public:
    // The root's children must appear in order when ordered is true.
    explicit TMUVParser(bool ordered);

    std::unique_ptr<TMUVDefRoot> Root;
    TMUVScanner* Scanner = nullptr;
    // Return at the first top-level item the grammar does not know, leaving it ahead.
    bool Lenient = false;
    bool ReportUnknownKeys = false;
    std::unique_ptr<TMUVNodeComplex> RootNode;

    // Stores the flag and hands it down the whole grammar.
    void SetReportUnknownKeys(bool flag);
    // Reads the text into the target (null: the text is only checked). Each call starts a
    // new parse tree. Only the message list's fatal stop leaves it by an exception.
    void Parse(TMUVLanguagesRef languages, TMUVScanner& scanner, TQORObject* target);
    void Parse(const TQORLangManager* languages, TMUVScanner& scanner, TQORObject* target);
    // The grammar documentation of the whole grammar.
    void WriteGrammar(TDynStringArr& lines) const { Root->WriteGrammar(lines, 0); }

private:
    void BindGrammar(TMUVDefComplex& def);
};
