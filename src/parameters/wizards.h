#pragma once
// The analysis wizards as the survey sees them. A wizard owns the prototype parameters of one
// kind of analysis (the steps the user goes through, in order) and, once they are chosen,
// builds an analysis from copies of them. The concrete wizards belong to the reports library,
// which registers their classes by wizard kind identifier (GetWizardKinds) and installs the
// factory of the wizard list at start-up (SetWizListFactory); without a factory a survey
// offers no wizard. The survey collects one prototype of every parameter class the wizards use
// and drops wizards and parameters its context does not offer.
#include "datakit/survey_info.h"
#include "framework/objects.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMUBSurvey;
class TMURDataBasedOn;
class TMURPar;
class TMURParList;
class TMURRepElemAnalysis;
class TMURSurvey;
class TMURWiz;
class TMUZWeight;

// What an analysis needs of the wizard that builds it: the prepared parameter list, and the
// step that creates the tables and places the parameters in them.
class IMURRepWizard {
public:
    virtual ~IMURRepWizard() = default;
    virtual TMURParList& ParList() = 0;
    virtual void BuildAnalysis(TMURRepElemAnalysis& analysis) = 0;
};

// The metaclass of the wizards: the virtual constructor and the answers asked of a class
// without an instance. A class without a constructor is abstract (never put into a list).
class TMURWizClass : public TQORClass {
public:
    using TConstruct = std::function<std::unique_ptr<TMURWiz>(TMURSurvey& survey)>;

    // modeOne: offered in survey mode 1 as well as 0; severalWaves: needs several waves.
    TMURWizClass(std::string name, const TQORClass* parent, TConstruct construct, bool modeOne,
                 bool severalWaves);

    // A new wizard of the class with its parameters; null for an abstract class.
    std::unique_ptr<TMURWiz> Create(TMURSurvey& survey) const;
    // An instance of the class without parameters (for copies); null for an abstract class.
    std::unique_ptr<TMURWiz> CreateEmpty(TMURSurvey& survey) const;
    bool IsAbstract() const { return !Construct_; }
    // Survey mode 0, and mode 1 for the classes that say so.
    virtual bool IsAvailableInContext(int mode) const;
    virtual bool NeedsSeveralWaves() const;

private:
    TConstruct Construct_;
    bool ModeOne_;
    bool SeveralWaves_;
};

// Declares the metaclass of a wizard class; define it with QOR_WIZ_OBJECT_IMPL (concrete) or
// QOR_WIZ_ABSTRACT_IMPL.
#define QOR_WIZ_OBJECT(T)                                                                      \
public:                                                                                        \
    static const TMURWizClass& MetaClass();                                                    \
    const TMURWizClass& WizClass() const override { return MetaClass(); }

#define QOR_WIZ_OBJECT_IMPL(T, Parent, ModeOne, SeveralWaves)                                  \
    const TMURWizClass& T::MetaClass()                                                         \
    {                                                                                          \
        static const TMURWizClass cls(                                                         \
            #T, &Parent::MetaClass(),                                                          \
            [](TMURSurvey& survey) { return std::unique_ptr<TMURWiz>(std::make_unique<T>(&survey)); }, \
            ModeOne, SeveralWaves);                                                            \
        return cls;                                                                            \
    }

#define QOR_WIZ_ABSTRACT_IMPL(T, Parent)                                                       \
    const TMURWizClass& T::MetaClass()                                                         \
    {                                                                                          \
        static const TMURWizClass cls(#T, &Parent::MetaClass(), {}, false, false);             \
        return cls;                                                                            \
    }

class TMURWiz : public TQORObject, public IMURRepWizard {
public:
    // An empty, owning prototype list for the survey. The class's parameters are added by
    // AfterConstruction, which the metaclass calls right after construction.
    explicit TMURWiz(TMUBSurvey* survey);
    ~TMURWiz() override;

    static const TMURWizClass& MetaClass();
    virtual const TMURWizClass& WizClass() const;

    // A wizard of the same class with the record-set choice, the weight and copies of the
    // parameters.
    std::unique_ptr<TQORObject> CreateCopy() const override;

    // Adds the wizard's parameters, in step order; nothing here.
    virtual void AfterConstruction();
    // One target-group parameter.
    virtual void AddGroupsParams();
    // One target-group parameter in complex mode.
    virtual void AddMultiGroupsParam();
    // Two target-group parameters; answers the second.
    virtual TMURPar* AddTwoGroupsParams();
    // A waves parameter, only when the survey has several waves.
    virtual void AddWavesParam();
    // The translated caption of the wizard's group; empty here.
    virtual std::string GetGroupCaption() const;
    // The translated description; empty here.
    virtual std::string GetDescription() const;
    virtual int GetImageIndex() const;
    // Creates the analysis's tables and places its parameters; nothing here.
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override;
    // Runs once after the analysis's first calculation; nothing here.
    virtual void AfterCalculate(TMURRepElemAnalysis& analysis);
    // The name as a bilingual literal; empty here.
    virtual std::string GetNameText() const;
    // Whether the wizard is offered in the survey context: its class's answer.
    virtual bool IsAvailableInContext(int context) const;

    // The translated name.
    std::string GetName() const;

    // Merges the second target-group parameter of the list (any descendant class) into the
    // first: the groups of both, in order, in the first parameter; the second removed. The
    // first goes into complex mode when either was in it or when it no longer fits the
    // simple pane. Nothing without two target-group parameters.
    static void MergeGroupsParams(TMURParList& list);

    TMURParList& ParList() override { return *ParList_; }
    TMURParList& ParList() const { return *ParList_; }
    // The survey the wizard belongs to (null when it is no application survey).
    TMURSurvey* Survey() const;

    // Chosen when a new analysis starts: the record set the analysis is based on, whether
    // question panes drop questions without data in it, and the weight.
    TMURDataBasedOn* DataBasedOn = nullptr;
    bool RestrictQuestions = false;
    TMUZWeight* Weight = nullptr;

protected:
    // Appends a parameter to the prototype list. (A parameter's wizard link is set only while
    // its step runs.)
    TMURPar* AddWizPar(std::unique_ptr<TMURPar> par);

private:
    TMUBSurvey* Survey_;
    std::unique_ptr<TMURParList> ParList_;
};

// The wizards offered for a survey, in the order of the wizard kinds; owns them.
class TMURWizList : public TQORTypedList<TMURWiz> {
public:
    TMURWizList() : TQORTypedList<TMURWiz>(true) {}

    // The list of the survey's wizards: the television kinds when the survey has television,
    // then radio, then press (in the order of its analyses: readership and ranking, group
    // comparisons, structures, coreadership, waves, then the media-plan kinds), then the
    // general kinds, with the complex-questions kind last and only when the survey has a grid
    // question. A kind is taken when its availability byte is set, its class is registered,
    // and its class needs no several waves or the survey has them. EQORException "No valid
    // wizards." when none is taken.
    static std::unique_ptr<TMURWizList> Create(TMURSurvey& survey,
                                               const std::array<std::uint8_t, MUBWizardKindCount>& wizards);

    TMURWiz* GetItem(int index) const { return Item(index); }
    // Appends to the list a copy of the first parameter of each parameter class that any
    // wizard uses, in the order met; the copies belong to the list, not to a wizard.
    void CollectParams(TMURParList& list) const;
    // Deletes the wizards that are not offered in the context.
    void RemoveUnavailable(int context);
};

// The kind entries in the order the list considers them (for the survey's modules).
std::vector<int> MURWizardKindOrder(bool tv, bool radio, bool press);

// The class of each wizard kind, by the kind's identifier: RegisterWizardClass replaces an
// earlier class of the kind (null: none); FindWizardClass answers null for a kind without
// a class.
void RegisterWizardClass(const std::string& kindID, const TMURWizClass* cls);
const TMURWizClass* FindWizardClass(const std::string& kindID);

// The availability of each wizard kind, as the survey info holds it.
using TMURWizFlags = std::array<std::uint8_t, MUBWizardKindCount>;
// Builds the wizard list of a survey from the wizard availability of its survey info.
using TMURWizListFactory =
    std::function<std::unique_ptr<TMURWizList>(TMURSurvey& survey, const TMURWizFlags& wizards)>;
// Installs the factory (empty: none) and answers the one installed before.
TMURWizListFactory SetWizListFactory(TMURWizListFactory factory);
// The wizard list for the survey: the factory's, or an empty list without a factory.
std::unique_ptr<TMURWizList> CreateWizList(TMURSurvey& survey, const TMURWizFlags& wizards);

// The message of a survey without a wizard to offer (bilingual).
extern const char* const SMURWiz_NoValidWizards;
