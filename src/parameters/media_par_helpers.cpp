/*
 * Shared steps for parameters built on stations and press titles: creating sub-parameters and
 * result elements, looking titles up in the survey's press tree, and reading an element's title
 * and day from a definition. Title lookups start at GetSurveyPress and yield null or an empty list
 * when the survey has no press. The title pointers handed out point to objects in that tree.
 */
#include "parameters/media_par_helpers.h"

#include "datakit/datakit_messages.h"
#include "datakit/media/press.h"
#include "datakit/read_helpers.h"
#include "deflang/def_scanner.h"
#include "framework/weekdays.h"

void EnsureSubPar(TMURParMulti& par)
{
    // Any existing sub-parameter is enough, so repeated calls add nothing more.
    if (par.SubPars().Count() > 0)
        return;
    std::unique_ptr<TMURSubPar> sub = par.CreateSubPar(false);
    sub->SetName(par.MakeUniqueSubParName(sub->GetDefaultName()));
    par.SubPars().AddNew(std::move(sub));
}

bool ListHoldsParOf(const TMURParList& list, const TMURParClass& cls)
{
    return list.FindNthOfClass(cls, false, 0) != nullptr;
}

void CollectGroupedSubPars(const TMURParMulti& par, std::vector<TMURSubPar*>& groups)
{
    for (int s = 0; s < par.SubPars().Count(); ++s) {
        TMURSubPar* sub = par.SubPars().GetSubPar(s);
        // A grouped sub-parameter with a single element is passed over. Matches are appended, so
        // whatever the caller already has in the vector stays.
        if (sub->Grouped && sub->Elems().Count() > 1)
            groups.push_back(sub);
    }
}

std::unique_ptr<TMURResElemBasic> CreateValueBitResElem(const TMURResElemFactory::TMaskFn& fn, TMURPar* owner,
                                                        int value, int maxValue)
{
    // The range check comes before the shift, since value 0 would shift by -1. Value 3 gives 1 <<
    // 2 = 4; the mask is one byte, so maxValue must not exceed 8.
    if (!fn || value < 1 || value > maxValue)
        return nullptr;
    return fn(owner, static_cast<std::uint8_t>(1u << (value - 1)));
}

std::unique_ptr<TMURResElemBasic> CreateStationsSubTotal(TMURParMulti* par,
                                                         const TMURResElemFactory::TStationsFn& fn)
{
    if (!fn)
        return nullptr;
    TMURStationList stations;
    CollectParStations(*par, stations);
    return fn(par, stations);
}

TQORDaySet PressTitleWeekdays(const TMUZPressTitle* title)
{
    // Keeps the seven day bits only. A result of 0 makes FindTitleDayElem match on the title alone
    // and ignore the day.
    return title ? TQORDaySet(title->Days & 0x7F) : 0;
}

TMUZPressTitle* FindSurveyPressTitle(TMUBSurvey* survey, const std::string& id)
{
    TMUZPress* press = GetSurveyPress(survey);
    if (!press)
        return nullptr;
    return dynamic_cast<TMUZPressTitle*>(press->PressRoot().FindObject(DataClassOf<TMUZPressTitle>(), id));
}

namespace {

void CollectTitles(const TMUZDataObject& object, TMURPressTitleList& titles)
{
    const TMUZDataObjectList* children = object.Children();
    if (!children)
        return;
    for (int i = 0; i < children->Count(); ++i) {
        TMUZSimpleDataObject* child = children->GetItem(i);
        // Two separate tests, not either-or: a child is added first if it is a title, then
        // searched if it can have children, which gives parents before descendants.
        if (auto* title = dynamic_cast<TMUZPressTitle*>(child))
            titles.push_back(title);
        if (auto* module = dynamic_cast<TMUZDataObject*>(child))
            CollectTitles(*module, titles);
    }
}

} // namespace

TMURPressTitleList CollectSurveyPressTitles(TMUBSurvey* survey)
{
    TMURPressTitleList titles;
    if (TMUZPress* press = GetSurveyPress(survey))
        CollectTitles(press->PressRoot(), titles);
    return titles;
}

bool ReadTitleDayKey(TMUVScanner& scanner, TMUBSurvey* survey, TMUZPressTitle*& title, std::uint8_t& day)
{
    std::string word;
    if (MUZKeyStandsHere(scanner, "objectID")) {
        if (scanner.ReadIdentifier("objectID", word)) {
            // Overwrites the previous title even when the lookup fails, leaving null after the
            // message.
            title = FindSurveyPressTitle(survey, word);
            if (!title)
                scanner.AddMsgFmt(TMUBRepInfo_PressNotFound, {word});
        }
        // True means the key was recognised, even if its value could not be read or resolved.
        return true;
    }
    if (MUZKeyStandsHere(scanner, "day")) {
        if (scanner.ReadIdentifier("day", word)) {
            // Parsed into a copy, so day changes only when the keyword is known.
            int parsed = day;
            if (ParseDayKeyword(word, parsed))
                day = static_cast<std::uint8_t>(parsed);
        }
        return true;
    }
    return false;
}
