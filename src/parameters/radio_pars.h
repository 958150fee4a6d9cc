#pragma once
// The radio parameters: stations, quarter-hours, days of the week, places of listening,
// signal sources and radio indicators, and the radio insertion plan (read and written, not
// edited). Quarter-hours and days work as their television twins (parameters/tv_pars.h);
// the radio quarter caption puts the part after midnight first.
#include "datakit/media/radio.h"
#include "parameters/tv_pars.h"

#include <cstdint>
#include <memory>
#include <string>

// ---------------------------------------------------------------------------------------
// Stations

class TMURSubElemRadioStation : public TMURSubElemStation {
public:
    using TMURSubElemStation::TMURSubElemStation;
    std::unique_ptr<TQORObject> CreateCopy() const override;
    TMUZRadioStation* GetStation() const { return static_cast<TMUZRadioStation*>(Station); }
};

class TMURSubParRadioStations : public TMURSubParStations {
public:
    using TMURSubParStations::TMURSubParStations;
    // Every station under the radio module, each taken with probability 1/2.
    static std::unique_ptr<TMURSubParRadioStations> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);
    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    const TMURResElemFactory::TStationsFn& StationsFn() const override;
};

class TMURParRadioStations : public TMURParDefMedia {
    QOR_PAR_OBJECT(TMURParRadioStations)
public:
    using TMURParDefMedia::TMURParDefMedia;
    static std::string GetFileKey() { return "radioStations"; }

    TMUZMedia* Media() const override;
    std::string GetKindName() const override;
    std::string GetSelectedCaption() const override;
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
    std::unique_ptr<TMURResElemBasic> CreateSubTotalResElem() override;
};

void CollectParRadioStations(const TMURParRadioStations& par, TMURStationList& stations);
// Every station of every radio-stations parameter of the list.
TMURStationList CollectListRadioStations(const TMURParList& list);

// Whether the list holds a radio-stations parameter (or one of a derived class).
bool HasRadioStationsPar(const TMURParList& list);

// ---------------------------------------------------------------------------------------
// Quarter-hours and days

class TMURSubElemRadioQ : public TMURSubElemTVQ {
public:
    using TMURSubElemTVQ::TMURSubElemTVQ;
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

class TMURSubParRadioQs : public TMURSubParTVQs {
public:
    using TMURSubParTVQs::TMURSubParTVQs;
    static std::unique_ptr<TMURSubParRadioQs> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);
    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override;
    // A segment over midnight is captioned with its part after midnight first.
    std::string GetItemCaptionEx(int index, bool expansion) const override;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    const TMURResElemFactory::TQuartersFn& QuartersFn() const override;
};

class TMURParRadioQs : public TMURParMulti {
    QOR_PAR_OBJECT(TMURParRadioQs)
public:
    using TMURParMulti::TMURParMulti;
    static std::string GetFileKey() { return "radioQuarters"; }
    static bool IsAllowedIn(const TMURParList& list) { return HasRadioStationsPar(list); }

    std::string GetKindName() const override;
    std::string GetSelectedCaption() const override;
    bool AllowsEmpty() const override { return true; }
    bool UsesElemRanges() const override { return true; }
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
};

class TMURSubElemRadioDay : public TMURSubElemTVDay {
public:
    using TMURSubElemTVDay::TMURSubElemTVDay;
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

class TMURSubParRadioDays : public TMURSubParTVDays {
public:
    using TMURSubParTVDays::TMURSubParTVDays;
    static std::unique_ptr<TMURSubParRadioDays> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);
    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    const TMURResElemFactory::TMaskFn& DaysFn() const override;
};

class TMURParRadioDays : public TMURParMulti {
    QOR_PAR_OBJECT(TMURParRadioDays)
public:
    using TMURParMulti::TMURParMulti;
    static std::string GetFileKey() { return "radioDays"; }

    std::string GetKindName() const override;
    std::string GetSelectedCaption() const override;
    bool AllowsEmpty() const override { return true; }
    // Its result elements select records by the interview day.
    bool HasRecordMasks() const override { return true; }
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
};

// ---------------------------------------------------------------------------------------
// Places of listening and signal sources

class TMURSubElemRadioPlace : public TMURSubElem {
public:
    explicit TMURSubElemRadioPlace(std::int32_t value) : Value(value) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // "home", "work", "car", "other".
    std::string GetKey() const override;
    std::int32_t Value; // 1..4
};

class TMURSubElemRadioSource : public TMURSubElemRadioPlace {
public:
    using TMURSubElemRadioPlace::TMURSubElemRadioPlace;
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // "rso", "web", "sat", "cab".
    std::string GetKey() const override;
};

// Places and sources: four values each, selected by their keys.
class TMURSubParRadioPlaces : public TMURSubPar {
public:
    using TMURSubPar::TMURSubPar;
    // All four (probability 0.1), otherwise each with probability 1/2.
    static std::unique_ptr<TMURSubParRadioPlaces> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);

    // The key's position + 1 among the four keys (ignoring case); an unknown key gives 1.
    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override;
    std::string GetItemCaptionEx(int index, bool expansion) const override;
    std::string GetDefaultName() const override;
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override;
    std::unique_ptr<TMURResElemBasic> CreateElemResElem(int index, bool expansion) override;

    // Bit n - 1 for each element value n; 15 is all four.
    std::uint8_t GetMask() const;
    std::uint8_t GetPlaceMask() const { return GetMask(); }
    std::int32_t GetValue(int index) const;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    void FillRandom();
    virtual bool IsSources() const { return false; }
    virtual std::unique_ptr<TMURSubElem> NewElem(std::int32_t value) const;
};

class TMURSubParRadioSources : public TMURSubParRadioPlaces {
public:
    using TMURSubParRadioPlaces::TMURSubParRadioPlaces;
    static std::unique_ptr<TMURSubParRadioSources> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);
    std::uint8_t GetSourceMask() const { return GetMask(); }

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    bool IsSources() const override { return true; }
    std::unique_ptr<TMURSubElem> NewElem(std::int32_t value) const override;
};

class TMURParRadioPlaces : public TMURParMulti {
    QOR_PAR_OBJECT(TMURParRadioPlaces)
public:
    using TMURParMulti::TMURParMulti;
    static std::string GetFileKey() { return "radioPlaces"; }
    static bool IsAllowedIn(const TMURParList& list) { return HasRadioStationsPar(list); }

    std::string GetKindName() const override;
    std::string GetSelectedCaption() const override;
    bool AllowsEmpty() const override { return true; }
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
};

class TMURParRadioSources : public TMURParMulti {
    QOR_PAR_OBJECT(TMURParRadioSources)
public:
    using TMURParMulti::TMURParMulti;
    static std::string GetFileKey() { return "radioSources"; }
    static bool IsAllowedIn(const TMURParList& list) { return HasRadioStationsPar(list); }

    std::string GetKindName() const override;
    std::string GetSelectedCaption() const override;
    bool AllowsEmpty() const override { return true; }
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
};

// ---------------------------------------------------------------------------------------
// Indicators

class TMURSubElemRadioInd : public TMURSubElemMediaInd {
public:
    using TMURSubElemMediaInd::TMURSubElemMediaInd;
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

class TMURSubParRadioInds : public TMURSubParMediaInds {
public:
    using TMURSubParMediaInds::TMURSubParMediaInds;
    static std::unique_ptr<TMURSubParRadioInds> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    TMUZMediaIndList* Catalogue() const override;
    const TMURResElemFactory::TIndFn& IndFn() const override;
    std::unique_ptr<TMURSubElem> NewElem(TMUZMediaInd* ind) const override;
};

class TMURParRadioInds : public TMURParDefMediaInds {
    QOR_PAR_OBJECT(TMURParRadioInds)
public:
    using TMURParDefMediaInds::TMURParDefMediaInds;
    static std::string GetFileKey() { return "radioInds"; }
    static bool IsAllowedIn(const TMURParList& list) { return HasRadioStationsPar(list); }

    TMUZMedia* Media() const override;
    std::string GetKindName() const override;
    std::string GetSelectedCaption() const override;
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
};

// ---------------------------------------------------------------------------------------
// Radio insertion plan

class TMURSubElemInsertsRadio : public TMURSubElemInserts {
public:
    TMURSubElemInsertsRadio(int count, const TMUZQuarterSet& quarters, TQORDaySet days,
                            TMUZRadioStation* station);
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // An "inserts" block: "objectID", "noi", "days" when not empty, "Qs" with the quarter
    // codes when not empty.
    void WriteDef(std::string& out, int indent) const override;
    TMUZRadioStation* GetStation() const;

    TQORDaySet Days = 0;        // bit d for day d, 0 Monday; empty: every day
    TMUZQuarterSet Quarters;    // 1..96; empty: every quarter
};

class TMURSubParInsertsRadio : public TMURSubParInserts {
public:
    using TMURSubParInserts::TMURSubParInserts;
    // "inserts" blocks: "objectID", "noi", "days" and "Qs" (the quarter codes as written).
    bool ReadKey(TMUVScanner& scanner) override;
    std::string GetItemCaptionEx(int index, bool expansion) const override;
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override;

    TMURSubElemInsertsRadio* GetInsert(int index) const;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
};

class TMURParInsertsRadio : public TMURParInserts {
    QOR_PAR_OBJECT(TMURParInsertsRadio)
public:
    using TMURParInserts::TMURParInserts;
    static std::string GetFileKey() { return "parInsertsRadio"; }
    static bool IsEditable() { return false; }
    static bool IsAllowedIn(const TMURParList& list) { return HasRadioStationsPar(list); }

    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
    // Makes sure there is one sub-parameter; elements are not touched.
    void ParListChanged() override;
};
