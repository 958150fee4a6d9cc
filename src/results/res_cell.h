#pragma once
// The result cell as the elements see it while they serve it: its elements, the record set
// its analysis is based on (and that record set's position in the survey's list), its weight,
// its value, and the narrowing of record flags by one element.
#include "deflang/streams.h"
#include "framework/objects.h"
#include "results/res_elems.h"

#include <cstdint>

class TMUBRecset;
class TMURDataBasedOn;
class TMUZWeight;

class TMURRes : public TQORObject {
public:
    explicit TMURRes(TMUBSurvey* survey);

    // The cell's elements (references to the table's elements; not owned).
    TMURResElemList& Elems() { return Elems_; }

    // Sets the based-on choice and finds its record set's position in the survey's list.
    void SetDataBasedOn(TMURDataBasedOn* basedOn);
    TMURDataBasedOn* DataBasedOn() const { return DataBasedOn_; }
    // The record set the cell is computed on, and its position; null and -1 when none.
    TMUBRecset* Recset() const;
    int RecsetIndex() const { return RecsetIndex_; }

    // Whether records with missing values are left out of the cell (the statistics
    // parameter's "excludeSysMis"); off until the cell has a statistics parameter.
    virtual bool ExcludesMissing() const { return ExcludeSysMis; }

    // Narrows the record flags of the record set at the index by the element: nothing
    // unless its parameter restricts records; through the grid filter when the parameter
    // keeps no record masks; otherwise by the element's selected and missing flags (see the
    // .cpp). Every array must be as long as the record set has records (EQORException).
    void ApplyLayerElem(TDynByteArr& flags, TDynByteArr& missing, bool& removed, int recsetIndex,
                        TMURResElemList& context, TMURResElem& elem, TDynByteArr* base);

    TMUBSurvey* Survey() const { return Survey_; }
    TMUZWeight* Weight = nullptr;
    bool NotDefined = true;
    double Value = 0;
    bool ExcludeSysMis = false;

protected:
    // The grid filter over the context list for an element whose parameter keeps no record
    // masks (GridFilter, without the no-margins check).
    virtual void ApplyGridFilter(TDynByteArr& flags, TDynByteArr& missing, bool& removed,
                                 int recsetIndex, TMURResElemList& context, TDynByteArr* base);

private:
    TMUBSurvey* Survey_;
    TMURResElemList Elems_{false};
    TMURDataBasedOn* DataBasedOn_ = nullptr;
    int RecsetIndex_ = -1;
};
