#pragma once
// What the parameters know of the result elements they create for their items: an empty base
// class with the hook that stamps a sub-parameter's GUID, and a factory through which the
// parameters create the element classes of the result engine (a higher layer). The result
// library fills the factory in RegisterResultElements(); a call left unfilled creates nothing.
#include "datakit/media/quarter_hours.h"
#include "deflang/streams.h"
#include "framework/objects.h"
#include "framework/weekdays.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TMUBSurvey;
class TMURCellSelector;
class TMURGroup;
class TMURPar;
class TMURSubElemPressInd;
class TMURSubParInsertsPress;
class TMURSubParPrices;
class TMUZPressTitle;
class TMUZQuestion;
class TMUZResponse;
class TMUZResponseAxis;
class TMUZStat;
class TMUZWave;
class TMUZWaveList;
class TMUZMediaInd;
class TMUZMediaObject;
class TMURSubParInsertsRadio;

class TMURResElemBasic : public TQORObject {
public:
    // Stamps the GUID of the sub-parameter whose item the element stands for; nothing here.
    virtual void StampSubParGUID(const TGUID& guid) { (void)guid; }
    // The waves of a waves element (its own list); null for every other element.
    virtual const TMUZWaveList* GetSelectedWaves() const { return nullptr; }
};

// The creation calls of the element classes, one per class the parameters create; they are
// added here as the parameters that need them are built.
struct TMURResElemFactory {
    // A press title with a weekday set (bit 0 Monday).
    struct TPressTitleDays {
        TMUZPressTitle* Title = nullptr;
        TQORDaySet Days = 0;
    };
    using TPressTitleDaysArr = std::vector<TPressTitleDays>;

    // The titles element of a press-titles item (index -1, the parameter).
    std::function<std::unique_ptr<TMURResElemBasic>(TMURPar* par, const TPressTitleDaysArr& titles)>
        PressTitles;
    // The indicator element of a press-indicators item; refers to the selection.
    std::function<std::unique_ptr<TMURResElemBasic>(TMURPar* par, TMURSubElemPressInd* ind)> PressInd;
    // The plan element of a press insertion sub-parameter; refers to the plan.
    std::function<std::unique_ptr<TMURResElemBasic>(TMURPar* par, TMURSubParInsertsPress* plan)>
        PressInserts;
    // The price element of a price selection; refers to the selection.
    std::function<std::unique_ptr<TMURResElemBasic>(TMURPar* par, TMURSubParPrices* prices)>
        PressPrices;
    // The selector of an optimisation criterion for the cell with these column and row
    // elements (result elements; both null: an empty selector).
    std::function<std::unique_ptr<TMURCellSelector>(TMUBSurvey*, const TQORObjectList* cols,
                                                    const TQORObjectList* rows)>
        CreateOptSelector;
    // Television and radio: the stations element of a stations item (index -1, the parameter),
    // the quarter-hour, weekday (bit 0 Monday), place and source sets, and the indicator.
    using TStationsFn = std::function<std::unique_ptr<TMURResElemBasic>(
        TMURPar* par, const std::vector<TMUZMediaObject*>& stations)>;
    using TQuartersFn =
        std::function<std::unique_ptr<TMURResElemBasic>(TMURPar* par, const TMUZQuarterSet& quarters)>;
    using TMaskFn = std::function<std::unique_ptr<TMURResElemBasic>(TMURPar* par, std::uint8_t mask)>;
    using TIndFn = std::function<std::unique_ptr<TMURResElemBasic>(TMURPar* par, TMUZMediaInd* ind)>;
    TStationsFn TVStations;
    TQuartersFn TVQs;
    TMaskFn TVDays;
    TIndFn TVInd;
    TStationsFn RadioStations;
    TQuartersFn RadioQs;
    TMaskFn RadioDays;
    TMaskFn RadioPlaces;
    TMaskFn RadioSources;
    TIndFn RadioInd;
    // The plain element of a radio insertion sub-parameter.
    std::function<std::unique_ptr<TMURResElemBasic>(TMURPar* par, TMURSubParInsertsRadio* plan)>
        RadioInserts;
    // A wave selection of the waves in order (none without waves).
    std::function<std::unique_ptr<TMURResElemBasic>(TMUBSurvey*, const std::vector<TMUZWave*>& waves,
                                                    int index, TMURPar*)>
        CreateWaves;
    // A question (axis null) or an axis of a grid question as a heading.
    std::function<std::unique_ptr<TMURResElemBasic>(TMUBSurvey*, TMUZResponseAxis* axis,
                                                    TMUZQuestion* question, int index, TMURPar*)>
        CreateVar;
    // One response of the question (or of the axis).
    std::function<std::unique_ptr<TMURResElemBasic>(TMUBSurvey*, TMUZResponse* response,
                                                    TMUZResponseAxis* axis, TMUZQuestion* question,
                                                    int index, TMURPar*)>
        CreateVarVal;
    // One value of a response with a value list.
    std::function<std::unique_ptr<TMURResElemBasic>(TMUBSurvey*, bool firstCode, double code,
                                                    TMUZResponse* response, TMUZResponseAxis* axis,
                                                    TMUZQuestion* question, int index, TMURPar*)>
        CreateVarValCode;
    // A target group of the groups parameter (the group stays the parameter's).
    std::function<std::unique_ptr<TMURResElemBasic>(TMUBSurvey*, TMURGroup* group, int index,
                                                    TMURPar*)>
        CreateGroup;
    std::function<std::unique_ptr<TMURResElemBasic>(TMUBSurvey*, TMUZStat* statKind, int index,
                                                    TMURPar*)>
        CreateStat;
    std::function<std::unique_ptr<TMURResElemBasic>(TMUBSurvey*, std::uint8_t baseOpt, int index,
                                                    TMURPar*)>
        CreateBase;
    std::function<std::unique_ptr<TMURResElemBasic>(TMUBSurvey*)> CreateMargins;
    // An item of the optimisation parameter.
    std::function<std::unique_ptr<TMURResElemBasic>(TMUBSurvey*, int index, TMURPar*)> CreateOpt;
};

TMURResElemFactory& GetResElemFactory();
