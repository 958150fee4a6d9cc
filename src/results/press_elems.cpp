/*
 * Implements the press elements of a result table (title lists, indicators, insertion plans and
 * prices) and the press figures that need no respondent data. The elements read and write
 * themselves in the definition language, compare themselves with others and copy themselves;
 * titles, plans and prices are pointed to, while an indicator selection may be borrowed or owned.
 * The free functions below work on a list of titles with weekday sets and derive day counts,
 * insertions, costs and circulation from it. RegisterPressResElems makes the classes known and
 * installs the creators through which elements are built from a parameter.
 */
#include "results/press_elems.h"
#include "results/media_hooks.h"
#include "results/press_hooks.h"

#include "datakit/datakit_messages.h"
#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "deflang/writer.h"

#include <algorithm>

namespace {

// Bits 0 to 6 stand for the weekdays and higher bits are dropped. A null title counts as one
// without publication days, so callers need no check of their own.
TQORDaySet PublicationDays(const TMUZPressTitle* title)
{
    return title ? TQORDaySet(title->Days & 0x7F) : 0;
}

// The entries sorted by title ID (stable), each weekday set masked by its title's days.
TMURPressTitleDaysArr SortedMasked(const TMURPressTitleDaysArr& titles)
{
    TMURPressTitleDaysArr sorted = titles;
    for (TMURPressTitleDays& entry : sorted)
        entry.Days = TQORDaySet(entry.Days & PublicationDays(entry.Title));
    // Entries without a title sort first under an empty ID. Entries with equal IDs keep their
    // order, so the same title listed twice with different days compares in list order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TMURPressTitleDays& a, const TMURPressTitleDays& b) {
        return (a.Title ? a.Title->GetID() : std::string()) < (b.Title ? b.Title->GetID() : std::string());
    });
    return sorted;
}

// Reads one "title" block after "def title": "id" and "days" up to "end;". The entry is
// appended when its title exists; an unknown ID is reported. Without "days" the entry keeps
// an empty weekday set, as the writer leaves the key out exactly for such entries: an entry
// without chosen weekdays (a title's total line) is not the same as one naming every
// publication day, neither for comparisons nor for indicators that do not use weekdays.
void ReadTitleBlock(TMUVScanner& scanner, TMUBSurvey* survey, TMURPressTitleDaysArr& titles)
{
    TMURPressTitleDays entry;
    bool haveDays = false;
    TQORDaySet days = 0;
    std::string missingID;
    MUZReadBlockKeys(scanner, [&] {
        std::string id;
        if (MUZKeyStandsHere(scanner, "id")) {
            if (scanner.ReadIdentifier("id", id)) {
                TMUZPress* press = GetSurveyPress(survey);
                entry.Title = press ? dynamic_cast<TMUZPressTitle*>(press->PressRoot().FindObject(
                                          DataClassOf<TMUZPressTitle>(), id))
                                    : nullptr;
                // Kept for the message after the block; a later id that is found clears it again.
                missingID = entry.Title ? std::string() : id;
            }
            return true;
        }
        if (MUZKeyStandsHere(scanner, "days")) {
            if (scanner.ReadDaySet("days", days))
                haveDays = true;
            return true;
        }
        return false;
    });
    if (!entry.Title) {
        // An entry without a title would be dereferenced by every computation.
        scanner.AddMsgFmt(TMUBRepInfo_PressNotFound, {missingID});
        return;
    }
    // The mask is applied after the whole block was read, because "days" may stand before "id" and
    // the title is not known until then.
    entry.Days = haveDays ? TQORDaySet(PublicationDays(entry.Title) & days) : TQORDaySet(0);
    titles.push_back(entry);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Elements

QOR_RES_ELEM_IMPL(TMURResElemPress, TMURResElem)
QOR_RES_ELEM_IMPL(TMURResPressTitles, TMURResElemPress)
QOR_RES_ELEM_IMPL(TMURResPressInd, TMURResElemPress)
QOR_RES_ELEM_IMPL(TMURResPressInserts, TMURResElemPress)
QOR_RES_ELEM_IMPL(TMURResPressPrices, TMURResElemPress)

void TMURResPressTitles::SetTitleCount(int count) { Titles.resize(static_cast<std::size_t>(std::max(count, 0))); }

int TMURResPressTitles::IndexOfTitle(const TMUZPressTitle* title) const
{
    // Searched from the end, so for a title listed more than once the last entry is returned.
    for (int i = static_cast<int>(Titles.size()) - 1; i >= 0; --i)
        if (Titles[static_cast<std::size_t>(i)].Title == title)
            return i;
    return -1;
}

// The order of the titles does not matter, nor do stored weekdays on which a title does not
// appear: with publication days 0x1F the sets 0x43 and 0x03 are equal. An empty set still differs
// from one naming every publication day. Sorting works on copies, so neither element changes.
bool TMURResPressTitles::SameTitles(const TMURResPressTitles& other) const
{
    if (Titles.size() != other.Titles.size())
        return false;
    const TMURPressTitleDaysArr a = SortedMasked(Titles);
    const TMURPressTitleDaysArr b = SortedMasked(other.Titles);
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].Title != b[i].Title || a[i].Days != b[i].Days)
            return false;
    return true;
}

bool TMURResPressTitles::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const auto* titles = dynamic_cast<const TMURResPressTitles*>(&other);
    return titles && SameTitles(*titles);
}

void TMURResPressTitles::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    // Accepts any mix of "titleList" keys and "def title" blocks, adding to one list in the order
    // they stand, and stops at the first token that starts neither. A list names no weekdays, so
    // its titles get all their publication days, whereas a block without "days" gets none.
    Titles.clear();
    for (;;) {
        if (MUZKeyStandsHere(scanner, "titleList")) {
            std::unique_ptr<TMUVTextList> ids;
            if (scanner.ReadIdentifierList("titleList", ids) && ids) {
                TMUZPress* press = GetSurveyPress(Survey());
                for (int i = 0; i < ids->Count(); ++i) {
                    const std::string id = ids->GetItem(i)->Text();
                    auto* title = press ? dynamic_cast<TMUZPressTitle*>(press->PressRoot().FindObject(
                                              DataClassOf<TMUZPressTitle>(), id))
                                        : nullptr;
                    if (title)
                        Titles.push_back({title, PublicationDays(title)});
                    else
                        scanner.AddMsgFmt(TMUBRepInfo_PressNotFound, {id});
                }
            }
            continue;
        }
        if (!scanner.Token()->IsA(TMUVTokenDefStart))
            return;
        // The word after the block start decides whose block it is, so the position is remembered
        // first. If it is not a title, the scanner is set back and the start token read again,
        // leaving the block whole for the caller.
        const TQORTextPos pos = scanner.Token()->StartPos();
        scanner.NextToken();
        if (!MUZKeyStandsHere(scanner, "title")) {
            scanner.RestartAt(pos);
            scanner.NextToken();
            return;
        }
        scanner.NextToken();
        ReadTitleBlock(scanner, Survey(), Titles);
    }
}

void TMURResPressTitles::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    for (const TMURPressTitleDays& entry : Titles) {
        if (!entry.Title)
            continue;
        std::string line = "def title id = " + entry.Title->GetID() + "; ";
        // Masked again on writing, as Days can be set from outside. An empty set leaves the key
        // out, which the reader turns back into an empty set. Titles are written as blocks even if
        // they came from a "titleList".
        const TQORDaySet days = TQORDaySet(entry.Days & PublicationDays(entry.Title));
        if (days != 0)
            line += "days = " + DaySetToKeywords(days, ",", ":") + "; ";
        WriteDefLine(out, indent, line + "end;");
    }
}

void TMURResPressTitles::CopyFrom(const TMURResElem& source)
{
    TMURResElemPress::CopyFrom(source);
    // The static cast requires a source of the same class. CopyDefinition below accepts other
    // classes too and then leaves the titles alone.
    Titles = static_cast<const TMURResPressTitles&>(source).Titles;
}

void TMURResPressTitles::CopyDefinition(const TMURResElem& source)
{
    TMURResElemPress::CopyDefinition(source);
    if (const auto* titles = dynamic_cast<const TMURResPressTitles*>(&source))
        Titles = titles->Titles;
}

// The selection is borrowed: the caller keeps ownership and must keep it alive as long as this
// element uses it. A selection owned so far is released.
void TMURResPressInd::SetSelection(TMURSubElemPressInd* selection)
{
    Owned_.reset();
    Selection_ = selection;
}

// Shares the selection instead of copying it, so a change made through one element shows in the
// other. If the source owns it, both hold it alive.
void TMURResPressInd::TakeSelectionOf(const TMURResPressInd& source)
{
    Owned_ = source.Owned_;
    Selection_ = source.Selection_;
}

void TMURResPressInd::CopyFrom(const TMURResElem& source)
{
    TMURResElemPress::CopyFrom(source);
    const auto& ind = static_cast<const TMURResPressInd&>(source);
    // An owned selection is duplicated so that the two elements can be changed apart. A borrowed
    // one stays borrowed, and both point to the same object.
    if (ind.Owned_) {
        Owned_.reset(static_cast<TMURSubElemPressInd*>(ind.Owned_->CreateCopy().release()));
        Selection_ = Owned_.get();
    } else {
        TakeSelectionOf(ind);
    }
}

void TMURResPressInd::CopyDefinition(const TMURResElem& source)
{
    TMURResElemPress::CopyDefinition(source);
    // Unlike CopyFrom, this duplicates a borrowed selection too, so the definition does not depend
    // on how long the source's owner lives. A source without a selection leaves the present one in
    // place.
    if (const auto* ind = dynamic_cast<const TMURResPressInd*>(&source); ind && ind->Selection_) {
        Owned_.reset(static_cast<TMURSubElemPressInd*>(ind->Selection_->CreateCopy().release()));
        Selection_ = Owned_.get();
    }
}

bool TMURResPressInd::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    const auto* ind = dynamic_cast<const TMURResPressInd*>(&other);
    // Two elements that both lack a selection are equal; one with and one without are not.
    if (!ind || !Selection_ || !ind->Selection_)
        return ind && !Selection_ && !ind->Selection_;
    const TMURSubElemPressInd& a = *Selection_;
    const TMURSubElemPressInd& b = *ind->Selection_;
    if (a.Ind != b.Ind)
        return false;
    // Compared on copies: the comparison normalises the lists it is given.
    std::unique_ptr<TMUVCodeList> ca, cb;
    if (a.Codes)
        ca.reset(static_cast<TMUVCodeList*>(a.Codes->CreateCopy().release()));
    if (b.Codes)
        cb.reset(static_cast<TMUVCodeList*>(b.Codes->CreateCopy().release()));
    if (!CodeListsEqual(ca.get(), cb.get()))
        return false;
    // Responses missing on both sides match, missing on one side they do not. Otherwise their IDs
    // decide, not the objects.
    if (!a.Responses || !b.Responses)
        return !a.Responses && !b.Responses;
    return a.Responses->GetIDs() == b.Responses->GetIDs();
}

void TMURResPressInd::TableDataInfo_ReadDef(TMUVScanner& scanner)
{
    if (!scanner.Token()->IsA(TMUVTokenDefStart)) {
        scanner.AddMsg(TMUVMsgError_UnknownKey);
        return;
    }
    const TQORTextPos pos = scanner.Token()->StartPos();
    scanner.NextToken();
    if (!MUZKeyStandsHere(scanner, "ind")) {
        // The scanner goes back to the block start before the error is reported, so the foreign
        // block has not been half consumed.
        scanner.RestartAt(pos);
        scanner.NextToken();
        scanner.AddMsg(TMUVMsgError_UnknownKey);
        return;
    }
    scanner.NextToken();
    auto selection = std::make_shared<TMURSubElemPressInd>(nullptr);
    selection->ReadDef(scanner, Survey());
    // A selection read from a definition has no other owner, so the element keeps it; Selection_
    // is the pointer in use in both cases.
    Owned_ = selection;
    Selection_ = Owned_.get();
}

void TMURResPressInd::TableDataInfo_WriteDef(std::string& out, int indent) const
{
    if (Selection_)
        Selection_->WriteDef(out, indent);
}

namespace {
// "subParIndex" is accepted and skipped.
void SkipSubParIndex(TMUVScanner& scanner)
{
    std::int32_t index = 0;
    // The loop swallows repeated keys as well; the values are dropped.
    while (scanner.ReadInteger("subParIndex", index)) {
    }
}
} // namespace

bool TMURResPressInserts::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    // The GUID of the plan counts when one is set, else the stored ParSubGUID. The other side is
    // taken by its ParSubGUID alone, without a look at its plan.
    return (Plan ? Plan->GUID : ParSubGUID) == other.ParSubGUID;
}

void TMURResPressInserts::TableDataInfo_ReadDef(TMUVScanner& scanner) { SkipSubParIndex(scanner); }

void TMURResPressInserts::CopyFrom(const TMURResElem& source)
{
    TMURResElemPress::CopyFrom(source);
    // Only the pointer is taken over, so both elements refer to the same plan and neither owns it.
    Plan = static_cast<const TMURResPressInserts&>(source).Plan;
}

void TMURResPressInserts::CopyDefinition(const TMURResElem& source)
{
    TMURResElemPress::CopyDefinition(source);
    if (const auto* inserts = dynamic_cast<const TMURResPressInserts*>(&source))
        Plan = inserts->Plan;
}

bool TMURResPressPrices::TableDataInfo_ComparePrivate(const TMURResElem& other) const
{
    // Works like the comparison of the insertion plans, with the GUID of the price list.
    return (Prices ? Prices->GUID : ParSubGUID) == other.ParSubGUID;
}

void TMURResPressPrices::TableDataInfo_ReadDef(TMUVScanner& scanner) { SkipSubParIndex(scanner); }

void TMURResPressPrices::CopyFrom(const TMURResElem& source)
{
    TMURResElemPress::CopyFrom(source);
    Prices = static_cast<const TMURResPressPrices&>(source).Prices;
}

void TMURResPressPrices::CopyDefinition(const TMURResElem& source)
{
    TMURResElemPress::CopyDefinition(source);
    if (const auto* prices = dynamic_cast<const TMURResPressPrices*>(&source))
        Prices = prices->Prices;
}

// ---------------------------------------------------------------------------------------
// Title-day units and the figures without respondent data

TQORDaySet PressUnitDays(const TMURPressTitleDays& entry)
{
    // No stored weekday means all publication days. With publication days 0x1F, a stored 0x03
    // gives 0x03 and a stored 0 gives 0x1F, but a stored 0x40 gives 0, as the fallback looks at
    // the stored set before masking.
    const TQORDaySet own = PublicationDays(entry.Title);
    const TQORDaySet stored = TQORDaySet(entry.Days & 0x7F);
    return stored != 0 ? TQORDaySet(stored & own) : own;
}

int CountTitleDays(const TMURPressTitleDaysArr& titles, bool masked)
{
    // Counts different weekdays over all titles, not title-days: sets 0x03 and 0x06 join to 0x07
    // and count 3. Titles without publication days are left out, whatever their entry stores.
    TQORDaySet all = 0;
    for (const TMURPressTitleDays& entry : titles)
        if (PublicationDays(entry.Title) != 0)
            all |= masked ? PressUnitDays(entry) : TQORDaySet(entry.Days & 0x7F);
    return CountDays(all);
}

bool PressWeekdaysChosen(const TMURPressTitleDaysArr& titles)
{
    for (const TMURPressTitleDays& entry : titles) {
        const TQORDaySet own = PublicationDays(entry.Title);
        const TQORDaySet stored = TQORDaySet(entry.Days & 0x7F);
        // One title narrowed to part of its days is enough. Publication days 0x1F with 0x03 stored
        // give true; an empty set or one covering all of 0x1F does not.
        if (own != 0 && stored != 0 && (stored & own) != own)
            return true;
    }
    return false;
}

double ComputePressNOI(const TMURPressTitleDaysArr& titles, const TMURSubParInserts* plan)
{
    double noi = 0;
    ForEachTitleDay(titles, [&](TMUZPressTitle* title, int day, int) {
        const TMURSubElemInsertsPress* elem = plan ? plan->FindPressElem(title, day) : nullptr;
        // A title-day without a plan element counts as one insertion, also when there is no plan.
        // Three title-days of which the plan names one with 4 insertions give 4 + 1 + 1 = 6.
        noi += elem ? elem->GetCount() : 1;
    });
    return noi;
}

double ComputePressCost(const TMURPressTitleDaysArr& titles, const TMURSubParPrices& prices,
                        const TMURSubParInserts* plan, bool multiply)
{
    double cost = 0;
    ForEachTitleDay(titles, [&](TMUZPressTitle* title, int day, int) {
        const TMURSubElemPrice* price = prices.FindPrice(title, day);
        if (!price)
            return;
        const TMURSubElemInsertsPress* elem = multiply && plan ? plan->FindPressElem(title, day) : nullptr;
        // Without multiply, or where the plan has no element, the price counts once. Prices of 100
        // with 3 insertions and 50 without an element give 350. A title-day without a price adds
        // nothing.
        cost += elem ? elem->GetCount() * price->GetPrice() : price->GetPrice();
    });
    return cost;
}

double SumCirculationAudit(const TMURPressTitleDaysArr& titles, const TMURZKDPList& records,
                           bool circulation, bool& found)
{
    // Tells a total of 0 for lack of figures from a real one; it turns true with the first
    // positive figure.
    found = false;
    double total = 0;
    for (const TMURPressTitleDays& entry : titles) {
        if (!entry.Title)
            continue;
        const TQORDaySet days = PressUnitDays(entry);
        double titleTotal = 0;
        for (int r = 0; r < records.Count(); ++r) {
            const TMURZKDPElem& record = *records.GetElem(r);
            if (record.Title != entry.Title)
                continue;
            const int day = record.Weekday();
            // With an empty day set, records without a weekday are wanted, marked by a negative
            // one. Otherwise the weekday must be valid and selected; the range test comes first
            // because it protects the shift.
            const bool match = days == 0 ? day < 0 : day >= 0 && day < QORDayCount && (days & (1u << day)) != 0;
            if (!match)
                continue;
            const double figure = circulation ? record.Circulation : record.Sales;
            if (figure > 0) {
                titleTotal += figure;
                found = true;
            }
        }
        // Each title's own mean per selected publication day; the titles add up.
        const int k = CountDays(days);
        // Divides by the selected days, not by the records found: 100 and 140 on two days give
        // 120, but 100 alone on two selected days gives 50. Without days the sum is taken as it
        // is.
        total += k > 0 ? titleTotal / k : titleTotal;
    }
    return total;
}

void RegisterPressResElems()
{
    RegisterResElemClass(TMURResPressTitles::MetaClass());
    RegisterResElemClass(TMURResPressInd::MetaClass());
    RegisterResElemClass(TMURResPressInserts::MetaClass());
    RegisterResElemClass(TMURResPressPrices::MetaClass());
    TMURResElemFactory& factory = GetResElemFactory();
    factory.PressTitles = [](TMURPar* par, const TMURPressTitleDaysArr& titles) {
        auto elem = std::make_unique<TMURResPressTitles>(par ? par->Survey() : nullptr, -1, par);
        // Entries without a title are dropped here, so elements built through the factory start
        // with real titles only.
        for (const TMURPressTitleDays& entry : titles)
            if (entry.Title)
                elem->Titles.push_back(entry);
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    factory.PressInd = [](TMURPar* par, TMURSubElemPressInd* selection) {
        auto elem = std::make_unique<TMURResPressInd>(par ? par->Survey() : nullptr, -1, par);
        // The selection, like the plan and the prices below, stays the property of the caller and
        // has to outlive the element's use of it.
        elem->SetSelection(selection);
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    factory.PressInserts = [](TMURPar* par, TMURSubParInsertsPress* plan) {
        auto elem = std::make_unique<TMURResPressInserts>(par ? par->Survey() : nullptr, -1, par);
        elem->Plan = plan;
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    factory.PressPrices = [](TMURPar* par, TMURSubParPrices* prices) {
        auto elem = std::make_unique<TMURResPressPrices>(par ? par->Survey() : nullptr, -1, par);
        elem->Prices = prices;
        return std::unique_ptr<TMURResElemBasic>(std::move(elem));
    };
    SetMediumHooks(TMURMedium::Press, &PressHooks());
}
