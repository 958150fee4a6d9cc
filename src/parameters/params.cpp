/*
 * Supplies the shared base behaviour of survey parameters and of parameters built from
 * sub-parameters. A parameter shows its items in two ways: as a flat list addressed by one index,
 * and as a grid addressed by a position within GetItemDims, and labels and result elements can be
 * made from either. TMURPar mostly gives neutral answers; TMURParMulti works them out from its
 * sub-parameter list, whose entries supply captions and result elements. Counting and locating
 * must treat hidden, grouped and unsplittable sub-parameters alike, because callers loop up to a
 * count and then look up each index. GUIDs tie a result element to its sub-parameter, so copying
 * keeps them while duplicating and loading from a file replace them.
 */
#include "parameters/params.h"

#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/lang.h"
#include "framework/random.h"
#include "parameters/par_list.h"

#include <typeinfo>

TMURResElemFactory& GetResElemFactory()
{
    // Built on the first call and then shared by all callers, so its use does not depend on the
    // initialisation order of statics in other source files.
    static TMURResElemFactory factory;
    return factory;
}

namespace {

// The first n UTF-8 characters of the text, and whether the text was longer.
std::string Utf8Prefix(const std::string& text, std::size_t n, bool& cut)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue; // a continuation byte belongs to the character before
        // Tested before counting, so a text of exactly n characters is not cut. With n = 2, "abc"
        // stops at the third character and gives "ab", while "ab" runs through the loop and comes
        // back whole.
        if (chars == n) {
            cut = true;
            return text.substr(0, i);
        }
        ++chars;
    }
    cut = false;
    return text;
}

void Stamp(TMURResElemBasic* elem, const TMURSubPar& subPar)
{
    // The creation methods may answer null for an item without a result element, so null is let
    // through here.
    if (elem)
        elem->StampSubParGUID(subPar.GUID);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Metaclass

std::unique_ptr<TMURPar> TMURParClass::CreatePar(TMUBSurvey* survey, TMURParList* ownerList) const
{
    std::unique_ptr<TMURRWObject> object = Create(survey);
    // The cast comes before the release: if the created object is no parameter, the unique_ptr
    // still owns it and deletes it on return.
    auto* par = dynamic_cast<TMURPar*>(object.get());
    if (!par)
        return nullptr;
    object.release();
    par->OwnerList = ownerList;
    return std::unique_ptr<TMURPar>(par);
}

// These answers come from static functions of TMURPar, so they can be asked about a class without
// creating a parameter. A derived metaclass can override such an answer, as the one in
// TMURParMulti::MetaClass does.
bool TMURParClass::RestrictsRecords() const { return TMURPar::RestrictsRecords(); }
bool TMURParClass::IsEditable() const { return TMURPar::IsEditable(); }
bool TMURParClass::HasWizardStep() const { return IsEditable(); }
bool TMURParClass::IsAllowedIn(const TMURParList& list) const { return TMURPar::IsAllowedIn(list); }

// ---------------------------------------------------------------------------------------
// Parameters

TMURPar::TMURPar(TMUBSurvey* survey) : TMURRWObject(survey) {}

const TMURParClass& TMURPar::MetaClass()
{
    // Initialising this static calls the parent's MetaClass first, so the parent metaclass exists
    // before this one refers to it.
    static const TMURParClass cls("TMURPar", &TMURRWObject::MetaClass());
    return cls;
}

const TMURRWObjectClass& TMURPar::ClassType() const { return MetaClass(); }

const TMURParClass& TMURPar::ParClass() const
{
    // The cast is unchecked. A class derived from TMURPar must therefore return a TMURParClass
    // from ClassType, not a plain TMURRWObjectClass.
    return static_cast<const TMURParClass&>(ClassType());
}

std::unique_ptr<TMURPar> TMURPar::CreateWithHint(const std::string& wizardHint,
                                                 const std::string& captionQualifier) const
{
    // The new parameter belongs to no list yet, so GetCaption works with ordinal 0 until OwnerList
    // is set.
    std::unique_ptr<TMURPar> par = ParClass().CreatePar(Survey(), nullptr);
    if (par) {
        par->WizardHint = wizardHint;
        par->CaptionQualifier = captionQualifier;
    }
    return par;
}

void TMURPar::CopyFrom(const TMURRWObject& source)
{
    TMURRWObject::CopyFrom(source);
    // Unchecked cast: the source must be a TMURPar.
    const auto& par = static_cast<const TMURPar&>(source);
    SubTotal = par.SubTotal;
    Total = par.Total;
    Inactive = par.Inactive;
    WizardFixed = par.WizardFixed;
    // The list pointer is taken over as it is, and nothing here adds the copy to that list.
    // AssignContent keeps the target's own list instead.
    OwnerList = par.OwnerList;
    ComplexMode = par.ComplexMode;
    ParentPar = par.ParentPar;
    AxisParsPending = par.AxisParsPending;
    AxisParsPresent = par.AxisParsPresent;
    Selected = par.Selected;
    ColList = par.ColList;
    LayerList = par.LayerList;
    RowList = par.RowList;
    Selections = par.Selections;
    WizardHint = par.WizardHint;
    CaptionQualifier = par.CaptionQualifier;
    Wizard = par.Wizard;
}

void TMURPar::Prepare() {}
std::unique_ptr<TMURResElemBasic> TMURPar::CreateSubTotalResElem() { return nullptr; }
std::unique_ptr<TMURResElemBasic> TMURPar::CreateTotalResElem() { return nullptr; }
bool TMURPar::AllowsEmpty() const { return false; }
bool TMURPar::CanAddAnother() const { return false; }
bool TMURPar::IsPivotable() const { return false; }
bool TMURPar::CanDelete() const { return true; }

std::string TMURPar::GetShortCaption() const
{
    bool cut = false;
    // The limit counts characters, not bytes, so a multi-byte character is not split. The dots
    // come on top, giving at most 53 characters.
    std::string text = Utf8Prefix(GetCaption(), 50, cut);
    return cut ? text + "..." : text;
}

std::string TMURPar::GetLongCaption() const { return GetCaption(); }
void TMURPar::RestrictToRecset(const TQORObject* recset) { (void)recset; }

std::string TMURPar::GetItemDescription(int format, int index) const
{
    (void)format;
    (void)index;
    return {};
}

std::string TMURPar::GetDescription(int format, int index) const { return GetItemDescription(format, index); }
bool TMURPar::ShowsFullDescription() const { return false; }
bool TMURPar::HasRecordMasks() const { return false; }
void TMURPar::RelinkToParList(TMURParList& list) { (void)list; }
void TMURPar::ForgetPar(const TMURPar& par) { (void)par; }

std::string TMURPar::GetGroupHeaderLabel(int index, bool listed, bool expansion, bool groupHeads) const
{
    // Searches backwards, starting with the item itself, for the nearest group header. With
    // headers at 0 and 4, index 6 gives the label of item 4; if no header is found the result is
    // empty.
    for (int i = index; i >= 0; --i)
        if (IsGroupHeader(i, listed, expansion, groupHeads)) {
            TMURItemFlags flags;
            flags.Listed = listed;
            flags.Codes = false;
            flags.LabelOption = false;
            flags.Expansion = expansion;
            flags.GroupHeads = groupHeads;
            // The position is in swapped form: {0, i} becomes {i, 0} in GetItemLabel, which is
            // item i at depth 0.
            return GetItemLabelSwapped({0, i}, flags);
        }
    return {};
}

int TMURPar::GetGroupCount() const { return 0; }

void TMURPar::ClearWizardTexts()
{
    WizardHint.clear();
    CaptionQualifier.clear();
}

bool TMURPar::IsGroupHeader(int index, bool listed, bool expansion, bool groupHeads) const
{
    (void)index;
    (void)listed;
    (void)expansion;
    (void)groupHeads;
    return false;
}

bool TMURPar::IsSimple() const { return true; }
void TMURPar::FillRandom() {}

std::unique_ptr<TMURResElemBasic> TMURPar::CreateResElem(TMURItemPos pos, bool listed,
                                                         bool expansion, bool groupHeads)
{
    (void)pos;
    (void)listed;
    (void)expansion;
    (void)groupHeads;
    return nullptr;
}

std::unique_ptr<TMURResElemBasic> TMURPar::CreateResElemAt(int index)
{
    // Uses listed and expansion on and group heads off, the same choice as GetCount and
    // GetItemLabelAt, so the three speak of the same items. Mind the argument order: GetItemDims
    // takes groupHeads before expansion, this call takes them the other way round, and the
    // compiler cannot tell the booleans apart.
    return CreateResElem({index, 0}, true, true, false);
}

std::unique_ptr<TMURResElemBasic> TMURPar::CreateResElemSwapped(TMURItemPos pos, const TMURItemFlags& flags)
{
    // Only the coordinates are exchanged; the flags keep their meaning.
    return CreateResElem({pos.Y, pos.X}, flags.Listed, flags.Expansion, flags.GroupHeads);
}

std::unique_ptr<TMURResElemBasicList> TMURPar::CreateResElemGrid(bool listed, bool groupHeads, bool expansion)
{
    auto list = std::make_unique<TMURResElemBasicList>(true);
    const TMURItemDims dims = GetItemDims(listed, groupHeads, expansion);
    // The outer loop runs at least once, even for a count of 0. With count 0 and depth 1, position
    // {0, 0} is still asked for; with depth 0 the inner loop yields nothing.
    for (int x = 0; x <= std::max(dims.Count - 1, 0); ++x)
        for (int y = 0; y < dims.Depth; ++y)
            list->AddNew(CreateResElem({x, y}, listed, expansion, groupHeads));
    return list;
}

std::unique_ptr<TMURResElemBasicList> TMURPar::CreateItemResElems()
{
    auto list = std::make_unique<TMURResElemBasicList>(true);
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        list->AddNew(CreateResElemAt(i));
    return list;
}

std::unique_ptr<TMURResElemBasicList> TMURPar::CreateResElemGridSwapped(const TMURItemFlags& flags)
{
    auto list = std::make_unique<TMURResElemBasicList>(true);
    const TMURItemDims dims = GetItemDimsSwapped(flags);
    // The dimensions are already exchanged here, so x runs over the depth and y over the items.
    // For 3 items of depth 2 the unswapped order is (0,0), (0,1), (1,0) and so on; this one gives
    // (0,0), (1,0), (2,0), then (0,1) and so on.
    for (int x = 0; x <= std::max(dims.Count - 1, 0); ++x)
        for (int y = 0; y < dims.Depth; ++y)
            list->AddNew(CreateResElemSwapped({x, y}, flags));
    return list;
}

int TMURPar::GetAxisIndex() const { return -1; }
int TMURPar::GetExtraAxisCount() const { return 0; }

TMURPar* TMURPar::CreateAxisPar(int axisIndex)
{
    (void)axisIndex;
    return nullptr;
}

TMURItemDims TMURPar::GetItemDims(bool listed, bool groupHeads, bool expansion) const
{
    (void)listed;
    (void)groupHeads;
    (void)expansion;
    return {};
}

// The flags must match those in GetItemLabelAt and CreateResElemAt, otherwise loops up to this
// count would miss items or ask for missing ones. A class that numbers its flat list differently
// has to override all three together, as TMURParMulti does.
int TMURPar::GetCount() const { return GetItemDims(true, false, true).Count; }

TMURItemDims TMURPar::GetItemDimsSwapped(const TMURItemFlags& flags) const
{
    const TMURItemDims dims = GetItemDims(flags.Listed, flags.GroupHeads, flags.Expansion);
    return {dims.Depth, dims.Count};
}

bool TMURPar::CanSaveLoad() const { return true; }
bool TMURPar::SupportsSubTotal() const { return false; }
bool TMURPar::SupportsTotal() const { return false; }
bool TMURPar::UsesOtherRecset(const TQORObject* recset) const
{
    (void)recset;
    return false;
}

std::string TMURPar::GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption,
                                  bool expansion, bool groupHeads) const
{
    (void)pos;
    (void)listed;
    (void)codes;
    (void)labelOption;
    (void)expansion;
    (void)groupHeads;
    return {};
}

std::string TMURPar::GetItemLabelAt(int index) const
{
    return GetItemLabel({index, 0}, true, false, false, true, false);
}

std::string TMURPar::GetItemLabelSwapped(TMURItemPos pos, const TMURItemFlags& flags) const
{
    return GetItemLabel({pos.Y, pos.X}, flags.Listed, flags.Codes, flags.LabelOption, flags.Expansion,
                        flags.GroupHeads);
}

std::vector<std::string> TMURPar::GetItemLabelGrid(const TMURItemFlags& flags) const
{
    std::vector<std::string> labels;
    const TMURItemDims dims = GetItemDims(flags.Listed, flags.GroupHeads, flags.Expansion);
    // Visits the positions in the same order as CreateResElemGrid, including the one pass made for
    // a count of 0, so that labels and elements correspond. Change both loops together.
    for (int x = 0; x <= std::max(dims.Count - 1, 0); ++x)
        for (int y = 0; y < dims.Depth; ++y)
            labels.push_back(GetItemLabel({x, y}, flags.Listed, flags.Codes, flags.LabelOption,
                                          flags.Expansion, flags.GroupHeads));
    return labels;
}

std::vector<std::string> TMURPar::GetItemLabels() const
{
    std::vector<std::string> labels;
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        labels.push_back(GetItemLabelAt(i));
    return labels;
}

std::vector<std::string> TMURPar::GetItemLabelGridSwapped(const TMURItemFlags& flags) const
{
    std::vector<std::string> labels;
    const TMURItemDims dims = GetItemDimsSwapped(flags);
    // Same order of positions as CreateResElemGridSwapped, for the same reason.
    for (int x = 0; x <= std::max(dims.Count - 1, 0); ++x)
        for (int y = 0; y < dims.Depth; ++y)
            labels.push_back(GetItemLabelSwapped({x, y}, flags));
    return labels;
}

std::string TMURPar::GetCaption() const
{
    // A name that was set explicitly wins over everything composed below.
    if (!NameIsDefault)
        return Name();
    // Without an owner list there is no ordinal, and 0 suppresses the number in the forms below.
    const int k = OwnerList ? OwnerList->GetClassOrdinal(*this) : 0;
    if (!CaptionQualifier.empty()) {
        const std::string qualifier = Tr(CaptionQualifier);
        // With kind name "Kind", ordinal 2 and qualifier "Age" this gives "Kind 2 - Age "; with
        // ordinal 0 it gives "Kind - Age ". Both forms end in a space. Here the number does not
        // depend on CanAddAnother, unlike in the unqualified form.
        if (k > 0)
            return GetKindName() + " " + std::to_string(k) + " - " + qualifier + " ";
        return GetKindName() + " - " + qualifier + " ";
    }
    // Numbering the plain kind name makes sense only where several parameters of the kind can
    // exist.
    if (CanAddAnother() && OwnerList && k > 0)
        return GetKindName() + " " + std::to_string(k);
    return GetKindName();
}

std::string TMURPar::GetHelpKeyword() const { return ClassType().GetFileKey(); }

void TMURPar::AssignContent(const TMURRWObject& source)
{
    // CopyFrom also takes over the source's OwnerList, so this parameter's own list is held aside
    // during the base call and put back afterwards.
    TMURParList* owner = OwnerList;
    TMURRWObject::AssignContent(source);
    OwnerList = owner;
    // Comes after the restore, so that the notice goes to the list this parameter belongs to and
    // not to the source's list.
    if (OwnerList)
        OwnerList->NotifyParListChanged();
}

bool TMURPar::ReadKey(TMUVScanner& scanner)
{
    if (TMURRWObject::ReadKey(scanner))
        return true;
    if (scanner.ReadBoolean("total", Total)) {
        // Older files wrote the sub-total under this key.
        if (SupportsSubTotal() && !SupportsTotal()) {
            // The value is moved only where the class supports a sub-total but no total, as the
            // key can then only have meant the sub-total. In other classes it stays in Total.
            SubTotal = Total;
            Total = false;
        }
        return true;
    }
    // The readers are tried in turn, and the first that accepts the key ends the chain. False
    // tells the caller that the key is unknown here.
    return scanner.ReadInteger("selected", Selected) || scanner.ReadBoolean("subTotal", SubTotal);
}

void TMURPar::WriteBody(std::string& out, int indent) const
{
    TMURRWObject::WriteBody(out, indent);
    // False is written by leaving the key out, so reading back relies on the member still being
    // false in a new parameter.
    if (SubTotal)
        WriteDefBoolean(out, indent, "subTotal", "", true);
    if (Total)
        WriteDefBoolean(out, indent, "total", "", true);
}

// The hint is stored untranslated and translated on each call, so it follows the current language.
// An empty hint bypasses the translation.
std::string TMURPar::GetWizardHint() const { return WizardHint.empty() ? std::string() : Tr(WizardHint); }

// ---------------------------------------------------------------------------------------
// Sub-parameter elements

bool TMURSubElem::IsSuccessorOf(const TMURSubElem& other) const
{
    (void)other;
    // With this default no two elements form a run, so TMURSubPar::GetElemsText lists them singly
    // even when ranges are asked for.
    return false;
}

void TMURSubElem::WriteDef(std::string& out, int indent) const
{
    (void)out;
    (void)indent;
}

std::unique_ptr<TQORObject> TMURSubElemList::CreateCopy() const
{
    auto copy = std::make_unique<TMURSubElemList>();
    copy->CopyItemsFrom(*this);
    return copy;
}

// ---------------------------------------------------------------------------------------
// Sub-parameters

TMURSubPar::TMURSubPar(TMUBSurvey* survey, TMURParMulti* owner)
    : GUID(CreateGUID()), Owner(owner), Elems_(std::make_unique<TMURSubElemList>()), Survey_(survey)
{
}

std::unique_ptr<TQORObject> TMURSubPar::CreateCopy() const
{
    // CreateEmpty supplies the new object and CopyFrom fills it, replacing the GUID the
    // constructor generated with the source's.
    std::unique_ptr<TMURSubPar> copy = CreateEmpty();
    copy->CopyFrom(*this);
    return copy;
}

void TMURSubPar::CopyFrom(const TMURSubPar& source)
{
    NameIsDefault = source.NameIsDefault;
    Expanded = source.Expanded;
    Grouped = source.Grouped;
    // A copy keeps its identity, so result elements stamped with this GUID still match it. Use
    // CreateDuplicate for a second sub-parameter that stands beside the first.
    GUID = source.GUID;
    Hidden = source.Hidden;
    Name_ = source.Name_;
    // Still the source's owner; TMURParMulti::CopyFrom repoints it afterwards.
    Owner = source.Owner;
    // The elements get a list of their own, so changing the copy's list leaves the source's list
    // alone.
    Elems_ = CopyObject(*source.Elems_);
    Survey_ = source.Survey_;
}

std::unique_ptr<TMURSubPar> TMURSubPar::CreateDuplicate() const
{
    std::unique_ptr<TMURSubPar> copy = CopyObject(*this);
    copy->GUID = CreateGUID();
    return copy;
}

std::unique_ptr<TMURSubElem> TMURSubPar::CreateElem(const std::string& key)
{
    (void)key;
    // A null element makes ReadBody skip the key.
    return nullptr;
}

bool TMURSubPar::ReadKey(TMUVScanner& scanner)
{
    (void)scanner;
    // False passes the key on to the shared keys handled in ReadBody.
    return false;
}

// Decides the written form: true puts the keys of all elements into one "list" entry, false lets
// each element write its own definition through WriteDef.
bool TMURSubPar::HasKeyList() const { return true; }

void TMURSubPar::AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* parentNode)
{
    // The node carries this object, which is how TMURParMulti finds the sub-parameter again when
    // the node is expanded or collapsed.
    TMUZTreeNode* node = view.AddObjectNode(parentNode, GetName(), this);
    const int image = GetImageIndex();
    view.SetImageIndex(node, image);
    const int count = GetTreeElemCount();
    for (int i = 0; i < count; ++i) {
        // The number of tree texts need not equal the number of elements; a text without an
        // element gets a node with a null object.
        TQORObject* elem = i < Elems_->Count() ? Elems_->Item(i) : nullptr;
        TMUZTreeNode* child = view.AddObjectNode(node, GetTreeElemText(i), elem);
        view.SetImageIndex(child, image);
    }
    // Done last, when the child nodes are in place.
    if (Expanded)
        view.SetExpanded(node, true);
}

std::string TMURSubPar::GetElemsText(bool ranges) const
{
    std::string text;
    auto append = [&](const std::string& part) {
        // The separator depends on the text so far, not on the index, so the first non-empty part
        // has no comma before it.
        if (!text.empty())
            text += ", ";
        text += part;
    };
    const int count = Elems_->Count();
    if (!ranges) {
        for (int i = 0; i < count; ++i)
            append(GetTreeElemText(i));
        return text;
    }
    int i = 0;
    while (i < count) {
        int last = i;
        // Extends the run while each element follows its direct neighbour. For elements 1, 2, 3
        // and 7, the first run ends at 3 and gives "1 .. 3", then 7 stands alone, so the text is
        // "1 .. 3, 7". A run of two is also written as a range.
        while (last + 1 < count && Elems_->Item(last + 1)->IsSuccessorOf(*Elems_->Item(last)))
            ++last;
        if (last == i)
            append(GetTreeElemText(i));
        else
            append(GetRangeFirstText(i) + " .. " + GetRangeLastText(last));
        i = last + 1;
    }
    return text;
}

void TMURSubPar::ClearElems() { Elems_->Clear(); }
int TMURSubPar::GetTreeElemCount() const { return GetItemCount(); }
std::string TMURSubPar::GetTreeElemText(int index) const { return GetItemCaption(index); }
std::unique_ptr<TMURResElemBasic> TMURSubPar::CreateGroupResElem() { return nullptr; }
bool TMURSubPar::HasElems() const { return true; }
// Hidden takes precedence over grouped.
int TMURSubPar::GetImageIndex() const { return Hidden ? 2 : (Grouped ? 0 : 1); }

bool TMURSubPar::IsSimple() const
{
    if (Hidden)
        return false;
    // Grouping counts only when there are elements to group; a grouped but empty sub-parameter is
    // still simple.
    return !(Grouped && HasElems() && Elems_->Count() > 0);
}

std::string TMURSubPar::GetDefaultName() const { return {}; }

std::unique_ptr<TMURResElemBasic> TMURSubPar::CreateElemResElem(int index, bool expansion)
{
    (void)index;
    (void)expansion;
    return nullptr;
}

std::unique_ptr<TMURResElemBasic> TMURSubPar::CreateElemResElemAt(int index)
{
    return CreateElemResElem(index, true);
}

void TMURSubPar::ReadBody(TMUVScanner& scanner, TMUBSurvey* survey)
{
    (void)survey;
    // The caller has already consumed the start of the definition. The loop takes keys in whatever
    // order they come, and the end token is consumed after it.
    for (;;) {
        if (MUZAtEndOfText(scanner))
            break;
        // Remembered to tell two failures of ReadKey apart: if the scanner has moved, the key was
        // recognised but its value was bad; if it has not, the key is still waiting for the shared
        // readers below.
        const TQORTextPos keyPos = scanner.Token()->StartPos();
        if (ReadKey(scanner))
            continue;
        // A key whose value could not be read has been reported and skipped.
        if (scanner.Token()->StartPos() != keyPos)
            continue;
        // Checking for the key first separates an absent key from a bad value. With a bad value
        // the generated GUID is kept and reading goes on, which relies on ReadGUID having moved
        // past the entry.
        if (MUZKeyStandsHere(scanner, "GUID")) {
            TGUID guid;
            if (scanner.ReadGUID("GUID", guid))
                GUID = guid;
            continue;
        }
        if (MUZKeyStandsHere(scanner, "list")) {
            std::unique_ptr<TMUVTextList> keys;
            // Keys for which CreateElem returns null are left out. Elements are appended, so a
            // second "list" entry adds to the first.
            if (scanner.ReadIdentifierList("list", keys) && keys)
                for (int i = 0; i < keys->Count(); ++i)
                    if (std::unique_ptr<TMURSubElem> elem = CreateElem(keys->GetItem(i)->Text()))
                        Elems_->AddNew(std::move(elem));
            continue;
        }
        if (scanner.ReadBoolean("expanded", Expanded) || scanner.ReadBoolean("grouped", Grouped) ||
            scanner.ReadBoolean("hidden", Hidden))
            continue;
        std::string name;
        if (scanner.ReadString("name", name, false, true)) {
            // Goes through SetName so that the name also counts as explicit and is written out
            // again.
            SetName(name);
            continue;
        }
        // Whatever stands here is no known key. It should be the end of the definition, which the
        // calls below expect.
        break;
    }
    scanner.ExpectToken(TMUVTokenDefEnd, TMUVMsgError_DefEndExpected, false);
    scanner.ExpectToken(TMUVTokenInstrSep, TMUVMsgError_InstrSepExpected, false);
}

bool TMURSubPar::IsSplittable() const { return HasElems(); }
int TMURSubPar::GetItemCountEx(bool expansion) const
{
    (void)expansion;
    // When HasElems is false, the count is 0 whatever the list holds.
    return HasElems() ? Elems_->Count() : 0;
}
int TMURSubPar::GetItemCount() const { return GetItemCountEx(true); }

std::string TMURSubPar::GetItemCaptionEx(int index, bool expansion) const
{
    (void)index;
    (void)expansion;
    return {};
}

std::string TMURSubPar::GetItemCaption(int index) const { return GetItemCaptionEx(index, true); }
std::string TMURSubPar::GetRangeFirstText(int index) const { return GetTreeElemText(index); }
std::string TMURSubPar::GetRangeLastText(int index) const { return GetTreeElemText(index); }

void TMURSubPar::WriteBody(std::string& out, int indent) const
{
    // A null GUID is left out. TMURParMulti::BeforeWriteToFile clears the GUIDs, so definitions
    // written after it carry none.
    if (!IsNullGUID(GUID))
        WriteDefGUID(out, indent, "GUID", "", GUID);
    if (HasKeyList()) {
        if (Elems_->Count() > 0) {
            std::string keys;
            for (int i = 0; i < Elems_->Count(); ++i)
                keys += (i ? ", " : "") + Elems_->Item(i)->GetKey();
            WriteDefValue(out, indent, "list", "", keys);
        }
    } else {
        for (int i = 0; i < Elems_->Count(); ++i)
            Elems_->Item(i)->WriteDef(out, indent);
    }
    // Only departures from the usual state are written here and below, so reading back relies on a
    // new sub-parameter being expanded, ungrouped, visible and without a name of its own.
    if (!Expanded)
        WriteDefBoolean(out, indent, "expanded", "", false);
    if (Grouped)
        WriteDefBoolean(out, indent, "grouped", "", true);
    if (Hidden)
        WriteDefBoolean(out, indent, "hidden", "", true);
    if (!NameIsDefault)
        WriteDefLineString(out, indent, "name", "", Name_);
}

std::string TMURSubPar::GetName() const { return NameIsDefault ? GetDefaultName() : Name_; }

void TMURSubPar::SetName(const std::string& name)
{
    // An empty string also counts as an explicit name: GetName then returns it and not the default
    // name.
    Name_ = name;
    NameIsDefault = false;
}

std::unique_ptr<TQORObject> TMURSubParList::CreateCopy() const
{
    auto copy = std::make_unique<TMURSubParList>();
    copy->CopyItemsFrom(*this);
    return copy;
}

int TMURSubParList::CountVisible() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (!Item(i)->Hidden)
            ++n;
    return n;
}

void TMURSubParList::MakeGUIDsUnique()
{
    // Each entry is compared with those before it, so the first holder of a GUID keeps it and
    // later ones get a new one. For A, A, B the second entry changes and the other two stay.
    for (int i = 1; i < Count(); ++i)
        for (int j = 0; j < i; ++j)
            if (Item(i)->GUID == Item(j)->GUID) {
                Item(i)->GUID = CreateGUID();
                break;
            }
}

// ---------------------------------------------------------------------------------------
// Multi parameters

TMURParMulti::TMURParMulti(TMUBSurvey* survey)
    : TMURPar(survey), SubPars_(std::make_unique<TMURSubParList>())
{
}

const TMURParClass& TMURParMulti::MetaClass()
{
    // Abstract: no factory; the class answers of a multi parameter.
    class TMultiClass : public TMURParClass {
    public:
        using TMURParClass::TMURParClass;
        bool HasComplexForm() const override { return TMURParMulti::HasComplexForm(); }
    };
    static const TMultiClass cls("TMURParMulti", &TMURPar::MetaClass());
    return cls;
}

const TMURRWObjectClass& TMURParMulti::ClassType() const { return MetaClass(); }

void TMURParMulti::CopyFrom(const TMURRWObject& source)
{
    TMURPar::CopyFrom(source);
    // The sub-parameters are copied with their GUIDs, but their Owner still points to the source
    // parameter. The loop below must repoint it, or the copies would refer to an object that may
    // be gone before them.
    SubPars_ = CopyObject(*static_cast<const TMURParMulti&>(source).SubPars_);
    for (int i = 0; i < SubPars_->Count(); ++i)
        SubPars_->Item(i)->Owner = this;
}

bool TMURParMulti::UsesElemRanges() const { return false; }
std::string TMURParMulti::GetSelectedCaption() const { return {}; }

void TMURParMulti::DeleteSubPar(int index)
{
    // An index out of range is ignored.
    if (index >= 0 && index < SubPars_->Count())
        SubPars_->Delete(index);
}

bool TMURParMulti::HasSingleSubPar() const { return false; }
bool TMURParMulti::HasSubParHeadings() const { return true; }

std::string TMURParMulti::MakeUniqueSubParName(const std::string& base) const
{
    // Tries "Age (1)", "Age (2)" and so on until one is free. The loop ends because n
    // sub-parameters can block at most n candidates.
    for (int n = 1;; ++n) {
        std::string name = base + " (" + std::to_string(n) + ")";
        bool used = false;
        for (int i = 0; i < SubPars_->Count() && !used; ++i)
            used = SubPars_->Item(i)->Name() == name;
        if (!used)
            return name;
    }
}

bool TMURParMulti::IsWhole(const TMURSubPar& subPar) const
{
    // A whole sub-parameter appears as a single item, marked by element index -1 in the locating
    // methods, instead of one item per element.
    return subPar.Grouped || !subPar.IsSplittable();
}

TMURItemDims TMURParMulti::GetItemDims(bool listed, bool groupHeads, bool expansion) const
{
    (void)listed;
    (void)groupHeads;
    TMURItemDims dims;
    for (int i = 0; i < SubPars_->Count(); ++i) {
        const TMURSubPar& sub = *SubPars_->Item(i);
        // A grouped sub-parameter with 5 elements and a split one with 3 give a count of 1 + 3 =
        // 4. LocateGridItem must skip and count in the same way. Headings have no place in the
        // grid, unlike in GetCount.
        if (!sub.Hidden)
            dims.Count += IsWhole(sub) ? 1 : sub.GetItemCountEx(expansion);
    }
    // Hidden sub-parameters count here too, so when all are hidden the result is count 0 with
    // depth 1.
    dims.Depth = SubPars_->Count() > 0 ? 1 : 0;
    return dims;
}

bool TMURParMulti::LocateGridItem(int x, bool expansion, int& subPar, int& elem) const
{
    if (x < 0)
        return false;
    for (int i = 0; i < SubPars_->Count(); ++i) {
        const TMURSubPar& sub = *SubPars_->Item(i);
        if (sub.Hidden)
            continue;
        // Here x is the offset left after the sub-parameters already passed. With a grouped one
        // followed by a split one of 3 elements, x = 2 becomes 1 after the first and finds element
        // 1 of the second.
        const int n = IsWhole(sub) ? 1 : sub.GetItemCountEx(expansion);
        if (x < n) {
            subPar = i;
            elem = IsWhole(sub) ? -1 : x;
            return true;
        }
        x -= n;
    }
    return false;
}

std::string TMURParMulti::GetItemLabel(TMURItemPos pos, bool listed, bool codes, bool labelOption,
                                       bool expansion, bool groupHeads) const
{
    (void)listed;
    (void)codes;
    (void)labelOption;
    (void)groupHeads;
    int sub = 0;
    int elem = 0;
    // The outputs are set only on success, so a failed search must return before they are used. Y
    // is ignored because the depth is at most 1.
    if (!LocateGridItem(pos.X, expansion, sub, elem))
        return {};
    const TMURSubPar& subPar = *SubPars_->Item(sub);
    return elem < 0 ? subPar.GetName() : subPar.GetItemCaptionEx(elem, expansion);
}

std::unique_ptr<TMURResElemBasic> TMURParMulti::CreateResElem(TMURItemPos pos, bool listed,
                                                              bool expansion, bool groupHeads)
{
    (void)listed;
    (void)groupHeads;
    int sub = 0;
    int elem = 0;
    if (!LocateGridItem(pos.X, expansion, sub, elem))
        return nullptr;
    TMURSubPar& subPar = *SubPars_->Item(sub);
    std::unique_ptr<TMURResElemBasic> result =
        elem < 0 ? subPar.CreateGroupResElem() : subPar.CreateElemResElem(elem, expansion);
    // The stamp lets the result element be traced back to its sub-parameter; the flat variant
    // CreateResElemAt does the same.
    Stamp(result.get(), subPar);
    return result;
}

bool TMURParMulti::LocateItem(int index, int& subPar, int& elem) const
{
    if (index < 0)
        return false;
    const bool headings = HasSubParHeadings();
    for (int i = 0; i < SubPars_->Count(); ++i) {
        const TMURSubPar& sub = *SubPars_->Item(i);
        if (sub.Hidden)
            continue;
        // With headings, each visible sub-parameter takes one index for itself first. For a split
        // one with 3 elements followed by a grouped one, index 0 is the first heading, 1 to 3 are
        // its elements and 4 is the second heading. Index 2 drops to 1 past the heading and finds
        // element 1.
        if (headings) {
            if (index == 0) {
                subPar = i;
                elem = -1;
                return true;
            }
            --index;
        }
        // Under a heading, a single element gets no index of its own, as the heading already
        // stands for it. Without headings a split sub-parameter lists whatever elements it has,
        // and a whole one takes one index in the branch below.
        if (!IsWhole(sub) && (sub.GetItemCount() > 1 || !headings)) {
            const int n = sub.GetItemCount();
            if (index < n) {
                subPar = i;
                elem = index;
                return true;
            }
            index -= n;
        } else if (!headings) {
            if (index == 0) {
                subPar = i;
                elem = -1;
                return true;
            }
            --index;
        }
    }
    return false;
}

int TMURParMulti::GetCount() const
{
    // Must mirror LocateItem branch by branch, so that each index below this count can be located.
    // For a split sub-parameter with 3 elements and a grouped one, headings give 1 + 3 + 1 = 5;
    // without headings it is 3 + 1 = 4.
    const bool headings = HasSubParHeadings();
    int count = 0;
    for (int i = 0; i < SubPars_->Count(); ++i) {
        const TMURSubPar& sub = *SubPars_->Item(i);
        if (sub.Hidden)
            continue;
        if (headings)
            ++count;
        if (!IsWhole(sub) && (sub.GetItemCount() > 1 || !headings))
            count += sub.GetItemCount();
        else if (!headings)
            ++count;
    }
    return count;
}

std::string TMURParMulti::GetItemLabelAt(int index) const
{
    int sub = 0;
    int elem = 0;
    // Covers a negative index and one past the end.
    if (!LocateItem(index, sub, elem))
        return {};
    const TMURSubPar& subPar = *SubPars_->Item(sub);
    return elem < 0 ? subPar.GetName() : subPar.GetItemCaption(elem);
}

std::unique_ptr<TMURResElemBasic> TMURParMulti::CreateResElemAt(int index)
{
    int sub = 0;
    int elem = 0;
    if (!LocateItem(index, sub, elem))
        return nullptr;
    TMURSubPar& subPar = *SubPars_->Item(sub);
    std::unique_ptr<TMURResElemBasic> result =
        elem < 0 ? subPar.CreateGroupResElem() : subPar.CreateElemResElemAt(elem);
    // Done after either way of creation, so group and single elements alike carry the GUID.
    Stamp(result.get(), subPar);
    return result;
}

std::string TMURParMulti::GetItemDescription(int format, int index) const
{
    (void)format;
    int sub = 0;
    int elem = 0;
    if (!LocateItem(index, sub, elem))
        return {};
    const TMURSubPar& subPar = *SubPars_->Item(sub);
    const std::string label = GetItemLabelAt(index);
    std::string text = GetSelectedCaption() + ": " + label;
    // The element list is added for heading rows only, and left out when it would repeat the
    // label. With caption "Region", label "North" and elements "1 .. 3" the text is "Region: North
    // [1 .. 3]".
    if (elem < 0 && HasSubParHeadings()) {
        const std::string elems = subPar.GetElemsText(UsesElemRanges());
        if (elems != label)
            text += " [" + elems + "]";
    }
    return text;
}

void TMURParMulti::AddToTree(TMUZObjectTreeSink& view, TMUZTreeNode* parentNode)
{
    for (int i = 0; i < SubPars_->Count(); ++i)
        SubPars_->Item(i)->AddToTree(view, parentNode);
}

void TMURParMulti::TreeNodeCollapsing(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool& allow)
{
    TMURPar::TreeNodeCollapsing(view, node, allow);
    // The base class may have refused the collapse, and then the stored state must not change. The
    // cast picks out sub-parameter nodes; nodes of elements, or without an object, are passed
    // over.
    if (allow)
        if (auto* sub = dynamic_cast<TMURSubPar*>(view.GetNodeObject(node)))
            sub->Expanded = false;
}

void TMURParMulti::TreeNodeExpanding(TMUZObjectTreeSink& view, TMUZTreeNode* node, bool& allow)
{
    TMURPar::TreeNodeExpanding(view, node, allow);
    // Mirrors TreeNodeCollapsing. The flag is used by the next AddToTree and saved by WriteBody.
    if (allow)
        if (auto* sub = dynamic_cast<TMURSubPar*>(view.GetNodeObject(node)))
            sub->Expanded = true;
}

void TMURParMulti::ReadBody(TMUVScanner& scanner, TMUBSurvey* survey)
{
    // Reading replaces the present sub-parameters; it does not add to them.
    SubPars_->Clear();
    MUZReadBlockStatements(
        scanner,
        [&] {
            if (scanner.SkipDefStart("subpar")) {
                std::unique_ptr<TMURSubPar> sub = CreateSubPar(false);
                // SkipDefStart has consumed the start of the definition, and this call reads
                // through its end and separator, so the next statement can follow.
                sub->ReadBody(scanner, survey);
                SubPars_->AddNew(std::move(sub));
            } else {
                // Skipping an unknown definition lets the rest of the block be read.
                MUZSkipUnknownDef(scanner);
            }
        },
        [&] { return ReadKey(scanner); });
    // Runs after all sub-parameters are in, because the GUIDs read from the text may repeat one
    // another.
    SubPars_->MakeGUIDsUnique();
}

void TMURParMulti::WriteBody(std::string& out, int indent) const
{
    TMURPar::WriteBody(out, indent);
    for (int i = 0; i < SubPars_->Count(); ++i) {
        WriteDefStart(out, indent, "subpar");
        SubPars_->Item(i)->WriteBody(out, indent);
        WriteDefEnd(out, indent);
    }
}

void TMURParMulti::AfterReadFromFile()
{
    TMURPar::AfterReadFromFile();
    // Every load gives new GUIDs, so reading the same file twice does not produce parameters that
    // share them.
    for (int i = 0; i < SubPars_->Count(); ++i)
        SubPars_->Item(i)->GUID = CreateGUID();
}

void TMURParMulti::BeforeWriteToFile()
{
    TMURPar::BeforeWriteToFile();
    // A null GUID makes TMURSubPar::WriteBody leave the key out. This changes the parameter
    // itself, not a copy.
    for (int i = 0; i < SubPars_->Count(); ++i)
        SubPars_->Item(i)->GUID = TGUID{};
}

void TMURParMulti::FillRandom()
{
    TMURPar::FillRandom();
    SubPars_->Clear();
    TQORRandGen& gen = GetDefaultRandGen();
    for (;;) {
        // The draw takes place only where an empty parameter is allowed; otherwise at least one
        // sub-parameter is added. The test is repeated before each further addition.
        if (AllowsEmpty() && gen.RandomInt(3) == 0)
            break;
        SubPars_->AddNew(CreateSubPar(true));
        // Stops after the first where the class takes a single sub-parameter.
        if (HasSingleSubPar())
            break;
        if (gen.RandomInt(2) != 1)
            break;
    }
}

std::string TMURParMulti::GetImageList() const { return "ParMulti_ImageList"; }
bool TMURParMulti::IsEmpty() const { return SubPars_->Count() == 0; }

bool TMURParMulti::IsSimple() const
{
    // No sub-parameters counts as simple, one passes the question on to it, and two or more are
    // never simple, even if some are hidden.
    if (SubPars_->Count() == 0)
        return true;
    if (SubPars_->Count() == 1)
        return SubPars_->Item(0)->IsSimple();
    return false;
}
