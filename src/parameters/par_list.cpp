/*
 * Manages parameters in an order where a derived one is expected behind its parent; copying
 * re-links only to parents already copied, and deletion looks for dependents only behind the
 * index. Layer selections sit beside the list as parameter pointers with an item index. The index
 * is clamped again on use, because a parameter can lose items after the choice was made.
 * Definitions store a parameter's position instead of its pointer, so selections must be read
 * against a list in the same order as when they were written.
 */
#include "parameters/par_list.h"

#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"

#include <typeinfo>

// ---------------------------------------------------------------------------------------
// Parameter lists

TMURParList::TMURParList(TMUBSurvey* survey, bool ownsObjects)
    : TQORTypedList<TMURPar>(ownsObjects), Survey_(survey)
{
}

std::unique_ptr<TQORObject> TMURParList::CreateCopy() const { return CreateListCopy(); }

std::unique_ptr<TMURParList> TMURParList::CreateListCopy() const
{
    // The copy owns its parameters even when the source list only refers to them.
    auto copy = std::make_unique<TMURParList>(Survey_, true);
    copy->Reserve(Count());
    for (int i = 0; i < Count(); ++i) {
        TMURPar* par = GetPar(i);
        par->Prepare();
        // The parent's position in the source is also its position in the copy. For a question at
        // 0 and its axis at 1, the axis finds n = 0 and is linked to the copied question, which
        // already exists because 0 < 1.
        const int n = par->ParentPar ? IndexOf(par->ParentPar) : -1;
        std::unique_ptr<TMURPar> parCopy = CopyObject(*par);
        // A copy that fails abandons the whole list; the parameters copied so far are freed with
        // it.
        if (!parCopy)
            throw EQORException("<PLK>Nie można skopiować parametru \"%s\".<ENU>Cannot copy the "
                                "parameter \"%s\".",
                                {par->ClassType().Name});
        parCopy->Prepare();
        // A parent outside the copied part of the list would stay a link into the source.
        parCopy->ParentPar = (n >= 0 && n < i) ? copy->GetPar(n) : nullptr;
        parCopy->OwnerList = copy.get();
        copy->AddNew(std::move(parCopy));
    }
    // The record set and the weight are shared with the source, not duplicated.
    copy->DataBasedOn = DataBasedOn;
    copy->Weight = Weight;
    return copy;
}

TMURParMulti* TMURParList::FindMultiParBySubParGUID(const TGUID& guid) const
{
    for (int i = 0; i < Count(); ++i)
        if (auto* multi = dynamic_cast<TMURParMulti*>(GetPar(i)))
            for (int j = 0; j < multi->SubPars().Count(); ++j)
                if (multi->SubPars().GetSubPar(j)->GUID == guid)
                    return multi;
    return nullptr;
}

void TMURParList::NotifyParListChanged()
{
    for (int i = 0; i < Count(); ++i)
        GetPar(i)->ParListChanged();
}

TMURPar* TMURParList::AddPar(std::unique_ptr<TMURPar> par)
{
    par->OwnerList = this;
    return AddNew(std::move(par));
}

void TMURParList::PrepareAll()
{
    for (int i = 0; i < Count(); ++i)
        GetPar(i)->Prepare();
}

namespace {

bool IsOfClass(const TMURPar& par, const TMURParClass& cls, bool exact)
{
    const TMURRWObjectClass& own = par.ClassType();
    // Each class has one metaclass object, so comparing addresses is an exact class test.
    return exact ? &own == &cls : own.InheritsFrom(&cls);
}

} // namespace

TMURPar* TMURParList::FindNthOfClass(const TMURParClass& cls, bool exact, int n) const
{
    for (int i = 0; i < Count(); ++i)
        if (IsOfClass(*GetPar(i), cls, exact) && n-- == 0)
            return GetPar(i);
    return nullptr;
}

int TMURParList::CountOfClass(const TMURParClass& cls, bool exact) const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (IsOfClass(*GetPar(i), cls, exact))
            ++n;
    return n;
}

int TMURParList::IndexOfClass(const TMURParClass& cls) const
{
    for (int i = 0; i < Count(); ++i)
        if (IsOfClass(*GetPar(i), cls, true))
            return i;
    return -1;
}

// With classes A, B, A the last parameter gets 2, while B gets 0 because it needs no number to be
// told apart.
int TMURParList::GetClassOrdinal(const TMURPar& par) const
{
    const auto& cls = par.ParClass();
    if (CountOfClass(cls, true) <= 1)
        return 0;
    int k = 0;
    for (int i = 0; i < Count(); ++i)
        if (IsOfClass(*GetPar(i), cls, true)) {
            ++k;
            if (GetPar(i) == &par)
                return k;
        }
    return 0;
}

int TMURParList::CountDependents(const TMURPar& par) const
{
    // A list that does not own its items, so the parameters survive when it goes out of scope.
    // Each remaining parameter is asked whether it is allowed in the list without this one;
    // ParentPar links play no part here.
    TMURParList others(Survey_, false);
    for (int i = 0; i < Count(); ++i)
        if (GetPar(i) != &par)
            others.AddRef(GetPar(i));
    int n = 0;
    for (int i = 0; i < others.Count(); ++i)
        if (!others.GetPar(i)->ParClass().IsAllowedIn(others))
            ++n;
    return n;
}

void TMURParList::DeleteWithDependents(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Kept for comparison while the list shrinks. Dependents go first, each with its own
    // dependents, and all lie behind the index, so the index still names this parameter at the
    // final Delete.
    const TMURPar* par = GetPar(index);
    for (int j = Count() - 1; j > index; --j)
        if (j < Count() && GetPar(j)->ParentPar == par)
            DeleteWithDependents(j);
    Delete(index);
}

void TMURParList::DeleteEmpty()
{
    // Backwards, because a deletion removes only this parameter and ones behind it, leaving the
    // positions still to be visited unchanged.
    for (int i = Count() - 1; i >= 0; --i)
        if (i < Count() && GetPar(i)->IsEmpty())
            DeleteWithDependents(i);
}

void TMURParList::RemoveUnavailableInMode(int mode)
{
    for (int i = Count() - 1; i >= 0; --i)
        if (!GetPar(i)->ClassType().IsAvailableInMode(mode))
            Delete(i);
}

void TMURParList::MoveLastBehindSiblings()
{
    const int count = Count();
    if (count < 2)
        return;
    const TMURRWObjectClass* cls = &GetPar(count - 1)->ClassType();
    if (&GetPar(count - 2)->ClassType() == cls)
        return;
    // Looks for the last relative and puts the new parameter right behind it. For A, an axis
    // derived from A, B and a new A, the axis at 1 matches and the new one moves from 3 to 2.
    // Without a relative it stays at the end.
    for (int k = count - 3; k >= 0; --k) {
        const TMURPar* par = GetPar(k);
        if (&par->ClassType() == cls || (par->ParentPar && &par->ParentPar->ClassType() == cls)) {
            Move(count - 1, k + 1);
            return;
        }
    }
}

int TMURParList::CountActive() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (!GetPar(i)->Inactive)
            ++n;
    return n;
}

// ---------------------------------------------------------------------------------------
// Layer selections

std::unique_ptr<TQORObject> TMURParSelections::CreateCopy() const
{
    auto copy = std::make_unique<TMURParSelections>();
    copy->Entries_ = Entries_;
    return copy;
}

// The upper bound must come first: with no items the index becomes -1 and is then raised to 0.
// With 3 items, 7 becomes 2. The result is never negative, but for an empty parameter 0 names no
// item.
int TMURParSelections::ClampIndex(const TMURPar& par, int index)
{
    const int count = par.GetCount();
    if (index >= count)
        index = count - 1;
    return index < 0 ? 0 : index;
}

int TMURParSelections::GetSelected(const TMURPar& par) const
{
    // Clamps only the answer; the stored index stays as it was set.
    for (const TEntry& entry : Entries_)
        if (entry.Par == &par)
            return ClampIndex(par, entry.Index);
    return 0;
}

int TMURParSelections::SetSelected(TMURPar& par, int index)
{
    index = ClampIndex(par, index);
    // Updating in place keeps one entry per parameter and leaves its position unchanged.
    for (std::size_t i = 0; i < Entries_.size(); ++i)
        if (Entries_[i].Par == &par) {
            Entries_[i].Index = index;
            return static_cast<int>(i);
        }
    Entries_.push_back({&par, index});
    return static_cast<int>(Entries_.size()) - 1;
}

// Existing entries are updated, but those of parameters outside the list remain until
// RemoveMissing is called.
void TMURParSelections::InitFromList(const TMURParList& list)
{
    for (int i = 0; i < list.Count(); ++i)
        SetSelected(*list.GetPar(i), list.GetPar(i)->Selected);
}

void TMURParSelections::RemoveMissing(const TMURParList& list)
{
    // Backwards, so that erasing does not shift entries still to be checked.
    for (int i = static_cast<int>(Entries_.size()) - 1; i >= 0; --i)
        if (list.IndexOf(Entries_[static_cast<std::size_t>(i)].Par) < 0)
            Entries_.erase(Entries_.begin() + i);
}

bool TMURParSelections::ReadDef(TMUVScanner& scanner, const TMURParList& list)
{
    bool clamped = false;
    MUZReadBlockStatements(
        scanner,
        [&] {
            if (!scanner.SkipDefStart("parSelection")) {
                MUZSkipUnknownDef(scanner);
                return;
            }
            // -1 marks a key that was not given, so an incomplete entry is dropped by the range
            // check below.
            std::int32_t parIndex = -1;
            std::int32_t selected = -1;
            MUZReadBlockStatements(
                scanner, [&] { MUZSkipUnexpectedBlock(scanner); },
                [&] {
                    return scanner.ReadInteger("parIndex", parIndex) ||
                           scanner.ReadInteger("selected", selected);
                });
            // An unusable entry is ignored and does not count as clamped; only an index beyond the
            // items of an existing parameter does.
            if (parIndex < 0 || parIndex >= list.Count() || selected < 0)
                return;
            TMURPar& par = *list.GetPar(parIndex);
            const int index = ClampIndex(par, selected);
            // Once set, the flag stays set for the whole block, whatever later entries hold.
            clamped = clamped || index != selected;
            SetSelected(par, index);
        },
        [] { return false; });
    return clamped;
}

void TMURParSelections::WriteDef(std::string& out, int indent, const TMURParList& list) const
{
    bool open = false;
    for (const TEntry& entry : Entries_) {
        // The item in effect: a parameter edited down to fewer items keeps a selection beyond
        // them, which reading would clamp and take for an item the survey no longer has.
        const int at = list.IndexOf(entry.Par);
        // The parameter is followed only when the list still contains it; otherwise the pointer
        // may refer to something already freed.
        const int index = at >= 0 ? ClampIndex(*entry.Par, entry.Index) : entry.Index;
        // Item 0 needs no entry, because GetSelected answers 0 when there is none.
        if (index <= 0)
            continue;
        // The outer block is opened by the first entry worth writing, so no empty block appears.
        if (!open) {
            WriteDefStart(out, indent, "parSelections");
            open = true;
        }
        WriteDefStart(out, indent, "parSelection");
        WriteDefInteger(out, indent, "parIndex", "", at);
        WriteDefInteger(out, indent, "selected", "", index);
        WriteDefEnd(out, indent);
    }
    if (open)
        WriteDefEnd(out, indent);
}
