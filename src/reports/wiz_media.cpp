/*
 * Supplies the parameter factories shared by the wizards and describes radio and television tables
 * as data. A layout names the parameters to ask for, the statistic and the table positions, using
 * symbolic kinds instead of parameter classes. AddLayoutPars turns a layout into wizard parameters
 * and BuildLayoutTable turns its placements into a table, so both need the same layout. ParClass
 * resolves the symbols through Kinds(), which lets one layout serve different media.
 */
#include "reports/wiz_media.h"

#include "datakit/stat_kinds.h"
#include "parameters/app_survey.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "parameters/target_groups.h"
#include "parameters/waves_par.h"
#include "reports/rep_analysis.h"

namespace MURWiz {
// These pointers act as identities: AddMediaPars recognises questions by comparing addresses, so a
// class must be referred to by its one meta class object.
const TMURParClass* const Waves = &TMURParWaves::MetaClass();
const TMURParClass* const Groups = &TMURParGroups::MetaClass();
const TMURParClass* const Questions = &TMURParDefQuestions::MetaClass();
const TMURParClass* const Stats = &TMURParStats::MetaClass();
} // namespace MURWiz

std::unique_ptr<TMURPar> MURWizNewQuestionsPar(TMURSurvey* survey, const std::string& hint,
                                               const std::string& qualifier)
{
    // The local prototype serves only to call CreateWithHint; the returned parameter is a separate
    // object owned by the caller.
    TMURParDefQuestions prototype(survey);
    return prototype.CreateWithHint(hint, qualifier);
}

std::unique_ptr<TMURParStats> MURWizNewStatsPar(TMURSurvey* survey,
                                                const std::vector<const TMUZStatClass*>& classes)
{
    auto stats = std::make_unique<TMURParStats>(survey);
    stats->AddStatsOfClasses(classes);
    return stats;
}

void MURWizMergeGroups(TMURRepElemAnalysis& analysis) { TMURWiz::MergeGroupsParams(analysis.ParList()); }

// ---------------------------------------------------------------------------------------
// Radio and television

namespace {

using B = TMURWizBcPar;
using MURWiz::Col;
using MURWiz::Layer;
using MURWiz::Row;

// Holds the address of the Class function, not its result. The statistic class is therefore
// fetched when AddLayoutPars runs, not during static initialisation.
const auto IndLayer = &TMUZStatMediaIndLayer::Class;
const auto IndCol = &TMUZStatMediaIndCol::Class;
const auto IndRow = &TMUZStatMediaIndRow::Class;

// Stations in the rows, the parameter in the columns, everything else in the layers.
TMURWizBcLayout ByColumn(TMURWizBcPar par, const TMUZStatClass& (*stat)())
{
    // ByColumn(B::Days, IndRow) asks for stations, days and indicators, then puts days in the
    // columns and stations in the rows. Waves, groups and statistics are placed but absent from
    // the first list, because AddLayoutPars adds them itself.
    return {{B::Stations, par, B::Inds},
            stat,
            {{Layer, B::Waves}, {Layer, B::Groups}, {Layer, B::Stats}, {Layer, B::Inds}, {Col, par}, {Row, B::Stations}}};
}

} // namespace

const TMURWizBcLayout MURWizBc1D{
    {B::Stations, B::Inds}, IndLayer, {{Layer, B::Waves}, {Layer, B::Groups}, {Layer, B::Stats}, {Col, B::Inds}, {Row, B::Stations}}};
// Groups form the columns here. BuildLayoutTable does not merge group parameters;
// MURWizMergeGroups is a separate call.
const TMURWizBcLayout MURWizBcCmpGroups{
    {B::Stations, B::Inds}, IndCol, {{Layer, B::Waves}, {Layer, B::Stats}, {Layer, B::Inds}, {Col, B::Groups}, {Row, B::Stations}}};
// The null statistic makes AddLayoutPars call AddStatsParam instead of adding one fixed statistic.
const TMURWizBcLayout MURWizBcStructure{
    {B::Stations, B::Questions, B::Inds},
    nullptr,
    {{Layer, B::Waves}, {Layer, B::Groups}, {Layer, B::Stats}, {Layer, B::Inds}, {Col, B::Stations}, {Row, B::Questions}}};
const TMURWizBcLayout MURWizBcCmpWaves{
    {B::Stations, B::Inds}, IndCol, {{Layer, B::Groups}, {Layer, B::Stats}, {Layer, B::Inds}, {Col, B::Waves}, {Row, B::Stations}}};
// The one stations parameter crosses itself: every cell is a pair of stations.
const TMURWizBcLayout MURWizBcPairs{
    {B::Stations, B::Inds},
    IndRow,
    {{Layer, B::Waves}, {Layer, B::Groups}, {Layer, B::Stats}, {Layer, B::Inds}, {Col, B::Stations}, {Row, B::Stations}}};
// The row and layer variants ask for the same parameters and share their placements, differing
// only in the statistic class.
const TMURWizBcLayout MURWizBcDaysRow = ByColumn(B::Days, IndRow);
const TMURWizBcLayout MURWizBcDaysLayer = ByColumn(B::Days, IndLayer);
const TMURWizBcLayout MURWizBcQsRow = ByColumn(B::Qs, IndRow);
const TMURWizBcLayout MURWizBcQsLayer = ByColumn(B::Qs, IndLayer);
const TMURWizBcLayout MURWizBcPlaces = ByColumn(B::Places, IndRow);
const TMURWizBcLayout MURWizBcSources = ByColumn(B::Sources, IndRow);
// The insertions parameter gets no step: its class is not editable.
const TMURWizBcLayout MURWizBcMediaPlan{{B::Stations, B::Days, B::Qs, B::Inserts, B::Inds},
                                        IndRow,
                                        {{Layer, B::Waves},
                                         {Layer, B::Groups},
                                         {Layer, B::Stats},
                                         {Layer, B::Inds},
                                         {Layer, B::Days},
                                         {Layer, B::Qs},
                                         {Col, B::Inserts},
                                         {Row, B::Stations}}};
// Two kinds share the rows, with B::Qs listed before the stations, while days take the columns.
const TMURWizBcLayout MURWizBcDaysQs{
    {B::Stations, B::Days, B::Qs, B::Inds},
    IndLayer,
    {{Layer, B::Waves}, {Layer, B::Groups}, {Layer, B::Stats}, {Layer, B::Inds}, {Col, B::Days}, {Row, B::Qs}, {Row, B::Stations}}};

void TMURWizBroadcast::AddMediaPars(const std::vector<const TMURParClass*>& classes)
{
    for (const TMURParClass* cls : classes) {
        // Questions go through their own factory, the other classes through CreatePar. The class
        // pointer is dereferenced unchecked, so Kinds() must supply a class for every kind listed
        // in the Pars of a layout.
        if (cls == MURWiz::Questions)
            AddWizPar(MURWizNewQuestionsPar(Survey()));
        else
            AddWizPar(cls->CreatePar(Survey(), nullptr));
    }
}

TMURPar* TMURWizBroadcast::AddMediaStatsPar(const TMUZStatClass& stat)
{
    auto stats = MURWizNewStatsPar(Survey(), {&stat});
    // Marks the single statistic as fixed by the wizard; TMURWizGen::AddStatsPar leaves this flag
    // alone.
    stats->WizardFixed = true;
    return AddWizPar(std::move(stats));
}

void TMURWizBroadcast::AddLayoutPars(const TMURWizBcLayout& layout)
{
    // The order is waves, groups, the kinds in layout.Pars, then statistics. MURWizBcDaysRow thus
    // gives waves, groups, stations, days, indicators, statistics.
    AddWavesParam();
    AddGroupsParams();
    std::vector<const TMURParClass*> classes;
    for (TMURWizBcPar par : layout.Pars)
        classes.push_back(ParClass(par));
    AddMediaPars(classes);
    if (layout.Stat)
        AddMediaStatsPar(layout.Stat());
    else
        AddStatsParam();
}

void TMURWizBroadcast::BuildLayoutTable(TMURRepElemAnalysis& analysis, const TMURWizBcLayout& layout) const
{
    // Placements carry no index, only dimension and class. MURWizBcPairs relies on this to name
    // the stations class twice, once for columns and once for rows.
    TMURWizPlacements placements;
    for (const TMURWizBcPlacement& p : layout.Placements)
        placements.push_back(MURWiz::P{p.Dim, ParClass(p.Par)});
    MURWizBuildTable(analysis, placements);
}

const TMURParClass* TMURWizBroadcast::ParClass(TMURWizBcPar par) const
{
    // Four kinds have the same class for all media; the rest are read from Kinds().
    const TMURWizBcKinds& k = Kinds();
    switch (par) {
    case B::Waves: return MURWiz::Waves;
    case B::Groups: return MURWiz::Groups;
    case B::Questions: return MURWiz::Questions;
    case B::Stats: return MURWiz::Stats;
    case B::Stations: return k.Stations;
    case B::Inds: return k.Inds;
    case B::Days: return k.Days;
    case B::Qs: return k.Qs;
    case B::Places: return k.Places;
    case B::Sources: return k.Sources;
    case B::Inserts: return k.Inserts;
    }
    // Reached only by a value without a case above.
    return nullptr;
}
