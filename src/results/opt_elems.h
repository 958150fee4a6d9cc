#pragma once
// The result side of the media-plan optimisation criteria: the selector of the cell a
// criterion applies to (made from the cell's column and row elements, without the elements
// that do not identify a press-indicator cell), the adapter through which the parameters hold
// it, and the value of the optimisation parameter's "Limit" item.
#include "parameters/opt_criteria.h"
#include "results/selectors.h"

#include <memory>

class TMURRes;

// A selector from the elements of the first list, then those of the second that are not yet
// present (references resolved), pruned as below.
std::unique_ptr<TMURTableDataInfoMPOpt> CreateMPOptDataInfo(const TQORObjectList* first,
                                                             const TQORObjectList* second);
// When the selector holds a press indicator, removes (last to first) the elements that do
// not identify its cell: always optimisation items and insertion plans; for the insertion and
// cost-per-insertion indicators (noi, coi, cpi) also waves, target groups, questions and
// responses; and prices unless the indicator is a cost one (cppg, cppr, cpper, cpmg, cpmr,
// cpmer, cpi, coi).
void PruneMPOptDataInfo(TMURTableDataInfoMPOpt& info);

// The parameters' view of a criterion's selector.
class TMURMPOptCellSelector : public TMURCellSelector {
public:
    explicit TMURMPOptCellSelector(std::unique_ptr<TMURTableDataInfoMPOpt> info);
    ~TMURMPOptCellSelector() override;

    std::unique_ptr<TQORObject> CreateCopy() const override;
    bool MatchesCell(const TQORObjectList& cols, const TQORObjectList& rows) override;
    TMUZMediaInd* GetPressIndicator() const override;
    void WriteDef(std::string& out, int indent) const override;
    void ReadBody(TMUBSurvey* survey, TMUVScanner& scanner) override;
    void RelinkToParList(const TMURParList& list) override;
    void ForgetPar(const TMURPar& par) override;

    TMURTableDataInfoMPOpt& Info() const { return *Info_; }

private:
    std::unique_ptr<TMURTableDataInfoMPOpt> Info_;
};

// The selector of a criterion; null when it has none.
TMURTableDataInfoMPOpt* GetOptElemDataInfo(const TMUROptElem& elem);

// The "Limit" item of the optimisation parameter: when the cell's optimisation element is
// that item, the cell's Value becomes 1 when the parameter holds a criterion for the cell
// (its column and row elements) and 0 otherwise, and the answer is true (the cell needs no
// data). Any other cell is left alone: false.
bool ComputeOptLimit(TMURRes& cell);

// The text of the criterion the optimisation parameter of the element holds for the cell
// with these column and row elements; false when it holds none.
bool FindOptLimitText(const TMURResElem& optElem, const TQORObjectList& cols,
                      const TQORObjectList& rows, std::string& text);

// Fills the optimisation selector's call of the element factory and installs the cells'
// lookup of criterion texts.
void RegisterOptResElems();
