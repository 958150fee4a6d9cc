#pragma once
// Positioned, bilingual messages that every reader of definition texts collects instead of
// stopping at the first problem, and the list that holds them with its capacity, its error
// limit and the fatal stop.
//
// Message kinds and message classes are descriptors ("class references"): constant objects
// with a name, a parent and their class-level data, tested by walking the parent chain. A
// message class is declared in one line:
//
//   QOR_MSG_CLASS(TQORMsg_Error_Something, TQORMsg::Class, TQORMsgKind_Error,
//                 "<PLK>Coś.<ENU>Something.");
//
// and created through the descriptor: TQORMsg_Error_Something.Create(pos).
#include "framework/kernel.h"
#include "framework/objects.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------
// Text positions

// A place in a scanned text. Pos is the 1-based byte index into the text (so raw text can
// be cut out between two positions), Col the 1-based column counted in characters, Line the
// 1-based line number.
struct TQORTextPos {
    std::int32_t Pos = 1;
    std::int32_t Col = 1;
    std::int32_t Line = 1;

    friend bool operator==(const TQORTextPos&, const TQORTextPos&) = default;
};

// Note the argument order: position, line, column.
TQORTextPos MakeTextPos(std::int32_t pos, std::int32_t line, std::int32_t col);

// Negative, zero or positive as A lies before, at or after B: by position, then line, then
// column.
int CompareTextPos(const TQORTextPos& a, const TQORTextPos& b);

// ---------------------------------------------------------------------------------------
// Message kinds

// A message kind. Kinds are only ever used as class references: a kind counts as every kind
// on its parent chain, so a fatal error is an error too.
struct TQORMsgKind {
    std::string_view ClassName;
    const TQORMsgKind* Parent = nullptr;
    std::string_view DisplayName; // bilingual literal
    std::string_view Code;

    // The display name in the current language.
    std::string GetName() const;
    std::string GetCode() const { return std::string(Code); }
    bool InheritsFrom(const TQORMsgKind& other) const;
};

inline constexpr TQORMsgKind TQORMsgKind_Error{"TQORMsgKind_Error", nullptr,
                                               "<PLK>Błąd<ENU>Error", "E"};
inline constexpr TQORMsgKind TQORMsgKind_FatalError{
    "TQORMsgKind_FatalError", &TQORMsgKind_Error, "<PLK>Błąd krytyczny<ENU>Fatal error", "FE"};
inline constexpr TQORMsgKind TQORMsgKind_Warning{"TQORMsgKind_Warning", nullptr,
                                                 "<PLK>Ostrzeżenie<ENU>Warning", "W"};
inline constexpr TQORMsgKind TQORMsgKind_Hint{"TQORMsgKind_Hint", nullptr, "<PLK>Uwaga<ENU>Hint",
                                              "H"};
inline constexpr TQORMsgKind TQORMsgKind_Info{"TQORMsgKind_Info", nullptr,
                                              "<PLK>Informacja<ENU>Information", "I"};

using TQORMsgKinds = std::vector<const TQORMsgKind*>;

// ---------------------------------------------------------------------------------------
// Message classes

class TQORMsg;

// A message class: its name, its parent class, the kind and the bilingual text (which may
// hold "%s" places) that its messages get. The creation functions are the class's
// constructors.
struct TQORMsgClass {
    std::string_view Name;
    const TQORMsgClass* Parent = nullptr;
    const TQORMsgKind* Kind = nullptr;
    std::string_view Text;

    bool InheritsFrom(const TQORMsgClass& other) const;

    // A message of this class at the position.
    std::unique_ptr<TQORMsg> Create(const TQORTextPos& pos) const;
    // The same, with the text kept as the message's attached text.
    std::unique_ptr<TQORMsg> CreateWithText(const std::string& text, const TQORTextPos& pos) const;
    // The same, with the values for the "%s" places of the class's text.
    std::unique_ptr<TQORMsg> CreateFmt(const TQORTextPos& pos, const TDynStringArr& args) const;
};

// Declares a message class: QOR_MSG_CLASS(Name, ParentClass, Kind, "<PLK>..<ENU>..").
#define QOR_MSG_CLASS(Name, ParentClass, KindObject, TextLiteral) \
    inline constexpr TQORMsgClass Name { #Name, &(ParentClass), &(KindObject), TextLiteral }

// ---------------------------------------------------------------------------------------
// Messages

class TQORMsg : public TQORObject {
public:
    // The class of plain messages, which carry a kind and a text of their own; the root of
    // every message class.
    static constexpr TQORMsgClass Class{"TQORMsg", nullptr, nullptr, ""};

    // A message of the class at the position, with the class's kind and text.
    TQORMsg(const TQORMsgClass& msgClass, const TQORTextPos& pos);
    // A plain message with a kind and a bilingual text of its own.
    TQORMsg(const TQORMsgKind& kind, std::string text, const TQORTextPos& pos);

    // Copies every field except the sort index.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    const TQORMsgClass& GetClass() const { return *Class_; }
    const TQORTextPos& GetPos() const { return Pos_; }
    // The kind's code followed by the number: "E0".
    std::string GetCodeText() const;
    // The extra text in the current language.
    std::string GetExtraText() const;
    // The text in the current language with its "%s" places filled from the arguments, the
    // last place taking the last argument; without arguments the places stay as written.
    std::string GetText() const;

    bool IsA(const TQORMsgClass& msgClass) const { return Class_->InheritsFrom(msgClass); }
    // True when the message's kind is, or descends from, one of the kinds.
    bool IsOfKind(const TQORMsgKinds& kinds) const;

    const std::string& AttachedText() const { return AttachedText_; }
    std::int32_t Number() const { return Number_; }
    const std::string& ExtraText() const { return ExtraText_; }
    const TQORMsgKind* Kind() const { return Kind_; }
    std::int32_t SortIndex() const { return SortIndex_; }
    const std::string& Text() const { return Text_; }
    const TDynStringArr& Args() const { return Args_; }

    void SetAttachedText(std::string text) { AttachedText_ = std::move(text); }
    void SetArgs(TDynStringArr args) { Args_ = std::move(args); }
    void SetSortIndex(std::int32_t index) { SortIndex_ = index; }

private:
    const TQORMsgClass* Class_;
    std::string AttachedText_;
    std::int32_t Number_ = 0;
    std::string ExtraText_;
    const TQORMsgKind* Kind_;
    std::int32_t SortIndex_ = 0;
    TQORTextPos Pos_;
    std::string Text_;
    TDynStringArr Args_;
};

QOR_MSG_CLASS(TQORMsg_FatalError_TooManyErrors, TQORMsg::Class, TQORMsgKind_FatalError,
              "<PLK>Za dużo błędów; pozostałe zostaną zignorowane.<ENU>Too many errors; the rest "
              "will be ignored.");

// Negative, zero or positive as A sorts before, with or after B: by position, and at equal
// positions by sort index (the order of addition).
int CompareMsgs(const TQORMsg& a, const TQORMsg& b);
using TQORMsgCompare = int (*)(const TQORMsg&, const TQORMsg&);

// ---------------------------------------------------------------------------------------
// Exceptions

class EMsgList : public EQORException {
public:
    using EQORException::EQORException;
};

// Ends a read: raised by the message list for a fatal message or when the error limit is
// reached. The messages stay in the list.
class EMsgList_FatalError : public EMsgList {
public:
    using EMsgList::EMsgList;
};

// ---------------------------------------------------------------------------------------
// Message list

// An owning list of messages. AddMsg applies the capacity (0: unlimited), the error limit
// (0 or less: none) and the fatal stop; messages appended with the plain Add of the object
// list bypass all three.
class TQORMsgList : public TQORTypedList<TQORMsg> {
public:
    // The error limit is maxErrors, or with a capacity the smaller of the two.
    explicit TQORMsgList(std::int32_t capacity = 0, std::int32_t maxErrors = 0);

    // Copies the messages and the limits.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    TQORMsg* GetMsg(int index) const { return Item(index); }

    // Takes the message over. When the list is full, a message that is no error is dropped;
    // an error first makes room by dropping the messages that are no errors and is dropped
    // itself only when the list still has no room. A fatal message then raises
    // EMsgList_FatalError, and so does the error that makes the count of errors equal to the
    // limit, after "too many errors" has been appended.
    virtual void AddMsg(std::unique_ptr<TQORMsg> msg);

    // The number of messages that are of one of the kinds.
    virtual int CountOfKinds(const TQORMsgKinds& kinds) const;

    // Sorts by position with Compare, keeping the order of addition at equal positions.
    virtual void SortByPos();

    std::int32_t ErrorLimit() const { return ErrorLimit_; }
    std::int32_t Capacity() const { return Capacity_; }
    TQORMsgCompare Compare() const { return Compare_; }
    void SetCompare(TQORMsgCompare compare) { Compare_ = compare ? compare : CompareMsgs; }

private:
    std::int32_t ErrorLimit_;
    std::int32_t Capacity_;
    TQORMsgCompare Compare_ = CompareMsgs;
};
