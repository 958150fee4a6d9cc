#pragma once
// The television parameters: stations, quarter-hours of the day in segments of a chosen
// length, days of the week and the television indicators. The quarter-hour and day
// sub-parameters here are also the bases of their radio twins (parameters/radio_pars.h).
//
// Quarter-hour elements hold a number 1..96; a segment of length s starting at q covers
// q .. q + s - 1, wrapping after 96 to 1. Day elements hold 1..7 (1 Monday); a day mask has
// bit d - 1 for day d.
#include "datakit/media/quarter_hours.h"
#include "datakit/media/tv.h"
#include "parameters/press_pars.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMUZRadio;

// The survey's television and radio roots; null when the survey has none.
TMUBTV* GetSurveyTV(TMUBSurvey* survey);
TMUZRadio* GetSurveyRadio(TMUBSurvey* survey);

// ---------------------------------------------------------------------------------------
// Stations (television and radio)

class TMURSubElemStation : public TMURSubElem {
public:
    explicit TMURSubElemStation(TMUZMediaObject* station) : Station(station) {}
    std::string GetKey() const override;
    TMUZMediaObject* Station; // the survey's
};

class TMURSubElemTVStation : public TMURSubElemStation {
public:
    using TMURSubElemStation::TMURSubElemStation;
    std::unique_ptr<TQORObject> CreateCopy() const override;
    TMUBTVStation* GetStation() const { return static_cast<TMUBTVStation*>(Station); }
};

// A sub-parameter of stations: items are the stations, captioned with their full names.
class TMURSubParStations : public TMURSubPar {
public:
    using TMURSubPar::TMURSubPar;
    std::string GetItemCaptionEx(int index, bool expansion) const override;
    std::string GetDefaultName() const override;
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override;
    std::unique_ptr<TMURResElemBasic> CreateElemResElem(int index, bool expansion) override;

    TMUZMediaObject* GetStation(int index) const;

protected:
    // The factory call of the medium's stations element.
    virtual const TMURResElemFactory::TStationsFn& StationsFn() const = 0;
};

class TMURSubParTVStations : public TMURSubParStations {
public:
    using TMURSubParStations::TMURSubParStations;
    // Every station under the TV module, each taken with probability 1/2.
    static std::unique_ptr<TMURSubParTVStations> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);
    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    const TMURResElemFactory::TStationsFn& StationsFn() const override;
};

class TMURParTVStations : public TMURParDefMedia {
    QOR_PAR_OBJECT(TMURParTVStations)
public:
    using TMURParDefMedia::TMURParDefMedia;
    static std::string GetFileKey() { return "tvStations"; }

    TMUZMedia* Media() const override;
    std::string GetKindName() const override;
    std::string GetSelectedCaption() const override;
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
    std::unique_ptr<TMURResElemBasic> CreateSubTotalResElem() override;
};

using TMURStationList = std::vector<TMUZMediaObject*>;

// Every station of every sub-parameter (hidden ones too), each once, in the order first met.
void CollectParStations(const TMURParMulti& par, TMURStationList& stations);
void CollectParTVStations(const TMURParTVStations& par, TMURStationList& stations);
// The grouped sub-parameters holding more than one element.
void CollectParStationGroups(const TMURParMulti& par, std::vector<TMURSubPar*>& groups);

// ---------------------------------------------------------------------------------------
// Quarter-hours

class TMURSubElemTVQ : public TMURSubElem {
public:
    explicit TMURSubElemTVQ(std::int32_t q) : Q(q) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // "Q" followed by the number.
    std::string GetKey() const override;
    // The other is a quarter element whose number is one less.
    bool IsSuccessorOf(const TMURSubElem& other) const override;

    std::int32_t Q;
};

// The segment of length segSize starting at q, wrapping after 96 to 1; the length is taken
// within 1..96.
TMUZQuarterSet QuarterSegment(int q, int segSize);
// The number of quarters 1..96 in the set.
int CountQuarters(const TMUZQuarterSet& quarters);

class TMURSubParTVQs : public TMURSubPar {
public:
    // Segment length 1, start hour 2.
    TMURSubParTVQs(TMUBSurvey* survey, TMURParMulti* owner);
    // A random start hour and segment length, then every segment start of the day taken with
    // probability 1/2 (all of them with probability 0.05).
    static std::unique_ptr<TMURSubParTVQs> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);

    // The number after the first character, 1 when it is not a number; a number outside
    // 1..96 gives no element.
    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override;
    // "segSize" (held within 1..96) and "startHour".
    bool ReadKey(TMUVScanner& scanner) override;
    void WriteBody(std::string& out, int indent) const override;
    std::string GetItemCaptionEx(int index, bool expansion) const override;
    std::string GetRangeFirstText(int index) const override;
    std::string GetRangeLastText(int index) const override;
    std::string GetDefaultName() const override;
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override;
    std::unique_ptr<TMURResElemBasic> CreateElemResElem(int index, bool expansion) override;

    // The union of the segments of all elements.
    TMUZQuarterSet GetQuarterSet() const;
    std::int32_t GetQ(int index) const;
    // Within 1..96.
    void SetSegSize(std::int32_t size);

    std::int32_t SegSize = 1;
    std::int32_t StartHour = 2;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    void CopyFrom(const TMURSubPar& source) override;
    virtual const TMURResElemFactory::TQuartersFn& QuartersFn() const;
    // Fills a new sub-parameter of the receiver's class at random.
    void FillRandom();
};

class TMURParTVQs : public TMURParMulti {
    QOR_PAR_OBJECT(TMURParTVQs)
public:
    using TMURParMulti::TMURParMulti;
    static std::string GetFileKey() { return "tvQuarters"; }
    static bool IsAllowedIn(const TMURParList& list);

    std::string GetKindName() const override;
    std::string GetSelectedCaption() const override;
    bool AllowsEmpty() const override { return true; }
    bool UsesElemRanges() const override { return true; }
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
};

// ---------------------------------------------------------------------------------------
// Days of the week

class TMURSubElemTVDay : public TMURSubElem {
public:
    explicit TMURSubElemTVDay(std::int32_t day) : Day(day) {}
    std::unique_ptr<TQORObject> CreateCopy() const override;
    // "mon" .. "sun".
    std::string GetKey() const override;
    bool IsSuccessorOf(const TMURSubElem& other) const override;

    std::int32_t Day; // 1 Monday .. 7 Sunday
};

// The index 0..6 of the day key compared ignoring case; the default for an unknown key.
int TVDayKeyToIndex(const std::string& key, int defaultIndex);

class TMURSubParTVDays : public TMURSubPar {
public:
    using TMURSubPar::TMURSubPar;
    // Every day (probability 0.1), Monday to Friday (0.1), the weekend (0.1), otherwise each
    // day with probability 1/2.
    static std::unique_ptr<TMURSubParTVDays> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);

    // An unknown key gives Monday.
    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override;
    std::string GetItemCaptionEx(int index, bool expansion) const override;
    std::string GetDefaultName() const override;
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override;
    std::unique_ptr<TMURResElemBasic> CreateElemResElem(int index, bool expansion) override;

    // Bit d - 1 for each element day d.
    TQORDaySet GetDayMask() const;
    std::int32_t GetDay(int index) const;

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    virtual const TMURResElemFactory::TMaskFn& DaysFn() const;
    void FillRandom();
};

class TMURParTVDays : public TMURParMulti {
    QOR_PAR_OBJECT(TMURParTVDays)
public:
    using TMURParMulti::TMURParMulti;
    static std::string GetFileKey() { return "tvDays"; }

    std::string GetKindName() const override;
    std::string GetSelectedCaption() const override;
    bool AllowsEmpty() const override { return true; }
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
};

// ---------------------------------------------------------------------------------------
// Indicators (television and radio)

class TMURSubElemMediaInd : public TMURSubElem {
public:
    explicit TMURSubElemMediaInd(TMUZMediaInd* ind) : Ind(ind) {}
    std::string GetKey() const override;
    TMUZMediaInd* Ind; // the catalogue's
};

class TMURSubElemTVInd : public TMURSubElemMediaInd {
public:
    using TMURSubElemMediaInd::TMURSubElemMediaInd;
    std::unique_ptr<TQORObject> CreateCopy() const override;
};

// A sub-parameter of indicators of a catalogue: captions are the nick or the name.
class TMURSubParMediaInds : public TMURSubPar {
public:
    using TMURSubPar::TMURSubPar;
    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override;
    std::string GetItemCaptionEx(int index, bool expansion) const override;
    std::string GetItemCaption(int index) const override;
    std::string GetDefaultName() const override;
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override { return nullptr; }
    std::unique_ptr<TMURResElemBasic> CreateElemResElem(int index, bool expansion) override;

    TMUZMediaInd* GetInd(int index) const;

protected:
    virtual TMUZMediaIndList* Catalogue() const = 0;
    virtual const TMURResElemFactory::TIndFn& IndFn() const = 0;
    virtual std::unique_ptr<TMURSubElem> NewElem(TMUZMediaInd* ind) const = 0;
    // k = 1 + a random number below the catalogue size distinct indicators.
    void FillRandom();
};

class TMURSubParTVInds : public TMURSubParMediaInds {
public:
    using TMURSubParMediaInds::TMURSubParMediaInds;
    static std::unique_ptr<TMURSubParTVInds> CreateRandom(TMUBSurvey* survey, TMURParMulti* owner);

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override;
    TMUZMediaIndList* Catalogue() const override;
    const TMURResElemFactory::TIndFn& IndFn() const override;
    std::unique_ptr<TMURSubElem> NewElem(TMUZMediaInd* ind) const override;
};

class TMURParTVInds : public TMURParDefMediaInds {
    QOR_PAR_OBJECT(TMURParTVInds)
public:
    using TMURParDefMediaInds::TMURParDefMediaInds;
    static std::string GetFileKey() { return "tvInds"; }
    static bool IsAllowedIn(const TMURParList& list);

    TMUZMedia* Media() const override;
    std::string GetKindName() const override;
    std::string GetSelectedCaption() const override;
    std::unique_ptr<TMURSubPar> CreateSubPar(bool random) override;
};

// Registers the television and radio parameter classes.
void RegisterBroadcastParClasses();
