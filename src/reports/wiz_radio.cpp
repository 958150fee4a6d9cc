#include "reports/wiz_radio.h"

#include "datakit/stat_kinds.h"
#include "framework/lang.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/radio_pars.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "parameters/target_groups.h"
#include "parameters/waves_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"

// The descriptions keep the two characters backslash and n; the language manager turns them
// into line breaks.
const char* const SMURWizRadio_Group = "<PLK>Analizy słuchalności radia<ENU>Radio audience analyses";

namespace {

using P = TMURWizPlacement;
constexpr auto Layer = TMURWizDim::Layer;
constexpr auto Col = TMURWizDim::Col;
constexpr auto Row = TMURWizDim::Row;

const TMURParClass* const Waves = &TMURParWaves::MetaClass();
const TMURParClass* const Groups = &TMURParGroups::MetaClass();
const TMURParClass* const Questions = &TMURParDefQuestions::MetaClass();
const TMURParClass* const Stats = &TMURParStats::MetaClass();
const TMURParClass* const Stations = &TMURParRadioStations::MetaClass();
const TMURParClass* const Inds = &TMURParRadioInds::MetaClass();
const TMURParClass* const Days = &TMURParRadioDays::MetaClass();
const TMURParClass* const Qs = &TMURParRadioQs::MetaClass();
const TMURParClass* const Places = &TMURParRadioPlaces::MetaClass();
const TMURParClass* const Sources = &TMURParRadioSources::MetaClass();
const TMURParClass* const Inserts = &TMURParInsertsRadio::MetaClass();

} // namespace

// ---------------------------------------------------------------------------------------
// Group base

QOR_WIZ_ABSTRACT_IMPL(TMURWizRadio, TMURWiz)

std::string TMURWizRadio::GetGroupCaption() const { return Tr(SMURWizRadio_Group); }

void TMURWizRadio::AddMediaPars(const std::vector<const TMURParClass*>& classes)
{
    for (const TMURParClass* cls : classes) {
        if (cls == Questions) {
            TMURParDefQuestions prototype(Survey());
            AddWizPar(prototype.CreateWithHint({}, {}));
        } else {
            AddWizPar(cls->CreatePar(Survey(), nullptr));
        }
    }
}

TMURPar* TMURWizRadio::AddMediaStatsPar(const TMUZStatClass& stat)
{
    auto stats = std::make_unique<TMURParStats>(Survey());
    stats->AddStatsOfClasses({&stat});
    stats->WizardFixed = true;
    return AddWizPar(std::move(stats));
}

// ---------------------------------------------------------------------------------------

QOR_WIZ_ABSTRACT_IMPL(TMURWizRadio1D, TMURWizRadio)

void TMURWizRadio1D::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    AddMediaPars({Stations, Inds});
    AddMediaStatsPar(TMUZStatMediaIndLayer::Class());
}

void TMURWizRadio1D::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Stats}, P{Col, Inds}, P{Row, Stations}});
}

// ---------------------------------------------------------------------------------------

QOR_WIZ_ABSTRACT_IMPL(TMURWizRadioCmpGroupsAbs, TMURWizRadio)

void TMURWizRadioCmpGroupsAbs::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    AddMediaPars({Stations, Inds});
    AddMediaStatsPar(TMUZStatMediaIndCol::Class());
}

void TMURWizRadioCmpGroupsAbs::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Stats}, P{Layer, Inds}, P{Col, Groups}, P{Row, Stations}});
}

void TMURWizRadioCmpGroupsAbs::AfterCalculate(TMURRepElemAnalysis& analysis)
{
    MURWizSortStep(analysis, TMURWizSort::Alphabetical);
}

// ---------------------------------------------------------------------------------------

QOR_WIZ_ABSTRACT_IMPL(TMURWizRadioStructureAbs, TMURWizRadio)

void TMURWizRadioStructureAbs::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    AddMediaPars({Stations, Questions, Inds});
    AddStatsParam();
}

void TMURWizRadioStructureAbs::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Stats}, P{Layer, Inds}, P{Col, Stations}, P{Row, Questions}});
}

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioAudience, TMURWizRadio1D, false, false)

void TMURWizRadioAudience::AfterCalculate(TMURRepElemAnalysis& analysis)
{
    MURWizSortStep(analysis, TMURWizSort::Alphabetical);
}

std::string TMURWizRadioAudience::GetDescription() const
{
    return Tr("<PLK>Pokazuje słuchalność stacji według wybranych wskaźników.\\n\\nStacje są uporządkowane alfabetycznie.<ENU>Displays the audience of stations according to the selected indicators.\\n\\nStations are sorted alphabetically.");
}

std::string TMURWizRadioAudience::GetNameText() const { return "<PLK>Słuchalność<ENU>Audience"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioRanking, TMURWizRadio1D, false, false)

void TMURWizRadioRanking::AfterCalculate(TMURRepElemAnalysis& analysis)
{
    MURWizSortStep(analysis, TMURWizSort::Ranking);
}

std::string TMURWizRadioRanking::GetDescription() const
{
    return Tr("<PLK>Pokazuje ranking stacji według wybranych wskaźników.\\n\\nStacje są uporządkowane według wartości pierwszego wskaźnika.<ENU>Displays the ranking of stations by the selected indicators.\\n\\nStations are sorted by the first indicator's value.");
}

std::string TMURWizRadioRanking::GetNameText() const { return "<PLK>Ranking<ENU>Ranking"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioCmpWaves, TMURWizRadio, false, true)

void TMURWizRadioCmpWaves::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    AddMediaPars({Stations, Inds});
    AddMediaStatsPar(TMUZStatMediaIndCol::Class());
}

void TMURWizRadioCmpWaves::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    MURWizBuildTable(analysis, {P{Layer, Groups}, P{Layer, Stats}, P{Layer, Inds}, P{Col, Waves}, P{Row, Stations}});
}

std::string TMURWizRadioCmpWaves::GetDescription() const
{
    return Tr("<PLK>Oblicza tabelę krzyżową wybranych stacji według fal badania.\\n\\nWyniki zostaną przedstawione w tabeli, w której fale zostaną umieszczone w kolumnach, a wybrane stacje - w wierszach. W ten sposób można na przykład analizować trendy w słuchalności radia.<ENU>Calculates a cross-tab of selected stations by waves of the survey.\\n\\nThe results will be presented in a table, in which waves will be placedin columns, and in rows - the selected stations.Thus you can, for instance, analyze trends in radio audience.");
}

std::string TMURWizRadioCmpWaves::GetNameText() const { return "<PLK>Porównanie fal<ENU>Compare waves"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioCmpGroupsTwo, TMURWizRadioCmpGroupsAbs, false, false)

void TMURWizRadioCmpGroupsTwo::AddGroupsParams() { AddTwoGroupsParams(); }

void TMURWizRadioCmpGroupsTwo::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    MergeGroupsParams(analysis.ParList());
    TMURWizRadioCmpGroupsAbs::BuildAnalysis(analysis);
}

std::string TMURWizRadioCmpGroupsTwo::GetDescription() const
{
    return Tr("<PLK>Porównuje wyniki słuchalności w dwóch grupach docelowych.\\n\\nWyniki zostaną przedstawione w tabeli krzyżowej z grupami w kolumnach i wybranymi stacjami w wierszach.\\nStacje są uporządkowane alfabetycznie.<ENU>Compares audience results in two target groups.\\n\\nResults will be presented as a cross-tab with groups in columns,and selected stations in rows.\\nStations are sorted alphabetically.");
}

std::string TMURWizRadioCmpGroupsTwo::GetNameText() const { return "<PLK>Porównanie dwóch grup docelowych<ENU>Compare two target groups"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioCmpGroupsMany, TMURWizRadioCmpGroupsAbs, false, false)

void TMURWizRadioCmpGroupsMany::AddGroupsParams() { AddMultiGroupsParam(); }

std::string TMURWizRadioCmpGroupsMany::GetDescription() const
{
    return Tr("<PLK>Porównuje wyniki słuchalności w dwóch lub więcej grupach docelowych.\\n\\nWyniki zostaną przedstawione w tabeli krzyżowej z grupami w kolumnach i wybranymi stacjami w wierszach. Do zdefiniowania wielu grup zostanie pokazane okno złożonych definicji grup docelowych.\\nStacje są uporządkowane alfabetycznie.<ENU>Compares audience results in two or more target groups.\\n\\nResults will be presented as a cross-tab with groups in columns,and selected stations in rows. To define multiple groups,a dialog for complex definitions of target groups will be presented.\\nStations are sorted alphabetically.");
}

std::string TMURWizRadioCmpGroupsMany::GetNameText() const { return "<PLK>Porównanie grup docelowych<ENU>Compare target groups"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioColistening, TMURWizRadio, false, false)

void TMURWizRadioColistening::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    AddMediaPars({Stations, Inds});
    AddMediaStatsPar(TMUZStatMediaIndRow::Class());
}

void TMURWizRadioColistening::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // The one stations parameter crosses itself: every cell is a pair of stations.
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Stats}, P{Layer, Inds}, P{Col, Stations}, P{Row, Stations}});
}

std::string TMURWizRadioColistening::GetDescription() const
{
    return Tr("<PLK>Pokazuje słuchalność wybranych par stacji.<ENU>Displays the audience of selected pairs of stations.");
}

std::string TMURWizRadioColistening::GetNameText() const { return "<PLK>Współsłuchalność<ENU>Colistening"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioStructureCol, TMURWizRadioStructureAbs, false, false)

void TMURWizRadioStructureCol::AddStatsParam() { AddMediaStatsPar(TMUZStatMediaIndCol::Class()); }

std::string TMURWizRadioStructureCol::GetDescription() const
{
    return Tr("<PLK>Pokazuje strukturę słuchaczy w grupach określonych przez wybrane pytania.\\n\\nWyniki zostaną przedstawione w tabeli krzyżowej ze stacjami w kolumnach i wybranymi pytaniami w wierszach. Procenty będą liczone względem słuchaczy stacji.<ENU>Displays the structure of the audience in groups defined by selected questions.\\n\\nResults will be presented as a cross-tab with stations in columnsand selected questions in rows. Percents will be calculated to the listeners of stations.");
}

std::string TMURWizRadioStructureCol::GetNameText() const { return "<PLK>Struktura<ENU>Structure"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioStructureRow, TMURWizRadioStructureAbs, false, false)

void TMURWizRadioStructureRow::AddStatsParam() { AddMediaStatsPar(TMUZStatMediaIndRow::Class()); }

std::string TMURWizRadioStructureRow::GetDescription() const
{
    return Tr("<PLK>Pokazuje wyniki słuchalności w grupach określonych przez wybrane pytania.\\n\\nWyniki zostaną przedstawione w tabeli krzyżowej ze stacjami w kolumnach i wybranymi pytaniami w wierszach. Procenty będą liczone względem odpowiedzi na pytania.<ENU>Displays audience results in groups defined by selected questions.\\n\\nResults will be presented as a cross-tab with stations in columnsand selected questions in rows. Percents will be calculated to the question responses.");
}

std::string TMURWizRadioStructureRow::GetNameText() const { return "<PLK>Słuchalność przez pytania<ENU>Audience x questions"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioDays, TMURWizRadio, false, false)

void TMURWizRadioDays::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    AddMediaPars({Stations, Days, Inds});
    AddMediaStatsPar(TMUZStatMediaIndRow::Class());
}

void TMURWizRadioDays::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Stats}, P{Layer, Inds}, P{Col, Days}, P{Row, Stations}});
}

std::string TMURWizRadioDays::GetDescription() const
{
    return Tr("<PLK>Pokazuje słuchalność stacji w wybranych dniach tygodnia.<ENU>Displays the stations' audiences by selected days of the week.");
}

std::string TMURWizRadioDays::GetNameText() const { return "<PLK>Słuchalność w dniach tygodnia<ENU>Audience by days of the week"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioQs, TMURWizRadio, false, false)

void TMURWizRadioQs::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    AddMediaPars({Stations, Qs, Inds});
    AddMediaStatsPar(TMUZStatMediaIndRow::Class());
}

void TMURWizRadioQs::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Stats}, P{Layer, Inds}, P{Col, Qs}, P{Row, Stations}});
}

std::string TMURWizRadioQs::GetDescription() const
{
    return Tr("<PLK>Pokazuje słuchalność stacji w wybranych porach dnia.<ENU>Displays the stations' audiences by selected periods of the day.");
}

std::string TMURWizRadioQs::GetNameText() const { return "<PLK>Słuchalność w kwadransach<ENU>Listening by quarters"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioPlaces, TMURWizRadio, false, false)

void TMURWizRadioPlaces::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    AddMediaPars({Stations, Places, Inds});
    AddMediaStatsPar(TMUZStatMediaIndRow::Class());
}

void TMURWizRadioPlaces::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Stats}, P{Layer, Inds}, P{Col, Places}, P{Row, Stations}});
}

std::string TMURWizRadioPlaces::GetDescription() const
{
    return Tr("<PLK>Pokazuje słuchalność stacji według miejsc słuchania.<ENU>Displays the stations' audiences by places where stations are listened to.");
}

std::string TMURWizRadioPlaces::GetNameText() const { return "<PLK>Miejsca słuchania<ENU>Listening by places"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioSources, TMURWizRadio, false, false)

void TMURWizRadioSources::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    AddMediaPars({Stations, Sources, Inds});
    AddMediaStatsPar(TMUZStatMediaIndRow::Class());
}

void TMURWizRadioSources::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Stats}, P{Layer, Inds}, P{Col, Sources}, P{Row, Stations}});
}

std::string TMURWizRadioSources::GetDescription() const
{
    return Tr("<PLK>Pokazuje słuchalność stacji według źródeł odbieranego sygnału.<ENU>Displays the stations' audiences by sources of received signal.");
}

std::string TMURWizRadioSources::GetNameText() const { return "<PLK>Źródła sygnału<ENU>Signal sources"; }

// ---------------------------------------------------------------------------------------

QOR_WIZ_OBJECT_IMPL(TMURWizRadioMediaPlan, TMURWizRadio, false, false)

void TMURWizRadioMediaPlan::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    // The insertions parameter gets no step: its class is not editable.
    AddMediaPars({Stations, Days, Qs, Inserts, Inds});
    AddMediaStatsPar(TMUZStatMediaIndRow::Class());
}

void TMURWizRadioMediaPlan::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Stats}, P{Layer, Inds}, P{Layer, Days}, P{Layer, Qs}, P{Col, Inserts}, P{Row, Stations}});
}

std::string TMURWizRadioMediaPlan::GetDescription() const
{
    return Tr("<PLK>Media-plan radiowy.<ENU>Radio media-plan.");
}

std::string TMURWizRadioMediaPlan::GetNameText() const { return "<PLK>Media-plan<ENU>Media-plan"; }

// ---------------------------------------------------------------------------------------

void RegisterRadioWizards()
{
    RegisterWizardClass("radioAudience", &TMURWizRadioAudience::MetaClass());
    RegisterWizardClass("radioRanking", &TMURWizRadioRanking::MetaClass());
    RegisterWizardClass("radioCmpWaves", &TMURWizRadioCmpWaves::MetaClass());
    RegisterWizardClass("radioCmpGroups2", &TMURWizRadioCmpGroupsTwo::MetaClass());
    RegisterWizardClass("radioCmpGroups", &TMURWizRadioCmpGroupsMany::MetaClass());
    RegisterWizardClass("radioColistening", &TMURWizRadioColistening::MetaClass());
    RegisterWizardClass("radioStructure", &TMURWizRadioStructureCol::MetaClass());
    RegisterWizardClass("radioStructureRow", &TMURWizRadioStructureRow::MetaClass());
    RegisterWizardClass("radioDays", &TMURWizRadioDays::MetaClass());
    RegisterWizardClass("radioQs", &TMURWizRadioQs::MetaClass());
    RegisterWizardClass("radioPlaces", &TMURWizRadioPlaces::MetaClass());
    RegisterWizardClass("radioSources", &TMURWizRadioSources::MetaClass());
    RegisterWizardClass("radioMediaPlan", &TMURWizRadioMediaPlan::MetaClass());
}
