#pragma once
// What the television and radio result elements share: the written forms of weekday,
// quarter-hour, station and indicator lists, the class templates of the elements defined by
// one such value, and the makers the parameters' element factory calls for them.
//
// A concrete element class derives from the template of its value with itself as Self and
// keeps its own metaclass and block name. The templates compare, copy, read and write the
// value; what differs between the media is asked of Self:
// - TMURResQsElem: Self::QuartersKey, the key of the written set;
// - TMURResStationsElem: Self::StationRoot(survey), the module below which station IDs are
//   looked up;
// - TMURResIndElem: Self::IndList(survey), the indicators an ID is looked up in.
#include "datakit/data_objects.h"
#include "datakit/media/quarter_hours.h"
#include "deflang/writer.h"
#include "results/res_elems.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMUZMediaInd;
class TMUZMediaIndList;
class TMUZMediaObject;
class TMUZModule;
class TMUVTextList;

// "key = list;" (false when the key is not next); an empty value leaves the list null.
bool ReadResKeys(TMUVScanner& scanner, const char* key, std::unique_ptr<TMUVTextList>& list);
// The list readers take an empty value ("key = ;", as an empty set is written) as no items.
// "days": weekday keys (ignoring case; an unknown key counts as Monday). True when the key
// was there.
bool ReadResDays(TMUVScanner& scanner, const char* key, TQORDaySet& days);
// The keys of the set, Monday first, joined by ", ".
std::string ResDaysText(TQORDaySet days);
// Items "Q" + number 1..96 (ignoring case; other items are ignored).
bool ReadResQuarters(TMUVScanner& scanner, const char* key, TMUZQuarterSet& quarters);
// "Q" + number of each member 1..96, ascending, joined by ", ".
std::string ResQuartersText(const TMUZQuarterSet& quarters);
// Station IDs looked up below the root (unknown IDs are skipped).
bool ReadResStations(TMUVScanner& scanner, const char* key, const TMUZModule* root,
                     const TMUZDataClassRef& cls, std::vector<TMUZMediaObject*>& stations);
std::string ResStationsText(const std::vector<TMUZMediaObject*>& stations);
// The indicator whose ID is the word, ignoring case; null when none.
TMUZMediaInd* ReadResInd(TMUVScanner& scanner, const char* key, const TMUZMediaIndList* list, bool& found);

// An element defined by one value, the one Self::DefiningValue(element) names: two elements
// are alike when they are of the class and their values are equal; a copy takes the value
// (a definition copy only from an element of the class).
template <class Self, class Base>
class TMURResValueElem : public Base {
public:
    using Base::Base;

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override
    {
        const auto* same = dynamic_cast<const Self*>(&other);
        return same && Self::DefiningValue(*same) == Self::DefiningValue(This());
    }

protected:
    void CopyFrom(const TMURResElem& source) override
    {
        Base::CopyFrom(source);
        Self::DefiningValue(This()) = Self::DefiningValue(static_cast<const Self&>(source));
    }
    void CopyDefinition(const TMURResElem& source) override
    {
        Base::CopyDefinition(source);
        if (const auto* same = dynamic_cast<const Self*>(&source))
            Self::DefiningValue(This()) = Self::DefiningValue(*same);
    }

private:
    Self& This() { return static_cast<Self&>(*this); }
    const Self& This() const { return static_cast<const Self&>(*this); }
};

// A weekday set, written "days = Mon, Tue;". As a layer it narrows the base too.
template <class Self, class Base>
class TMURResDaysElem : public TMURResValueElem<Self, Base> {
public:
    using TMURResValueElem<Self, Base>::TMURResValueElem;

    bool RestrictsBase() const override { return true; }
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override { ReadResDays(scanner, "days", Days); }
    void TableDataInfo_WriteDef(std::string& out, int indent) const override
    {
        WriteDefValue(out, indent, "days", "", ResDaysText(Days));
    }

    TQORDaySet Days = 0; // bit 0 Monday
    static auto& DefiningValue(auto& elem) { return elem.Days; }
};

// A set of quarter-hours, written "<Self::QuartersKey> = Q1, Q2;".
template <class Self, class Base>
class TMURResQsElem : public TMURResValueElem<Self, Base> {
public:
    using TMURResValueElem<Self, Base>::TMURResValueElem;

    void TableDataInfo_ReadDef(TMUVScanner& scanner) override
    {
        ReadResQuarters(scanner, Self::QuartersKey, Quarters);
    }
    void TableDataInfo_WriteDef(std::string& out, int indent) const override
    {
        WriteDefValue(out, indent, Self::QuartersKey, "", ResQuartersText(Quarters));
    }

    TMUZQuarterSet Quarters;
    static auto& DefiningValue(auto& elem) { return elem.Quarters; }
};

// A list of the survey's stations of one class, written "stationList = ID1, ID2;".
template <class Self, class Base, class Station>
class TMURResStationsElem : public TMURResValueElem<Self, Base> {
public:
    using TMURResValueElem<Self, Base>::TMURResValueElem;

    void TableDataInfo_ReadDef(TMUVScanner& scanner) override
    {
        std::vector<TMUZMediaObject*> stations;
        if (!ReadResStations(scanner, "stationList", Self::StationRoot(this->Survey()), DataClassOf<Station>(),
                             stations))
            return;
        Stations.clear();
        for (TMUZMediaObject* station : stations)
            Stations.push_back(static_cast<Station*>(station));
    }
    void TableDataInfo_WriteDef(std::string& out, int indent) const override
    {
        WriteDefValue(out, indent, "stationList", "",
                      ResStationsText(std::vector<TMUZMediaObject*>(Stations.begin(), Stations.end())));
    }

    using TStation = Station;
    std::vector<Station*> Stations; // the survey's, in order
    static auto& DefiningValue(auto& elem) { return elem.Stations; }
};

// One indicator of the survey's catalogue, written "indicator = ID;".
template <class Self, class Base, class Indicator>
class TMURResIndElem : public TMURResValueElem<Self, Base> {
public:
    using TMURResValueElem<Self, Base>::TMURResValueElem;

    void TableDataInfo_ReadDef(TMUVScanner& scanner) override
    {
        bool found = false;
        TMUZMediaInd* ind = ReadResInd(scanner, "indicator", Self::IndList(this->Survey()), found);
        if (found)
            Ind = dynamic_cast<Indicator*>(ind);
    }
    void TableDataInfo_WriteDef(std::string& out, int indent) const override
    {
        WriteDefIdentifier(out, indent, "indicator", "", Ind ? Ind->GetID() : std::string());
    }

    using TIndicator = Indicator;
    Indicator* Ind = nullptr; // the catalogue's
    static auto& DefiningValue(auto& elem) { return elem.Ind; }
};

// ---------------------------------------------------------------------------------------
// Makers for the parameters' element factory: a new element of the class for the parameter
// (its survey, index -1) holding the value.

TMUBSurvey* ParSurvey(TMURPar* par);

template <class T>
std::unique_ptr<T> NewParElem(TMURPar* par)
{
    return std::make_unique<T>(ParSurvey(par), -1, par);
}

// Only the stations of the element's class are taken.
template <class T>
std::unique_ptr<TMURResElemBasic> NewStationsElem(TMURPar* par, const std::vector<TMUZMediaObject*>& stations)
{
    auto elem = NewParElem<T>(par);
    for (TMUZMediaObject* station : stations)
        if (auto* own = dynamic_cast<typename T::TStation*>(station))
            elem->Stations.push_back(own);
    return std::unique_ptr<TMURResElemBasic>(std::move(elem));
}

template <class T>
std::unique_ptr<TMURResElemBasic> NewQsElem(TMURPar* par, const TMUZQuarterSet& quarters)
{
    auto elem = NewParElem<T>(par);
    elem->Quarters = quarters;
    return std::unique_ptr<TMURResElemBasic>(std::move(elem));
}

// Bits 0..6 of the mask.
template <class T>
std::unique_ptr<TMURResElemBasic> NewDaysElem(TMURPar* par, std::uint8_t days)
{
    auto elem = NewParElem<T>(par);
    elem->Days = TQORDaySet(days & 0x7F);
    return std::unique_ptr<TMURResElemBasic>(std::move(elem));
}

// None when the indicator is not of the element's class.
template <class T>
std::unique_ptr<TMURResElemBasic> NewIndElem(TMURPar* par, TMUZMediaInd* ind)
{
    auto elem = NewParElem<T>(par);
    elem->Ind = dynamic_cast<typename T::TIndicator*>(ind);
    return std::unique_ptr<TMURResElemBasic>(std::move(elem));
}
