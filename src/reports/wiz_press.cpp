/*
 * Defines the press wizards, each a recipe that creates survey parameters as wizard steps and then
 * lays them out in one or more result tables. AfterConstruction adds the parameters in step order,
 * and BuildAnalysis later names the same parameter classes and assigns them to layers, columns or
 * rows, so the two must agree. Abstract bases hold the steps and layouts that related wizards
 * share, while the concrete classes supply texts, a choice of statistics or further tables. The
 * media-plan family adds price lists, insertions and preset indicators. Its optimiser also works
 * after calculation, writing a goal and a limit into its definition table. RegisterPressWizards
 * makes the concrete classes available under string keys.
 */
#include "reports/wiz_press.h"

#include "datakit/media/press.h"
#include "datakit/stat_kinds.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "parameters/app_survey.h"
#include "parameters/opt_criteria.h"
#include "parameters/par_list.h"
#include "parameters/press_pars.h"
#include "parameters/prices.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "results/gen_elems.h"
#include "results/press_elems.h"
#include "results/res_cell.h"

// The descriptions keep the two characters backslash and n; the language manager turns them
// into line breaks.
const char* const SMURWizPress_Group = "<PLK>Analizy czytelnictwa prasy<ENU>Press readership analyses";
const char* const SMURWizPressMP_Group = "<PLK>Media-plan prasowy<ENU>Press media-plan";
// Table titles travel in a TTableDef to MURWizBuildTable with both language parts still in them.
// Only the two group captions are passed through Tr in this code.
const char* const SMURWizPressMP_PlanTable = "<PLK>Tabela media-planów<ENU>Media-plan table";
const char* const SMURWizPressMP_PlanComparison = "<PLK>Porównanie media-planów<ENU>Media-plan comparison";
const char* const SMURWizPressMP_PlanIndicators = "<PLK>Wskaźniki media-planów<ENU>Media-plan indicators";
const char* const SMURWizPressMP_PriceTable = "<PLK>Tabela cenników<ENU>Price-list table";
const char* const SMURWizPressMP_PriceComparison = "<PLK>Porównanie cenników<ENU>Price-list comparison";
const char* const SMURWizPressMP_PriceIndicators = "<PLK>Wskaźniki cenników<ENU>Price-list indicators";
const char* const SMURWizPressMP_OptDefinition = "<PLK>Definicja optymalizacji<ENU>Optimization definition";

namespace {

using namespace MURWiz;

// Placements refer to a parameter by its class and not by its instance, so a layout can be written
// down without keeping the pointers that the Add methods return.
const TMURParClass* const Titles = &TMURParPressTitles::MetaClass();
const TMURParClass* const Inds = &TMURParPressInds::MetaClass();
const TMURParClass* const Inserts = &TMURParInsertsPress::MetaClass();
const TMURParClass* const Prices = &TMURParPrices::MetaClass();
const TMURParClass* const Opt = &TMURParDefOpt::MetaClass();

// The layer, column and row variants of the media indicator differ in the base of the percentage.
// Each wizard lists first the variant that matches the dimension holding its base: layer when the
// target groups are in the layers, column when groups or waves are in the columns.
const TMUZStatClass* const IndLayer = &TMUZStatMediaIndLayer::Class();
const TMUZStatClass* const IndCol = &TMUZStatMediaIndCol::Class();
const TMUZStatClass* const IndRow = &TMUZStatMediaIndRow::Class();
const TMUZStatClass* const CntW = &TMUZStatCntW::Class();
const TMUZStatClass* const Est = &TMUZStatEst::Class();
const TMUZStatClass* const Index = &TMUZStatIndex::Class();

// The media plan's table: titles by insertions.
TMURWizPlacements PlanTable()
{
    // The list is built at each call, because Waves, Groups and Stats are set in another source
    // file and must not be read while this file's own statics are being initialised.
    return {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Prices}, P{Layer, Inds}, P{Layer, Stats},
            P{Col, Inserts}, P{Row, Titles}};
}

// The media plan's comparison: indicators by insertions.
TMURWizPlacements PlanComparison()
{
    // Differs from PlanTable in that titles and indicators change places: here one layer shows a
    // single title with its indicators underneath each other.
    return {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Titles}, P{Layer, Prices}, P{Layer, Stats},
            P{Col, Inserts}, P{Row, Inds}};
}

} // namespace

// ---------------------------------------------------------------------------------------
// Group base

QOR_WIZ_ABSTRACT_IMPL(TMURWizPress, TMURWiz)

std::string TMURWizPress::GetGroupCaption() const { return Tr(SMURWizPress_Group); }

// AddWizPar takes ownership of the new parameter. The returned pointer is for further settings
// only and must not be deleted by the caller.
TMURPar* TMURWizPress::AddTitlesPar() { return AddWizPar(std::make_unique<TMURParPressTitles>(Survey())); }

TMURPar* TMURWizPress::AddIndsPar() { return AddWizPar(std::make_unique<TMURParPressInds>(Survey())); }

// Called without hint and qualifier, so both stay at their empty defaults.
TMURPar* TMURWizPress::AddQuestionsPar() { return AddWizPar(MURWizNewQuestionsPar(Survey())); }

// The order of classes is the order of the statistics in the parameter, so the caller puts the
// leading statistic first.
TMURPar* TMURWizPress::AddMediaStatsPar(const std::vector<const TMUZStatClass*>& classes, bool margins)
{
    auto stats = MURWizNewStatsPar(Survey(), classes);
    // MURWizNewStatsPar delivers the parameter without margins, so both flags are set here. One
    // argument drives both; a wizard that needs only row or only column margins cannot use this
    // method as it is.
    stats->ColMargins = margins;
    stats->RowMargins = margins;
    stats->WizardFixed = true;
    // The settings above have to come before this line, because the move leaves stats empty.
    return AddWizPar(std::move(stats));
}

// The step sequence shared by the wizards that need no questions, prices or insertions. The order
// of the calls is the order of the parameters, so moving a line changes the order of the steps.
void TMURWizPress::AddPressPars(const std::vector<const TMUZStatClass*>& classes, bool margins)
{
    AddWavesParam();
    // A virtual step: a descendant can add two group parameters or a multi-group one here, as
    // TMURWizTwoGroups and TMURWizManyGroups do, without repeating the rest of the sequence. That
    // requires the complete object, which is why the steps are added from AfterConstruction; a
    // call from a base constructor would not reach the override.
    AddGroupsParams();
    AddTitlesPar();
    AddIndsPar();
    AddMediaStatsPar(classes, margins);
}

// ---------------------------------------------------------------------------------------
// Readership and ranking

QOR_WIZ_ABSTRACT_IMPL(TMURWizPress1D, TMURWizPress)

void TMURWizPress1D::AfterConstruction()
{
    // Target groups stay in the layers in this table, so the layer variant of the indicator is the
    // only one offered. No margins are requested, as the columns hold separate indicators and the
    // rows separate titles.
    AddPressPars({IndLayer, CntW, Est}, false);
}

void TMURWizPress1D::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // Indicators stand side by side in the columns, so one row reads as the full profile of a
    // title within the current wave, group and statistic.
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Stats}, P{Col, Inds}, P{Row, Titles}});
}

// Parameters and table come from TMURWizPress1D, which the ranking shares. A change to that base
// reaches both wizards.
QOR_WIZ_OBJECT_IMPL(TMURWizPressReadership, TMURWizPress1D, false, false)

std::string TMURWizPressReadership::GetDescription() const
{
    return Tr("<PLK>Pokazuje czytelnictwo tytułów według wybranych wskaźników.\\n\\n"
              "Tytuły są uporządkowane alfabetycznie."
              "<ENU>Displays the readership of titles according to the selected indicators.\\n\\n"
              "Titles are sorted alphabetically.");
}

// The name is returned with both language parts in it, without Tr, whereas GetDescription returns
// translated text. The other wizards here follow the same split, so a caller must not treat the
// two results alike.
std::string TMURWizPressReadership::GetNameText() const { return "<PLK>Czytelnictwo<ENU>Readership"; }

QOR_WIZ_OBJECT_IMPL(TMURWizPressRanking, TMURWizPress1D, false, false)

std::string TMURWizPressRanking::GetDescription() const
{
    return Tr("<PLK>Pokazuje ranking tytułów według wybranych wskaźników.\\n\\n"
              "Tytuły są uporządkowane według wartości pierwszego wskaźnika."
              "<ENU>Displays the ranking of titles by the selected indicators.\\n\\n"
              "Titles are sorted by the first indicator's value.");
}

std::string TMURWizPressRanking::GetNameText() const { return "<PLK>Ranking<ENU>Ranking"; }

// ---------------------------------------------------------------------------------------
// Comparisons of target groups

QOR_WIZ_ABSTRACT_IMPL(TMURWizPressCmpGroupsAbs, TMURWizPress)

void TMURWizPressCmpGroupsAbs::AfterConstruction()
{
    // The column variant leads because the target groups are in the columns, making each group the
    // base of its own percentages. Margins are switched on here, and Index joins the statistics,
    // in contrast to the readership table with its single group per layer.
    AddPressPars({IndCol, CntW, Est, Index}, true);
}

void TMURWizPressCmpGroupsAbs::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // Groups and indicators trade places compared with TMURWizPress1D: an indicator now has a
    // layer of its own, and the groups can be read across a row. Groups is placed once, so a
    // wizard with two separate group parameters has to merge them before this call, as
    // TMURWizTwoGroups does.
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Inds}, P{Layer, Stats}, P{Col, Groups}, P{Row, Titles}});
}

QOR_WIZ_OBJECT_IMPL(TMURWizPressCmpGroupsTwo, TMURWizPressCmpGroupsAbs, false, false)

std::string TMURWizPressCmpGroupsTwo::GetDescription() const
{
    return Tr("<PLK>Porównuje wyniki czytelnictwa dwóch grup docelowych.\\n\\n"
              "Wyniki zostaną przedstawione w tabeli krzyżowej z grupami docelowymi w kolumnach "
              "i wybranymi tytułami w wierszach.\\nTytuły są uporządkowane alfabetycznie."
              "<ENU>Compares readership results of two target groups.\\n\\n"
              "Results will be presented as a cross-tab with target groups in columns,and "
              "selected titles in rows.\\nTitles are sorted alphabetically.");
}

std::string TMURWizPressCmpGroupsTwo::GetNameText() const
{
    return "<PLK>Porównanie dwóch grup docelowych<ENU>Compare two target groups";
}

// Uses the same statistics and layout as the two-group wizard, since the table does not depend on
// how many groups the parameter defines.
QOR_WIZ_OBJECT_IMPL(TMURWizPressCmpGroupsMany, TMURWizPressCmpGroupsAbs, false, false)

std::string TMURWizPressCmpGroupsMany::GetDescription() const
{
    return Tr("<PLK>Porównuje wyniki czytelnictwa w dwóch lub więcej grupach docelowych.\\n\\n"
              "Wyniki zostaną przedstawione w tabeli krzyżowej z grupami w kolumnach i wybranymi "
              "tytułami w wierszach. Do zdefiniowania wielu grup zostanie pokazane okno złożonych "
              "definicji grup docelowych.\\nTytuły są uporządkowane alfabetycznie."
              "<ENU>Compares readership results in two or more target groups.\\n\\n"
              "Results will be presented as a cross-tab with groups in columns,and selected "
              "titles in rows. To define multiple groups,a dialog for complex definitions of "
              "target groups will be presented.\\nTitles are sorted alphabetically.");
}

std::string TMURWizPressCmpGroupsMany::GetNameText() const
{
    return "<PLK>Porównanie grup docelowych<ENU>Compare target groups";
}

// ---------------------------------------------------------------------------------------
// Structure of readers

QOR_WIZ_ABSTRACT_IMPL(TMURWizPressStructureAbs, TMURWizPress)

void TMURWizPressStructureAbs::AfterConstruction()
{
    // Written out in full and not through AddPressPars, because the questions step belongs between
    // titles and indicators and the statistics differ between the descendants.
    AddWavesParam();
    AddGroupsParams();
    AddTitlesPar();
    AddQuestionsPar();
    AddIndsPar();
    // Resolved in the descendant, which decides only the order of the statistics. Everything else
    // about the two structure wizards is common.
    AddStatsParam();
}

void TMURWizPressStructureAbs::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // Both structure wizards use this one table. What separates them is the base of the leading
    // percentage, not the position of titles and questions.
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Inds}, P{Layer, Stats},
                                P{Col, Titles}, P{Row, Questions}});
}

// Titles are in the columns, so IndCol comes first and percentages are based on the readers of a
// title. If 200 people read a title and 50 of them gave a certain answer, the leading value is 50
// / 200 = 25%. IndRow remains available as the second statistic.
QOR_WIZ_OBJECT_IMPL(TMURWizPressStructureCol, TMURWizPressStructureAbs, false, false)

void TMURWizPressStructureCol::AddStatsParam() { AddMediaStatsPar({IndCol, IndRow, CntW, Est, Index}, true); }

std::string TMURWizPressStructureCol::GetDescription() const
{
    return Tr("<PLK>Pokazuje strukturę czytelników w grupach określonych przez wybrane pytania.\\n\\n"
              "Wyniki zostaną przedstawione w tabeli krzyżowej z tytułami w kolumnach i wybranymi "
              "pytaniami w wierszach. Procenty będą liczone względem czytelników tytułów."
              "<ENU>Displays the structure of readers in groups defined by selected questions.\\n\\n"
              "Results will be presented as a cross-tab with titles in columnsand selected "
              "questions in rows. Percents will be calculated to the readers of titles.");
}

std::string TMURWizPressStructureCol::GetNameText() const { return "<PLK>Struktura<ENU>Structure"; }

// The same five statistics as in the column variant with the first two exchanged. IndRow leads, so
// the base is the answer in the row: if 400 people gave an answer and 50 of them read the title,
// the leading value is 50 / 400 = 12.5%.
QOR_WIZ_OBJECT_IMPL(TMURWizPressStructureRow, TMURWizPressStructureAbs, false, false)

void TMURWizPressStructureRow::AddStatsParam() { AddMediaStatsPar({IndRow, IndCol, CntW, Est, Index}, true); }

std::string TMURWizPressStructureRow::GetDescription() const
{
    return Tr("<PLK>Pokazuje czytelnictwo w grupach określonych przez wybrane pytania.\\n\\n"
              "Wyniki zostaną przedstawione w tabeli krzyżowej z tytułami w kolumnach i wybranymi "
              "pytaniami w wierszach. Procenty będą liczone względem odpowiedzi na pytania."
              "<ENU>Displays the readership in groups defined by selected questions.\\n\\n"
              "Results will be presented as a cross-tab with titles in columnsand selected "
              "questions in rows. Percents will be calculated to the question responses.");
}

std::string TMURWizPressStructureRow::GetNameText() const
{
    return "<PLK>Czytelnictwo przez pytania<ENU>Readership x questions";
}

// ---------------------------------------------------------------------------------------
// Coreadership

QOR_WIZ_OBJECT_IMPL(TMURWizPressCoreadership, TMURWizPress, false, false)

void TMURWizPressCoreadership::AfterConstruction()
{
    // With titles on both sides the order of IndRow and IndCol decides how a cell is read, and the
    // description promises row percentages. Say title A has 200 readers, B has 100, and 50 read
    // both: row A, column B leads with 25%, while row B, column A leads with 50%. The table is
    // therefore not symmetrical, and swapping the two statistics would contradict the description.
    AddPressPars({IndRow, IndCol, CntW, Est}, true);
}

void TMURWizPressCoreadership::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // The one titles parameter crosses itself: every cell is a pair of titles.
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Inds}, P{Layer, Stats},
                                P{Col, Titles}, P{Row, Titles}});
}

std::string TMURWizPressCoreadership::GetDescription() const
{
    return Tr("<PLK>Pokazuje współczytelnictwo wybranych tytułów.\\n\\n"
              "Wyniki zostaną przedstawione w tabeli krzyżowej z tytułami zarówno w wierszach, "
              "jak i w kolumnach. Procenty będą liczone względem tytułów w wierszach (pokazując "
              "czytelnictwo tytułów z kolumn wśród czytelników tytułów z wierszy)."
              "<ENU>Displays the coreadership of selected titles.\\n\\n"
              "Results will be presented as a cross-tab with titles in both: rows and "
              "columns.Percents will be calculated to the titles in rows(thus showing the "
              "readership of titles in columns among the readers of titles in rows).");
}

std::string TMURWizPressCoreadership::GetNameText() const
{
    return "<PLK>Współczytelnictwo<ENU>Coreadership";
}

// ---------------------------------------------------------------------------------------
// Comparison of waves

QOR_WIZ_OBJECT_IMPL(TMURWizPressCmpWaves, TMURWizPress, false, true)

void TMURWizPressCmpWaves::AfterConstruction()
{
    // The same statistics and margins as for the comparison of target groups, because a wave in a
    // column plays the part that a group plays there: it is the base for its column.
    AddPressPars({IndCol, CntW, Est, Index}, true);
}

void TMURWizPressCmpWaves::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // Waves leave the layers for the columns and the target groups take a layer, so a title's
    // development can be followed along one row.
    MURWizBuildTable(analysis, {P{Layer, Groups}, P{Layer, Inds}, P{Layer, Stats}, P{Col, Waves}, P{Row, Titles}});
}

std::string TMURWizPressCmpWaves::GetDescription() const
{
    return Tr("<PLK>Oblicza tabelę krzyżową wybranych tytułów według fal badania.\\n\\n"
              "Wyniki zostaną przedstawione w tabeli, w której fale zostaną umieszczone "
              "w kolumnach, a wybrane tytuły - w wierszach. W ten sposób można na przykład "
              "analizować trendy w czytelnictwie prasy."
              "<ENU>Calculates a cross-tab of selected titles by waves of the survey.\\n\\n"
              "Results will be presented in a table, in which waves will be placedin columns, "
              "and in rows - the selected titles.Thus you can, for instance, analyze trends in "
              "press readership.");
}

std::string TMURWizPressCmpWaves::GetNameText() const { return "<PLK>Porównanie fal<ENU>Compare waves"; }

// ---------------------------------------------------------------------------------------
// Media-plan base

QOR_WIZ_ABSTRACT_IMPL(TMURWizPressMP, TMURWizPress)

std::string TMURWizPressMP::GetGroupCaption() const { return Tr(SMURWizPressMP_Group); }

// Adds to the selection the survey's own indicator object of the given class. A survey without
// press data, or without such an indicator, leaves the selection unchanged and reports nothing, so
// callers cannot count on the element being there.
void TMURWizPressMP::AddPressInd(TMURSubPar& selection, const TMUZPressIndClass& cls) const
{
    TMUZPress* press = GetSurveyPress(Survey());
    if (!press)
        return;
    TMUZPressIndList& list = press->PressIndList();
    for (int i = 0; i < list.Count(); ++i) {
        TMUZPressInd* ind = list.GetPressInd(i);
        // Class descriptors are compared by address, which accepts the exact class only; an
        // indicator of a derived class does not match.
        if (ind && &ind->GetClass() == &cls) {
            selection.Elems().AddNew(std::make_unique<TMURSubElemPressInd>(ind));
            // Stopping at the first match keeps the selection to one element per call, even if the
            // survey lists several indicators of that class.
            return;
        }
    }
}

// Creates the indicators parameter with a selection already made. The elements follow the order of
// classes, less those the survey does not have, so the selection may turn out shorter than the
// list or even empty.
TMURPar* TMURWizPressMP::AddPresetIndsPar(const std::vector<const TMUZPressIndClass*>& classes)
{
    auto inds = std::make_unique<TMURParPressInds>(Survey());
    // The first sub-parameter is dereferenced just below without a check, so one has to exist. It
    // is created only when the new parameter has none, which avoids a second, empty selection
    // beside an existing one.
    if (inds->SubPars().Count() == 0)
        inds->SubPars().AddNew(inds->CreateSubPar(false));
    TMURSubPar& selection = *inds->SubPars().GetSubPar(0);
    for (const TMUZPressIndClass* cls : classes)
        AddPressInd(selection, *cls);
    // The selection must be filled before this line: afterwards inds is empty and the parameter
    // belongs to the wizard.
    return AddWizPar(std::move(inds));
}

// Media-plan tables show one statistic, the layer variant, without margins.
TMURPar* TMURWizPressMP::AddStatsParam()
{
    TMURPar* par = AddMediaStatsPar({IndLayer}, false);
    // The cast relies on AddMediaStatsPar returning the very parameter it created, which is a
    // TMURParStats. If that method ever returned something else, static_cast would not notice.
    static_cast<TMURParStats*>(par)->HideRowsCols = 0;
    return par;
}

// The opening steps that the price analysis and both media-plan wizards have in common. Each of
// them continues with its own indicators and ends its common part with AddStatsParam.
void TMURWizPressMP::AddPricesPars()
{
    AddWavesParam();
    AddGroupsParams();
    AddTitlesPar();
    AddWizPar(std::make_unique<TMURParPrices>(Survey()));
}

// The steps of the plain media plan and of the optimiser. The flag changes nothing but the
// insertions parameter: it is still created and placed in the tables, but marked as fixed when the
// plan is to be optimised.
void TMURWizPressMP::AddPlanPars(bool optimised)
{
    AddPricesPars();
    TMURPar* inserts = AddWizPar(std::make_unique<TMURParInsertsPress>(Survey()));
    if (optimised)
        inserts->WizardFixed = true;
    // The order here is the order of the preselected indicators.
    // TMURWizPressMediaPlanOpt::AfterCalculate looks for cells of exactly the COI and Reach
    // classes, so dropping either from this list would leave it no cell for that criterion unless
    // the user selects the indicator.
    AddPresetIndsPar({&TMUZPressInd_NOI::StaticClass(), &TMUZPressInd_CPI::StaticClass(),
                      &TMUZPressInd_COI::StaticClass(), &TMUZPressInd_AR::StaticClass(),
                      &TMUZPressInd_GRP::StaticClass(), &TMUZPressInd_AF::StaticClass(),
                      &TMUZPressInd_Reach::StaticClass()});
    AddStatsParam();
}

// Prepares the parameter list once and then builds the tables in the order given. That order
// matters to the optimiser, which later takes the first child as its definition table.
void TMURWizPressMP::BuildTables(TMURRepElemAnalysis& analysis, const std::vector<TTableDef>& tables)
{
    TMURParList& list = analysis.ParList();
    // The first titles parameter of any descendant class starts with the sub-total.
    if (TMURPar* titles = list.FindNthOfClass(*Titles, false, 0))
        titles->SubTotal = true;
    // Comes after the sub-total is set and before any table is built, so the tables are laid out
    // from the cleaned list. The titles pointer ends with the if above; keeping it beyond this
    // call would be wrong, as its parameter may be among those deleted.
    list.DeleteEmpty();
    for (const TTableDef& t : tables)
        MURWizBuildTable(analysis, t.Placements, t.Title);
}

// ---------------------------------------------------------------------------------------
// Media plan

QOR_WIZ_OBJECT_IMPL(TMURWizPressMediaPlan, TMURWizPressMP, false, false)

void TMURWizPressMediaPlan::AfterConstruction()
{
    // False leaves the insertions open as a normal wizard parameter, in contrast to the optimiser.
    AddPlanPars(false);
}

void TMURWizPressMediaPlan::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // Three views of one calculation basis: each table places the same seven parameters once, and
    // only the dimensions change. Insertions are in the columns of the first two tables and in a
    // layer of the third, where the indicators take the columns. A parameter added to the steps
    // needs a placement in all three.
    BuildTables(analysis,
                {{SMURWizPressMP_PlanTable, PlanTable()},
                 {SMURWizPressMP_PlanComparison, PlanComparison()},
                 {SMURWizPressMP_PlanIndicators,
                  {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Prices}, P{Layer, Inserts}, P{Layer, Stats},
                   P{Col, Inds}, P{Row, Titles}}}});
}

std::string TMURWizPressMediaPlan::GetDescription() const
{
    return Tr("<PLK>Media-plan prasowy.\\n\\n"
              "Ta analiza pozwala porównać wskaźniki media-planu (wskaźniki zależne od liczby "
              "wejść) między tytułami i grupami tytułów. Wyniki zostaną przedstawione także dla "
              "grupy wszystkich wybranych tytułów (suma częściowa).\\nWskaźniki można też porównać "
              "dla różnych zestawów wejść i różnych cenników."
              "<ENU>Press media-plan.\\n\\n"
              "This analysis may be used to compare media-plan indicators (indicators that depend "
              "on the number of insertions)between titles and groups of titles. Results will be "
              "also presented for the group of all selected titles (sub-total).\\nThe indicators "
              "may also be compared for different sets of insertions as well as different "
              "price-lists.");
}

std::string TMURWizPressMediaPlan::GetNameText() const { return "<PLK>Media-plan<ENU>Media-plan"; }

// ---------------------------------------------------------------------------------------
// Price analysis

QOR_WIZ_OBJECT_IMPL(TMURWizPressPrices, TMURWizPressMP, false, false)

void TMURWizPressPrices::AfterConstruction()
{
    // Insertions are not part of this wizard, so its indicator list is its own and AddPlanPars is
    // not used.
    AddPricesPars();
    AddPresetIndsPar({&TMUZPressInd_CPI::StaticClass(), &TMUZPressInd_COI::StaticClass(),
                      &TMUZPressInd_CPPG::StaticClass(), &TMUZPressInd_CPPR::StaticClass(),
                      &TMUZPressInd_CPMG::StaticClass(), &TMUZPressInd_CPMR::StaticClass(),
                      &TMUZPressInd_GRP::StaticClass(), &TMUZPressInd_Reach::StaticClass()});
    AddStatsParam();
}

void TMURWizPressPrices::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // All three tables place the same six parameters. Price lists are in the columns of the first
    // two, once against titles and once against indicators; the third keeps a price list per layer
    // and sets indicators against titles.
    BuildTables(analysis,
                {{SMURWizPressMP_PriceTable,
                  {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Stats}, P{Layer, Inds}, P{Col, Prices}, P{Row, Titles}}},
                 {SMURWizPressMP_PriceComparison,
                  {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Stats}, P{Layer, Titles}, P{Col, Prices}, P{Row, Inds}}},
                 {SMURWizPressMP_PriceIndicators,
                  {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Prices}, P{Layer, Stats}, P{Col, Inds}, P{Row, Titles}}}});
}

std::string TMURWizPressPrices::GetDescription() const
{
    return Tr("<PLK>Porównuje wskaźniki cenowe tytułów i różnych cenników.\\n\\n"
              "Ta analiza pozwala porównać wskaźniki cenowe (a więc efektywność kosztową reklam "
              "w tytułach) oraz różne cenniki (np. oficjalny z cennikami z rabatami).\\n"
              "Jeśli istnieje cennik globalny, zostanie automatycznie użyty w tej analizie."
              "<ENU>Compares price indicators between titles and different price-lists.\\n\\n"
              "This analysis may be used to compare price indicators (thus the cost effectiveness "
              "of ads between titles),as well as compare different price-lists (e.g. official "
              "with ones with discounts).\\nIf a global price-list exists, it will be "
              "automatically used in this analysis.");
}

std::string TMURWizPressPrices::GetNameText() const { return "<PLK>Analiza cenowa<ENU>Price analysis"; }

// ---------------------------------------------------------------------------------------
// Media-plan optimiser

QOR_WIZ_OBJECT_IMPL(TMURWizPressMediaPlanOpt, TMURWizPressMP, false, false)

void TMURWizPressMediaPlanOpt::AfterConstruction()
{
    // The optimisation parameter is added after the complete set of plan parameters, so it forms
    // the last step.
    AddPlanPars(true);
    AddWizPar(std::make_unique<TMURParDefOpt>(Survey()));
}

void TMURWizPressMediaPlanOpt::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // The definition table must stay first, because AfterCalculate reads child 0. It is also the
    // only table that places Opt; sharing the columns with Inds gives a cell both an optimisation
    // element and an indicator, which is what ClassifyCell needs to recognise it.
    BuildTables(analysis,
                {{SMURWizPressMP_OptDefinition,
                  {P{Layer, Waves}, P{Layer, Groups}, P{Layer, Prices}, P{Layer, Inserts}, P{Layer, Stats},
                   P{Col, Opt}, P{Col, Inds}, P{Row, Titles}}},
                 {SMURWizPressMP_PlanComparison, PlanComparison()},
                 {SMURWizPressMP_PlanTable, PlanTable()}});
}

namespace {

// Follows reference elements, also several in a row, to the element they stand for. The type tests
// in ClassifyCell would otherwise see only the reference. Null comes back as null, both for a null
// argument and for a reference without a target.
const TMURResElem* Deref(const TMURResElem* elem)
{
    while (auto* ref = dynamic_cast<const TMURResElemRef*>(elem))
        elem = ref->Target();
    return elem;
}

// What a cell of the definition table stands for: whether it is a Limit cell with titles,
// and its indicator.
struct TLimitCell {
    // True when the cell lies under element 1 of the optimisation parameter being examined; other
    // elements of that parameter do not count.
    bool Limit = false;
    bool Titles = false;
    // Not owned. Null means that no indicator element was found, and the caller then skips the
    // cell.
    const TMUZPressInd* Ind = nullptr;
};

// Collects what the elements of all three dimensions say about a cell. Because columns, rows and
// layers are searched alike, the result does not depend on where the table places titles or
// indicators. If several indicator elements occur, the last one wins, in the order columns, rows,
// layers.
TLimitCell ClassifyCell(const TMURRes& cell, const TMURParDefOpt& def)
{
    TLimitCell out;
    for (const TMURResElemList* list : {&cell.ColElems(), &cell.RowElems(), &cell.LayerElems()})
        for (int i = 0; i < list->Count(); ++i) {
            const TMURResElem* e = Deref(list->Item(i));
            if (!e)
                continue;
            // The parameter is compared as well as the index, so an element of another
            // optimisation parameter does not qualify. The result is accumulated with ||, so a
            // later optimisation element cannot clear a Limit already found.
            if (dynamic_cast<const TMURResElemOpt*>(e))
                out.Limit = out.Limit || (e->GetPar() == &def && e->GetIndex() == 1);
            else if (dynamic_cast<const TMURResPressTitles*>(e))
                out.Titles = true;
            else if (auto* ind = dynamic_cast<const TMURResPressInd*>(e))
                out.Ind = ind->Ind();
        }
    return out;
}

} // namespace

// Transfers the preset target from the optimisation parameter to the calculated definition table,
// as one objective and one constraint. It has to wait for the calculation, because the cells are
// identified by their result elements.
void TMURWizPressMediaPlanOpt::AfterCalculate(TMURRepElemAnalysis& analysis)
{
    TMURWizPressMP::AfterCalculate(analysis);
    // Yields null when the analysis has no children or its first child is not a table; the method
    // then ends without changing anything.
    auto* table = analysis.ChildCount() > 0 ? dynamic_cast<TMURRepElemTable*>(analysis.GetChild(0)) : nullptr;
    auto* def = dynamic_cast<TMURParDefOpt*>(analysis.ParList().FindNthOfClass(*Opt, false, 0));
    if (!table || !def)
        return;

    // The objective and the constraint, and the indicator class each goes to. The general
    // format keeps up to 15 significant digits, so a budget keeps every digit it was given.
    const auto format = [](double value) { return Format("%g", {value}); };
    std::string costText, reachText;
    // Minimum reach takes precedence if both presets are positive. A reach of 40 gives "min" for
    // cost and ">= 40" for reach. With no reach but a budget of 50000, reach gets "max" and cost
    // "<= 50000".
    if (def->PresetMinReach > 0) {
        costText = "min";
        reachText = ">= " + format(def->PresetMinReach);
    } else if (def->PresetMaxBudget > 0) {
        reachText = "max";
        costText = "<= " + format(def->PresetMaxBudget);
    } else {
        // Zero or negative presets count as not set, and without either the table stays as
        // calculated.
        return;
    }

    // Each criterion goes into one cell at most, and both loops end as soon as the two flags are
    // set.
    bool costDone = false, reachDone = false;
    // Column 0 and row 0 are left out of the search. Columns form the outer loop, so each column
    // is read from top to bottom before the next; the sub-total that BuildTables requests at the
    // start of the titles is therefore reached before the single titles.
    for (int c = 1; c < table->GetVisibleColCount() && !(costDone && reachDone); ++c)
        for (int r = 1; r < table->GetVisibleRowCount() && !(costDone && reachDone); ++r) {
            auto* cell = dynamic_cast<TMURRes*>(table->GetCellObject(c, r));
            if (!cell)
                continue;
            const TLimitCell what = ClassifyCell(*cell, *def);
            // All three marks are needed: a Limit cell without titles or without an indicator
            // gives SetLimit nothing definite to restrict.
            if (!what.Limit || !what.Titles || !what.Ind)
                continue;
            const TQORClass& cls = what.Ind->GetClass();
            const bool cost = &cls == &TMUZPressInd_COI::StaticClass();
            const bool reach = &cls == &TMUZPressInd_Reach::StaticClass();
            // Skips indicators other than COI and Reach as well as further cells of a criterion
            // already handled. The flag is set before SetLimit is tried, so a refused limit is not
            // attempted again in a later cell.
            if ((cost && costDone) || (reach && reachDone) || (!cost && !reach))
                continue;
            (cost ? costDone : reachDone) = true;
            // A separate copy for this cell: SetLimit receives a modifiable string, and the table
            // then shows what that string holds after the call.
            std::string text = cost ? costText : reachText;
            // A refused limit leaves the cell as it is: it must not show a criterion the
            // optimiser does not have.
            if (def->SetLimit(text, cell->ColElems(), cell->RowElems()))
                table->SetCellText(c, r, text);
        }
}

std::string TMURWizPressMediaPlanOpt::GetDescription() const
{
    return Tr("<PLK>Optymalizator media-planów prasowych.\\n\\n"
              "Ta analiza automatycznie wyszukuje media-plany spełniające podane ograniczenia "
              "(np. budżet lub minimalny zasięg łączny). Ograniczenia można określić dla "
              "wszystkich tytułów i grup tytułów, dla wskaźników zależnych od liczby wejść. "
              "Optymalizację (minimalizację i maksymalizację) można prowadzić dla jednego lub "
              "wielu wskaźników."
              "<ENU>Press media-plan optimizer.\\n\\n"
              "This analysis automatically searchers for media-plansthat meet entered constraints "
              "(e.g. budget or minimum total reach).Constraints may be defined for all titles and "
              "groups of titles, for indicators that depend on the number of insertions."
              "Optimization (minimization as well as maximization0) can be run for one or more "
              "indicators.");
}

std::string TMURWizPressMediaPlanOpt::GetNameText() const
{
    return "<PLK>Optymalizator media-planów<ENU>Media-plan optimizer";
}

// ---------------------------------------------------------------------------------------

void RegisterPressWizards()
{
    // Registers the concrete wizards only; the abstract bases have no key. Keys do not always
    // mirror class names: "pressCmpGroups2" is the two-group wizard, "pressCmpGroups" the one for
    // many groups, and "pressStructure" the variant with column percentages. Nothing registers
    // itself, so a new wizard needs a line here and this function has to be called before the keys
    // are used.
    RegisterWizardClass("pressReadership", &TMURWizPressReadership::MetaClass());
    RegisterWizardClass("pressRanking", &TMURWizPressRanking::MetaClass());
    RegisterWizardClass("pressCmpGroups2", &TMURWizPressCmpGroupsTwo::MetaClass());
    RegisterWizardClass("pressCmpGroups", &TMURWizPressCmpGroupsMany::MetaClass());
    RegisterWizardClass("pressCmpWaves", &TMURWizPressCmpWaves::MetaClass());
    RegisterWizardClass("pressCoreadership", &TMURWizPressCoreadership::MetaClass());
    RegisterWizardClass("pressStructure", &TMURWizPressStructureCol::MetaClass());
    RegisterWizardClass("pressStructureRow", &TMURWizPressStructureRow::MetaClass());
    RegisterWizardClass("pressPrices", &TMURWizPressPrices::MetaClass());
    RegisterWizardClass("pressMediaPlan", &TMURWizPressMediaPlan::MetaClass());
    RegisterWizardClass("pressMediaPlanOpt", &TMURWizPressMediaPlanOpt::MetaClass());
}
