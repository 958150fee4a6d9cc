/*
 * Builds the tables of the general survey wizards in two phases that must agree with each other.
 * AfterConstruction appends the parameters the user will fill in, and BuildAnalysis later sends
 * those parameters by class, and where needed by position, to the layers, columns or rows of a
 * table. The link between the phases is the order in which parameters of the same class were
 * added, so a change to one phase usually needs a matching change in the other. Group and wave
 * comparisons share one parameter set and differ in what goes into the columns. Grid questions
 * take a longer path, because their axes are known only once a question has been chosen.
 */
#include "reports/wiz_general.h"

#include "datakit/stat_kinds.h"
#include "framework/lang.h"
#include "parameters/app_survey.h"
#include "parameters/par_list.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"

// The descriptions keep the two characters backslash and n; the language manager turns them
// into line breaks.
const char* const SMURWizGen_Group = "<PLK>Analizy ogólne<ENU>General analyses";
// These two qualifiers tell two question parameters of the same wizard apart. Each wording
// promises a position in the table, so the index used in BuildAnalysis has to keep it: the
// parameter added first goes to the columns, the second to the rows.
const char* const SMURWizGen_InColumns = "<PLK>w kolumnach<ENU>in columns";
const char* const SMURWizGen_InRows = "<PLK>w wierszach<ENU>in rows";
// Shown with the column question of TMURWizGenCrossBann, whose row means are computed over the
// answers of that question and therefore need an ordered scale.
const char* const SMURWizGen_CrossBannHint =
    "<PLK>Należy wybrać JEDNO pytanie o skali co najmniej porządkowej (lepiej: przedziałowej)."
    "W przypadku wyboru wielu pytań, tabela może być nieczytelna."
    "W przypadku wyboru pytania o skali nominalnej, średnia nie będzie miała sensu."
    "<ENU>Select ONE question with at least an ordinal scale (better: interval)."
    "If you select several questions, the table may be overly complex."
    "If you select a question with nominal responses, means will have no meaning.";
// The restriction mirrors TMURWizGenComplex::BuildAnalysis, which places further axes only while
// the questions parameter reports IsSplit(). Other selections still give a table, but with the
// questions in the rows and nothing in the columns.
const char* const SMURWizGen_ComplexHint =
    "<PLK>Należy wybrać JEDNO pytanie (złożone)."
    "W przeciwnym przypadku pytania nie zostaną automatycznie podzielone na osie."
    "<ENU>Select ONE (complex) question."
    "If you select several questions, the program will not split them into their axes.";

namespace {

using namespace MURWiz;

} // namespace

// ---------------------------------------------------------------------------------------
// Group base

QOR_WIZ_ABSTRACT_IMPL(TMURWizGen, TMURWiz)

std::string TMURWizGen::GetGroupCaption() const { return Tr(SMURWizGen_Group); }

TMURPar* TMURWizGen::AddQuestionsPar(const std::string& hint, const std::string& qualifier)
{
    // AddWizPar takes ownership and hands back a plain pointer, through which a caller can still
    // adjust the parameter, as TMURWizGenComplex does with GridOnly.
    return AddWizPar(MURWizNewQuestionsPar(Survey(), hint, qualifier));
}

TMURPar* TMURWizGen::AddStatsPar(const std::vector<const TMUZStatClass*>& classes, int margins)
{
    // The margins have to be set while the local pointer still owns the parameter, since it is
    // empty after the move. With margins = 1 the first test holds and the second fails, giving
    // column margins alone; with 2 both hold.
    auto stats = MURWizNewStatsPar(Survey(), classes);
    stats->ColMargins = margins >= 1;
    stats->RowMargins = margins >= 2;
    return AddWizPar(std::move(stats));
}

// AddGroupsParams is virtual, so the same sequence gives TMURWizGenCmpGroupsTwo its two groups. It
// has to be called after construction, because a virtual call from a base constructor would not
// reach the override.
void TMURWizGen::AddCompareParams()
{
    AddWavesParam();
    AddGroupsParams();
    AddQuestionsPar();
    AddStatsPar({&TMUZStatPctCol::Class(), &TMUZStatCntW::Class(), &TMUZStatEst::Class(),
                 &TMUZStatIndex::Class(), &TMUZStatMeanCol::Class()},
                2);
}

// ---------------------------------------------------------------------------------------
// Frequencies

QOR_WIZ_OBJECT_IMPL(TMURWizGenTable1D, TMURWizGen, true, false)

void TMURWizGenTable1D::AfterConstruction()
{
    // One questions parameter is enough here, because the statistics take the columns. That is
    // also why only column margins are requested.
    AddWavesParam();
    AddGroupsParams();
    AddQuestionsPar();
    AddStatsPar({&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()}, 1);
}

std::string TMURWizGenTable1D::GetDescription() const
{
    return Tr("<PLK>Oblicza rozkłady i/lub średnie odpowiedzi na wybrane pytania.\\n\\n"
              "Prosta analiza, która pomaga uzyskać pierwszy obraz wyników, na przykład wielkość "
              "grup wiekowych lub używanie marek."
              "<ENU>Calculates distribution and/or means of responses of selected questions.\\n\\n"
              "A simple analysis which may help in getting a first view of the results,such as age "
              "group sizes or the usage of brands.");
}

void TMURWizGenTable1D::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // The statistics form the columns, so counts and percentages of an answer stand side by side
    // in its row. Waves and groups go to the layers and do not widen the table.
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Col, Stats}, P{Row, Questions}});
}

std::string TMURWizGenTable1D::GetNameText() const
{
    // Returned as raw bilingual text, without the Tr call that GetDescription applies, so both
    // language parts reach the caller. The other GetNameText methods keep to the same form.
    return "<PLK>Tabele jednowymiarowe<ENU>Frequencies";
}

// ---------------------------------------------------------------------------------------
// Comparisons of target groups

QOR_WIZ_ABSTRACT_IMPL(TMURWizGenCmpGroupsAbs, TMURWizGen)

void TMURWizGenCmpGroupsAbs::AfterConstruction()
{
    AddCompareParams();
}

void TMURWizGenCmpGroupsAbs::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // The merge must come before the table is built: the placement P{Col, Groups} then meets a
    // single parameter holding the groups to be compared, instead of separate group parameters. It
    // changes the parameter list of the analysis itself.
    MergeGroupsParams(analysis.ParList());
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Col, Groups}, P{Row, Questions}, P{Layer, Stats}});
}

QOR_WIZ_OBJECT_IMPL(TMURWizGenCmpGroupsTwo, TMURWizGenCmpGroupsAbs, false, false)

void TMURWizGenCmpGroupsTwo::AddGroupsParams() { AddTwoGroupsParams(); }

std::string TMURWizGenCmpGroupsTwo::GetDescription() const
{
    return Tr("<PLK>Porównuje wyniki dwóch grup docelowych.\\n\\n"
              "Wyniki zostaną przedstawione w tabeli krzyżowej z grupami docelowymi w kolumnach "
              "i wybranymi pytaniami w wierszach."
              "<ENU>Compares results of two target groups.\\n\\n"
              "The results will be presented as a cross-tab with target groups in columns,and "
              "selected questions in rows.");
}

std::string TMURWizGenCmpGroupsTwo::GetNameText() const
{
    return "<PLK>Porównanie dwóch grup docelowych<ENU>Compare two target groups";
}

// The parent named here is TMURWizGenCmpGroupsAbs, although the C++ base is the TMURWizManyGroups
// template wrapped around it. The class itself adds nothing but texts.
QOR_WIZ_OBJECT_IMPL(TMURWizGenCmpGroupsMany, TMURWizGenCmpGroupsAbs, false, false)

std::string TMURWizGenCmpGroupsMany::GetDescription() const
{
    return Tr("<PLK>Porównuje wyniki w dwóch lub więcej grupach docelowych.\\n\\n"
              "Wyniki zostaną przedstawione w tabeli krzyżowej z grupami docelowymi w kolumnach "
              "i wybranymi pytaniami w wierszach. Do zdefiniowania wielu grup docelowych zostanie "
              "pokazane okno złożonych definicji grup docelowych."
              "<ENU>Compares results in two or more target groups.\\n\\n"
              "The results will be presented as a cross-tab with target groups in columns,and "
              "selected questions in rows. To define multiple target groups,a dialog for complex "
              "definitions of target groups will be presented.");
}

std::string TMURWizGenCmpGroupsMany::GetNameText() const
{
    return "<PLK>Porównanie grup docelowych<ENU>Compare target groups";
}

// ---------------------------------------------------------------------------------------
// Cross-tabs

QOR_WIZ_OBJECT_IMPL(TMURWizGenTable2D, TMURWizGen, true, false)

void TMURWizGenTable2D::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    // The order of these two calls fixes the indexes used in BuildAnalysis: this parameter becomes
    // Questions 0 and the next one Questions 1. Swapping them would put the questions on the
    // opposite side from what their qualifiers tell the user.
    AddQuestionsPar({}, SMURWizGen_InColumns);
    AddQuestionsPar({}, SMURWizGen_InRows);
    // Row and column variants of percentages and means are both offered, since either question may
    // serve as the base of the comparison.
    AddStatsPar({&TMUZStatPctRow::Class(), &TMUZStatPctCol::Class(), &TMUZStatCntW::Class(),
                 &TMUZStatEst::Class(), &TMUZStatIndex::Class(), &TMUZStatMeanRow::Class(),
                 &TMUZStatMeanCol::Class()},
                2);
}

std::string TMURWizGenTable2D::GetDescription() const
{
    return Tr("<PLK>Oblicza standardową dwuwymiarową tabelę krzyżową.\\n\\n"
              "Obliczenia są wykonywane dla każdej pary pytań, w której pierwsze pytanie pochodzi "
              "z pierwszej grupy, a drugie - z drugiej. Wyniki zostaną przedstawione w tabeli "
              "dwuwymiarowej. Za pomocą tej analizy można na przykład obliczyć używanie marek "
              "w grupach płci i wieku, wielkości miejscowości, regionach itd."
              "<ENU>Calculates a standard two-dimensional cross-tab.\\n\\n"
              "The calculations are carried out for each pair of questions,where the first "
              "question is from the first group, and the second one - from the second group.The "
              "results will be presented in a two-dimensional table.With the help of this "
              "analysis you can, for instance, calculate brand usage in sex and age groups,city "
              "size groups and regions, etc.");
}

void TMURWizGenTable2D::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // The indexes are needed because both question parameters have the same class. With sex chosen
    // in the first and brands in the second, sex forms the columns and brands the rows, with a
    // layer position for the statistics.
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Col, Questions, 0},
                                P{Row, Questions, 1}, P{Layer, Stats}});
}

std::string TMURWizGenTable2D::GetNameText() const
{
    return "<PLK>Tabele dwuwymiarowe<ENU>Cross-tabs";
}

// ---------------------------------------------------------------------------------------
// Cross-tabs with means

QOR_WIZ_OBJECT_IMPL(TMURWizGenCrossBann, TMURWizGen, true, false)

void TMURWizGenCrossBann::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    // Only the column question carries the hint, as it supplies the scale being averaged; the row
    // questions merely divide the respondents and may be nominal.
    AddQuestionsPar(SMURWizGen_CrossBannHint, SMURWizGen_InColumns);
    AddQuestionsPar({}, SMURWizGen_InRows);
    // Both statistics work along the row, because the evaluated question lies in the columns: for
    // an age group in a row they give the distribution of its ratings and their mean.
    AddStatsPar({&TMUZStatPctRow::Class(), &TMUZStatMeanRow::Class()}, 2);
}

std::string TMURWizGenCrossBann::GetDescription() const
{
    return Tr("<PLK>Tabela rozkładów + średnich\\n\\n"
              "Tabela krzyżowa pokazująca rozkłady i średnie jednego pytania (na przykład oceny "
              "reklamy) w podziale na pytania z drugiej grupy."
              "<ENU>Cross-tabs + means\\n\\n"
              "A cross-tabs showing the distributions and means of one questions (such as ad "
              "evaluation)crossed by questions from the second group.");
}

void TMURWizGenCrossBann::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // Unlike in TMURWizGenTable2D, the statistics share the columns with question 0, so
    // distribution and mean appear in the same table view. Statistics are listed ahead of the
    // question within that dimension.
    MURWizBuildTable(analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Col, Stats},
                                P{Col, Questions, 0}, P{Row, Questions, 1}});
}

std::string TMURWizGenCrossBann::GetNameText() const
{
    return "<PLK>Tabela rozkładów + średnich<ENU>Cross-tabs + means";
}

// ---------------------------------------------------------------------------------------
// Comparison of waves

QOR_WIZ_OBJECT_IMPL(TMURWizGenCmpWaves, TMURWizGen, false, true)

void TMURWizGenCmpWaves::AfterConstruction()
{
    // The same parameters as in the group comparison, but AddGroupsParams is not overridden here,
    // so the inherited group step applies.
    AddCompareParams();
}

std::string TMURWizGenCmpWaves::GetDescription() const
{
    return Tr("<PLK>Oblicza tabelę krzyżową wybranych pytań według fal badania.\\n\\n"
              "Wyniki zostaną przedstawione w tabeli, w której fale zostaną umieszczone "
              "w kolumnach, a wybrane pytania - w wierszach. W ten sposób można na przykład "
              "analizować trendy w zachowaniach konsumentów."
              "<ENU>Calculates a cross-tab of selected questions by waves of the survey.\\n\\n"
              "The results will be presented in a table, in which waves will be placedin "
              "columns, and in rows - the selected questions.Thus you can, for instance, analyze "
              "trends in consumer behavior.");
}

void TMURWizGenCmpWaves::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    // Waves and groups trade places compared with TMURWizGenCmpGroupsAbs. The groups stay in the
    // layers and are not merged, so a wave is compared with another wave within the same group.
    MURWizBuildTable(analysis, {P{Col, Waves}, P{Layer, Groups}, P{Row, Questions}, P{Layer, Stats}});
}

std::string TMURWizGenCmpWaves::GetNameText() const
{
    return "<PLK>Porównanie fal<ENU>Compare waves";
}

// ---------------------------------------------------------------------------------------
// Complex questions

QOR_WIZ_OBJECT_IMPL(TMURWizGenComplex, TMURWizGen, false, false)

void TMURWizGenComplex::AfterConstruction()
{
    AddWavesParam();
    AddGroupsParams();
    // The cast is unchecked and relies on MURWizNewQuestionsPar producing a TMURParDefQuestions.
    // GridOnly is set on the parameter after it has joined the wizard, which works because the
    // returned pointer refers to the stored object.
    static_cast<TMURParDefQuestions*>(AddQuestionsPar(SMURWizGen_ComplexHint))->GridOnly = true;
    // Row statistics suit the later placement of the last axis in the columns: for a statement in
    // a row they describe the answers along its scale. No margins are requested.
    AddStatsPar({&TMUZStatPctRow::Class(), &TMUZStatCntW::Class(), &TMUZStatEst::Class(),
                 &TMUZStatMeanRow::Class()},
                0);
}

std::string TMURWizGenComplex::GetDescription() const
{
    return Tr("<PLK>Tworzy analizę na podstawie pytań złożonych (wielowymiarowych).\\n\\n"
              "Pytania złożone mają zwykle postać tabeli w kwestionariuszu (lub serii skal) i są "
              "określone przez co najmniej dwie osie (na przykład stwierdzenia x skala). Kreator "
              "automatycznie umieści początkowe osie w wierszach, a ostatnią oś w kolumnach."
              "<ENU>Sets up an analysis based on complex (multi-dimensional) questions.\\n\\n"
              "Complex questions usually have the look of a table in a questionnaire (or a series "
              "of scales)and are defined by at least two axes (e.g. statements x scale).The "
              "wizard will automatically place starting axes in rows and the last axis in "
              "columns.");
}

void TMURWizGenComplex::BuildAnalysis(TMURRepElemAnalysis& analysis)
{
    TMURParList& list = analysis.ParList();
    // Starts with the first questions parameter alone in the rows. Its other axes are not known
    // from the class, so they are added to the returned table below, and the statistics follow at
    // the end.
    TMURRepElemTable& table = MURWizBuildTable(
        analysis, {P{Layer, Waves}, P{Layer, Groups}, P{Row, Questions, 0, false}});
    // Either a missing parameter or one of another type gives null here, and the axis step is then
    // skipped while the statistics are still placed.
    auto* questions = dynamic_cast<TMURParDefQuestions*>(list.FindNthOfClass(*Questions, true, 0));
    if (questions && questions->IsSplit()) {
        const int n = questions->GetExtraAxisCount();
        // Counting starts at 1 because the questions parameter already stands for the first axis.
        // A question with three axes has n = 2: axis 1 goes to the rows and axis 2 to the columns.
        // With two axes n = 1, so axis 1 goes straight to the columns.
        for (int axis = 1; axis <= n; ++axis) {
            // An axis parameter the list already holds for the question is placed as it is.
            TMURPar* axisPar = nullptr;
            // Both the parent and the axis index must match, since other parameters in the list
            // may carry the same index. The loop ends at the first match, and creation is tried
            // only when there is none.
            for (int i = 0; i < list.Count() && !axisPar; ++i) {
                TMURPar* par = list.GetPar(i);
                if (par->ParentPar == questions && par->GetAxisIndex() == axis)
                    axisPar = par;
            }
            if (!axisPar)
                axisPar = questions->CreateAxisPar(axis);
            // An axis without a parameter is left out and the rest are still placed. The choice
            // below depends on n, not on what was placed, so if the last axis is missing, the
            // earlier ones remain in the rows.
            if (!axisPar)
                continue;
            if (axis < n)
                table.AddRowParam(axisPar, false);
            else
                table.AddColParam(axisPar, false);
        }
    }
    // Placed last, after the axes, and outside the condition, so the statistics reach the layers
    // whether or not the question was split.
    MURWizPlace(table, list, {P{Layer, Stats}});
}

std::string TMURWizGenComplex::GetNameText() const
{
    return "<PLK>Pytania złożone<ENU>Complex questions";
}

