#pragma once
// Running a wizard's steps and building the analysis from it. The steps (one parameter
// dialog per step) are run by a step runner: the windows implement it with the parameter
// dialogs; a scripted runner stands in for them where no user is at hand.
#include "deflang/messages.h"

#include <functional>
#include <string>
#include <vector>

class TMURPar;
class TMURRep;
class TMURRepElemAnalysis;
class TMURWiz;

// Outcomes of a run of the steps.
inline constexpr int MURWizCompleted = 1;
inline constexpr int MURWizCancelled = 2;
inline constexpr int MURWizBackFromFirst = 4;
inline constexpr int MURWizCompletedEarly = 5;

class IMURWizStepRunner {
public:
    virtual ~IMURWizStepRunner() = default;
    // Steps through the wizard's parameters (from the last step with resume) and answers the
    // outcome.
    virtual int RunWizardSteps(TMURWiz& wizard, bool resume) = 0;
};

// Whether the parameter gets a step: it is not hidden in the wizard and its class has one.
bool MURParHasWizardStep(const TMURPar& par);

// A runner that answers every step from a script. The wizard's list takes the wizard's
// record-set choice and weight, and every parameter the wizard's link and the list as its
// column list while the steps run. The parameters that get a step are walked in order; each
// step takes the next script entry: its definition body is read into the parameter (with the
// parameter's own reader) or its function edits the parameter, and its ending decides where
// to go (Back to the nearest earlier step, or out with outcome 4 from the first). A step
// without entry, or an entry with neither body nor function, leaves the parameter as it is.
// A step that ends with Cancel leaves its parameter untouched.
class TMURScriptedWizSteps : public IMURWizStepRunner {
public:
    enum class TEnd { Next, Back, Cancel, CompletedEarly };
    struct TStep {
        std::string Body = {};
        std::function<void(TMURPar&)> Edit = {};
        TEnd End = TEnd::Next;
    };

    TMURScriptedWizSteps() = default;
    explicit TMURScriptedWizSteps(std::vector<TStep> steps) : Steps(std::move(steps)) {}

    int RunWizardSteps(TMURWiz& wizard, bool resume) override;

    std::vector<TStep> Steps;
    // The parameters whose step was shown, in the order shown.
    std::vector<TMURPar*> Shown;
    // Messages of reading the bodies.
    TQORMsgList Messages{100, 100};

private:
    std::size_t Next_ = 0;
};

// Builds a new analysis from the wizard after a run of its steps with the outcome: nothing
// (null) unless the run completed (early or not). The wizard's parameters are prepared, a new
// analysis is appended under the report's root, built from the wizard and numbered; every
// table is laid out and calculated; unless the run completed early, the wizard's
// after-calculation step runs last.
TMURRepElemAnalysis* NewAnalysisFromWizard(TMURRep& report, TMURWiz& wizard, int outcome,
                                           int number);
