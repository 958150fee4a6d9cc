#pragma once
// The television result elements: the chosen stations, the quarter-hours, the weekdays and
// the television indicator of a cell, each written as a definition block and read back. The
// helpers for weekday, quarter-hour and station lists serve the radio elements too.
#include "datakit/media/quarter_hours.h"
#include "datakit/media/tv.h"
#include "results/res_elems.h"

#include <string>
#include <vector>

class TMUZMediaIndList;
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

class TMURResElemTV : public TMURResElem {
    QOR_RES_ELEM(TMURResElemTV)
public:
    using TMURResElem::TMURResElem;
};

class TMURResTVDays : public TMURResElemTV {
    QOR_RES_ELEM(TMURResTVDays)
public:
    using TMURResElemTV::TMURResElemTV;
    static std::string GetDataInfoOutfix() { return "TVDays"; }

    bool RestrictsBase() const override { return true; }
    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;

    TQORDaySet Days = 0; // bit 0 Monday

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;
};

class TMURResTVInd : public TMURResElemTV {
    QOR_RES_ELEM(TMURResTVInd)
public:
    using TMURResElemTV::TMURResElemTV;
    static std::string GetDataInfoOutfix() { return "TVIndicators"; }

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;

    TMUBTVInd* Ind = nullptr; // the catalogue's

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;
};

class TMURResTVQs : public TMURResElemTV {
    QOR_RES_ELEM(TMURResTVQs)
public:
    using TMURResElemTV::TMURResElemTV;
    static std::string GetDataInfoOutfix() { return "TVQs"; }

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;

    TMUZQuarterSet Quarters;

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;
};

class TMURResTVStations : public TMURResElemTV {
    QOR_RES_ELEM(TMURResTVStations)
public:
    using TMURResElemTV::TMURResElemTV;
    static std::string GetDataInfoOutfix() { return "TVStations"; }

    bool TableDataInfo_ComparePrivate(const TMURResElem& other) const override;
    void TableDataInfo_ReadDef(TMUVScanner& scanner) override;
    void TableDataInfo_WriteDef(std::string& out, int indent) const override;

    std::vector<TMUBTVStation*> Stations; // the survey's, in order

protected:
    void CopyFrom(const TMURResElem& source) override;
    void CopyDefinition(const TMURResElem& source) override;
};

// Registers the four classes and fills the parameters' television element factory.
void RegisterTVResElems();
