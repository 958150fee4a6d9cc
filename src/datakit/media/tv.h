#pragma once
// The television module of a survey: the television stations with their station codes,
// arranged in TV modules, the four columns that describe each viewing record (station,
// minutes, day and quarter-hour), and the television indicators offered (datakit/media/
// tv_inds.h). Unlike the press and radio modules it adds no questions to the question tree.
#include "datakit/media/media_base.h"
#include "datakit/media/tv_inds.h"
#include "datakit/storage/recsets.h"

#include <cstdint>
#include <memory>
#include <string>

class TMUVScanner;

// A folder of television stations; children are TV modules and stations.
class TMUBTVModule : public TMUZMediaModule {
public:
    using TMUZMediaModule::TMUZMediaModule;
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // Reads the body of a "module" block (the scanner after "def module"): nested modules
    // and stations, "id" unique among the TV modules of the TV tree, "name", "nick", "info".
    void Read(TMUVScanner& scanner, const TQORTextPos& pos, TMUBTVModule* tvRoot);
};

class TMUBTVStation : public TMUZMediaObject {
public:
    using TMUZMediaObject::TMUZMediaObject;
    // Texts and the station code.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // Reads the body of a "station" block (the scanner after "def station").
    void Read(TMUVScanner& scanner, const TQORTextPos& pos, TMUBTVModule* tvRoot);

    // The value that stands for the station in the stations column; 0 when not given.
    std::int32_t Code = 0;
};

// Stations, owned.
class TMUBTVStationList : public TMUZDataObjectList {
public:
    // The station at the index; EQORException when the item is none.
    TMUBTVStation* GetItem(int index) const;
};

// ---------------------------------------------------------------------------------------
// The television module

class TMUBTV : public TMUZMedia {
public:
    // The catalogue and the TV root; no hook, regions or group lists.
    explicit TMUBTV(TMUBSurveyBase* survey);
    ~TMUBTV() override;

    // Reads the body of the "tv" section; the scanner stands after "def tv".
    void Read(TMUVScanner& scanner, const TQORTextPos& pos);

    TMUBTVModule* TVRoot() const;
    TMUBTVIndList* Indicators() const;

    // The columns of the viewing records; each null until its key is read.
    TMUBRecsetCol* MinutesCol() const { return MinutesCol_.get(); }
    TMUBRecsetCol* DaysCol() const { return DaysCol_.get(); }
    TMUBRecsetCol* QsCol() const { return QsCol_.get(); }
    TMUBRecsetCol* StationsCol() const { return StationsCol_.get(); }

private:
    std::unique_ptr<TMUBRecsetCol> MinutesCol_;
    std::unique_ptr<TMUBRecsetCol> DaysCol_;
    std::unique_ptr<TMUBRecsetCol> QsCol_;
    std::unique_ptr<TMUBRecsetCol> StationsCol_;
};
