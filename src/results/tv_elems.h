#pragma once
// The television result elements: the chosen stations, the quarter-hours, the weekdays and
// the television indicator of a cell, each written as a definition block and read back.
#include "datakit/media/quarter_hours.h"
#include "datakit/media/tv.h"
#include "results/media_elems.h"
#include "results/res_elems.h"

#include <string>
#include <vector>

class TMURResElemTV : public TMURResElem {
    QOR_RES_ELEM(TMURResElemTV)
public:
    using TMURResElem::TMURResElem;
};

class TMURResTVDays : public TMURResDaysElem<TMURResTVDays, TMURResElemTV> {
    QOR_RES_ELEM(TMURResTVDays)
public:
    using TMURResDaysElem::TMURResDaysElem;
    static std::string GetDataInfoOutfix() { return "TVDays"; }
};

class TMURResTVInd : public TMURResIndElem<TMURResTVInd, TMURResElemTV, TMUBTVInd> {
    QOR_RES_ELEM(TMURResTVInd)
public:
    using TMURResIndElem::TMURResIndElem;
    static std::string GetDataInfoOutfix() { return "TVIndicators"; }
    static const TMUZMediaIndList* IndList(TMUBSurvey* survey);
};

class TMURResTVQs : public TMURResQsElem<TMURResTVQs, TMURResElemTV> {
    QOR_RES_ELEM(TMURResTVQs)
public:
    using TMURResQsElem::TMURResQsElem;
    static std::string GetDataInfoOutfix() { return "TVQs"; }
    static constexpr const char* QuartersKey = "Qs";
};

class TMURResTVStations : public TMURResStationsElem<TMURResTVStations, TMURResElemTV, TMUBTVStation> {
    QOR_RES_ELEM(TMURResTVStations)
public:
    using TMURResStationsElem::TMURResStationsElem;
    static std::string GetDataInfoOutfix() { return "TVStations"; }
    static const TMUZModule* StationRoot(TMUBSurvey* survey);
};

// Registers the four classes and fills the parameters' television element factory.
void RegisterTVResElems();
