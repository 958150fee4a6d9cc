/*
 * Builds messages from constant class descriptors and collects them in an owning list that can end
 * a read with an exception. A descriptor's creation function passes its kind and text to the new
 * message, and the text stays bilingual until a getter translates it. Kind tests climb parent
 * pointers, and the list relies on them to decide what to drop, what counts towards the error
 * limit and what is fatal. Sorting numbers the messages first, so that equal positions keep their
 * order.
 */
#include "deflang/messages.h"

#include "framework/lang.h"

#include <algorithm>

namespace {
// The sign of a difference of two 32-bit values, without overflowing.
int SignOfDifference(std::int32_t a, std::int32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Text positions

TQORTextPos MakeTextPos(std::int32_t pos, std::int32_t line, std::int32_t col)
{
    // Assigned by name because the struct declares Col before Line; a braced list in argument
    // order would swap the two.
    TQORTextPos p;
    p.Pos = pos;
    p.Col = col;
    p.Line = line;
    return p;
}

int CompareTextPos(const TQORTextPos& a, const TQORTextPos& b)
{
    if (int d = SignOfDifference(a.Pos, b.Pos))
        return d;
    if (int d = SignOfDifference(a.Line, b.Line))
        return d;
    return SignOfDifference(a.Col, b.Col);
}

// ---------------------------------------------------------------------------------------
// Kinds and classes

std::string TQORMsgKind::GetName() const
{
    return Tr(std::string(DisplayName));
}

// The walk starts at this kind itself, so a kind inherits from itself. Kinds are compared by
// address, which works because each descriptor is one inline object for the whole program; a copy
// of a descriptor would not match.
bool TQORMsgKind::InheritsFrom(const TQORMsgKind& other) const
{
    for (const TQORMsgKind* k = this; k; k = k->Parent)
        if (k == &other)
            return true;
    return false;
}

bool TQORMsgClass::InheritsFrom(const TQORMsgClass& other) const
{
    for (const TQORMsgClass* c = this; c; c = c->Parent)
        if (c == &other)
            return true;
    return false;
}

std::unique_ptr<TQORMsg> TQORMsgClass::Create(const TQORTextPos& pos) const
{
    return std::make_unique<TQORMsg>(*this, pos);
}

std::unique_ptr<TQORMsg> TQORMsgClass::CreateWithText(const std::string& text,
                                                      const TQORTextPos& pos) const
{
    auto msg = Create(pos);
    msg->SetAttachedText(text);
    return msg;
}

std::unique_ptr<TQORMsg> TQORMsgClass::CreateFmt(const TQORTextPos& pos,
                                                 const TDynStringArr& args) const
{
    auto msg = Create(pos);
    msg->SetArgs(args);
    return msg;
}

// ---------------------------------------------------------------------------------------
// Messages

TQORMsg::TQORMsg(const TQORMsgClass& msgClass, const TQORTextPos& pos)
    : Class_(&msgClass), Kind_(msgClass.Kind), Pos_(pos), Text_(msgClass.Text)
{
}

TQORMsg::TQORMsg(const TQORMsgKind& kind, std::string text, const TQORTextPos& pos)
    : Class_(&TQORMsg::Class), Kind_(&kind), Pos_(pos), Text_(std::move(text))
{
}

std::unique_ptr<TQORObject> TQORMsg::CreateCopy() const
{
    // The constructor fills in the class's kind and text, which are null and empty for a plain
    // message, so both are overwritten below with the message's own.
    auto copy = std::make_unique<TQORMsg>(*Class_, Pos_);
    copy->AttachedText_ = AttachedText_;
    copy->Number_ = Number_;
    copy->ExtraText_ = ExtraText_;
    copy->Kind_ = Kind_;
    copy->Text_ = Text_;
    copy->Args_ = Args_;
    return copy;
}

std::string TQORMsg::GetCodeText() const
{
    std::string code = Kind_ ? Kind_->GetCode() : std::string();
    return code + std::to_string(Number_);
}

std::string TQORMsg::GetExtraText() const
{
    return Tr(ExtraText_);
}

std::string TQORMsg::GetText() const
{
    return FillPlaceholders(Tr(Text_), Args_);
}

bool TQORMsg::IsOfKind(const TQORMsgKinds& kinds) const
{
    // A message made straight from the root class has no kind; it matches nothing and therefore
    // never counts as an error.
    if (!Kind_)
        return false;
    for (const TQORMsgKind* k : kinds)
        if (k && Kind_->InheritsFrom(*k))
            return true;
    return false;
}

int CompareMsgs(const TQORMsg& a, const TQORMsg& b)
{
    if (int d = CompareTextPos(a.GetPos(), b.GetPos()))
        return d;
    return SignOfDifference(a.SortIndex(), b.SortIndex());
}

// ---------------------------------------------------------------------------------------
// Message list

TQORMsgList::TQORMsgList(std::int32_t capacity, std::int32_t maxErrors)
    : TQORTypedList<TQORMsg>(true),
      ErrorLimit_(capacity == 0 ? maxErrors : std::min(capacity, maxErrors)),
      Capacity_(capacity)
{
}

std::unique_ptr<TQORObject> TQORMsgList::CreateCopy() const
{
    auto copy = std::make_unique<TQORMsgList>();
    copy->CopyItemsFrom(*this);
    copy->ErrorLimit_ = ErrorLimit_;
    copy->Capacity_ = Capacity_;
    copy->Compare_ = Compare_;
    return copy;
}

void TQORMsgList::AddMsg(std::unique_ptr<TQORMsg> msg)
{
    if (!msg)
        return;
    const TQORMsgKinds errorKinds{&TQORMsgKind_Error};
    // Fatal messages count here too, since their kind descends from the error kind.
    const bool isError = msg->IsOfKind(errorKinds);
    // A message dropped for want of room stays alive here until the end, because the fatal
    // and limit checks below still read its kind, text, arguments and position.
    std::unique_ptr<TQORMsg> dropped;
    // Stays valid after the release below, as the object then belongs to the list or to dropped.
    const TQORMsg& added = *msg;

    if (Capacity_ == 0 || Count() < Capacity_) {
        Add(std::unique_ptr<TQORObject>(msg.release()));
    } else {
        // Leaving early skips no check: a message that is no error cannot be fatal or raise the
        // error count.
        if (!isError)
            return;
        // Runs backwards so that a deletion does not shift the indexes still to be visited.
        for (int i = Count() - 1; i >= 0; --i)
            if (!GetMsg(i)->IsOfKind(errorKinds))
                Delete(i);
        if (Count() < Capacity_)
            Add(std::unique_ptr<TQORObject>(msg.release()));
        else
            dropped = std::move(msg);
    }

    if (added.IsOfKind({&TQORMsgKind_FatalError}))
        throw EMsgList_FatalError(added.Text(), added.Args());

    // With a limit of 3, the third error gives 3 == 3 and ends the read. The message appended
    // below is itself an error, so the count becomes 4 and the next addition no longer meets this
    // test.
    if (ErrorLimit_ >= 1 && CountOfKinds(errorKinds) == ErrorLimit_) {
        auto tooMany = TQORMsg_FatalError_TooManyErrors.Create(added.GetPos());
        const TQORMsg& fatal = *tooMany;
        // The plain Add keeps this message even when the list is already full of errors, so the
        // count may exceed the capacity by one.
        Add(std::unique_ptr<TQORObject>(tooMany.release()));
        throw EMsgList_FatalError(fatal.Text(), fatal.Args());
    }
}

int TQORMsgList::CountOfKinds(const TQORMsgKinds& kinds) const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (GetMsg(i)->IsOfKind(kinds))
            ++n;
    return n;
}

void TQORMsgList::SortByPos()
{
    // Renumbered on every call, so ties follow the current list order: two messages at one
    // position with indexes 3 and 5 compare as -1 and stay in that order. A replacement comparer
    // must use the sort index itself to keep this.
    for (int i = 0; i < Count(); ++i)
        GetMsg(i)->SetSortIndex(i);
    const TQORMsgCompare compare = Compare_;
    Sort([compare](const TQORObject* a, const TQORObject* b) {
        return compare(static_cast<const TQORMsg&>(*a), static_cast<const TQORMsg&>(*b)) < 0;
    });
}
