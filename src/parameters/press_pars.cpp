/*
 * Implements the press choices of an analysis: titles with an optional weekday set, indicators
 * with their parameters, and insertion plans with a count per title and day. Each parameter holds
 * sub-parameters, whose elements point at objects of the survey and are read from and written to
 * definition text. Captions and result elements are both found by item index, so counting and
 * locating must follow one numbering. Result elements come from factory hooks that may be unset,
 * and then the answer is null. The titles chosen in the parameter list also feed the insertion
 * plan, which is synchronised when that list changes.
 */
#include "parameters/press_pars.h"

#include "datakit/datakit_messages.h"
#include "datakit/read_helpers.h"
#include "datakit/survey.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/random.h"
#include "parameters/media_par_helpers.h"
#include "parameters/par_list.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const SubTotalCaption = "<PLK>Podsumowanie<ENU>Sub-total";

// With the sub-total item standing first: whether the index is that item; otherwise the
// index is moved onto the parameter's own items.
bool IsSubTotalItem(bool subTotal, std::int32_t& index)
{
    if (!subTotal)
        return false;
    // Index 0 is the sub-total itself. With the flag set, item 3 of the whole parameter is item 2
    // of its own items, so the base class can be asked without knowing of the extra one.
    if (index == 0)
        return true;
    --index;
    return false;
}

// "def" stands here followed by the word: both are consumed. Otherwise nothing is.
bool DefOfWordStandsHere(TMUVScanner& scanner, const char* word)
{
    if (!scanner.Token()->IsA(TMUVTokenDefStart))
        return false;
    // Telling "def ind" from another "def" needs a look at the second token, so the place of the
    // first is kept for stepping back.
    const TQORTextPos pos = scanner.Token()->StartPos();
    scanner.NextToken();
    if (MUZKeyStandsHere(scanner, word)) {
        scanner.NextToken();
        return true;
    }
    // RestartAt goes back to the place of "def" and NextToken reads it again as the current token.
    // Without both, the next key tried by the caller would start in the middle of the block head.
    scanner.RestartAt(pos);
    scanner.NextToken();
    return false;
}

} // namespace

TMUZPress* GetSurveyPress(TMUBSurvey* survey)
{
    // The cast also gives null when the survey's press root is null or of another type, so callers
    // need only one check.
    return survey ? dynamic_cast<TMUZPress*>(survey->Press()) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Media bases

const TMURParClass& TMURParDefMedia::MetaClass()
{
    // A static inside the function is built on the first call, and its argument builds the
    // parent's class first. The order in which source files initialise their globals therefore
    // doesn't matter.
    static const TMURParClass cls("TMURParDefMedia", &TMURParMulti::MetaClass());
    return cls;
}
const TMURRWObjectClass& TMURParDefMedia::ClassType() const { return MetaClass(); }

TMURItemDims TMURParDefMedia::GetItemDims(bool listed, bool groupHeads, bool expansion) const
{
    TMURItemDims dims = TMURParMulti::GetItemDims(listed, groupHeads, expansion);
    // The sub-total adds one to the count, matching the shift in IsSubTotalItem. If the two
    // disagreed, the last item would be out of reach or an index would run past the end.
    if (SubTotal)
        ++dims.Count;
    return dims;
}

// Follows the same SubTotal flag as GetItemDims: four own items with the flag set make five.
int TMURParDefMedia::GetCount() const { return TMURParMulti::GetCount() + (SubTotal ? 1 : 0); }

std::unique_ptr<TMURResElemBasic> TMURParDefMedia::CreateResElem(TMURItemPos pos, bool listed,
                                                                 bool expansion, bool groupHeads)
{
    // The position is passed by value, so moving its X past the sub-total changes only this copy,
    // which then goes to the base class.
    if (IsSubTotalItem(SubTotal, pos.X))
        return CreateSubTotalResElem();
    return TMURParMulti::CreateResElem(pos, listed, expansion, groupHeads);
}

std::unique_ptr<TMURResElemBasic> TMURParDefMedia::CreateResElemAt(int index)
{
    // As in CreateResElem, the local index is already shifted onto the parameter's own items when
    // the base class receives it.
    if (IsSubTotalItem(SubTotal, index))
        return CreateSubTotalResElem();
    return TMURParMulti::CreateResElemAt(index);
}

std::string TMURParDefMedia::GetItemLabel(TMURItemPos pos, bool listed, bool codes,
                                          bool labelOption, bool expansion, bool groupHeads) const
{
    if (IsSubTotalItem(SubTotal, pos.X))
        return Tr(SubTotalCaption);
    return TMURParMulti::GetItemLabel(pos, listed, codes, labelOption, expansion, groupHeads);
}

std::string TMURParDefMedia::GetItemLabelAt(int index) const
{
    if (IsSubTotalItem(SubTotal, index))
        return Tr(SubTotalCaption);
    return TMURParMulti::GetItemLabelAt(index);
}

const TMURParClass& TMURParDefMediaInds::MetaClass()
{
    static const TMURParClass cls("TMURParDefMediaInds", &TMURParMulti::MetaClass());
    return cls;
}
const TMURRWObjectClass& TMURParDefMediaInds::ClassType() const { return MetaClass(); }

// ---------------------------------------------------------------------------------------
// Press titles

std::unique_ptr<TQORObject> TMURSubElemPressTitle::CreateCopy() const
{
    // The copy points at the same title; the survey owns it, so nothing is duplicated or freed
    // here.
    return std::make_unique<TMURSubElemPressTitle>(Title);
}

std::string TMURSubElemPressTitle::GetKey() const { return Title ? Title->GetID() : std::string(); }

std::unique_ptr<TMURSubPar> TMURSubParPressTitles::CreateEmpty() const
{
    return std::make_unique<TMURSubParPressTitles>(Survey(), Owner);
}

void TMURSubParPressTitles::CopyFrom(const TMURSubPar& source)
{
    // The base part is copied first, then the one field this class adds. The cast requires a
    // source of this same class.
    TMURSubPar::CopyFrom(source);
    Days = static_cast<const TMURSubParPressTitles&>(source).Days;
}

std::unique_ptr<TMURSubParPressTitles> TMURSubParPressTitles::CreateRandom(TMUBSurvey* survey,
                                                                           TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParPressTitles>(survey, owner);
    TQORRandGen& gen = GetDefaultRandGen();
    TMURPressTitleList titles = CollectSurveyPressTitles(survey);
    // Titles are dropped at random places until ten are left, so the survivors keep their order.
    // With 25 titles, 15 are erased; with ten or fewer, none.
    while (titles.size() > 10)
        titles.erase(titles.begin() + gen.RandomInt(static_cast<std::int32_t>(titles.size())));
    for (TMUZPressTitle* title : titles)
        if (gen.RandomInt(2) == 0)
            sub->Elems().AddNew(std::make_unique<TMURSubElemPressTitle>(title));
    // All the draws above may have failed, so one title is then picked at random. With no titles
    // at all the sub-parameter stays empty, and RandomInt is never asked for a number out of zero.
    if (sub->Elems().Count() == 0 && !titles.empty())
        sub->Elems().AddNew(std::make_unique<TMURSubElemPressTitle>(
            titles[static_cast<std::size_t>(gen.RandomInt(static_cast<std::int32_t>(titles.size())))]));
    // Even when days are to be drawn, all seven draws may fail. Days then stays 0, which means no
    // restriction.
    if (gen.RandomInt(2) == 0)
        for (int d = 0; d < QORDayCount; ++d)
            if (gen.RandomInt(2) == 0)
                sub->Days |= TQORDaySet(1u << d);
    return sub;
}

std::unique_ptr<TMURSubElem> TMURSubParPressTitles::CreateElem(const std::string& key)
{
    // A key that names no title of the survey gives no element rather than one with a null title.
    if (TMUZPressTitle* title = FindSurveyPressTitle(Survey(), key))
        return std::make_unique<TMURSubElemPressTitle>(title);
    return nullptr;
}

bool TMURSubParPressTitles::ReadKey(TMUVScanner& scanner)
{
    TQORDaySet days = 0;
    if (scanner.ReadDaySet("days", days)) {
        // Only the low seven bits are kept, one for each weekday, because the loops over the set
        // test bits 0 to 6.
        Days = TQORDaySet(days & 0x7F);
        return true;
    }
    return false;
}

void TMURSubParPressTitles::WriteBody(std::string& out, int indent) const
{
    TMURSubPar::WriteBody(out, indent);
    // An empty set is not written. A new sub-parameter starts with Days at 0, so leaving the key
    // out reads back as the same state.
    if (Days != 0)
        WriteDefValue(out, indent, "days", "", DaySetToKeywords(Days, ", ", ":"));
}

TMUZPressTitle* TMURSubParPressTitles::GetTitle(int index) const
{
    const TMURSubElemPressTitle* elem = ElemAt<const TMURSubElemPressTitle>(*this, index);
    return elem ? elem->Title : nullptr;
}

TQORDaySet TMURSubParPressTitles::EffectiveDays(const TMUZPressTitle* title) const
{
    const TQORDaySet own = PressTitleWeekdays(title);
    // The result can be empty even when Days is not: own days 0x15 (bits 0, 2 and 4) with Days
    // 0x03 leave 0x01, but with Days 0x02 they leave 0. Code that counts days must cope with that.
    return Days != 0 ? TQORDaySet(own & Days) : own;
}

std::string TMURSubParPressTitles::GetElemsText(bool ranges) const
{
    (void)ranges;
    std::string text;
    // The separator depends on the text gathered so far and not on the index, so a skipped element
    // leaves no stray comma at the front.
    for (int i = 0; i < Elems().Count(); ++i)
        if (const TMUZPressTitle* title = GetTitle(i))
            text += (text.empty() ? "" : ", ") + title->GetFullName();
    return text;
}

std::string TMURSubParPressTitles::GetDefaultName() const
{
    const std::string dayText = Days != 0 ? " (" + DaySetToShortText(Days, ":") + ")" : std::string();
    // A single title gives its own name, several give the general caption with their number, such
    // as "Selected titles [3]". The chosen days follow in parentheses in both cases.
    if (Elems().Count() == 1 && GetTitle(0))
        return GetTitle(0)->GetName() + dayText;
    return Format("%s [%d]", {Tr("<PLK>Wybrane tytuły<ENU>Selected titles"), Elems().Count()}) +
           dayText;
}

int TMURSubParPressTitles::GetTreeElemCount() const { return Elems().Count(); }

std::string TMURSubParPressTitles::GetTreeElemText(int index) const
{
    const TMUZPressTitle* title = GetTitle(index);
    return title ? title->GetName() : std::string();
}

int TMURSubParPressTitles::GetItemCountEx(bool expansion) const
{
    const int n = Elems().Count();
    if (!expansion)
        return n;
    // Expanded, a title with no or one effective day makes one item, and a title with c days, c at
    // least 2, makes 1 + c: the whole title and then each day. Three days give four items.
    // LocateTitleItem must number items in just this way.
    int count = n;
    for (int i = 0; i < n; ++i) {
        const int c = CountDays(EffectiveDays(GetTitle(i)));
        if (c >= 2)
            count += c;
    }
    return count;
}

bool TMURSubParPressTitles::LocateTitleItem(int index, bool expansion, int& elem, int& day) const
{
    if (index < 0)
        return false;
    // Without expansion items and elements match one to one. The outputs are set even for an index
    // past the end, so callers must look at the returned value before using them.
    if (!expansion) {
        elem = index;
        day = -1;
        return index < Elems().Count();
    }
    // The index is counted down over the items until it reaches 0. Take a first title with days 0
    // and 2 and a second with day 4 only: index 3 drops to 2 at the whole first title, to 1 at day
    // 0, to 0 at day 2, and stops at the second title with day 4.
    for (int i = 0; i < Elems().Count(); ++i) {
        const TQORDaySet days = EffectiveDays(GetTitle(i));
        const int c = CountDays(days);
        // A title with exactly one day has no separate whole-title item, since both would mean the
        // same. A title with no days has only the whole-title item, as the day loop then finds
        // nothing.
        if (c != 1) {
            if (index == 0) {
                elem = i;
                day = -1;
                return true;
            }
            --index;
        }
        for (int d = 0; d < QORDayCount; ++d) {
            if (!(days & (1u << d)))
                continue;
            if (index == 0) {
                elem = i;
                day = d;
                return true;
            }
            --index;
        }
    }
    return false;
}

std::string TMURSubParPressTitles::GetItemCaptionEx(int index, bool expansion) const
{
    int elem = 0;
    int day = -1;
    // LocateTitleItem must run first because it sets the element that the second test looks up.
    if (!LocateTitleItem(index, expansion, elem, day) || !GetTitle(elem))
        return {};
    std::string caption = GetTitle(elem)->GetFullName();
    if (day >= 0)
        caption += " (" + GetDayShortName(day) + ")";
    return caption;
}

std::unique_ptr<TMURResElemBasic> TMURSubParPressTitles::CreateElemResElem(int index, bool expansion)
{
    int elem = 0;
    int day = -1;
    // The hook for press titles may be unset; without it, or for an index out of range, there is
    // no result element.
    if (!LocateTitleItem(index, expansion, elem, day) || !GetResElemFactory().PressTitles)
        return nullptr;
    TMURResElemFactory::TPressTitleDays pair{GetTitle(elem), 0};
    if (!expansion)
        pair.Days = Days;
    else if (day >= 0)
        pair.Days = TQORDaySet(1u << day);
    return GetResElemFactory().PressTitles(Owner, {pair});
}

std::unique_ptr<TMURResElemBasic> TMURSubParPressTitles::CreateGroupResElem()
{
    if (!GetResElemFactory().PressTitles)
        return nullptr;
    // All the titles go into a single result element, each with its own days, whereas
    // CreateElemResElem makes one for one item.
    TMURResElemFactory::TPressTitleDaysArr pairs;
    for (int i = 0; i < Elems().Count(); ++i)
        pairs.push_back({GetTitle(i), Days != 0 ? TQORDaySet(PressTitleWeekdays(GetTitle(i)) & Days) : TQORDaySet(0)});
    return GetResElemFactory().PressTitles(Owner, pairs);
}

QOR_PAR_OBJECT_IMPL(TMURParPressTitles, TMURParDefMedia)

TMUZMedia* TMURParPressTitles::Media() const { return GetSurveyPress(Survey()); }

std::string TMURParPressTitles::GetKindName() const { return Tr("<PLK>Tytuły<ENU>Titles"); }

std::string TMURParPressTitles::GetSelectedCaption() const
{
    return Tr("<PLK>Wybrane tytuły<ENU>Selected titles");
}

std::unique_ptr<TMURSubPar> TMURParPressTitles::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParPressTitles>(this, random);
}

std::unique_ptr<TMURResElemBasic> TMURParPressTitles::CreateSubTotalResElem()
{
    if (!GetResElemFactory().PressTitles)
        return nullptr;
    TMURPressTitleList titles;
    // The titles must be complete before the days are gathered, because the day array runs
    // parallel to them by index. A title chosen in two sub-parameters, once with days 0x01 and
    // once with 0x04, makes one pair with 0x05.
    CollectParPressTitles(*this, titles);
    TMURPressTitleDaySetArr days(titles.size(), 0);
    CollectParPressTitleDays(*this, titles, days);
    TMURResElemFactory::TPressTitleDaysArr pairs;
    for (std::size_t i = 0; i < titles.size(); ++i)
        pairs.push_back({titles[i], days[i]});
    return GetResElemFactory().PressTitles(this, pairs);
}

void TMURParPressTitles::FillRandom()
{
    // The base class fills the sub-parameters first; the sub-total flag is then drawn with
    // probability 1/2.
    TMURParDefMedia::FillRandom();
    SubTotal = GetDefaultRandGen().RandomInt(2) != 0;
}

void CollectParPressTitles(const TMURParPressTitles& par, TMURPressTitleList& titles)
{
    for (int s = 0; s < par.SubPars().Count(); ++s) {
        // The cast relies on this parameter holding only sub-parameters of the press titles class,
        // the kind its CreateSubPar makes.
        const auto* sub = static_cast<const TMURSubParPressTitles*>(par.SubPars().GetSubPar(s));
        for (int e = 0; e < sub->Elems().Count(); ++e) {
            TMUZPressTitle* title = sub->GetTitle(e);
            // The search covers titles that were in the list before the call too. That lets
            // CollectListPressTitles pass one list through several parameters without getting
            // duplicates.
            if (title && std::find(titles.begin(), titles.end(), title) == titles.end())
                titles.push_back(title);
        }
    }
}

void CollectParPressTitleGroups(const TMURParPressTitles& par, std::vector<TMURSubPar*>& groups)
{
    CollectGroupedSubPars(par, groups);
}

TMURPressTitleList CollectListPressTitles(const TMURParList& list)
{
    TMURPressTitleList titles;
    // Parameters of other kinds fail the cast and are passed over, so the list may be mixed.
    for (int i = 0; i < list.Count(); ++i)
        if (const auto* par = dynamic_cast<const TMURParPressTitles*>(list.GetPar(i)))
            CollectParPressTitles(*par, titles);
    return titles;
}

void CollectParPressTitleDays(const TMURParPressTitles& par, const TMURPressTitleList& titles,
                              TMURPressTitleDaySetArr& days)
{
    // Resizing keeps the sets already there and gives new places 0, so days from several
    // parameters add up when the same titles are passed each time.
    days.resize(titles.size(), 0);
    for (int s = 0; s < par.SubPars().Count(); ++s) {
        const auto* sub = static_cast<const TMURSubParPressTitles*>(par.SubPars().GetSubPar(s));
        for (int e = 0; e < sub->Elems().Count(); ++e) {
            const TMUZPressTitle* title = sub->GetTitle(e);
            const auto it = std::find(titles.begin(), titles.end(), title);
            // A title missing from the list is ignored. For the others the place in the title list
            // is also the place in the day array, so the titles must not be reordered between
            // calls.
            if (title && it != titles.end())
                days[static_cast<std::size_t>(it - titles.begin())] |= sub->EffectiveDays(title);
        }
    }
}

TMURPressTitleDaySetArr CollectListPressTitleDays(const TMURParList& list,
                                                  const TMURPressTitleList& titles)
{
    // Starts at no days for each title, since the calls below only add bits and never clear them.
    TMURPressTitleDaySetArr days(titles.size(), 0);
    for (int i = 0; i < list.Count(); ++i)
        if (const auto* par = dynamic_cast<const TMURParPressTitles*>(list.GetPar(i)))
            CollectParPressTitleDays(*par, titles, days);
    return days;
}

// ---------------------------------------------------------------------------------------
// Press indicators

TMURSubElemPressInd::TMURSubElemPressInd(TMUZPressInd* ind) : Ind(ind) { ApplyDefaultParams(); }

std::unique_ptr<TQORObject> TMURSubElemPressInd::CreateCopy() const
{
    // Built with a null indicator so that the constructor applies no default parameters. Passing
    // Ind here would give default codes to a copy of an element that has none.
    auto copy = std::make_unique<TMURSubElemPressInd>(nullptr);
    copy->Ind = Ind;
    // The parameter lists are owned by the element, so they are copied in depth. The release hands
    // the new object over to this copy's own pointer.
    if (Codes)
        copy->Codes.reset(static_cast<TMUVCodeList*>(Codes->CreateCopy().release()));
    if (Responses)
        copy->Responses.reset(static_cast<TMUBResponseList*>(Responses->CreateCopy().release()));
    return copy;
}

std::string TMURSubElemPressInd::GetKey() const { return Ind ? Ind->GetID() : std::string(); }

void TMURSubElemPressInd::ApplyDefaultParams()
{
    // The defaults are copied, so later changes to this element leave the indicator's own list
    // alone. When there are no defaults, Codes stays as it was, which is why ReadDef clears it
    // first.
    if (Ind && Ind->DefaultParamCodes) {
        Codes = std::make_unique<TMUVCodeList>();
        CopyCodeList(*Codes, *Ind->DefaultParamCodes);
    }
}

void TMURSubElemPressInd::WriteDef(std::string& out, int indent) const
{
    WriteDefStart(out, indent, "ind");
    WriteDefIdentifier(out, indent, "id", "", Ind ? Ind->GetID() : std::string());
    // The indicator decides the form: numeric parameters are written as codes, others as response
    // identifiers. An indicator without parameters writes only its id, even if a list is present.
    if (Ind && Ind->HasParams()) {
        if (Ind->NumericPar) {
            if (Codes)
                WriteDefValue(out, indent, "parameters", "", CodeListToUSAString(*Codes));
        } else if (Responses) {
            WriteDefValue(out, indent, "parameters", "", Responses->GetIDs());
        }
    }
    WriteDefEnd(out, indent);
}

void TMURSubElemPressInd::ReadDef(TMUVScanner& scanner, TMUBSurvey* survey)
{
    // The "id" statement has to come before "parameters", as the indicator decides how the
    // parameters are read. The function passed in returns true for a key it has dealt with and
    // false for one it doesn't know.
    MUZReadBlockKeys(scanner, [&] {
        std::string id;
        if (MUZKeyStandsHere(scanner, "id")) {
            if (!scanner.ReadIdentifier("id", id))
                return true;
            TMUZPress* press = GetSurveyPress(survey);
            Ind = press ? dynamic_cast<TMUZPressInd*>(press->PressIndList().FindByID(id)) : nullptr;
            // Parameters belong to the indicator they were read for, so a new id discards both
            // lists before the new defaults are applied.
            Codes.reset();
            Responses.reset();
            if (Ind)
                ApplyDefaultParams();
            else
                scanner.AddMsgAt(TMUVMsgError_UnknownKey, MUZStartOfLastToken(scanner));
            return true;
        }
        if (MUZKeyStandsHere(scanner, "parameters")) {
            if (Ind && Ind->HasParams() && Ind->NumericPar) {
                if (scanner.ReadKeyAssign("parameters")) {
                    // The codes are read into a separate list and moved in only afterwards, so an
                    // exception halfway leaves Codes unchanged. An empty statement gives an empty
                    // list, not null, and so overrides the default codes.
                    auto codes = std::make_unique<TMUVCodeList>();
                    // An empty list (the range dialog's empty text) is written as nothing
                    // before the ";".
                    if (!scanner.SkipToken(TMUVTokenInstrSep))
                        ReadCodeList(*codes, scanner, &TMUVTokenInstrSep);
                    Codes = std::move(codes);
                }
            } else if (Ind && Ind->HasParams() && Ind->ResponseList) {
                std::unique_ptr<TMUVTextList> ids;
                if (scanner.ReadIdentifierList("parameters", ids) && ids) {
                    auto list = std::make_unique<TMUBResponseList>(survey, nullptr);
                    // Identifiers that match no response of the indicator are left out. The found
                    // ones are copied, because the new list owns its children while the indicator
                    // keeps its originals.
                    for (int i = 0; i < ids->Count(); ++i)
                        if (TMUZResponse* r = Ind->ResponseList->FindResponse(ids->GetItem(i)->Text()))
                            list->AddChild(std::unique_ptr<TMUZSimpleDataObject>(
                                static_cast<TMUZSimpleDataObject*>(r->CreateCopy().release())));
                    Responses = std::move(list);
                }
            } else {
                // Reached when no valid id came before or the indicator takes no such parameters.
                // The statement is passed over so that reading can go on with the next key.
                scanner.SkipStatement(false);
            }
            return true;
        }
        return false;
    });
}

int TMURSubElemPressInd::GetFrequencyLimit() const
{
    int limit = 0;
    if (!Ind)
        return 0;
    // For an fd indicator with highest code 3 the limit is 4; for an fdplus one with lowest code 3
    // it is 3. Codes are held within a million either way before the cast, because converting a
    // double that doesn't fit an int is undefined. A missing or empty code list gives 0.
    if (dynamic_cast<const TMUZPressInd_AF*>(Ind))
        limit = 1;
    else if (dynamic_cast<const TMUZPressInd_FD*>(Ind))
        limit = Codes && Codes->Count() > 0 ? static_cast<int>(std::nearbyint(std::clamp(CodeListMax(*Codes), -1e6, 1e6))) + 1 : 0;
    else if (dynamic_cast<const TMUZPressInd_FDPlus*>(Ind))
        limit = Codes && Codes->Count() > 0 ? static_cast<int>(std::nearbyint(std::clamp(CodeListMin(*Codes), -1e6, 1e6))) : 0;
    return std::clamp(limit, 0, 100);
}

std::string TMURSubElemPressInd::GetParamsText() const
{
    // Uses the current language's format settings, as this text is for display; WriteDef uses a
    // fixed format instead, so definitions don't vary with the language.
    if (Codes)
        return CodeListToString(*Codes, GetLangManager().FormatSettings());
    if (Responses)
        return Responses->GetNicks();
    return {};
}

std::unique_ptr<TMURSubPar> TMURSubParPressInds::CreateEmpty() const
{
    return std::make_unique<TMURSubParPressInds>(Survey(), Owner);
}

std::unique_ptr<TMURSubParPressInds> TMURSubParPressInds::CreateRandom(TMUBSurvey* survey,
                                                                       TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParPressInds>(survey, owner);
    TMUZPress* press = GetSurveyPress(survey);
    // Without indicators the sub-parameter is returned empty; below, an index is drawn from the
    // list's count, which must not be zero.
    if (!press || press->PressIndList().Count() == 0)
        return sub;
    TQORRandGen& gen = GetDefaultRandGen();
    const TMUZPressIndList& list = press->PressIndList();
    // One to ten elements are made. Each indicator is drawn independently, so the same one may
    // come up more than once.
    const int k = 1 + gen.RandomInt(10);
    for (int i = 0; i < k; ++i) {
        auto elem = std::make_unique<TMURSubElemPressInd>(list.GetPressInd(gen.RandomInt(list.Count())));
        TMUZPressInd* ind = elem->Ind;
        if (ind && ind->HasParams()) {
            if (ind->NumericPar && ind->NumericPar->Count() > 0) {
                // An indicator that can merge parameters may take a whole list of codes; any other
                // gets one whole number.
                if (ind->CanMergeParams()) {
                    elem->Codes = RandomCodeList(*ind->NumericPar, gen);
                } else {
                    const double v = std::nearbyint(
                        RandomCodeValue(CodeListMax(*ind->NumericPar), CodeListMin(*ind->NumericPar), gen));
                    elem->Codes = std::make_unique<TMUVCodeList>();
                    // The single value goes through the scanner as text, for instance "3;", and so
                    // is parsed by the same reader as a definition. The ";" ends the list, and
                    // NextToken must load the first token before reading starts.
                    auto text = TQORScanner::CreateFromText<TMUVScanner>(FormatCodeValueUSA(v) + ";", nullptr);
                    text->NextToken();
                    ReadCodeList(*elem->Codes, *text, &TMUVTokenInstrSep);
                }
            } else if (ind->ResponseList && ind->ResponseList->GetCount() > 0) {
                auto responses = std::make_unique<TMUBResponseList>(survey, nullptr);
                const int n = ind->ResponseList->GetCount();
                auto add = [&](int j) {
                    if (TMUZResponse* r = ind->ResponseList->GetResponse(j))
                        responses->AddChild(std::unique_ptr<TMUZSimpleDataObject>(
                            static_cast<TMUZSimpleDataObject*>(r->CreateCopy().release())));
                };
                // Without merging exactly one response is chosen. With merging each is taken with
                // probability 1/2, and one is drawn afterwards if none was.
                if (!ind->CanMergeParams())
                    add(gen.RandomInt(n));
                else {
                    for (int j = 0; j < n; ++j)
                        if (gen.RandomInt(2) == 0)
                            add(j);
                    if (responses->GetCount() == 0)
                        add(gen.RandomInt(n));
                }
                elem->Responses = std::move(responses);
            }
        }
        sub->Elems().AddNew(std::move(elem));
    }
    return sub;
}

std::unique_ptr<TMURSubElem> TMURSubParPressInds::CreateElem(const std::string& key)
{
    TMUZPress* press = GetSurveyPress(Survey());
    if (!press)
        return nullptr;
    if (auto* ind = dynamic_cast<TMUZPressInd*>(press->PressIndList().FindByIDIgnoreCase(key)))
        return std::make_unique<TMURSubElemPressInd>(ind);
    return nullptr;
}

bool TMURSubParPressInds::ReadKey(TMUVScanner& scanner)
{
    // The base class gets the first try at the key. DefOfWordStandsHere leaves the scanner where
    // it was when the block is not an "ind", so returning false costs no tokens.
    if (TMURSubPar::ReadKey(scanner))
        return true;
    if (!DefOfWordStandsHere(scanner, "ind"))
        return false;
    auto elem = std::make_unique<TMURSubElemPressInd>(nullptr);
    try {
        elem->ReadDef(scanner, Survey());
    } catch (const EQORException&) {
        return false;
    }
    // An element whose id was unknown is dropped, yet the answer is still true, because its block
    // has been read and must not be tried again as another key.
    if (elem->Ind)
        Elems().AddNew(std::move(elem));
    return true;
}

std::string TMURSubParPressInds::GetDefaultName() const
{
    return Tr("<PLK>Wybrane wskaźniki<ENU>Selected indicators");
}

TMURSubElemPressInd* TMURSubParPressInds::GetInd(int index) const
{
    return ElemAt<TMURSubElemPressInd>(*this, index);
}

std::unique_ptr<TMURResElemBasic> TMURSubParPressInds::CreateElemResElem(int index, bool expansion)
{
    (void)expansion;
    TMURSubElemPressInd* elem = GetInd(index);
    if (!elem || !GetResElemFactory().PressInd)
        return nullptr;
    return GetResElemFactory().PressInd(Owner, elem);
}

std::string TMURSubParPressInds::GetItemCaptionEx(int index, bool expansion) const
{
    (void)expansion;
    const TMURSubElemPressInd* elem = GetInd(index);
    if (!elem || !elem->Ind)
        return {};
    // The short form: the nick, or the full name when there is no nick. GetItemCaption gives the
    // longer form with nick and name together.
    std::string caption = elem->Ind->GetFullNick();
    if (caption.empty())
        caption = elem->Ind->GetFullName();
    // The brackets depend on the indicator and not on the element, so they appear empty when no
    // parameter is set.
    if (elem->Ind->HasParams())
        caption += " [" + elem->GetParamsText() + "]";
    return caption;
}

std::string TMURSubParPressInds::GetItemCaption(int index) const
{
    const TMURSubElemPressInd* elem = GetInd(index);
    if (!elem || !elem->Ind)
        return {};
    const std::string nick = elem->Ind->GetFullNick();
    // With a nick this reads "nick - name", then the parameters in brackets; without one, the full
    // name stands alone in front of them.
    std::string caption = nick.empty() ? elem->Ind->GetFullName() : nick + " - " + elem->Ind->GetName();
    if (elem->Ind->HasParams())
        caption += " [" + elem->GetParamsText() + "]";
    return caption;
}

QOR_PAR_OBJECT_IMPL(TMURParPressInds, TMURParDefMediaInds)

bool TMURParPressInds::IsAllowedIn(const TMURParList& list)
{
    // Indicators are offered only where the list already has a parameter that chooses press
    // titles.
    return ListHoldsParOf(list, TMURParPressTitles::MetaClass());
}

TMUZMedia* TMURParPressInds::Media() const { return GetSurveyPress(Survey()); }

std::string TMURParPressInds::GetKindName() const { return Tr("<PLK>Wskaźniki<ENU>Indicators"); }

std::string TMURParPressInds::GetSelectedCaption() const
{
    return Tr("<PLK>Wybrany wskaźnik<ENU>Selected indicator");
}

std::unique_ptr<TMURSubPar> TMURParPressInds::CreateSubPar(bool random)
{
    return NewMediaSubPar<TMURSubParPressInds>(this, random);
}

bool TMURParPressInds::IndicatorUsesDays(int index) const
{
    if (SubPars().Count() == 0)
        return false;
    // Only the first sub-parameter is looked at, as parameters of this kind hold a single one.
    const auto* sub = static_cast<const TMURSubParPressInds*>(SubPars().GetSubPar(0));
    // A given index answers for that one element, and false when there is no such element. A
    // negative index asks whether at least one of them uses weekdays.
    if (index >= 0) {
        const TMURSubElemPressInd* elem = sub->GetInd(index);
        return elem && elem->Ind && elem->Ind->UsesDays();
    }
    for (int i = 0; i < sub->Elems().Count(); ++i)
        if (sub->GetInd(i)->Ind && sub->GetInd(i)->Ind->UsesDays())
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Insertion plans

TMURSubElemInserts::TMURSubElemInserts(int count, TMUZMediaObject* object) : Object(object)
{
    // Going through SetCount holds the starting value within the limits too: 250 is stored as 100
    // and -5 as 0.
    SetCount(count);
}

int TMURSubElemInserts::GetCount() const { return std::clamp(Count_, 0, 100); }
void TMURSubElemInserts::SetCount(int count) { Count_ = std::clamp(count, 0, 100); }

TMURSubElemInsertsPress::TMURSubElemInsertsPress(int count, int day, TMUZPressTitle* title)
    : TMURSubElemInserts(count, title), Day(static_cast<std::uint8_t>(std::clamp(day, 0, 6)))
{
}

std::unique_ptr<TQORObject> TMURSubElemInsertsPress::CreateCopy() const
{
    return std::make_unique<TMURSubElemInsertsPress>(GetCount(), Day, GetTitle());
}

TMUZPressTitle* TMURSubElemInsertsPress::GetTitle() const
{
    // The cast is unchecked. It holds because the constructor and ReadKey put only press titles
    // into Object, and new code that sets Object must do the same.
    return static_cast<TMUZPressTitle*>(Object);
}

void TMURSubElemInsertsPress::WriteDef(std::string& out, int indent) const
{
    WriteDefStart(out, indent, "inserts");
    WriteDefIdentifier(out, indent, "objectID", "", GetTitle() ? GetTitle()->GetID() : std::string());
    WriteDefInteger(out, indent, "noi", "", GetCount());
    // The day is written only for a title that has weekdays, where it tells several elements of
    // one title apart.
    if (PressTitleWeekdays(GetTitle()) != 0)
        WriteDefIdentifier(out, indent, "day", "", std::string(QORDayKeywords[Day]));
    WriteDefEnd(out, indent);
}

std::unique_ptr<TMURResElemBasic> TMURSubParInserts::CreateElemResElem(int index, bool expansion)
{
    (void)index;
    (void)expansion;
    // Single elements have no result of their own; the press plan hands itself over whole in
    // CreateGroupResElem.
    return nullptr;
}

std::string TMURSubParInserts::GetDefaultName() const { return Tr("<PLK>Wejścia<ENU>Insertions"); }

namespace {

// Passed to the shared templates for title-day elements, so that they can get at the title without
// knowing the element class.
TMUZPressTitle* InsertTitle(const TMURSubElemInsertsPress& elem) { return elem.GetTitle(); }

// A title's chosen days narrowed to its weekdays; none chosen: all its weekdays.
TQORDaySet ChosenOfOwnDays(TQORDaySet own, TQORDaySet chosen)
{
    // Own days 0x15 with chosen 0x06 give 0x04; with nothing chosen they stay 0x15.
    return chosen != 0 ? TQORDaySet(own & chosen) : own;
}

} // namespace

TMURSubElemInsertsPress* TMURSubParInserts::FindPressElem(const TMUZPressTitle* title, int day) const
{
    return FindTitleDayElem<TMURSubElemInsertsPress>(Elems(), title, day, InsertTitle);
}

std::unique_ptr<TMURSubPar> TMURSubParInsertsPress::CreateEmpty() const
{
    return std::make_unique<TMURSubParInsertsPress>(Survey(), Owner);
}

std::unique_ptr<TMURSubParInsertsPress> TMURSubParInsertsPress::CreateRandom(TMUBSurvey* survey,
                                                                             TMURParMulti* owner)
{
    auto sub = std::make_unique<TMURSubParInsertsPress>(survey, owner);
    TQORRandGen& gen = GetDefaultRandGen();
    TMURPressTitleList titles = CollectSurveyPressTitles(survey);
    for (TMUZPressTitle* title : titles) {
        if (gen.RandomInt(2) != 0)
            continue;
        // A title without weekdays is tried for day 0 only and so gets at most one element; one
        // with weekdays can get up to seven.
        const int lastDay = PressTitleWeekdays(title) != 0 ? 6 : 0;
        for (int d = 0; d <= lastDay; ++d)
            if (gen.RandomInt(2) == 0)
                sub->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(gen.RandomInt(10), d, title));
    }
    return sub;
}

TMURSubElemInsertsPress* TMURSubParInsertsPress::GetInsert(int index) const
{
    return ElemAt<TMURSubElemInsertsPress>(*this, index);
}

bool TMURSubParInsertsPress::ReadKey(TMUVScanner& scanner)
{
    // Works like the indicators' ReadKey: the base class first, then the block head, which is
    // given back if it is not "inserts".
    if (TMURSubParInserts::ReadKey(scanner))
        return true;
    if (!DefOfWordStandsHere(scanner, "inserts"))
        return false;
    auto elem = std::make_unique<TMURSubElemInsertsPress>(0, 0, nullptr);
    try {
        MUZReadBlockKeys(scanner, [&] {
            // The reader needs a reference to a press title pointer, but Object has the general
            // media type, so the title goes through a local and is stored back when the key was
            // taken.
            TMUZPressTitle* title = elem->GetTitle();
            if (ReadTitleDayKey(scanner, Survey(), title, elem->Day)) {
                elem->Object = title;
                return true;
            }
            std::int32_t n = 0;
            if (scanner.ReadInteger("noi", n)) {
                // SetCount limits what the definition says, so "noi" of 250 is kept as 100.
                elem->SetCount(n);
                return true;
            }
            return false;
        });
    } catch (const EQORException&) {
        return false;
    }
    // A block that named no known title adds nothing but still counts as read.
    if (elem->Object)
        Elems().AddNew(std::move(elem));
    return true;
}

std::string TMURSubParInsertsPress::GetItemCaptionEx(int index, bool expansion) const
{
    (void)expansion;
    const TMURSubElemInsertsPress* elem = GetInsert(index);
    if (!elem || !elem->GetTitle())
        return {};
    const std::string count = std::to_string(elem->GetCount());
    // A title with weekdays shows its day, as in "Title - Monday [3]"; one without reads "Title
    // [3]", since its day carries no meaning.
    if (PressTitleWeekdays(elem->GetTitle()) != 0)
        return Format("%s - %s [%s]", {elem->GetTitle()->GetFullName(), GetDayName(elem->Day), count});
    return Format("%s [%s]", {elem->GetTitle()->GetFullName(), count});
}

std::unique_ptr<TMURResElemBasic> TMURSubParInsertsPress::CreateGroupResElem()
{
    if (!GetResElemFactory().PressInserts)
        return nullptr;
    // The hook receives the whole plan and not a list of pairs, so it can use the counts as well
    // as the titles and days.
    return GetResElemFactory().PressInserts(Owner, this);
}

void TMURSubParInsertsPress::SyncPressInserts(const TMURPressTitleList& titles,
                                              const TMURPressTitleDaySetArr& days)
{
    // The two arrays run parallel: days[i] belongs to titles[i]. Each set goes through
    // ChosenOfOwnDays, so 0 stands for all the title's weekdays and not for none. The function at
    // the end makes the elements that are missing, starting with count 0.
    SyncTitleDayElems<TMURSubElemInsertsPress>(Elems(), titles, days, ChosenOfOwnDays, InsertTitle,
                                               [](int day, TMUZPressTitle* title) {
                                                   return std::make_unique<TMURSubElemInsertsPress>(0, day, title);
                                               });
}

const TMURParClass& TMURParInserts::MetaClass()
{
    // HasComplexForm is static in the parameter class and can't be overridden there. This local
    // class carries its answer into the virtual method, so code holding only the class object gets
    // it too.
    class TInsertsClass : public TMURParClass {
    public:
        using TMURParClass::TMURParClass;
        bool HasComplexForm() const override { return TMURParInserts::HasComplexForm(); }
    };
    static const TInsertsClass cls("TMURParInserts", &TMURParMulti::MetaClass());
    return cls;
}
const TMURRWObjectClass& TMURParInserts::ClassType() const { return MetaClass(); }

std::string TMURParInserts::GetKindName() const { return Tr("<PLK>Wejścia<ENU>Insertions"); }

std::string TMURParInserts::GetItemDescription(int format, int index) const
{
    (void)format;
    (void)index;
    return {};
}

QOR_PAR_OBJECT_IMPL(TMURParInsertsPress, TMURParInserts)

bool TMURParInsertsPress::IsAllowedIn(const TMURParList& list)
{
    // A plan needs titles to plan for, so it is allowed only beside a parameter that chooses them.
    return ListHoldsParOf(list, TMURParPressTitles::MetaClass());
}

std::unique_ptr<TMURSubPar> TMURParInsertsPress::CreateSubPar(bool random)
{
    (void)random;
    // A new plan starts empty whatever the flag says; its elements come from a definition or from
    // the synchronisation in ParListChanged.
    return std::make_unique<TMURSubParInsertsPress>(Survey(), this);
}

void TMURParInsertsPress::ParListChanged()
{
    TMURParInserts::ParListChanged();
    // The sync method is passed as a member pointer, to be run with the titles and days now chosen
    // in the list. Counts entered for titles and days that are still chosen survive this.
    SyncSubParsWithListTitles(*this, &TMURSubParInsertsPress::SyncPressInserts);
}
