/*
 * Ties the cells of a result table to the press optimiser's parameters. The column and row
 * elements of a cell are gathered into one list, turned into a data info and pruned to the
 * elements that matter for its press indicator; a cell selector keeps that info and later tests
 * other cells against it. The "Limit" item goes the opposite way: from an element it finds the
 * optimisation parameter and asks it for a limit that fits the cell. RegisterOptResElems connects
 * both directions to the element factory and the limit text lookup.
 */
#include "results/opt_elems.h"

#include "parameters/par_list.h"
#include "results/gen_elems.h"
#include "results/press_elems.h"
#include "results/res_cell.h"
#include "results/res_cell_text.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace {

// The result elements of a list (references resolved), in order, each once.
void CollectTargets(const TQORObjectList* list, std::vector<TMURResElem*>& elems)
{
    // A null list adds nothing. Entries that are no result elements are skipped, and duplicates
    // are recognised by the address of the resolved element, not by equal content.
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        auto* elem = dynamic_cast<TMURResElem*>(list->Item(i));
        TMURResElem* target = elem ? GetTargetElem(elem) : nullptr;
        if (target && std::find(elems.begin(), elems.end(), target) == elems.end())
            elems.push_back(target);
    }
}

// A list that refers to the cell's column elements, then its row elements.
void FillCellList(TMURResElemList& list, const TQORObjectList* cols, const TQORObjectList* rows)
{
    // Both lists share one vector, so an element that stands in the columns and the rows is
    // referred to once, at its column position.
    std::vector<TMURResElem*> elems;
    CollectTargets(cols, elems);
    CollectTargets(rows, elems);
    for (TMURResElem* elem : elems)
        list.AddRef(elem);
}

// Compares the class objects themselves, so an indicator of a class derived from T does not count,
// as it would with dynamic_cast. A null indicator is of no kind.
template <class T>
bool IsIndKind(const TMUZPressInd* ind)
{
    return ind && &ind->GetClass() == &T::StaticClass();
}

// The static cast relies on FindResElem returning only elements of the class asked for; null
// passes through it unchanged.
TMURResPressInd* FindPressInd(const TMURResElemList& elems)
{
    return static_cast<TMURResPressInd*>(FindResElem(elems, TMURResPressInd::MetaClass()));
}

} // namespace

std::unique_ptr<TMURTableDataInfoMPOpt> CreateMPOptDataInfo(const TQORObjectList* first,
                                                             const TQORObjectList* second)
{
    TMURResElemList cell(false);
    FillCellList(cell, first, second);
    auto info = CreateDataInfoFromElems<TMURTableDataInfoMPOpt>(cell);
    PruneMPOptDataInfo(*info);
    return info;
}

// Without a press indicator element the info stays whole. If the element is there but holds no
// indicator, both kind tests are false, so optimiser, insertion and price elements go while waves,
// groups and variables stay.
void PruneMPOptDataInfo(TMURTableDataInfoMPOpt& info)
{
    TMURResElemList& elems = info.Elems();
    const TMURResPressInd* pressInd = FindPressInd(elems);
    if (!pressInd)
        return;
    const TMUZPressInd* ind = pressInd->Ind();
    const bool insertions = IsIndKind<TMUZPressInd_CPI>(ind) || IsIndKind<TMUZPressInd_COI>(ind) ||
                            IsIndKind<TMUZPressInd_NOI>(ind);
    const bool costs = IsIndKind<TMUZPressInd_CPPG>(ind) || IsIndKind<TMUZPressInd_CPPR>(ind) ||
                       IsIndKind<TMUZPressInd_CPPER>(ind) || IsIndKind<TMUZPressInd_CPMG>(ind) ||
                       IsIndKind<TMUZPressInd_CPMR>(ind) || IsIndKind<TMUZPressInd_CPMER>(ind) ||
                       IsIndKind<TMUZPressInd_CPI>(ind) || IsIndKind<TMUZPressInd_COI>(ind);
    // The two tests overlap. CPI counts as both, so it loses waves, groups and variables but keeps
    // prices; NOI counts only as an insertion kind and loses prices too; CPPG counts only as a
    // cost kind and keeps all of these.
    std::vector<const TMURResElemClass*> removed = {&TMURResElemOpt::MetaClass(),
                                                    &TMURResPressInserts::MetaClass()};
    if (insertions)
        removed.insert(removed.end(), {&TMURResWaves::MetaClass(), &TMURResGroup::MetaClass(),
                                       &TMURResVar::MetaClass(), &TMURResVarVal::MetaClass()});
    if (!costs)
        removed.push_back(&TMURResPressPrices::MetaClass());
    // Runs backwards so that a deletion shifts only elements already checked.
    for (int i = elems.Count() - 1; i >= 0; --i)
        for (const TMURResElemClass* cls : removed)
            if (IsResElemOfClass(elems.GetElem(i), *cls)) {
                elems.Delete(i);
                // Index i now names another element or lies past the end, so the remaining classes
                // must not be tested against it.
                break;
            }
}

// ---------------------------------------------------------------------------------------
// The parameters' view

TMURMPOptCellSelector::TMURMPOptCellSelector(std::unique_ptr<TMURTableDataInfoMPOpt> info)
    : Info_(info ? std::move(info) : std::make_unique<TMURTableDataInfoMPOpt>())
{
}

TMURMPOptCellSelector::~TMURMPOptCellSelector() = default;

std::unique_ptr<TQORObject> TMURMPOptCellSelector::CreateCopy() const
{
    CheckCopiedAsItsOwnClass(typeid(TMURMPOptCellSelector));
    // The constructor replaces a null info by a new one, so Info_ can be dereferenced here and in
    // the other methods. The copy gets a data info of its own.
    return std::make_unique<TMURMPOptCellSelector>(CopyObject(*Info_));
}

// The cell's list is built as in CreateMPOptDataInfo but is not pruned, so the pruned definition
// is compared with the full cell. The count is needed for the call and then dropped.
bool TMURMPOptCellSelector::MatchesCell(const TQORObjectList& cols, const TQORObjectList& rows)
{
    TMURResElemList cell(false);
    FillCellList(cell, &cols, &rows);
    int count = 0;
    return Info_->Matches(cell, count, true);
}

TMUZMediaInd* TMURMPOptCellSelector::GetPressIndicator() const
{
    const TMURResPressInd* ind = FindPressInd(Info_->Elems());
    return ind ? ind->Ind() : nullptr;
}

void TMURMPOptCellSelector::WriteDef(std::string& out, int indent) const { Info_->WriteDef(out, indent); }

void TMURMPOptCellSelector::ReadBody(TMUBSurvey* survey, TMUVScanner& scanner)
{
    ReadDataInfoElems(*Info_, survey, scanner);
}

void TMURMPOptCellSelector::RelinkToParList(const TMURParList& list)
{
    TMURResElemList& elems = Info_->Elems();
    for (int i = 0; i < elems.Count(); ++i) {
        TMURResElem* elem = elems.GetElem(i);
        // The stored GUID alone decides the new link, whatever parameter the element pointed to
        // before; an element with a null GUID ends up without one.
        elem->SetPar(IsNullGUID(elem->ParSubGUID) ? nullptr : list.FindMultiParBySubParGUID(elem->ParSubGUID));
    }
}

void TMURMPOptCellSelector::ForgetPar(const TMURPar& par) { MURForgetParInElems(Info_->Elems(), par); }

TMURTableDataInfoMPOpt* GetOptElemDataInfo(const TMUROptElem& elem)
{
    // Gives null for an element without a selector as well as for a selector of another class. The
    // info still belongs to the selector.
    auto* selector = dynamic_cast<TMURMPOptCellSelector*>(elem.Selector.get());
    return selector ? &selector->Info() : nullptr;
}

// ---------------------------------------------------------------------------------------
// The "Limit" item

namespace {

// The optimisation parameter of the element's parameter list (the element's own parameter
// when it belongs to no list); null when none.
TMURParDefOpt* FindOptPar(const TMURResElem& optElem)
{
    TMURPar* par = optElem.GetPar();
    TMURParDefOpt* optPar = nullptr;
    if (par && par->OwnerList)
        optPar = dynamic_cast<TMURParDefOpt*>(par->OwnerList->FindNthOfClass(TMURParDefOpt::MetaClass(), false, 0));
    // The element's own parameter is also tried when its list holds no optimisation parameter. The
    // cast turns a null parameter or one of another class into null.
    return optPar ? optPar : dynamic_cast<TMURParDefOpt*>(par);
}

} // namespace

bool ComputeOptLimit(TMURRes& cell)
{
    TMURResElem* opt = FindResElem(cell.Elems(), TMURResElemOpt::MetaClass());
    // Only index 1, the "Limit" item, is computed here; for other indexes the cell's value is left
    // untouched and false tells that it was not handled.
    if (!opt || opt->GetIndex() != 1)
        return false;
    TMURParDefOpt* optPar = FindOptPar(*opt);
    // The value is a flag, 1 when a limit fits the cell and 0 otherwise. A missing optimisation
    // parameter also counts as handled, with 0.
    cell.Value = optPar && optPar->FindLimit(cell.ColElems(), cell.RowElems()) ? 1.0 : 0.0;
    return true;
}

bool FindOptLimitText(const TMURResElem& optElem, const TQORObjectList& cols, const TQORObjectList& rows,
                      std::string& text)
{
    // The element may be a reference, and the parameter is taken from the element it stands for.
    // The text is changed only when a limit is found.
    TMURParDefOpt* optPar = FindOptPar(*GetTargetElem(const_cast<TMURResElem*>(&optElem)));
    const TMUROptElem* found = optPar ? optPar->FindLimit(cols, rows) : nullptr;
    if (!found)
        return false;
    text = found->GetText();
    return true;
}

// Has to run before the factory is asked for an optimiser selector or a limit text is looked up.
// Neither function captures anything, so they depend on no object's lifetime.
void RegisterOptResElems()
{
    GetResElemFactory().CreateOptSelector = [](TMUBSurvey*, const TQORObjectList* cols,
                                               const TQORObjectList* rows) {
        return std::unique_ptr<TMURCellSelector>(
            std::make_unique<TMURMPOptCellSelector>(CreateMPOptDataInfo(cols, rows)));
    };
    SetLimitTextLookup([](const TMURResElem& optElem, const TMURResElemList& cols,
                          const TMURResElemList& rows, std::string& text) {
        return FindOptLimitText(optElem, cols, rows, text);
    });
}
