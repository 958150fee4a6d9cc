#pragma once
// What the parameters know of the result elements they create for their items: an empty base
// class with the hook that stamps a sub-parameter's GUID, and a factory through which the
// parameters create the element classes of the result engine (a higher layer). The result
// library fills the factory in RegisterResultElements(); a call left unfilled creates nothing.
#include "deflang/streams.h"
#include "framework/objects.h"
#include "framework/weekdays.h"

#include <functional>
#include <memory>
#include <vector>

class TMURPar;
class TMURSubElemPressInd;
class TMURSubParInsertsPress;
class TMUZPressTitle;

class TMURResElemBasic : public TQORObject {
public:
    // Stamps the GUID of the sub-parameter whose item the element stands for; nothing here.
    virtual void StampSubParGUID(const TGUID& guid) { (void)guid; }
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
};

TMURResElemFactory& GetResElemFactory();
