#pragma once
// What the survey needs of the analysis wizards. The wizards themselves (one per wizard kind
// the survey info offers) belong to the reports library, which installs the factory of the
// wizard list at start-up (SetWizListFactory); without a factory a survey offers no wizard.
// Each wizard owns its prototype parameter list; the survey collects one prototype of every
// parameter class the wizards use and drops wizards and parameters its context does not offer.
#include "datakit/survey_info.h"
#include "framework/objects.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TMUBSurvey;
class TMURParList;
class TMURSurvey;

class TMURWiz : public TQORObject {
public:
    // An empty, owning prototype list for the survey.
    explicit TMURWiz(TMUBSurvey* survey);
    ~TMURWiz() override;

    // Whether the wizard is offered in the survey context; true here.
    virtual bool IsAvailableInContext(int context) const;

    TMURParList& ParList() const { return *ParList_; }

private:
    std::unique_ptr<TMURParList> ParList_;
};

// The wizards offered for a survey, in the order of the wizard kinds; owns them.
class TMURWizList : public TQORTypedList<TMURWiz> {
public:
    TMURWizList() : TQORTypedList<TMURWiz>(true) {}

    TMURWiz* GetItem(int index) const { return Item(index); }
    // Appends to the list a copy of the first parameter of each parameter class that any
    // wizard uses, in the order met; the copies belong to the list, not to a wizard.
    void CollectParams(TMURParList& list) const;
    // Deletes the wizards that are not offered in the context.
    void RemoveUnavailable(int context);
};

// The availability of each wizard kind, as the survey info holds it.
using TMURWizFlags = std::array<std::uint8_t, MUBWizardKindCount>;
// Builds the wizard list of a survey from the wizard availability of its survey info.
using TMURWizListFactory =
    std::function<std::unique_ptr<TMURWizList>(TMURSurvey& survey, const TMURWizFlags& wizards)>;
// Installs the factory (empty: none) and answers the one installed before.
TMURWizListFactory SetWizListFactory(TMURWizListFactory factory);
// The wizard list for the survey: the factory's, or an empty list without a factory.
std::unique_ptr<TMURWizList> CreateWizList(TMURSurvey& survey, const TMURWizFlags& wizards);
