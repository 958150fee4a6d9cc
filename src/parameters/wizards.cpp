/*
 * Keeps a registry of wizard classes by kind and builds from it the wizards that suit a survey.
 * Classes have to be registered before a list is made, because TMURWizList::Create skips a kind
 * without one. A wizard is built in two steps, the object first and its AfterConstruction hook
 * second, and holds its parameters in a list of its own. CollectParams copies one parameter of
 * each class into a list that does not depend on the wizards. CreateWizList goes through a
 * replaceable factory, so its callers are not tied to one way of making the list.
 */
#include "parameters/wizards.h"

#include "datakit/question_tree.h"
#include "datakit/waves.h"
#include "framework/lang.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/target_groups.h"
#include "parameters/waves_par.h"

#include <map>
#include <set>

const char* const SMURWiz_NoValidWizards = "<PLK>Brak dopuszczalnych kreatorów.<ENU>No valid wizards.";

namespace {

// A local static is built on first use, so the factory can be set even while other global objects
// are still being initialised.
TMURWizListFactory& Factory()
{
    static TMURWizListFactory factory;
    return factory;
}

// Built on first use, like the factory. The map holds plain pointers, so a registered class must
// live as long as its entry.
std::map<std::string, const TMURWizClass*>& WizardClasses()
{
    static std::map<std::string, const TMURWizClass*> classes;
    return classes;
}

bool HasGridQuestion(TMURSurvey& survey)
{
    if (!survey.Data())
        return false;
    TQORObjectList grids(false);
    TMUZData::CollectGridQuestions(grids, &survey.Data()->Root());
    return grids.Count() > 0;
}

// The kind entry of complex questions: considered last, and only with a grid question.
constexpr int ComplexKind = 5;

} // namespace

// ---------------------------------------------------------------------------------------
// Metaclass

TMURWizClass::TMURWizClass(std::string name, const TQORClass* parent, TConstruct construct,
                           bool modeOne, bool severalWaves)
    : TQORClass(std::move(name), parent), Construct_(std::move(construct)), ModeOne_(modeOne),
      SeveralWaves_(severalWaves)
{
}

// AfterConstruction runs once the object is complete, so the call reaches the derived class's
// override, which a call from the base constructor would not. CreateCopy uses CreateEmpty instead,
// as it brings its own parameter list.
std::unique_ptr<TMURWiz> TMURWizClass::Create(TMURSurvey& survey) const
{
    std::unique_ptr<TMURWiz> wiz = CreateEmpty(survey);
    if (wiz)
        wiz->AfterConstruction();
    return wiz;
}

std::unique_ptr<TMURWiz> TMURWizClass::CreateEmpty(TMURSurvey& survey) const
{
    return Construct_ ? Construct_(survey) : nullptr;
}

// Mode 0 admits every class, mode 1 only those made with the modeOne flag, and any other mode
// none.
bool TMURWizClass::IsAvailableInContext(int mode) const { return mode == 0 || (ModeOne_ && mode == 1); }

bool TMURWizClass::NeedsSeveralWaves() const { return SeveralWaves_; }

// ---------------------------------------------------------------------------------------
// Wizard

TMURWiz::TMURWiz(TMUBSurvey* survey)
    : Survey_(survey), ParList_(std::make_unique<TMURParList>(survey, true))
{
}

TMURWiz::~TMURWiz() = default;

const TMURWizClass& TMURWiz::MetaClass()
{
    // The base class has no construct function, so CreateEmpty gives null for it. A derived wizard
    // must return its own class from WizClass, or CreateCopy throws.
    static const TMURWizClass cls("TMURWiz", nullptr, {}, false, false);
    return cls;
}

const TMURWizClass& TMURWiz::WizClass() const { return MetaClass(); }

std::unique_ptr<TQORObject> TMURWiz::CreateCopy() const
{
    TMURSurvey* survey = Survey();
    std::unique_ptr<TMURWiz> copy = survey ? WizClass().CreateEmpty(*survey) : nullptr;
    if (!copy)
        throw EQORCopyOfDerivedClass(ObjectClassName(*this));
    copy->DataBasedOn = DataBasedOn;
    copy->Weight = Weight;
    copy->RestrictQuestions = RestrictQuestions;
    // Replaces the list made by the constructor with a copy, so that the two wizards do not share
    // parameters.
    copy->ParList_ = ParList_->CreateListCopy();
    return copy;
}

void TMURWiz::AfterConstruction() {}

void TMURWiz::AddGroupsParams() { AddWizPar(std::make_unique<TMURParGroups>(Survey_)); }

// AddWizPar returns the parameter it has just handed to the list, which lets the mode be set after
// ownership has passed.
void TMURWiz::AddMultiGroupsParam()
{
    AddWizPar(std::make_unique<TMURParGroups>(Survey_))->SetComplexMode(1);
}

TMURPar* TMURWiz::AddTwoGroupsParams()
{
    AddWizPar(std::make_unique<TMURParGroups>(Survey_));
    return AddWizPar(std::make_unique<TMURParGroups>(Survey_));
}

void TMURWiz::AddWavesParam()
{
    // With a single wave there is nothing to select, so no parameter is added.
    if (Survey_ && Survey_->WaveList() && Survey_->WaveList()->Count() > 1)
        AddWizPar(std::make_unique<TMURParWaves>(Survey_));
}

std::string TMURWiz::GetGroupCaption() const { return {}; }
std::string TMURWiz::GetDescription() const { return {}; }
int TMURWiz::GetImageIndex() const { return -1; }
void TMURWiz::BuildAnalysis(TMURRepElemAnalysis& analysis) { (void)analysis; }
void TMURWiz::AfterCalculate(TMURRepElemAnalysis& analysis) { (void)analysis; }
std::string TMURWiz::GetNameText() const { return {}; }

bool TMURWiz::IsAvailableInContext(int context) const { return WizClass().IsAvailableInContext(context); }

std::string TMURWiz::GetName() const { return Tr(GetNameText()); }

TMURSurvey* TMURWiz::Survey() const { return dynamic_cast<TMURSurvey*>(Survey_); }

TMURPar* TMURWiz::AddWizPar(std::unique_ptr<TMURPar> par)
{
    return ParList_->AddPar(std::move(par));
}

void TMURWiz::MergeGroupsParams(TMURParList& list)
{
    TMURParGroups* first = nullptr;
    TMURParGroups* second = nullptr;
    // Stops at the second groups parameter; any further ones stay as they are.
    for (int i = 0; i < list.Count() && !second; ++i)
        if (auto* groups = dynamic_cast<TMURParGroups*>(list.GetPar(i)))
            (first ? second : first) = groups;
    if (!first || !second)
        return;
    TMURSubParList& into = first->SubPars();
    TMURSubParList& from = second->SubPars();
    if (into.Count() == 0)
        into.AddNew(first->CreateSubPar(false));
    // Makes sure that at least two groups result. One group and an empty second parameter give 1 +
    // 1 = 2, the added one being a default group; three groups and an empty second parameter stay
    // at three.
    if (!(into.Count() >= 2 && from.Count() == 0)) {
        if (from.Count() == 0)
            from.AddNew(second->CreateSubPar(false));
        while (from.Count() > 0) {
            std::unique_ptr<TQORObject> item = from.Extract(0);
            auto* group = static_cast<TMURSubPar*>(item.get());
            // The group must point to its new parameter before the second one is freed below.
            group->Owner = first;
            into.Add(std::move(item));
        }
    }
    // Has to be read now, because RemoveAndFree destroys the second parameter.
    const bool wasComplex = first->GetComplexMode() != 0 || second->GetComplexMode() != 0;
    from.Clear();
    list.RemoveAndFree(second);
    if (wasComplex || !first->IsSimple())
        first->SetComplexMode(1);
    list.NotifyParListChanged();
}

// ---------------------------------------------------------------------------------------
// Wizard list

std::vector<int> MURWizardKindOrder(bool tv, bool radio, bool press)
{
    // The order here is the order of the wizards in the list: those for the survey's media first,
    // the general ones after them. Each number is used unchecked as an index into the flags and
    // the kinds table, so it must stay below the size of both.
    std::vector<int> order;
    if (tv)
        for (int i = 31; i <= 41; ++i)
            order.push_back(i);
    if (radio)
        for (int i = 7; i <= 19; ++i)
            order.push_back(i);
    // Deliberately not in numeric order; sorting these would rearrange the wizards.
    if (press)
        order.insert(order.end(), {20, 21, 22, 23, 26, 27, 25, 24, 28, 29, 30});
    order.insert(order.end(), {0, 1, 2, 3, 6, 4, ComplexKind});
    return order;
}

std::unique_ptr<TMURWizList> TMURWizList::Create(TMURSurvey& survey,
                                                 const std::array<std::uint8_t, MUBWizardKindCount>& wizards)
{
    const bool severalWaves = survey.WaveList() && survey.WaveList()->Count() > 1;
    auto list = std::make_unique<TMURWizList>();
    const auto& kinds = GetWizardKinds();
    for (const int kind : MURWizardKindOrder(survey.TV() != nullptr, survey.Radio() != nullptr,
                                             survey.Press() != nullptr)) {
        const auto k = static_cast<std::size_t>(kind);
        if (!wizards[k])
            continue;
        const TMURWizClass* cls = FindWizardClass(kinds[k].ID);
        if (!cls || (cls->NeedsSeveralWaves() && !severalWaves))
            continue;
        // Comes after the cheaper tests, since it searches the question tree, and runs for this
        // one kind only.
        if (kind == ComplexKind && !HasGridQuestion(survey))
            continue;
        if (std::unique_ptr<TMURWiz> wiz = cls->Create(survey))
            list->AddNew(std::move(wiz));
    }
    // An empty result is an error here, whereas CreateWizList may return an empty list.
    if (list->Count() == 0)
        throw EQORException(SMURWiz_NoValidWizards);
    return list;
}

void TMURWizList::CollectParams(TMURParList& list) const
{
    list.Clear();
    std::set<const TMURRWObjectClass*> seen;
    for (int i = 0; i < Count(); ++i) {
        const TMURParList& pars = GetItem(i)->ParList();
        for (int j = 0; j < pars.Count(); ++j) {
            const TMURPar* par = pars.GetPar(j);
            // Parameters are told apart by class alone, so the first one met in wizard order is
            // copied and later ones are passed over. A wizard with two groups parameters
            // contributes one.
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
    // Runs backwards, so that a deletion does not shift the items still to be checked.
    for (int i = Count() - 1; i >= 0; --i)
        if (!GetItem(i)->IsAvailableInContext(context))
            Delete(i);
}

// Registering a kind again replaces its class, and a null class removes the entry.
void RegisterWizardClass(const std::string& kindID, const TMURWizClass* cls)
{
    if (cls)
        WizardClasses()[kindID] = cls;
    else
        WizardClasses().erase(kindID);
}

const TMURWizClass* FindWizardClass(const std::string& kindID)
{
    const auto it = WizardClasses().find(kindID);
    return it == WizardClasses().end() ? nullptr : it->second;
}

// Returns the previous factory, so that a caller can put it back later.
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
    // Without a factory, or when it returns null, the caller gets an empty list, so the result
    // need not be tested for null.
    return list ? std::move(list) : std::make_unique<TMURWizList>();
}
