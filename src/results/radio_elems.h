#pragma once
// The radio result elements: weekdays, the radio indicator, listening places, quarter-hours,
// signal sources and stations, and the plain element of a radio insertion plan. The weekdays
// element selects respondents by their interview day, but only for a cell whose radio
// indicator depends on weekdays; it gives its records to the result manager itself.
#include "datakit/media/quarter_hours.h"
#include "datakit/media/radio.h"
#include "results/media_elems.h"
#include "results/res_elems.h"
#include "results/res_manager.h"
#include "results/tv_elems.h"

#include <string>
#include <vector>

class TMURSubParInsertsRadio;

class TMURResRadioDays : public TMURResDaysElem<TMURResRadioDays, TMURResElem>, public IMURBitsElem {
    QOR_RES_ELEM(TMURResRadioDays)
public:
    using TMURResDaysElem::TMURResDaysElem;
    static std::string GetDataInfoOutfix() { return "RadioDays"; }

    // Not prepared when the served cell's radio indicator now answers "Days" otherwise than
    // when the records were taken.
    bool IsPrepared() const override;
    // Notes the "Days" answer of the served cell's radio indicator.
    void BuildGroup() override;
    // The records whose interview day lies in the set (those without a day are missing);
    // nothing to narrow when the served cell's indicator does not use weekdays, or when the
    // record set is not the one of the day column.
    bool FillBits(TMURResManager& manager, int recsetIndex, TMURElemBits& bits) override;

    // Whether the records were taken for an indicator that uses weekdays.
    bool BuiltForDays = false;

protected:
    // Also takes the source's BuiltForDays.
    void CopyFrom(const TMURResElem& source) override;

private:
    // The "Days" answer of the served cell's radio indicator; none without one.
    bool CellUsesDays(bool& days) const;
};

class TMURResElemRadio : public TMURResElem {
    QOR_RES_ELEM(TMURResElemRadio)
public:
    using TMURResElem::TMURResElem;
};

class TMURResRadioInd : public TMURResIndElem<TMURResRadioInd, TMURResElemRadio, TMUZRadioInd> {
    QOR_RES_ELEM(TMURResRadioInd)
public:
    using TMURResIndElem::TMURResIndElem;
    static std::string GetDataInfoOutfix() { return "RadioIndicators"; }
    static const TMUZMediaIndList* IndList(TMUBSurvey* survey);
};

// Places and sources: a set of four, bit 0 for the first key. Places and sources are alike
// only with each other's own kind.
class TMURResRadioPlaces : public TMURResValueElem<TMURResRadioPlaces, TMURResElemRadio> {
    QOR_RES_ELEM(TMURResRadioPlaces)
public:
    using TMURResValueElem::TMURResValueElem;
    static std::string GetDataInfoOutfix() { return "RadioPlaces"; }
    static auto& DefiningValue(auto& elem) { return elem.Set; }

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;

    std::uint8_t Set = 0;

protected:
    virtual const char* Key() const { return "places"; }
    virtual bool IsSources() const { return false; }
};

class TMURResRadioQs : public TMURResQsElem<TMURResRadioQs, TMURResElemRadio> {
    QOR_RES_ELEM(TMURResRadioQs)
public:
    using TMURResQsElem::TMURResQsElem;
    static std::string GetDataInfoOutfix() { return "RadioQs"; }
    static constexpr const char* QuartersKey = "quarters";
};

class TMURResRadioSources : public TMURResRadioPlaces {
    QOR_RES_ELEM(TMURResRadioSources)
public:
    using TMURResRadioPlaces::TMURResRadioPlaces;
    static std::string GetDataInfoOutfix() { return "RadioSources"; }

protected:
    const char* Key() const override { return "sources"; }
    bool IsSources() const override { return true; }
};

class TMURResRadioStations
    : public TMURResStationsElem<TMURResRadioStations, TMURResElemRadio, TMUZRadioStation> {
    QOR_RES_ELEM(TMURResRadioStations)
public:
    using TMURResStationsElem::TMURResStationsElem;
    static std::string GetDataInfoOutfix() { return "RadioStations"; }
    static const TMUZModule* StationRoot(TMUBSurvey* survey);
};

// The element of a radio insertion sub-parameter; holds nothing and is not registered for
// definitions.
class TMURResRadioInserts : public TMURResElemRadio {
    QOR_RES_ELEM(TMURResRadioInserts)
public:
    using TMURResElemRadio::TMURResElemRadio;
    static std::string GetDataInfoOutfix() { return "RadioInserts"; }
};

// Registers the six classes and fills the parameters' radio element factory.
void RegisterRadioResElems();
