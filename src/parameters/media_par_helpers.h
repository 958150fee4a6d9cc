#pragma once
// What the media parameters (television, radio, press, prices) do alike: making their
// sub-parameters, finding and collecting the survey's stations and press titles, and keeping
// elements per title (per weekday for titles issued on given weekdays) in line with the titles
// chosen elsewhere in the analysis.
#include "datakit/data_objects.h"
#include "datakit/question_tree.h"
#include "framework/random.h"
#include "parameters/par_list.h"
#include "parameters/tv_pars.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------
// Sub-parameters and parameters

// A new sub-parameter of the class for the parameter: filled at random, or empty.
template <class TSub>
std::unique_ptr<TMURSubPar> NewMediaSubPar(TMURParMulti* owner, bool random)
{
    if (random)
        return TSub::CreateRandom(owner->Survey(), owner);
    return std::make_unique<TSub>(owner->Survey(), owner);
}

// The sub-parameter's element at the index, of the class the sub-parameter holds; null
// outside the list.
template <class TElem>
TElem* ElemAt(const TMURSubPar& sub, int index)
{
    if (index < 0 || index >= sub.Elems().Count())
        return nullptr;
    return static_cast<TElem*>(sub.Elems().GetElem(index));
}

// Adds a sub-parameter named after its default name when the parameter has none.
void EnsureSubPar(TMURParMulti& par);

// Whether the list holds a parameter of the class (or of a derived one).
bool ListHoldsParOf(const TMURParList& list, const TMURParClass& cls);

// The grouped sub-parameters holding more than one element.
void CollectGroupedSubPars(const TMURParMulti& par, std::vector<TMURSubPar*>& groups);

// Bit v - 1 for each value v within 1..maxValue of the elements 0 .. count - 1.
template <class FValue>
std::uint8_t ValueBitMask(int count, int maxValue, FValue valueAt)
{
    std::uint8_t mask = 0;
    for (int i = 0; i < count; ++i) {
        const int v = valueAt(i);
        if (v >= 1 && v <= maxValue)
            mask = static_cast<std::uint8_t>(mask | (1u << (v - 1)));
    }
    return mask;
}

// The item of one value 1..maxValue: the mask call with the value's bit; null without the
// call or for a value outside.
std::unique_ptr<TMURResElemBasic> CreateValueBitResElem(const TMURResElemFactory::TMaskFn& fn, TMURPar* owner,
                                                        int value, int maxValue);

// ---------------------------------------------------------------------------------------
// Stations

// Every station of the class under the module, descendants included, in tree order.
template <class TStation>
std::vector<TStation*> AllStations(TMUZModule* root)
{
    std::vector<TStation*> stations;
    if (!root)
        return stations;
    std::unique_ptr<TQORObjectList> list;
    root->CollectByClass(DataClassOf<TStation>(), true, list);
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            if (auto* station = dynamic_cast<TStation*>(list->Item(i)))
                stations.push_back(station);
    return stations;
}

// The station of the class with the identifier under the module; null when none.
template <class TStation>
TStation* FindStation(TMUZModule* root, const std::string& id)
{
    return root ? dynamic_cast<TStation*>(root->FindObject(DataClassOf<TStation>(), id)) : nullptr;
}

// Adds every station of the class under the module, each with probability 1/2, as an
// element of the element class.
template <class TStation, class TElem>
void AddRandomStations(TMURSubPar& sub, TMUZModule* root)
{
    for (TStation* station : AllStations<TStation>(root))
        if (GetDefaultRandGen().RandomInt(2) == 0)
            sub.Elems().AddNew(std::make_unique<TElem>(station));
}

// The sub-total item of a stations parameter: the element of every station of its
// sub-parameters; null without the factory call.
std::unique_ptr<TMURResElemBasic> CreateStationsSubTotal(TMURParMulti* par,
                                                         const TMURResElemFactory::TStationsFn& fn);

// ---------------------------------------------------------------------------------------
// Press titles

// The title's weekdays (bit d for day d, 0 Monday); empty for a title without them.
TQORDaySet PressTitleWeekdays(const TMUZPressTitle* title);
// The survey's title with the identifier; null when none.
TMUZPressTitle* FindSurveyPressTitle(TMUBSurvey* survey, const std::string& id);
// Every title under the survey's press, in tree order.
TMURPressTitleList CollectSurveyPressTitles(TMUBSurvey* survey);

// Reads an element's "objectID" (the title; an unknown one is reported and leaves none) or
// "day" (a day keyword; another word leaves the day) statement when one stands here.
bool ReadTitleDayKey(TMUVScanner& scanner, TMUBSurvey* survey, TMUZPressTitle*& title, std::uint8_t& day);

// The days of a title that get an element, from its own weekdays and the days chosen for it
// (empty: none chosen).
using TTitleUnitDaysFn = TQORDaySet (*)(TQORDaySet own, TQORDaySet chosen);

// The first element of the class of the title and, for a title with weekdays, of the day.
// titleOf(elem) answers an element's title.
template <class TElem, class FTitleOf>
TElem* FindTitleDayElem(const TMURSubElemList& elems, const TMUZPressTitle* title, int day,
                        FTitleOf titleOf)
{
    for (int i = 0; i < elems.Count(); ++i) {
        auto* elem = dynamic_cast<TElem*>(elems.GetElem(i));
        if (elem && titleOf(*elem) == title && (PressTitleWeekdays(title) == 0 || elem->Day == day))
            return elem;
    }
    return nullptr;
}

// Deletes the elements (and those of other classes) whose titles or days are no longer chosen
// and adds newElem(day, title) for every title-day without an element: after the title's
// elements of earlier days, before those of later days. Kept elements stay as they are.
template <class TElem, class FTitleOf, class FNew>
void SyncTitleDayElems(TMURSubElemList& elems, const TMURPressTitleList& titles,
                       const TMURPressTitleDaySetArr& days, TTitleUnitDaysFn unitDaysOf,
                       FTitleOf titleOf, FNew newElem)
{
    auto titleIndex = [&](const TMUZPressTitle* title) -> int {
        const auto it = std::find(titles.begin(), titles.end(), title);
        return it == titles.end() ? -1 : static_cast<int>(it - titles.begin());
    };
    auto unitDays = [&](std::size_t t) {
        return unitDaysOf(PressTitleWeekdays(titles[t]), t < days.size() ? days[t] : TQORDaySet(0));
    };
    for (int i = elems.Count() - 1; i >= 0; --i) {
        const auto* elem = dynamic_cast<const TElem*>(elems.GetElem(i));
        const int t = elem ? titleIndex(titleOf(*elem)) : -1;
        bool keep = t >= 0;
        if (keep && PressTitleWeekdays(titleOf(*elem)) != 0)
            keep = (unitDays(static_cast<std::size_t>(t)) & (1u << elem->Day)) != 0;
        if (!keep)
            elems.Delete(i);
    }
    for (std::size_t t = 0; t < titles.size(); ++t) {
        TMUZPressTitle* title = titles[t];
        if (PressTitleWeekdays(title) == 0) {
            if (!FindTitleDayElem<TElem>(elems, title, 0, titleOf))
                elems.AddNew(newElem(0, title));
            continue;
        }
        const TQORDaySet unit = unitDays(t);
        for (int d = 0; d < QORDayCount; ++d) {
            if (!(unit & (1u << d)) || FindTitleDayElem<TElem>(elems, title, d, titleOf))
                continue;
            int afterEarlier = -1;
            int beforeLater = -1;
            for (int i = 0; i < elems.Count(); ++i) {
                const auto* elem = dynamic_cast<const TElem*>(elems.GetElem(i));
                if (!elem || titleOf(*elem) != title)
                    continue;
                if (elem->Day < d)
                    afterEarlier = i;
                else if (elem->Day > d && beforeLater < 0)
                    beforeLater = i;
            }
            auto elem = newElem(d, title);
            if (afterEarlier >= 0)
                elems.Insert(afterEarlier + 1, std::unique_ptr<TQORObject>(elem.release()));
            else if (beforeLater >= 0)
                elems.Insert(beforeLater, std::unique_ptr<TQORObject>(elem.release()));
            else
                elems.AddNew(std::move(elem));
        }
    }
}

// Keeps a parameter in line with the press titles of its list: adds a sub-parameter when it
// has none, then hands every sub-parameter of the class the titles and their chosen days.
template <class TSub>
void SyncSubParsWithListTitles(TMURParMulti& par,
                               void (TSub::*sync)(const TMURPressTitleList&, const TMURPressTitleDaySetArr&))
{
    if (!par.OwnerList)
        return;
    const TMURPressTitleList titles = CollectListPressTitles(*par.OwnerList);
    const TMURPressTitleDaySetArr days = CollectListPressTitleDays(*par.OwnerList, titles);
    EnsureSubPar(par);
    for (int i = 0; i < par.SubPars().Count(); ++i)
        if (auto* sub = dynamic_cast<TSub*>(par.SubPars().GetSubPar(i)))
            (sub->*sync)(titles, days);
}
