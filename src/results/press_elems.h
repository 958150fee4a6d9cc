#pragma once
// The press result elements: the chosen titles with their weekdays, the press indicator with
// its parameters, the insertion plan and the price list of a cell. Every press computation
// walks a titles element as title-day units (ForEachTitleDay). The insertion and cost
// figures and the circulation-audit sums need no respondent data and are computed here.
#include "parameters/press_audit.h"
#include "parameters/press_pars.h"
#include "parameters/prices.h"
#include "results/res_elems.h"

#include <memory>
#include <string>
#include <vector>

class TMURResElemPress : public TMURResElem {
    QOR_RES_ELEM(TMURResElemPress)
public:
    using TMURResElem::TMURResElem;
};

using TMURPressTitleDays = TMURResElemFactory::TPressTitleDays;
using TMURPressTitleDaysArr = TMURResElemFactory::TPressTitleDaysArr;

class TMURResPressTitles : public TMURResElemPress {
    QOR_RES_ELEM(TMURResPressTitles)
public:
    using TMURResElemPress::TMURResElemPress;
    static std::string GetDataInfoOutfix() { return "PressTitles"; }

    void SetTitleCount(int count);
    // The last entry of the title; -1 when none.
    int IndexOfTitle(const TMUZPressTitle* title) const;
    // The same titles with the same weekdays (each masked by its title's publication days),
    // whatever their order. Neither element is reordered.
    bool SameTitles(const TMURResPressTitles& other) const;

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;

    TMURPressTitleDaysArr Titles;

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;
};

class TMURResPressInd : public TMURResElemPress {
    QOR_RES_ELEM(TMURResPressInd)
public:
    using TMURResElemPress::TMURResElemPress;
    static std::string GetDataInfoOutfix() { return "PressIndicators"; }

    // Refers to the selection (not owned).
    void SetSelection(TMURSubElemPressInd* selection);
    TMURSubElemPressInd* Selection() const { return Selection_; }
    TMUZPressInd* Ind() const { return Selection_ ? Selection_->Ind : nullptr; }

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;

private:
    void TakeSelectionOf(const TMURResPressInd& source);

    TMURSubElemPressInd* Selection_ = nullptr;
    std::shared_ptr<TMURSubElemPressInd> Owned_;
};

class TMURResPressInserts : public TMURResElemPress {
    QOR_RES_ELEM(TMURResPressInserts)
public:
    using TMURResElemPress::TMURResElemPress;
    static std::string GetDataInfoOutfix() { return "PressInserts"; }

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;

    TMURSubParInsertsPress* Plan = nullptr; // the parameter's

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;
};

class TMURResPressPrices : public TMURResElemPress {
    QOR_RES_ELEM(TMURResPressPrices)
public:
    using TMURResElemPress::TMURResElemPress;
    static std::string GetDataInfoOutfix() { return "PressPrices"; }

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;

    TMURSubParPrices* Prices = nullptr; // the parameter's

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;
};

// The weekdays of an entry's units: for a title with publication days its stored set AND
// those days (the publication days when the stored set is empty); 0 for a title without.
TQORDaySet PressUnitDays(const TMURPressTitleDays& entry);

// Calls fn(title, weekday, entry index) for every title-day unit of the titles in order:
// a title without publication days gives one unit on weekday 0, any other one unit per unit
// weekday, Monday first. Entries without a title give none.
template <class F>
void ForEachTitleDay(const TMURPressTitleDaysArr& titles, F&& fn)
{
    for (std::size_t i = 0; i < titles.size(); ++i) {
        TMUZPressTitle* title = titles[i].Title;
        if (!title)
            continue;
        if ((title->Days & 0x7F) == 0) {
            fn(title, 0, static_cast<int>(i));
            continue;
        }
        const TQORDaySet days = PressUnitDays(titles[i]);
        for (int d = 0; d < QORDayCount; ++d)
            if (days & (1u << d))
                fn(title, d, static_cast<int>(i));
    }
}

// The number of distinct weekdays over the titles with publication days: of the stored sets
// (masked false) or of the unit weekdays (masked true).
int CountTitleDays(const TMURPressTitleDaysArr& titles, bool masked);

// Whether weekdays were chosen: some entry's stored set leaves out a publication day of its
// title. The only day item of a title published on one weekday, and a sub-total that carries
// every publication day of its titles, store days without narrowing anything.
bool PressWeekdaysChosen(const TMURPressTitleDaysArr& titles);

// The number of insertions of the units: the plan's count (0..100) for a listed unit, 1 for
// a unit the plan does not list and for every unit without a plan.
double ComputePressNOI(const TMURPressTitleDaysArr& titles, const TMURSubParInserts* plan);
// The cost of the units: each priced unit adds its price, times the plan's count with
// multiply and a plan entry. Units without a price add nothing.
double ComputePressCost(const TMURPressTitleDaysArr& titles, const TMURSubParPrices& prices,
                        const TMURSubParInserts* plan, bool multiply);
// The circulation (circulation true) or sales summed over the titles' audit records: each
// title's matching figures above 0 divided by its number of unit weekdays, the titles added
// up. found tells whether any record matched.
double SumCirculationAudit(const TMURPressTitleDaysArr& titles, const TMURZKDPList& records,
                           bool circulation, bool& found);

// Registers the four classes, fills the parameters' press element factory and installs the
// press hooks of the result cell (press_hooks.h).
void RegisterPressResElems();
