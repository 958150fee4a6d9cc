// The analysis element on the demo survey: writing, copying, reading, comments, export and
// printing; the recalculation warning.
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"

#include "datakit/environ.h"
#include "datakit/survey_info.h"
#include "datakit/weights.h"
#include "parameters/base_par.h"
#include "parameters/stats_par.h"
#include "framework/codepage.h"
#include "framework/prompt.h"
#include "framework/workbook.h"
#include "framework/workbook_reader.h"
#include "rep_fixture.h"
#include "support/lang_fixture.h"
#include "support/zip_parts.h"

#include <gtest/gtest.h>

namespace {

// The parameter points to a question owned by the survey, so the survey must outlive the
// parameter.
std::unique_ptr<TMURPar> QuestionPar(TMURSurvey& survey, const std::string& id)
{
    auto par = std::make_unique<TMURParDefQuestions>(&survey);
    par->Questions = {survey.Data()->FindQuestion(id, false)};
    return par;
}

// The wizard stand-in: a prepared list of sex, agegrp and statistics; it builds the tables
// it is told to.
class TTestWizard : public IMURRepWizard {
public:
    // Fills four parameters in a fixed order: sex, agegrp, statistics, base. The expected text and
    // the checks for a count of 4 depend on this order and number; the hint on the first one lets
    // a test see that wizard texts are not copied.
    explicit TTestWizard(TMURSurvey& survey) : List(&survey, true)
    {
        List.AddPar(QuestionPar(survey, "sex"))->WizardHint = "<PLK>Wybierz<ENU>Choose";
        List.AddPar(QuestionPar(survey, "agegrp"));
        auto stats = std::make_unique<TMURParStats>(&survey);
        stats->Stats.AddRef(survey.Info()->StatList().GetItem(0));
        stats->DecPlacesPct = 0;
        stats->SigLevel = 0.05;
        List.AddPar(std::move(stats));
        List.AddPar(std::make_unique<TMURParDefBase>(&survey));
        List.DataBasedOn = survey.DataBasedOnList().Item(0);
        List.Weight = survey.WeightList()->FindByID("wpop");
    }
    TMURParList& ParList() override { return List; }
    // Adds empty tables numbered from 1 and computes nothing, which is why the expected blocks
    // show no parameters, no rows and no results for them.
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override
    {
        for (int i = 1; i <= Tables; ++i) {
            auto table = std::make_unique<TMURRepElemTable>(&analysis, analysis.Survey());
            table->Number = i;
            analysis.AddChild(std::move(table));
        }
    }
    TMURParList List;
    // Read when BuildAnalysis runs, so a test sets it before BuildFromWizard.
    int Tables = 1;
};

class RepAnalysis : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestParameters(); }

    TMURSurvey& Survey() { return DemoReportSurvey(); }

    // The wizard lives just for this call, so the analysis must keep its own copy of the list. The
    // returned pointer belongs to the report's tree and is valid as long as the report is.
    TMURRepElemAnalysis* AddAnalysis(TMURRep& report, int tables)
    {
        TTestWizard wizard(Survey());
        wizard.Tables = tables;
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&report.Root(), &Survey());
        analysis->BuildFromWizard(wizard);
        return static_cast<TMURRepElemAnalysis*>(report.Root().AddChild(std::move(analysis)));
    }

    // Two analyses with tables and a chart, a collapsed table, a title with a quote and
    // notes with several lines, runs of blanks, a typed "\n" and ">>".
    std::unique_ptr<TMURRep> DemoReport()
    {
        auto report = std::make_unique<TMURRep>(&Survey());
        TMURRepElemAnalysis* a1 = AddAnalysis(*report, 2);
        a1->Number = 1;
        a1->SetTitle("Readers \"daily\"");
        // Each piece tests a part of the notes' quoting: leading and inner blanks, a backslash
        // followed by n that is not a line end, ">>" that would otherwise close the notes, and a
        // line that looks like a comment. The final line end puts the closing ">>;" on a line of
        // its own, unlike the chart's one-line note.
        a1->Notes = "First line\r\n  indented   with  runs\r\ntyped \\n stays, >> too\r\n//! kept\r\n";
        auto chart = std::make_unique<TMURRepElemChart>(a1->GetChild(0), &Survey());
        chart->Number = 1;
        chart->Notes = "chart note";
        a1->GetChild(0)->AddChild(std::move(chart));
        // A collapsed table writes "expanded = 0"; the expanded ones write no such line, so both
        // forms are in the expected text.
        a1->GetChild(1)->SetExpanded(false);
        TMURRepElemAnalysis* a2 = AddAnalysis(*report, 1);
        a2->Number = 2;
        // The first item of the weight list is the one written as "weight = off", so the two
        // analyses differ in their weight.
        a2->ParList().Weight = Survey().WeightList()->GetItem(0);
        return report;
    }

    static std::string WriteDefs(const TMURRep& report)
    {
        std::string out;
        report.Tree().WriteDefs(out, 0);
        return out;
    }

    // Writes at depth 0 whatever the element's place in the tree, so the block of a nested table
    // can be compared directly with that of its copy.
    static std::string BlockOf(const TMURRepElem& elem)
    {
        std::string out;
        elem.WriteDef(out, 0);
        return out;
    }

    // Reads an analysis block from text into a new analysis of the report; the messages
    // collect in the list.
    TMURRepElemAnalysis* ReadAnalysis(TMURRep& report, const std::string& text, TQORMsgList& messages)
    {
        // The order matters: NextToken loads the first token, SkipDefStart consumes "def
        // analysis", and ReadDef starts right after the name. If ReadDef throws, the analysis is
        // freed and never joins the report.
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &messages);
        scanner->NextToken();
        EXPECT_TRUE(scanner->SkipDefStart("analysis"));
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&report.Root(), &Survey());
        analysis->ReadDef(*scanner);
        return static_cast<TMURRepElemAnalysis*>(report.Root().AddChild(std::move(analysis)));
    }
};

// The lines joined with CR LF, each line ending in one.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The text without the lines of the charts' stored chart texts (the chart tests check
// those): "object <<" is followed directly by its ">>;".
std::string WithoutChartTexts(const std::string& text)
{
    // Goes line by line with one flag. The closing line is tested before the line is kept and the
    // opening line after it, so both "object <<" and ">>;" stay and just the lines between them
    // go.
    std::string result;
    bool inside = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        // The line end is part of the line, so the kept text is byte for byte the original; a last
        // line without CR LF runs to the end of the text.
        end = end == std::string::npos ? text.size() : end + 2;
        const std::string line = text.substr(pos, end - pos);
        pos = end;
        const std::size_t first = line.find_first_not_of(' ');
        // Inside a chart text a line counts as the end when its first non-blank characters are
        // ">>;", whatever its indent.
        if (inside && first != std::string::npos && line.compare(first, 3, ">>;") == 0)
            inside = false;
        if (!inside)
            result += line;
        // "object <<" is 9 characters and CR LF 2 more, so the size first + 11 means that nothing
        // else stands on the line. An object text closed on its own line would not match and would
        // not swallow what follows.
        if (first != std::string::npos && line.compare(first, 9, "object <<") == 0 &&
            line.size() == first + 11)
            inside = true;
    }
    return result;
}

// The block of the four wizard parameters, indented for an analysis at depth 0 and shared by both
// analyses. The first lines follow from QuestionPar, and decPlacesPct = 0 and sigLevel from the
// values set in TTestWizard; the level is written as hex digits, not as a decimal number. A change
// in the wizard's list must be repeated here.
const std::vector<std::string> DemoParameterLines = {
    "  def parameters",
    "    def varList",
    "      question = sex;",
    "    end;",
    "    def varList",
    "      question = agegrp;",
    "    end;",
    "    def statList",
    "      list = cntA;",
    "      showPctSign = 2;",
    "      showCodesForMeans = 2;",
    "      sigLevel = $9A9999999999A93F;",
    "      recsetDiff = 1;",
    "      sigMeans = 0;",
    "      sigMeansDim = 1;",
    "      sigMeansDir = 0;",
    "      sigMeansNOn = 0;",
    "      sigMeansNPos = 1;",
    "      sigPct = 0;",
    "      decPlacesPct = 0;",
    "      decPlacesMeans = 2;",
    "    end;",
    "    def base",
    "      list = result, baseA, baseW, recset;",
    "      show = 1, 1, 1, 1;",
    "      baseDiff = 2;",
    "    end;",
    "  end;",
};

// The first analysis writes no number line although its number is 1, while the second writes
// "number = 2"; tables write theirs even when it is 1. Quotes in the title are doubled, and so is
// ">>" in the notes, which becomes ">>>>".
std::string ExpectedDemoDefs()
{
    std::vector<std::string> lines = {
        "def analysis",
        "  title = \"Readers \"\"daily\"\"\";",
        "  notes = <<First line",
        "  indented   with  runs",
        "typed \\n stays, >>>> too",
        "//! kept",
        ">>;",
    };
    lines.insert(lines.end(), DemoParameterLines.begin(), DemoParameterLines.end());
    // The keys of an analysis come after its parameters, then its tables. The chart block stands
    // inside the first table, before that table's end, because the chart was added as its child.
    for (const char* line : {"  dataBasedOn = resp;", "  weight = wpop;", "  def table",
                             "    number = 1;", "    colParams = NULL;", "    rowParams = NULL;", "    layerParams = NULL;",
                             "    colCount = 0;", "    rowCount = 0;", "    results =;",
                             "    baseDiffs =;", "    sigDiffs =;", "    layerNW = $0000000000000000;",
                             "    layerNA = 0;", "    def chart", "      number = 1;",
                             "      notes = <<chart note>>;", "      seriesIn = rows;",
                             "      object <<", "      >>;", "    end;", "  end;", "  def table",
                             "    number = 2;", "    expanded = 0;", "    colParams = NULL;", "    rowParams = NULL;", "    layerParams = NULL;",
                             "    colCount = 0;", "    rowCount = 0;", "    results =;",
                             "    baseDiffs =;", "    sigDiffs =;", "    layerNW = $0000000000000000;",
                             "    layerNA = 0;", "  end;", "end;",
                             "def analysis", "  number = 2;"})
        lines.push_back(line);
    lines.insert(lines.end(), DemoParameterLines.begin(), DemoParameterLines.end());
    // The second analysis has one table and no title or notes, so those keys are absent rather
    // than empty.
    for (const char* line : {"  dataBasedOn = resp;", "  weight = off;", "  def table",
                             "    number = 1;", "    colParams = NULL;", "    rowParams = NULL;", "    layerParams = NULL;",
                             "    colCount = 0;", "    rowCount = 0;", "    results =;",
                             "    baseDiffs =;", "    sigDiffs =;", "    layerNW = $0000000000000000;",
                             "    layerNA = 0;", "  end;", "end;"})
        lines.push_back(line);
    return Lines(lines);
}

TEST_F(RepAnalysis, WritesTheDemoReportByteForByte)
{
    auto report = DemoReport();
    EXPECT_EQ(WithoutChartTexts(WriteDefs(*report)), ExpectedDemoDefs());
}

TEST_F(RepAnalysis, EveryElementCopiedThroughItsBlockWritesTheSameBlock)
{
    auto report = DemoReport();
    const std::unique_ptr<TMURRepElemList> list = report->Tree().GetElemList();
    // Six elements: two analyses, three tables and one chart. The check stops the test early,
    // since the loop and the later GetElem(0) rely on the list.
    ASSERT_EQ(list->Count(), 6);
    for (int i = 0; i < list->Count(); ++i) {
        TMURRepElem* elem = list->GetElem(i);
        const std::string block = BlockOf(*elem);
        std::unique_ptr<TMURRepElem> copy;
        // Each kind has its own CreateFromStream, and the copy gets the same parent as the
        // original: the root for an analysis, the element above for a table or chart.
        if (dynamic_cast<TMURRepElemAnalysis*>(elem))
            copy = TMURRepElemAnalysis::CreateFromStream(&report->Root(), block, &Survey());
        else if (dynamic_cast<TMURRepElemTable*>(elem))
            copy = TMURRepElemTable::CreateFromStream(elem->ParentElem(), block, &Survey());
        else
            copy = TMURRepElemChart::CreateFromStream(elem->ParentElem(), block, &Survey());
        // The blocks are compared in full here, chart texts included, unlike in the test of the
        // whole report, because both sides come from the same writer.
        EXPECT_EQ(BlockOf(*copy), block) << elem->GetFullCaption();
    }
    // The copied notes keep their line breaks, blanks, typed "\n" and ">>".
    auto copy = TMURRepElemAnalysis::CreateFromStream(&report->Root(), BlockOf(*list->GetElem(0)),
                                                      &Survey());
    // Equal blocks alone would not show an error made the same way in writing and reading, so the
    // notes and title are also compared as plain values.
    EXPECT_EQ(copy->Notes, list->GetElem(0)->Notes);
    EXPECT_EQ(copy->Title(), "Readers \"daily\"");
    EXPECT_EQ(copy->ParList().Count(), 4);
    // The copied parameter must point to the copy's own list; a pointer to the source's list would
    // dangle once the source is deleted.
    EXPECT_EQ(copy->ParList().GetPar(0)->OwnerList, &copy->ParList());
    // Its tables were never computed: they are computed when shown.
    EXPECT_TRUE(copy->NeedsRecalc);
}

TEST_F(RepAnalysis, ABlockOfAnotherKindLeavesAFreshElement)
{
    auto report = DemoReport();
    TMURRepElem* analysis = report->Root().GetChild(0);
    TMURRepElem* table = analysis->GetChild(0);
    // A new table has the number 1.
    const std::string fresh =
        Lines({"def table", "  number = 1;", "  colParams = NULL;", "  rowParams = NULL;",
               "  layerParams = NULL;", "  colCount = 0;", "  rowCount = 0;", "  results =;",
               "  baseDiffs =;", "  sigDiffs =;", "  layerNW = $0000000000000000;", "  layerNA = 0;",
               "end;"});
    // An analysis block handed to the table reader is neither an error nor read in part: the
    // result writes the same as a newly made table.
    EXPECT_EQ(BlockOf(*TMURRepElemTable::CreateFromStream(analysis, BlockOf(*analysis), &Survey())),
              fresh);
    // The same for a table block given to the chart reader. A new chart has the number 0, where a
    // new table has 1.
    EXPECT_EQ(WithoutChartTexts(BlockOf(*TMURRepElemChart::CreateFromStream(table, BlockOf(*table),
                                                                          &Survey()))),
              Lines({"def chart", "  number = 0;", "  seriesIn = rows;", "  object <<", "  >>;",
                     "end;"}));
    // Text that is no block at all still gives an element, empty but usable, so the caller gets no
    // null to handle here.
    auto emptyAnalysis = TMURRepElemAnalysis::CreateFromStream(&report->Root(), "garbage", &Survey());
    EXPECT_EQ(emptyAnalysis->ParList().Count(), 0);
    EXPECT_EQ(emptyAnalysis->ChildCount(), 0);
}

TEST_F(RepAnalysis, BuildingFromTheWizardCopiesThePreparedListWithoutWizardTexts)
{
    TMURRep report(&Survey());
    TTestWizard wizard(Survey());
    wizard.Tables = 2;
    auto analysis = std::make_unique<TMURRepElemAnalysis>(&report.Root(), &Survey());
    analysis->BuildFromWizard(wizard);
    ASSERT_EQ(analysis->ParList().Count(), 4);
    // Different addresses prove that the parameters are copied and not shared; the hint is cleared
    // in the copy, while the wizard's own list keeps it.
    EXPECT_NE(analysis->ParList().GetPar(0), wizard.List.GetPar(0));
    EXPECT_EQ(analysis->ParList().GetPar(0)->WizardHint, "");
    EXPECT_EQ(wizard.List.GetPar(0)->WizardHint, "<PLK>Wybierz<ENU>Choose");
    // The weight and record set are compared as pointers: both lists refer to the same objects of
    // the survey, which are not copied.
    EXPECT_EQ(analysis->ParList().Weight, wizard.List.Weight);
    EXPECT_EQ(analysis->ParList().DataBasedOn, wizard.List.DataBasedOn);
    EXPECT_EQ(analysis->ChildCount(), 2);
}

// An analysis block around the given statements.
std::string AnalysisText(const std::string& parameters, const std::string& keys)
{
    // A computed table without parameters: one data cell.
    return "def analysis number = 1;\r\n def parameters\r\n" + parameters + " end;\r\n" + keys +
           " def table number = 1; calculated = 1; results = $0000000000000000; end;\r\nend;\r\n";
}

// One line per message as line:column and text, in the order reported, so a single comparison
// covers the number, order, place and wording of the messages.
std::string MessageDump(const TQORMsgList& messages)
{
    std::string text;
    for (int i = 0; i < messages.Count(); ++i) {
        const TQORMsg* msg = messages.GetMsg(i);
        text += std::to_string(msg->GetPos().Line) + ":" + std::to_string(msg->GetPos().Col) +
                " " + msg->GetText() + "\n";
    }
    return text;
}

TEST_F(RepAnalysis, ReadingMarksReplacesAndReports)
{
    ScopedLanguage english("enu");
    const std::string sex = "  def varList question = sex; end;\r\n";
    const std::string known = " dataBasedOn = RESP; weight = wpop;\r\n";
    struct TCase {
        const char* name;
        std::string text;
        bool recalc;
        std::string weight;
        std::string messages;
    };
    const std::vector<TCase> cases = {
        {"complete", AnalysisText(sex, known), false, "wpop", ""},
        {"missing question",
         AnalysisText(sex + "  def varList question = nosuch; end;\r\n", known), true, "wpop",
         "4:26 Question with (ID: nosuch) not found.\n"},
        {"unknown weight", AnalysisText(sex, " dataBasedOn = resp; weight = heavy;\r\n"), true, "off",
         "5:31 Unknown key.\n"
         "7:5 The analysis names no known weight; the weight \"off\" is used.\n"},
        {"no record set, no weight", AnalysisText(sex, ""), true, "off",
         "6:5 The analysis names no known record set; the record set \"resp\" is used.\n"
         "6:5 The analysis names no known weight; the weight \"off\" is used.\n"},
        {"common key of the wrong type", AnalysisText(sex, known + " number = x;\r\n"), false,
         "wpop", "6:11 Integer expected.\n"},
        {"unknown key and block",
         AnalysisText(sex, known + " future = 1; def future x = 1; end;\r\n"), false, "wpop",
         "6:18 Unknown key.\n"},
    };
    for (const TCase& c : cases) {
        TMURRep report(&Survey());
        TQORMsgList messages;
        TMURRepElemAnalysis* analysis = ReadAnalysis(report, c.text, messages);
        // A lost question or a replaced weight or record set asks for a recalculation, as the
        // stored results no longer match the definition; a bad number or an unknown key does not.
        EXPECT_EQ(analysis->NeedsRecalc, c.recalc) << c.name;
        // Asserted, not just expected, because the lines below follow the pointers. Even when the
        // text names no known weight or record set, a default is put in place.
        ASSERT_NE(analysis->ParList().Weight, nullptr) << c.name;
        ASSERT_NE(analysis->ParList().DataBasedOn, nullptr) << c.name;
        EXPECT_EQ(analysis->ParList().Weight->GetID(), c.weight) << c.name;
        EXPECT_EQ(MessageDump(messages), c.messages) << c.name;
        // The table stands last in the text, so finding it proves that reading went on after the
        // error.
        EXPECT_EQ(analysis->ChildCount(), 1) << c.name;
        EXPECT_GE(analysis->ParList().Count(), 1) << c.name;
    }
    // A parameter of a class the program does not know ends reading at its keyword.
    TMURRep report(&Survey());
    TQORMsgList messages;
    // Here the exception leaves ReadAnalysis, but the message was already put into the list given
    // to it, at 3:7, where the class name starts.
    EXPECT_THROW(ReadAnalysis(report, AnalysisText("  def nosuchPar a = 1; end;\r\n" + sex, known), messages),
                 EMsgList_FatalError);
    EXPECT_EQ(MessageDump(messages), "3:7 Unknown parameter class \"nosuchPar\".\n");
}

TEST_F(RepAnalysis, CommentsNameTheRecordSetOnlyWhenTheSurveyHasSeveral)
{
    ScopedLanguage english("enu");
    auto report = DemoReport();
    EXPECT_EQ(report->Root().GetChild(0)->GetComments(0),
              "Recordset: Respondents\r\nData weighting: Population weight");
    // The table adds nothing of its own here, so all its comments are those of the analysis above
    // it.
    EXPECT_EQ(report->Root().GetChild(0)->GetChild(0)->GetAllComments(0),
              "Recordset: Respondents\r\nData weighting: Population weight");

    TTempFolder folder;
    const std::string file = folder.File("small.wsv");
    WriteSurveyFile(file, SmallSurveyData(false));
    TQORMsgList messages(100, 100);
    // The survey is declared before the report and the analysis that point to it, so it is
    // destroyed after them.
    std::unique_ptr<TMURSurvey> small = OpenSurvey(file, messages);
    TMURRep smallReport(small.get());
    TQORMsgList readMessages;
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(
        "def analysis number = 1; def parameters end; dataBasedOn = resp; end;", &readMessages);
    scanner->NextToken();
    scanner->SkipDefStart("analysis");
    // This analysis stays on the stack: the root is given as its parent but does not take it over,
    // so nothing deletes it twice.
    TMURRepElemAnalysis analysis(&smallReport.Root(), small.get());
    analysis.ReadDef(*scanner);
    // The whole comment is compared, so a record set line would make it fail.
    EXPECT_EQ(analysis.GetComments(0), "Data weighting: " + analysis.ParList().Weight->GetName());
    // The record set's name is in the survey's language, the labels in the program's.
    ScopedLanguage polish("plk");
    EXPECT_EQ(report->Root().GetChild(0)->GetComments(0),
              "Zbiór danych: Respondents\r\nWażenie danych: Population weight");
}

// The record-set choices are made when the survey opens. What an analysis shows of its
// choice follows a later switch of the survey's language; the report it writes stays the same.
TEST_F(RepAnalysis, RecordSetNameFollowsTheSurveysLanguage)
{
    ScopedLanguage polish("plk");
    // The survey has its own language manager, apart from the program's language. The survey is
    // shared by the tests, so the second guard puts its language back at the end.
    TMUZLangManager& lang = Survey().Environ().LangManager();
    ScopedLanguage restored(lang, lang.Language());

    auto report = DemoReport();
    auto* analysis = static_cast<TMURRepElemAnalysis*>(report->Root().GetChild(0));
    // The second record set is chosen because its name differs between the two languages, while
    // the label stays Polish with the program.
    analysis->ParList().DataBasedOn = Survey().DataBasedOnList().Item(1);
    // Taken before the first switch, as the reference for the text written after each change of
    // language.
    const std::string written = WriteDefs(*report);

    const struct {
        const char* Language;
        std::string Name;
    } cases[] = {{"plk", "Dziennik oglądania TV"},
                 {"enu", "TV viewing diary"},
                 {"plk", "Dziennik oglądania TV"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        lang.SetLanguage(c.Language);
        std::vector<std::string> exported;
        analysis->ExportToText(exported, false);
        const struct {
            const char* Place;
            std::string Text;
        } places[] = {
            {"analysis comments", analysis->GetComments(0)},
            {"table comments", analysis->GetChild(0)->GetAllComments(0)},
            {"text export", MURRepLinesToText(exported)},
        };
        // The CR LF in the searched text ties the match to the end of the line, so a longer name
        // starting the same way would not pass. All three places are checked for one language
        // before the next switch.
        for (const auto& p : places)
            EXPECT_NE(p.Text.find("Zbiór danych: " + c.Name + "\r\n"), std::string::npos)
                << p.Place << ":\n"
                << p.Text;
        EXPECT_EQ(WriteDefs(*report), written);
    }
}

TEST_F(RepAnalysis, ExportsTextAndTheFifthElementIntoAWorkbook)
{
    ScopedLanguage english("enu");
    auto report = DemoReport();
    auto* analysis = static_cast<TMURRepElemAnalysis*>(report->Root().GetChild(1));
    // The notes end in an empty line on purpose: the export must still show a single blank line
    // before the comments.
    analysis->Notes = "Two\r\nlines\r\n\r\n";
    std::vector<std::string> lines;
    analysis->ExportToText(lines, false);
    EXPECT_EQ(MURRepLinesToText(lines), "Analysis 2\r\n\r\n"
                                        "Notes\r\nTwo\r\nlines\r\n\r\n"
                                        "Comments\r\nRecordset: Respondents\r\n"
                                        "Data weighting: no weight\r\n\r\n");

    TQORExcel workbook;
    TQORWorksheet* toc = workbook.GetWorksheet(1);
    // With the contents sheet these make five sheets, so the exported one is the sixth, as the
    // reader checks below.
    for (int i = 0; i < 4; ++i)
        workbook.AddWorksheet("Other" + std::to_string(i));
    TQORWorksheet* sheet = nullptr;
    // The element index 4 counts from 0 and selects the row of the contents sheet: the fifth
    // element lands in row 7. The new sheet comes back through the last argument, which starts as
    // null.
    analysis->ExportToExcel(workbook, toc, false, 4, sheet);
    ASSERT_NE(sheet, nullptr);

    TTempFolder folder;
    const std::string file = folder.File("report.xlsx");
    workbook.SaveAs(file);
    TQORWorkbookReader reader(file);
    ASSERT_EQ(reader.SheetCount(), 6);
    EXPECT_EQ(reader.SheetName(6), "Analysis_2");
    // The arguments are sheet, column and row, all from 1. The title is in row 1, "Notes" in row
    // 3, its two lines in rows 4 and 5, "Comments" in row 7 and its first line in row 8.
    EXPECT_EQ(reader.GetText(6, 1, 1), "Analysis 2");
    EXPECT_EQ(reader.GetText(6, 1, 3), "Notes");
    EXPECT_EQ(reader.GetText(6, 1, 8), "Recordset: Respondents");
    EXPECT_EQ(reader.GetText(1, 1, 7), "Analysis 2");
    EXPECT_EQ(reader.GetText(1, 2, 7), "Analysis_2");
    // The parts are read raw because the link works through a pair: the contents cell points to a
    // name, and the workbook must define that name as the first cell of the sheet.
    const std::string book = ReadZipPart(file, "xl/workbook.xml");
    EXPECT_NE(book.find("<definedName name=\"Analysis_2\">'Analysis_2'!$A$1</definedName>"),
              std::string::npos)
        << book;
    const std::string tocXml = ReadZipPart(file, "xl/worksheets/sheet1.xml");
    EXPECT_NE(tocXml.find("<hyperlink ref=\"A7\""), std::string::npos) << tocXml;
    EXPECT_NE(tocXml.find("location=\"Analysis_2\""), std::string::npos) << tocXml;
}

TEST_F(RepAnalysis, WarnsOnceOfAnalysesToRecalculate)
{
    auto report = DemoReport();
    TQORScriptedPrompt prompt;
    TQORScopedPrompt scoped(prompt);
    // No answer has been prepared yet, so a box shown here would fail the test too.
    EXPECT_FALSE(report->WarnIfRecalcNeeded());
    static_cast<TMURRepElemAnalysis*>(report->Root().GetChild(1))->NeedsRecalc = true;
    prompt.Answer(QORIdOK, "should be recalculated");
    // The return value tells that a recalculation is needed, not that a box was shown: the second
    // call returns true again without one.
    EXPECT_TRUE(report->WarnIfRecalcNeeded());
    EXPECT_TRUE(report->WarnIfRecalcNeeded()); // no second box: the script would raise
    EXPECT_EQ(prompt.Shown().size(), 1u);

    // A changed data signature is enough for the warning even in a report without analyses. The
    // box is counted per report, so this one shows its own although the first report has already
    // warned.
    TMURRep changed(&Survey());
    changed.DataSignatureChanged = true;
    prompt.Answer(QORIdOK);
    EXPECT_TRUE(changed.WarnIfRecalcNeeded());
    // No answers left over means that the second box really was shown.
    EXPECT_EQ(prompt.Remaining(), 0u);
}

TEST_F(RepAnalysis, EveryCutOfABlockReadsWithoutHarm)
{
    auto report = DemoReport();
    std::string block;
    report->Root().GetChild(0)->WriteDef(block, 0);
    // The scanner gets UTF-8 text while CreateFromStream gets the block as written. The cuts count
    // bytes of the UTF-8 text; substr from 0 accepts a length beyond the end of the block.
    const std::string text = Win1250ToUtf8(block);
    // Every byte of the block's statements; inside the chart's stored text (one line per
    // chart property, its reading tested with the chart) every line end.
    const std::size_t chartText = text.find("object <<");
    const std::size_t chartTextEnd = text.find(">>;", chartText);
    // This covers both searches: if "object <<" is not found, the search for ">>;" starts at npos
    // and finds nothing either.
    ASSERT_NE(chartTextEnd, std::string::npos);
    // Runs up to and including the full size, so the uncut block is read as well.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        // The margins keep every cut around the two marks: 12 passes the 9 characters of "object
        // <<", its CR LF and one byte more; 8 covers the CR LF and the 6 blanks before ">>;". As
        // cut is above 12 here, text[cut - 1] stays within the text.
        if (cut > chartText + 12 && cut < chartTextEnd - 8 && text[cut - 1] != '\n')
            continue;
        // Pasting drops whatever the reader says.
        auto pasted = TMURRepElemAnalysis::CreateFromStream(&report->Root(), block.substr(0, cut),
                                                            &Survey());
        // Reading a report ends with the reader's fatal message at the end of the text.
        TQORMsgList messages;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text.substr(0, cut), &messages);
        scanner->NextToken();
        // Cuts that fall before the end of "def analysis" give no block to read; the paste above
        // has already tried them.
        if (!scanner->SkipDefStart("analysis"))
            continue;
        TMURRepElemAnalysis analysis(&report->Root(), &Survey());
        try {
            analysis.ReadDef(*scanner);
            // A cut may count as whole from the last "end" on, even without its semicolon: the
            // position of "end;" plus 3 is just behind the word. An earlier cut that reads without
            // an exception is an error.
            EXPECT_GE(cut, text.rfind("end;") + 3) << "a block without its end read as whole";
        } catch (const EMsgList_FatalError&) {
            // The full text must not end in the fatal message, which keeps the test from passing
            // when every cut fails.
            EXPECT_LT(cut, text.size());
        }
    }
}

} // namespace
