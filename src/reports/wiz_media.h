#pragma once
// What the wizard groups share beyond the placement tables: the making of their questions and
// statistics parameters, the steps several groups take alike (a sort after the first
// calculation, two or more target groups), and the radio and television wizards' common
// shapes, written once over the parameter classes of the medium.
#include "reports/wizards.h"

#include <memory>
#include <string>
#include <vector>

class TMURPar;
class TMURParClass;
class TMURParStats;
class TMURSurvey;
class TMUZStatClass;

// Shorthands for the placement tables, and the parameter classes every group places (set
// before main starts: read them at run time, not from another file's static initialiser).
namespace MURWiz {
using P = TMURWizPlacement;
inline constexpr TMURWizDim Layer = TMURWizDim::Layer;
inline constexpr TMURWizDim Col = TMURWizDim::Col;
inline constexpr TMURWizDim Row = TMURWizDim::Row;
extern const TMURParClass* const Waves;
extern const TMURParClass* const Groups;
extern const TMURParClass* const Questions;
extern const TMURParClass* const Stats;
} // namespace MURWiz

// A new questions parameter for a wizard step (hint and qualifier bilingual, may be empty).
std::unique_ptr<TMURPar> MURWizNewQuestionsPar(TMURSurvey* survey, const std::string& hint = {},
                                               const std::string& qualifier = {});
// A new statistics parameter with the statistics of the classes, in order, no margins.
std::unique_ptr<TMURParStats> MURWizNewStatsPar(TMURSurvey* survey,
                                                const std::vector<const TMUZStatClass*>& classes);
// Merges the analysis's second target-group parameter into the first (TMURWiz::MergeGroupsParams).
void MURWizMergeGroups(TMURRepElemAnalysis& analysis);

// The sort step once after the first calculation.
template <class Base, TMURWizSort Sort>
class TMURWizSorted : public Base {
public:
    using Base::Base;
    void AfterCalculate(TMURRepElemAnalysis& analysis) override { MURWizSortStep(analysis, Sort); }
};

// Two target-group parameters, merged into one before the wizard's table is built.
template <class Base>
class TMURWizTwoGroups : public Base {
public:
    using Base::Base;
    void AddGroupsParams() override { this->AddTwoGroupsParams(); }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override
    {
        MURWizMergeGroups(analysis);
        Base::BuildAnalysis(analysis);
    }
};

// One target-group parameter in complex mode, for two or more groups.
template <class Base>
class TMURWizManyGroups : public Base {
public:
    using Base::Base;
    void AddGroupsParams() override { this->AddMultiGroupsParam(); }
};

// ---------------------------------------------------------------------------------------
// Radio and television

// The parameters a broadcast wizard adds and places: the shared ones and the medium's own.
enum class TMURWizBcPar { Waves, Groups, Questions, Stats, Stations, Inds, Days, Qs, Places, Sources, Inserts };

// The medium's own parameter classes; null where the medium has none.
struct TMURWizBcKinds {
    const TMURParClass *Stations = nullptr, *Inds = nullptr, *Days = nullptr, *Qs = nullptr;
    const TMURParClass *Places = nullptr, *Sources = nullptr, *Inserts = nullptr;
};

struct TMURWizBcPlacement {
    TMURWizDim Dim;
    TMURWizBcPar Par;
};

// One broadcast wizard's parameters after the waves and target groups, in step order, its
// one media-indicator statistic (null: the class's AddStatsParam adds the statistics
// parameter), and the placements of its one table.
struct TMURWizBcLayout {
    std::vector<TMURWizBcPar> Pars;
    const TMUZStatClass& (*Stat)() = nullptr;
    std::vector<TMURWizBcPlacement> Placements;
};

// The layouts the radio and television wizards are made of.
extern const TMURWizBcLayout MURWizBc1D;        // stations x indicators, the layer statistic
extern const TMURWizBcLayout MURWizBcCmpGroups; // stations x target groups
extern const TMURWizBcLayout MURWizBcStructure; // questions x stations
extern const TMURWizBcLayout MURWizBcCmpWaves;  // stations x waves
extern const TMURWizBcLayout MURWizBcPairs;     // stations x stations
// Stations x one parameter of the medium, with the row or the layer statistic.
extern const TMURWizBcLayout MURWizBcDaysRow;
extern const TMURWizBcLayout MURWizBcDaysLayer;
extern const TMURWizBcLayout MURWizBcQsRow;
extern const TMURWizBcLayout MURWizBcQsLayer;
extern const TMURWizBcLayout MURWizBcPlaces;
extern const TMURWizBcLayout MURWizBcSources;
// The radio media plan: stations x insertions, days and quarter-hours in the layers.
extern const TMURWizBcLayout MURWizBcMediaPlan;
// Stations in the rows after the quarter-hours, days in the columns.
extern const TMURWizBcLayout MURWizBcDaysQs;

// What the radio and television group bases share: their statistics parameter holds one
// media-indicator statistic and gets no step of its own. No wizard class of its own.
class TMURWizBroadcast : public TMURWiz {
public:
    using TMURWiz::TMURWiz;
    // The medium's parameter classes.
    virtual const TMURWizBcKinds& Kinds() const = 0;

protected:
    // The parameters of the classes, in order.
    void AddMediaPars(const std::vector<const TMURParClass*>& classes);
    // The statistics parameter with the one statistic, hidden in the wizard.
    TMURPar* AddMediaStatsPar(const TMUZStatClass& stat);
    // The statistics parameter of a layout without a statistic; nothing here.
    virtual void AddStatsParam() {}
    // Waves, target groups, the layout's parameters, then its statistics parameter.
    void AddLayoutPars(const TMURWizBcLayout& layout);
    // The one table with the layout's placements.
    void BuildLayoutTable(TMURRepElemAnalysis& analysis, const TMURWizBcLayout& layout) const;

private:
    const TMURParClass* ParClass(TMURWizBcPar par) const;
};

// A broadcast wizard of the group base made of the layout.
template <class Group, const TMURWizBcLayout& Layout>
class TMURWizBcShape : public Group {
public:
    using Group::Group;
    void AfterConstruction() override { this->AddLayoutPars(Layout); }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override { this->BuildLayoutTable(analysis, Layout); }
};
