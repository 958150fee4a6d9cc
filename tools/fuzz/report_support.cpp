/*
 * Builds one small survey per process and composes sample reports over it with the same element
 * and parameter classes that loaded reports use. The survey is written to a scratch file and
 * opened from there, so it passes through the file reader. A sample grows from the top down: an
 * analysis is put under the report's root, parameters go into its list, a table under it refers to
 * those parameters, and charts hang under the table. Each helper hands its new object to the
 * parent and returns a reference, which is how later calls reach it. Within a table the order is
 * parameters, grid, calculation, then sorting and hiding.
 */
#include "fuzz/report_support.h"

#include "datakit/question_tree.h"
#include "datakit/stat_kinds.h"
#include "datakit/survey_info.h"
#include "datakit/weights.h"
#include "demo_survey/demo_survey.h"
#include "deflang/def_scanner.h"
#include "deflang/messages.h"
#include "fuzz/fuzz_support.h"
#include "parameters/par_list.h"
#include "parameters/question_par.h"
#include "parameters/rw_object_files.h"
#include "parameters/stats_par.h"
#include "parameters/waves_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_chart.h"
#include "reports/rep_elems.h"
#include "reports/rep_register.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "results/res_elems.h"
#include "results/res_sort.h"
#include "results/selectors.h"
#include "surveywriter/survey_file_writer.h"

#include <memory>

TMURSurvey& FuzzReportSurvey()
{
    // A function-local static keeps the survey alive after the call, which matters because
    // reports, elements and parameters are built with its address.
    static std::unique_ptr<TMURSurvey> survey;
    if (!survey) {
        // Registration sits inside the guard, so it runs once, ahead of the first survey or report
        // object made here.
        RegisterAppSurveyClasses();
        RegisterResultElements();
        RegisterRWObjectClasses();
        RegisterReports();
        const std::string file = MakeScratchFile("qor-fuzz-report-", "demo.wsv");
        WriteSurveyFile(file, DemoSurveyData(12, 8));
        TQORMsgList messages(100, 100);
        survey = TMUBSurvey::Create<TMURSurvey>(file);
        survey->Open(file, messages);
        // Success is judged by Data() alone; the collected messages are not looked at. Fail
        // aborts, so no caller receives a survey without data.
        if (!survey->Data())
            Fail("the demo survey does not open");
        // The reports' data signature: the seeds are written and read with the same one.
        survey->DataSignature = 1.0;
    }
    return *survey;
}

std::string SaveReportText(const TMURRep& report)
{
    std::string out;
    report.SaveToStream(out);
    return out;
}

namespace {

TMURRepElemAnalysis& AddAnalysis(TMURRep& report, TMURSurvey& survey)
{
    auto analysis = std::make_unique<TMURRepElemAnalysis>(&report.Root(), &survey);
    // Numbers count from 1. The child count is read before this analysis is added, so the first
    // one under the root gets 0 + 1 = 1.
    analysis->Number = report.Root().ChildCount() + 1;
    analysis->ParList().DataBasedOn = survey.DataBasedOnList().Item(0);
    analysis->ParList().Weight = survey.WeightList()->FindByID("wpop");
    // The unique_ptr is given up here, so the reference has to come from what AddChild returns.
    // The cast relies on that being the object just passed in.
    return *static_cast<TMURRepElemAnalysis*>(report.Root().AddChild(std::move(analysis)));
}

TMURPar& AddQuestion(TMURRepElemAnalysis& analysis, TMURSurvey& survey, const char* id)
{
    auto par = std::make_unique<TMURParDefQuestions>(&survey);
    par->Questions.push_back(survey.Data()->FindQuestion(id, false));
    return *analysis.ParList().AddPar(std::move(par));
}

TMURPar& AddStats(TMURRepElemAnalysis& analysis, TMURSurvey& survey)
{
    auto stats = std::make_unique<TMURParStats>(&survey);
    // Emptying the list first leaves just the two kinds added below, in that order, whatever the
    // constructor put there.
    stats->Stats.Clear();
    for (const TMUZStatClass* kind : {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()})
        stats->Stats.AddRef(survey.Info()->StatList().FindByClass(*kind));
    stats->RowMargins = true;
    stats->ColMargins = true;
    return *analysis.ParList().AddPar(std::move(stats));
}

TMURPar& AddWaves(TMURRepElemAnalysis& analysis, TMURSurvey& survey)
{
    auto waves = std::make_unique<TMURParWaves>(&survey);
    TQORMsgList messages;
    // The selection is filled by parsing a piece of definition text. The message list is declared
    // before the scanner that gets its address, so it is destroyed after it.
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>("list = w1, w2; end;", &messages);
    // Loads the first token, so that ReadBody starts on "list".
    scanner->NextToken();
    // The selection is told its parent through a raw pointer. Moving the unique_ptr later does not
    // move the parameter itself, so that pointer stays good.
    auto selection = std::make_unique<TMURSubParWaves>(&survey, waves.get());
    selection->ReadBody(*scanner, &survey);
    waves->SubPars().AddNew(std::move(selection));
    return *analysis.ParList().AddPar(std::move(waves));
}

TMURRepElemTable& AddTable(TMURRepElemAnalysis& analysis, TMURSurvey& survey)
{
    auto table = std::make_unique<TMURRepElemTable>(&analysis, &survey);
    table->Number = analysis.ChildCount() + 1;
    return *static_cast<TMURRepElemTable*>(analysis.AddChild(std::move(table)));
}

TMURRepElemChart& AddChart(TMURRepElemTable& table, TMURSurvey& survey)
{
    auto chart = std::make_unique<TMURRepElemChart>(&table, &survey);
    chart->Number = table.ChildCount() + 1;
    return *static_cast<TMURRepElemChart*>(table.AddChild(std::move(chart)));
}

} // namespace

std::vector<std::pair<std::string, std::string>> ReportSeeds()
{
    TMURSurvey& survey = FuzzReportSurvey();
    std::vector<std::pair<std::string, std::string>> seeds;
    {
        TMURRep empty(&survey);
        seeds.emplace_back("empty.wrp", SaveReportText(empty));
    }
    TMURRep report(&survey);
    report.Title = "Raport \"żółty\" – wiosna";
    report.SelectedIndex = 2;
    report.TocSplitter = 120;
    // Sex nested with age in the rows, region and the statistics in the columns with both
    // margins, the waves in the layers with the second selected; sorted by a data column and a
    // header column, a hidden row, widths, two charts (one over a selection), notes.
    TMURRepElemAnalysis& first = AddAnalysis(report, survey);
    first.Notes = "Notatka\r\nw dwóch liniach";
    TMURPar& sex = AddQuestion(first, survey, "sex");
    TMURPar& age = AddQuestion(first, survey, "agegrp");
    TMURPar& region = AddQuestion(first, survey, "region");
    TMURPar& stats = AddStats(first, survey);
    TMURPar& waves = AddWaves(first, survey);
    TMURRepElemTable& table = AddTable(first, survey);
    table.AddRowParam(&sex, false);
    table.AddRowParam(&age, false);
    table.AddColParam(&region, false);
    table.AddColParam(&stats, false);
    table.AddLayerParam(&waves, false);
    // The index counts from 0: in the list w1, w2 the value 1 picks w2.
    table.Selections().SetSelected(waves, 1);
    // The grid has to exist before the calculation and before the calls below that ask for its row
    // count and first data column.
    table.BuildGrid(true);
    MURCalculateTable(table);
    TMURSortDataInfoList& keys = *table.SortParams().ColKeys;
    // Adding keys merely collects them; the order of the two calls is their order in the list, and
    // ApplySortKeys then acts on both.
    keys.AddNew(table.CreateSortKey(MURSortOrientRows, 2, MURSortDescending));
    keys.AddNew(table.CreateSortKey(MURSortOrientRows, table.FirstDataCol() + 2, MURSortDescending));
    table.ApplySortKeys();
    // Hiding comes before the second chart is made, because that chart's selection ends at the
    // last row still visible.
    table.SetRowHidden(table.GetRowCount() - 1, true);
    table.ColWidths = {20, 90};
    table.ResizeWidthsAndHeights();
    table.Notes = "Uwagi do tabeli";
    AddChart(table, survey);
    // The selection runs from column and row to column and row, ends included: the second and
    // third data columns, from row 0 down.
    AddChart(table, survey).SetDataFromSelection(
        {table.FirstDataCol() + 1, 0, table.FirstDataCol() + 2, table.GetVisibleRowCount() - 1});
    // A second analysis: region by education, not yet calculated.
    TMURRepElemAnalysis& second = AddAnalysis(report, survey);
    // Parameters belong to the list of one analysis, so region is created anew here instead of
    // reusing the first analysis's object.
    TMURPar& region2 = AddQuestion(second, survey, "region");
    TMURPar& educ = AddQuestion(second, survey, "educ");
    AddStats(second, survey);
    TMURRepElemTable& plain = AddTable(second, survey);
    plain.AddRowParam(&region2, false);
    plain.AddColParam(&educ, false);
    plain.BuildGrid(true);
    seeds.emplace_back("demo.wrp", SaveReportText(report));
    return seeds;
}
