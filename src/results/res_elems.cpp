/*
 * Result elements tie a parameter and an index to a result cell and keep, for each record set,
 * flags of the records that belong to the element's group or are missing. The group is built on
 * the first request and its masks are copied into those flags, after which the element counts as
 * prepared until it is reset. Reference elements hold no group and pass nearly every call on to
 * their target, so the look-ups resolve them before testing a class. Definitions are read by
 * finding the class under its key in a registry, creating a bare element and letting it read its
 * block. The classes therefore have to be registered before any definition is read.
 */
#include "results/res_elems.h"

#include "results/press_elems.h"
#include "results/radio_elems.h"
#include "results/tv_elems.h"

#include "datakit/read_helpers.h"
#include "datakit/storage/recsets.h"
#include "datakit/survey.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "parameters/params.h"
#include "parameters/target_group.h"
#include "results/gen_elems.h"
#include "results/opt_elems.h"
#include "results/res_cell.h"

#include <typeinfo>

// ---------------------------------------------------------------------------------------
// Metaclass

TMURResElemClass::TMURResElemClass(std::string name, const TQORClass* parent, TFactory factory)
    : TQORClass(std::move(name), parent), Factory_(std::move(factory))
{
}

std::unique_ptr<TMURResElem> TMURResElemClass::CreateBare(TMUBSurvey* survey) const
{
    // A class without a factory gives null, so CreateFrom and CreateCopy both test the result
    // before using it.
    return Factory_ ? Factory_(survey) : nullptr;
}

std::unique_ptr<TMURResElem> TMURResElemClass::CreateFrom(TMUBSurvey* survey, const TMURResElem* source) const
{
    std::unique_ptr<TMURResElem> elem = CreateBare(survey);
    // Only the definition is taken over. The source's cell, group, flags and prepared state stay
    // behind, so the new element computes its own.
    if (elem && source)
        elem->CopyDefinition(*source);
    return elem;
}

std::string TMURResElemClass::GetDataInfoKey(bool chart) const
{
    // The same ending serves both forms: with an ending of "X" the keys are "dataInfoX" and
    // "chartDataX". WriteDef writes the first form, while FindResElemClass accepts either.
    return (chart ? "chartData" : "dataInfo") + GetDataInfoOutfix();
}

std::string TMURResElemClass::GetDataInfoOutfix() const { return TMURResElem::GetDataInfoOutfix(); }

// ---------------------------------------------------------------------------------------
// Elements

TMURResElem::TMURResElem(TMUBSurvey* survey, int index, TMURPar* par, TNoFlags)
    : Par_(par), Index_(index), Survey_(survey)
{
}

TMURResElem::TMURResElem(TMUBSurvey* survey, int index, TMURPar* par)
    : TMURResElem(survey, index, par, TNoFlags{})
{
    // One flag vector per record set, zeroed and as long as its record count: record sets of 3 and
    // 0 records give vectors of 3 and 0 flags. Without record masks or a survey the vectors stay
    // empty, and PrepareGroup grows them if a group turns up after all.
    if (par && par->HasRecordMasks() && survey) {
        const TMUBRecsetList& recsets = survey->RecsetList();
        Selected_.resize(static_cast<std::size_t>(recsets.Count()));
        Missing_.resize(static_cast<std::size_t>(recsets.Count()));
        for (int i = 0; i < recsets.Count(); ++i) {
            // A negative count is taken as 0, since the cast would turn it into a huge size.
            const auto n = static_cast<std::size_t>(std::max(recsets.Item(i)->GetRecCount(), 0));
            Selected_[static_cast<std::size_t>(i)].assign(n, 0);
            Missing_[static_cast<std::size_t>(i)].assign(n, 0);
        }
    }
}

TMURResElem::~TMURResElem() = default;

const TMURResElemClass& TMURResElem::MetaClass()
{
    // Built on the first call, so it can be used while other statics are still being set up.
    // Classes are compared by the address of this one object.
    static const TMURResElemClassOf<TMURResElem> cls("TMURResElem", nullptr);
    return cls;
}

const TMURResElemClass& TMURResElem::ClassType() const { return MetaClass(); }

std::unique_ptr<TQORObject> TMURResElem::CreateCopy() const
{
    // The copy is created through the object's own metaclass, so a derived element is not cut down
    // to the base.
    std::unique_ptr<TMURResElem> copy = ClassType().CreateBare(Survey_);
    if (!copy)
        return nullptr;
    copy->CopyFrom(*this);
    return copy;
}

void TMURResElem::CopyFrom(const TMURResElem& source)
{
    Par_ = source.Par_;
    Index_ = source.Index_;
    Res_ = source.Res_;
    Survey_ = source.Survey_;
    // The prepared state travels with the group and the flags. A copy of a prepared element
    // answers PrepareGroup at once, without computing again.
    Prepared_ = source.Prepared_;
    // The copy shares the group: an owned one lives until its last holder is freed.
    Group_ = source.Group_;
    OwnedGroup_ = source.OwnedGroup_;
    Selected_ = source.Selected_;
    Missing_ = source.Missing_;
    ParSubGUID = source.ParSubGUID;
}

void TMURResElem::CopyDefinition(const TMURResElem& source)
{
    // Read through the getters rather than the fields, so that a reference as source yields the
    // parameter and index of its target.
    Par_ = source.GetPar();
    Index_ = source.GetIndex();
    ParSubGUID = source.ParSubGUID;
}

bool TMURResElem::IsPrepared() const { return Prepared_; }
void TMURResElem::SetPrepared(bool prepared) { Prepared_ = prepared; }
bool TMURResElem::RestrictsBase() const { return false; }

TMURGroup* TMURResElem::PrepareGroup()
{
    // A prepared element returns its group as it is, which may be null.
    if (IsPrepared())
        return Group_;
    BuildGroup();
    if (Group_ && Res_ && Res_->Recset()) {
        TMUBRecset& recset = *Res_->Recset();
        const int index = Res_->RecsetIndex();
        if (index >= 0) {
            const auto slot = static_cast<std::size_t>(index);
            // Elements built without flags start with empty vectors. For record set 2 both grow to
            // 3 entries, the first two left empty.
            if (Selected_.size() <= slot) {
                Selected_.resize(slot + 1);
                Missing_.resize(slot + 1);
            }
            // The order matters: Compute fills the group's masks, both are copied into this
            // element's flags, and only then are they freed. From here on the flags are the
            // element's own copy.
            Group_->Compute(GetWaves(), Res_->Weight, recset);
            Selected_[slot] = Group_->Membership();
            Missing_[slot] = Group_->Missing();
            Group_->FreeMasks();
        }
    }
    // Set even when there was no group or no cell to compute for. SetRes does not clear it, so an
    // element given another cell needs Reset before its flags are computed for that cell.
    SetPrepared(true);
    return Group_;
}

TMURPar* TMURResElem::GetPar() const { return Par_; }
int TMURResElem::GetIndex() const { return Index_; }
TMURRes* TMURResElem::GetRes() const { return Res_; }
TMURRecsetFlags& TMURResElem::GetSelectedFlags() { return Selected_; }
TMURRecsetFlags& TMURResElem::GetMissingFlags() { return Missing_; }
const TMUZWaveList* TMURResElem::GetWaves() const { return Survey_ ? Survey_->WaveList() : nullptr; }

// By default an element has no group, and PrepareGroup then returns null.
void TMURResElem::BuildGroup() { SetGroup(nullptr, false); }

void TMURResElem::SetGroup(TMURGroup* group, bool owned)
{
    Group_ = group;
    // An owned group starts a new shared count here, so it must not already belong to another
    // holder, or it would be deleted twice. In the other case the caller keeps the group alive,
    // and a group owned so far is let go.
    if (owned)
        OwnedGroup_ = std::shared_ptr<TMURGroup>(group);
    else
        OwnedGroup_.reset();
}

void TMURResElem::SetGroup(std::unique_ptr<TMURGroup> group) { SetGroup(group.release(), true); }

void TMURResElem::SetIndex(int index) { Index_ = index; }
void TMURResElem::SetRes(TMURRes* res) { Res_ = res; }

bool TMURResElem::IsSameBlock(const TMURResElem* other) const
{
    // The classes must be identical; a derived class does not count as the same block.
    return other && &other->ClassType() == &ClassType();
}

void TMURResElem::Reset()
{
    // The group and the flags stay in place until the next PrepareGroup, which builds the group
    // anew and overwrites the flags of the cell's record set.
    if (Group_)
        Group_->FreeMasks();
    SetPrepared(false);
}

void TMURResElem::Transpose() {}
bool TMURResElem::IsCaptionOnly() const { return false; }
bool TMURResElem::IsHeading() const { return false; }

bool TMURResElem::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    (void)other;
    return false;
}

void TMURResElem::TableDataInfo_ReadDef(TMUVScanner& scanner) { (void)scanner; }

void TMURResElem::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    (void)out;
    (void)indent;
}

bool TMURResElem::UsesOtherRecset(const TQORObject* recset) const
{
    (void)recset;
    return false;
}

void TMURResElem::WriteDef(std::string& out, int indent) const
{
    WriteDefStart(out, indent, ClassType().GetDataInfoKey(false));
    // A null GUID is left out, and ReadDef then leaves the element's value unchanged.
    if (!IsNullGUID(ParSubGUID))
        WriteDefGUID(out, indent, "parSubGUID", "", ParSubGUID);
    TableDataInfo_WriteDef(out, indent);
    WriteDefEnd(out, indent);
}

void TMURResElem::ReadDef(TMUVScanner& scanner)
{
    // The caller has already moved past the block's name, so the previous token is that name. The
    // position is kept for skipping the block if it can't be read to its end.
    const TQORTextPos blockPos = scanner.PrevToken() ? scanner.PrevToken()->StartPos() : scanner.Token()->StartPos();
    TGUID guid;
    if (scanner.ReadGUID("parSubGUID", guid))
        ParSubGUID = guid;
    TableDataInfo_ReadDef(scanner);
    // The key may stand before or after the keys of the class itself. If it stands in both places,
    // the later one wins.
    if (scanner.ReadGUID("parSubGUID", guid))
        ParSubGUID = guid;
    if (scanner.Token()->IsA(TMUVTokenDefEnd)) {
        MUZReadBlockEnd(scanner);
        return;
    }
    // The end of the text is reported by the reader of the enclosing block.
    if (MUZAtEndOfText(scanner))
        return;
    // Something the class does not read: reported, and the rest of the block is skipped so
    // that the reader after it stays in step.
    scanner.AddMsg(TMUVMsgError_DefEndExpected);
    scanner.SkipDefinition(blockPos);
}

// ---------------------------------------------------------------------------------------
// References

QOR_RES_ELEM_IMPL(TMURResElemRef, TMURResElem)

TMURResElemRef::TMURResElemRef(TMUBSurvey* survey, TMURResElem* target)
    : TMURResElem(survey, target ? target->GetIndex() : -1, target ? target->GetPar() : nullptr, TNoFlags{}),
      Target_(target)
{
}

TMURResElemRef::TMURResElemRef(TMUBSurvey* survey, int index, TMURPar* par)
    : TMURResElem(survey, index, par, TNoFlags{})
{
}

void TMURResElemRef::CopyFrom(const TMURResElem& source)
{
    // The base also copies the group pointers, which is why they are cleared afterwards. The
    // source must itself be a reference, as the cast below is unchecked; both then point at the
    // same target.
    TMURResElem::CopyFrom(source);
    // A reference never holds a group of its own.
    SetGroup(nullptr, false);
    Target_ = static_cast<const TMURResElemRef&>(source).Target_;
}

// The state lives in the target, so preparing or resetting through one reference takes effect for
// every reference to the same element.
bool TMURResElemRef::IsPrepared() const { return Target_ ? Target_->IsPrepared() : false; }
void TMURResElemRef::SetPrepared(bool prepared)
{
    if (Target_)
        Target_->SetPrepared(prepared);
}
bool TMURResElemRef::RestrictsBase() const { return Target_ && Target_->RestrictsBase(); }
TMURGroup* TMURResElemRef::PrepareGroup() { return Target_ ? Target_->PrepareGroup() : nullptr; }
// Without a target the parameter and index given at construction are the answer.
TMURPar* TMURResElemRef::GetPar() const { return Target_ ? Target_->GetPar() : TMURResElem::GetPar(); }
int TMURResElemRef::GetIndex() const { return Target_ ? Target_->GetIndex() : TMURResElem::GetIndex(); }
TMURRes* TMURResElemRef::GetRes() const { return Target_ ? Target_->GetRes() : nullptr; }
TMURRecsetFlags& TMURResElemRef::GetSelectedFlags()
{
    // A reference has to be returned even without a target, so the element's own flags, empty from
    // construction, stand in.
    return Target_ ? Target_->GetSelectedFlags() : TMURResElem::GetSelectedFlags();
}
TMURRecsetFlags& TMURResElemRef::GetMissingFlags()
{
    return Target_ ? Target_->GetMissingFlags() : TMURResElem::GetMissingFlags();
}
void TMURResElemRef::SetIndex(int index)
{
    // Without a target the call has no effect, and GetIndex keeps returning the index from
    // construction.
    if (Target_)
        Target_->SetIndex(index);
}
void TMURResElemRef::SetRes(TMURRes* res)
{
    // The cell is stored in the target, so with several references to one element the last call
    // decides for all of them.
    if (Target_)
        Target_->SetRes(res);
}
void TMURResElemRef::Reset()
{
    if (Target_)
        Target_->Reset();
}
void TMURResElemRef::Transpose()
{
    if (Target_)
        Target_->Transpose();
}
bool TMURResElemRef::IsCaptionOnly() const { return Target_ && Target_->IsCaptionOnly(); }
bool TMURResElemRef::IsHeading() const { return Target_ && Target_->IsHeading(); }
bool TMURResElemRef::UsesOtherRecset(const TQORObject* recset) const
{
    return Target_ && Target_->UsesOtherRecset(recset);
}

// ---------------------------------------------------------------------------------------
// Lists and look-ups

std::unique_ptr<TQORObject> TMURResElemList::CreateCopy() const
{
    // The copy gets the same ownership mode as this list.
    auto copy = std::make_unique<TMURResElemList>(OwnsObjects());
    copy->CopyItemsFrom(*this);
    return copy;
}

TMURResElem* GetTargetElem(TMURResElem* elem) { return elem ? elem->Resolved() : nullptr; }

bool IsResElemOfClass(const TMURResElem* elem, const TMURResElemClass& cls)
{
    // The class is tested on the target, since a reference's own class says nothing about what it
    // stands for. Derived classes match too.
    const TMURResElem* target = GetTargetElem(const_cast<TMURResElem*>(elem));
    return target && target->ClassType().InheritsFrom(&cls);
}

TMURResElem* FindResElem(const TMURResElemList& list, const TMURResElemClass& cls)
{
    // The first match in list order wins, and the target is returned instead of the reference, so
    // callers can cast it directly.
    for (int i = 0; i < list.Count(); ++i)
        if (IsResElemOfClass(list.GetElem(i), cls))
            return GetTargetElem(list.GetElem(i));
    return nullptr;
}

int CountResElems(const TMURResElemList& list, const TMURResElemClass& cls)
{
    // Entries are counted, not distinct elements: two references to one matching element count as
    // 2.
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (IsResElemOfClass(list.GetElem(i), cls))
            ++n;
    return n;
}

TMURResElem* GetTargetAt(const TMURResElemList& list, int index) { return GetTargetElem(list.GetElem(index)); }

// ---------------------------------------------------------------------------------------
// Registry

namespace {

std::vector<const TMURResElemClass*>& Registry()
{
    // The registry only points at the class objects, which must outlive it; the function statics
    // behind MetaClass do.
    static std::vector<const TMURResElemClass*> registry;
    return registry;
}

} // namespace

void RegisterResElemClass(const TMURResElemClass& cls)
{
    // Registering a class again changes nothing, so its place in the search order stays that of
    // the first call.
    for (const TMURResElemClass* known : Registry())
        if (known == &cls)
            return;
    Registry().push_back(&cls);
}

const TMURResElemClass* FindResElemClass(const std::string& key)
{
    // Case is ignored. If two classes share a key, the one registered first is found.
    for (const TMURResElemClass* cls : Registry())
        if (AnsiSameText(cls->GetDataInfoKey(false), key) || AnsiSameText(cls->GetDataInfoKey(true), key))
            return cls;
    return nullptr;
}

// The class objects themselves remain; look-ups find nothing until classes are registered again.
void ClearResElemClasses() { Registry().clear(); }

void RegisterResultElements()
{
    // The element classes register here in their fixed order, and fill the parameters'
    // element factory, as they are added to the program.
    RegisterGeneralResElems();
    RegisterPressResElems();
    RegisterOptResElems();
    RegisterTVResElems();
    RegisterRadioResElems();
}

void ReadDataInfoElems(TMURResElemList& elems, TMUBSurvey* survey, TMUVScanner& scanner,
                       const std::function<bool()>& readKey)
{
    // Each "def" block becomes one element at the end of the list, in the order of the text. Other
    // statements go to readKey, and an empty readKey recognises none.
    MUZReadBlockStatements(
        scanner,
        [&] {
            // Taken before "def" is consumed, so that skipping an unknown block can start from its
            // beginning.
            const TQORTextPos defPos = scanner.Token()->StartPos();
            scanner.NextToken(); // "def"
            const TMURResElemClass* cls = nullptr;
            if (scanner.Token()->IsA(TQORTokenIdentifier::Class))
                cls = FindResElemClass(scanner.Token()->GetText());
            // A class that can't create an element is treated like an unknown name. A name that is
            // not an identifier ends up here as well, with no class.
            std::unique_ptr<TMURResElem> elem = cls ? cls->CreateFrom(survey, nullptr) : nullptr;
            if (!elem) {
                // Reported at the name; the block is skipped to its own "end;" so that its
                // keys are not taken for the selector's and its "end;" does not close it.
                MUZSkipUnknownBlock(scanner, defPos);
                return;
            }
            scanner.NextToken(); // the block's name
            elem->ReadDef(scanner);
            // The element is added even if ReadDef reported an error and skipped the rest of its
            // block; what was read up to then is kept.
            elems.AddNew(std::move(elem));
        },
        [&] { return readKey && readKey(); });
}
