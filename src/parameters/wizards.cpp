#include "parameters/wizards.h"

#include "parameters/app_survey.h"
#include "parameters/par_list.h"

#include <set>

namespace {

TMURWizListFactory& Factory()
{
    static TMURWizListFactory factory;
    return factory;
}

} // namespace

TMURWiz::TMURWiz(TMUBSurvey* survey) : ParList_(std::make_unique<TMURParList>(survey, true)) {}

TMURWiz::~TMURWiz() = default;

bool TMURWiz::IsAvailableInContext(int context) const
{
    (void)context;
    return true;
}

void TMURWizList::CollectParams(TMURParList& list) const
{
    std::set<const TMURRWObjectClass*> seen;
    for (int i = 0; i < Count(); ++i) {
        const TMURParList& pars = GetItem(i)->ParList();
        for (int j = 0; j < pars.Count(); ++j) {
            const TMURPar* par = pars.GetPar(j);
            if (!seen.insert(&par->ClassType()).second)
                continue;
            std::unique_ptr<TMURPar> copy = CopyObject(*par);
            if (!copy)
                continue;
            // The copy lives in the survey's list: no link back into a wizard, which may be
            // deleted while the survey's prototypes stay.
            copy->Wizard = nullptr;
            copy->ParentPar = nullptr;
            list.AddPar(std::move(copy));
        }
    }
}

void TMURWizList::RemoveUnavailable(int context)
{
    for (int i = Count() - 1; i >= 0; --i)
        if (!GetItem(i)->IsAvailableInContext(context))
            Delete(i);
}

TMURWizListFactory SetWizListFactory(TMURWizListFactory factory)
{
    TMURWizListFactory old = std::move(Factory());
    Factory() = std::move(factory);
    return old;
}

std::unique_ptr<TMURWizList> CreateWizList(TMURSurvey& survey, const TMURWizFlags& wizards)
{
    std::unique_ptr<TMURWizList> list;
    if (Factory())
        list = Factory()(survey, wizards);
    return list ? std::move(list) : std::make_unique<TMURWizList>();
}
