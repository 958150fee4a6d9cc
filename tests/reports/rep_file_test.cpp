// The report file on the demo survey: the round trip, the head and the report block's
// cases, damaged files, unknown classes and keys, the error limit and safe writing.
#include "reports/rep_file.h"

#include "datakit/survey_info.h"
#include "datakit/weights.h"
#include "deflang/code_lists.h"
#include "framework/codepage.h"
#include "framework/files.h"
#include "framework/prompt.h"
#include "parameters/base_par.h"
#include "parameters/press_pars.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "rep_fixture.h"
#include "support/lang_fixture.h"
#include "support/text_mutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Plays the wizard for the tests: the constructor fills a list of four parameters (two questions,
// statistics, base), and BuildAnalysis lays out one table with a chart beneath it. The tests count
// on exactly this shape, so a change here moves their expected counts of parameters and children.
class TFileWizard : public IMURRepWizard {
public:
    explicit TFileWizard(TMURSurvey& survey) : List(&survey, true)
    {
        // The order fixes the indexes: "sex" becomes parameter 0 and "agegrp" parameter 1, and
        // BuildAnalysis picks the row and column parameters by those indexes.
        for (const char* id : {"sex", "agegrp"}) {
            auto par = std::make_unique<TMURParDefQuestions>(&survey);
            par->Questions = {survey.Data()->FindQuestion(id, false)};
            List.AddPar(std::move(par));
        }
        auto stats = std::make_unique<TMURParStats>(&survey);
        stats->Stats.AddRef(survey.Info()->StatList().GetItem(0));
        List.AddPar(std::move(stats));
        List.AddPar(std::make_unique<TMURParDefBase>(&survey));
        List.DataBasedOn = survey.DataBasedOnList().Item(0);
        List.Weight = survey.WeightList()->FindByID("wpop");
    }
    TMURParList& ParList() override { return List; }
    // Takes the parameters from the analysis's own list, not from List, so the table refers to
    // what the analysis holds. The wizard in DemoReport lives for one turn of the loop only, while
    // the analysis goes on into the report.
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override
    {
        auto table = std::make_unique<TMURRepElemTable>(&analysis, analysis.Survey());
        table->Number = 1;
        table->AddRowParam(analysis.ParList().GetPar(0), false);
        table->AddColParam(analysis.ParList().GetPar(1), false);
        // The move leaves "table" empty, so the pointer that AddChild returns is the one to use as
        // the chart's parent.
        auto* added = static_cast<TMURRepElem*>(analysis.AddChild(std::move(table)));
        auto chart = std::make_unique<TMURRepElemChart>(added, analysis.Survey());
        chart->Number = 1;
        added->AddChild(std::move(chart));
    }
    TMURParList List;
};

class RepFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestParameters();
        // The value is fixed so that the tests can search for its text. The file holds the bytes
        // of the double with the lowest first: 1.0 is 3FF0000000000000 in hex, hence
        // "$000000000000F03F".
        Survey().DataSignature = 1.0;
    }
    // The hook is static and outlives a test. Clearing it here keeps a test that stops early at a
    // failed assertion from breaking the saves of the next one.
    void TearDown() override { TQORSafeFileWriter::SetBeforeRenameHook(nullptr); }

    static TMURSurvey& Survey() { return DemoReportSurvey(); }

    // Two analyses, each with a table holding a chart; a Polish title and notes.
    static std::unique_ptr<TMURRep> DemoReport(TMURSurvey& survey = Survey())
    {
        auto report = std::make_unique<TMURRep>(&survey);
        report->Title = "Raport \"żółty\" – wiosna";
        // Later tests look for these values, 3 and 120, both in the saved text and after reading.
        // AnalysisSplitter is left alone here and shows up as -1.
        report->SelectedIndex = 3;
        report->TocSplitter = 120;
        for (int i = 1; i <= 2; ++i) {
            TFileWizard wizard(survey);
            auto analysis = std::make_unique<TMURRepElemAnalysis>(&report->Root(), &survey);
            analysis->BuildFromWizard(wizard);
            analysis->Number = i;
            analysis->Notes = "Notatka\r\nw dwóch liniach";
            auto* added = static_cast<TMURRepElem*>(report->Root().AddChild(std::move(analysis)));
            auto* table = static_cast<TMURRepElemTable*>(added->GetChild(0));
            // The grid is built before the calculation, and the result is checked, so a report
            // that could not be calculated shows up here and not as a puzzling difference in a
            // later test.
            table->BuildGrid(true);
            EXPECT_EQ(MURCalculateTable(*table), TMURTableCalcResult::Calculated);
        }
        report->CalcLocked = true;
        return report;
    }

    // Gives the bytes without touching the disk. They are the same bytes that SaveToFile writes,
    // which the saving test relies on when it compares a file with this result.
    static std::string Save(const TMURRep& report)
    {
        std::string out;
        report.SaveToStream(out);
        return out;
    }

    // Reads the bytes into a new report over the survey; the messages go to the list.
    static std::unique_ptr<TMURRep> Load(const std::string& bytes, TQORMsgList& messages,
                                         TMURSurvey& survey = Survey())
    {
        auto report = std::make_unique<TMURRep>(&survey);
        // A refusal leaves as an exception and the half-read report is destroyed with its pointer.
        // The message list belongs to the caller, so it can still be examined after the throw.
        report->LoadFromStream(bytes, messages);
        return report;
    }

    // Changes the first occurrence only. The demo report has two analyses, so a replaced analysis
    // or parameter line damages the first and leaves the second as a control. If the text is
    // missing, the test is marked as failed and the input comes back unchanged.
    static std::string Replace(std::string text, const std::string& from, const std::string& to)
    {
        const std::size_t pos = text.find(from);
        EXPECT_NE(pos, std::string::npos) << from;
        if (pos != std::string::npos)
            text.replace(pos, from.size(), to);
        return text;
    }
};

TEST_F(RepFile, ARoundTripReadsWithoutMessagesAndWritesTheSameBytes)
{
    auto report = DemoReport();
    const std::string first = Save(*report);
    const std::string head =
              "// QOR Data Analyzer report file.\r\n"
              "// Do not change - may not function properly.\r\n"
              "\r\n"
              "signature = \"{EB70CF26-15B3-4DB3-A59E-A6AB01C5CF16}\";\r\n"
              "version = 1;\r\n"
              "\r\n"
              "def report\r\n";
    EXPECT_EQ(first.substr(0, head.size()), head);
    EXPECT_NE(first.find("\r\n  dataSignature = $000000000000F03F;\r\n"), std::string::npos);
    EXPECT_NE(first.find("\r\n  selectedIndex = 3;\r\n  tocSplitter = 120;\r\n  analysisSplitter = -1;\r\n  calcLocked = 1;\r\n"),
              std::string::npos);
    // Zoomed is false in the demo report, and then the key is left out altogether. Reading must
    // therefore give false when the key is absent, as checked below.
    EXPECT_EQ(first.find("zoomed"), std::string::npos);

    auto messages = MURCreateReportMsgList();
    auto back = Load(first, *messages);
    EXPECT_EQ(messages->Count(), 0);
    EXPECT_EQ(back->Title, report->Title);
    EXPECT_EQ(back->SelectedIndex, 3);
    EXPECT_EQ(back->TocSplitter, 120);
    EXPECT_EQ(back->AnalysisSplitter, -1);
    EXPECT_TRUE(back->CalcLocked);
    EXPECT_FALSE(back->Zoomed);
    EXPECT_FALSE(back->DataSignatureChanged);
    ASSERT_EQ(back->Root().ChildCount(), 2);
    auto* analysis = static_cast<TMURRepElemAnalysis*>(back->Root().GetChild(1));
    // The loaded analysis counts as up to date because the survey still has the signature stored
    // in the file.
    EXPECT_FALSE(analysis->NeedsRecalc);
    EXPECT_EQ(analysis->Notes, "Notatka\r\nw dwóch liniach");
    EXPECT_EQ(analysis->ParList().Count(), 4);
    ASSERT_EQ(analysis->ChildCount(), 1);
    EXPECT_EQ(analysis->GetChild(0)->ChildCount(), 1);
    // Comparing the bytes of a second save catches any value that was lost or changed in reading,
    // including those that have no check of their own above.
    EXPECT_EQ(Save(*back), first);
    EXPECT_FALSE(back->WarnIfRecalcNeeded());
}

// A title that a file gives as a long text over two lines (a quoted string cannot hold a line
// break) is written so that it reads back: the report's own title and an element's.
TEST_F(RepFile, ATitleOverTwoLinesReadsBack)
{
    std::string text = Save(*DemoReport());
    // Starting the search at the line break, with exactly two spaces after it, finds the report's
    // own title and not that of an element, which is indented further.
    const std::size_t reportTitle = text.find("\r\n  title = ");
    ASSERT_NE(reportTitle, std::string::npos);
    // The match begins with a line break, so the search for the end of the line has to start two
    // characters later or it would find that same break again. The closing break stays outside the
    // replaced range.
    const std::size_t lineEnd = text.find("\r\n", reportTitle + 2);
    text.replace(reportTitle, lineEnd - reportTitle, "\r\n  title = <<Raport\r\nna dwoch liniach>>;");
    const std::string number = "    number = 1;\r\n";
    ASSERT_NE(text.find(number), std::string::npos);
    // The first such line is the number of the first analysis, which gives way to a title. The
    // inserted texts use plain ASCII letters because they go straight into bytes that are already
    // encoded.
    text.replace(text.find(number), number.size(), "    title = <<Analiza\r\ndruga linia>>;\r\n");
    auto messages = MURCreateReportMsgList();
    auto report = Load(text, *messages);
    EXPECT_EQ(messages->Count(), 0);
    EXPECT_EQ(report->Title, "Raport\r\nna dwoch liniach");
    EXPECT_EQ(report->Root().GetChild(0)->Title(), "Analiza\r\ndruga linia");

    const std::string saved = Save(*report);
    auto again = MURCreateReportMsgList();
    std::unique_ptr<TMURRep> back;
    // The assertion has to stop the test on an exception, since "back" would stay null and is
    // dereferenced right after.
    ASSERT_NO_THROW(back = Load(saved, *again));
    EXPECT_EQ(again->Count(), 0);
    EXPECT_EQ(back->Title, report->Title);
    EXPECT_EQ(back->Root().GetChild(0)->Title(), "Analiza\r\ndruga linia");
    ASSERT_EQ(back->Root().ChildCount(), 2);
    EXPECT_EQ(Save(*back), saved);
}

TEST_F(RepFile, TheHeadAndTheReportBlockAsTheFileHasThem)
{
    const std::string good = Save(*DemoReport());
    const std::string id = Survey().GetFullID();
    std::string dotted = id;
    // The survey's full ID must contain an "@", because the position found is used as an index
    // without a check.
    dotted[dotted.find('@')] = '.';
    std::string upper = id;
    // The cast to unsigned char is required: std::toupper is undefined for a negative value, which
    // a plain char may hold.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Everything before "def report". One case cuts it off to get a file without a head, and
    // another keeps it alone and puts a different block after it.
    const std::string head = good.substr(0, good.find("def report"));
    const std::string survey = "survey = " + id + ";";
    // Read and Recalc both give a complete report and differ only in whether the analyses need
    // recalculating. The other three are refusals, told apart by the type of the exception.
    enum class TOutcome { Read, Recalc, VersionError, SignatureError, Fatal };
    struct TCase {
        const char* Name;
        std::string Text;
        TOutcome Outcome;
        // Checked only for the cases that are read. For a fatal refusal the test looks at the last
        // message instead of the count.
        int Messages = 0;
    };
    // A higher version than 1 is refused, a lower one is read. The survey ID matches regardless of
    // case and with "." for "@". "$0000000000000040" is 2.0 against the survey's 1.0. A signature
    // of three bytes simply differs and gives no message, while "$ABC" has an odd number of
    // digits, cannot be turned into bytes and costs one message.
    const std::vector<TCase> cases = {
        {"no head", good.substr(head.size()), TOutcome::Read},
        {"version 2", Replace(good, "version = 1;", "version = 2;"), TOutcome::VersionError},
        {"version 0", Replace(good, "version = 1;", "version = 0;"), TOutcome::Read},
        {"another signature", Replace(good, "{EB70CF26", "{EB70CF27"), TOutcome::SignatureError},
        {"survey with a dot", Replace(good, survey, "survey = " + dotted + ";"), TOutcome::Read},
        {"survey in capitals", Replace(good, survey, "survey = " + upper + ";"), TOutcome::Read},
        {"another survey", Replace(good, survey, "survey = other@ns;"), TOutcome::Fatal},
        {"other data", Replace(good, "$000000000000F03F", "$0000000000000040"), TOutcome::Recalc},
        {"data signature of another length", Replace(good, "$000000000000F03F", "$00F03F"),
         TOutcome::Recalc},
        {"data signature that cannot be read", Replace(good, "$000000000000F03F", "$ABC"),
         TOutcome::Recalc, 1},
        {"no report block", head + "def analysis\r\nend;\r\n", TOutcome::Fatal},
        {"empty file", "", TOutcome::Fatal},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto messages = MURCreateReportMsgList();
        try {
            auto report = Load(c.Text, *messages);
            // Reaching this line means nothing was thrown, so a case that expects a refusal fails
            // here.
            ASSERT_TRUE(c.Outcome == TOutcome::Read || c.Outcome == TOutcome::Recalc);
            EXPECT_EQ(messages->Count(), c.Messages);
            EXPECT_EQ(report->Root().ChildCount(), 2);
            const bool recalc = c.Outcome == TOutcome::Recalc;
            EXPECT_EQ(report->DataSignatureChanged, recalc);
            for (int i = 0; i < report->Root().ChildCount(); ++i)
                EXPECT_EQ(static_cast<TMURRepElemAnalysis*>(report->Root().GetChild(i))->NeedsRecalc, recalc);
            if (recalc) {
                // One answer is scripted for two calls. The second call must still return true,
                // but without showing a box, so the count of shown boxes stays at one.
                TQORScriptedPrompt prompt;
                TQORScopedPrompt scoped(prompt);
                prompt.Answer(QORIdOK, "should be recalculated");
                EXPECT_TRUE(report->WarnIfRecalcNeeded());
                EXPECT_TRUE(report->WarnIfRecalcNeeded()); // the box once
                EXPECT_EQ(prompt.Shown().size(), 1u);
            }
        } catch (const EVERErr&) {
            EXPECT_EQ(c.Outcome, TOutcome::VersionError);
        } catch (const ESIGErr&) {
            EXPECT_EQ(c.Outcome, TOutcome::SignatureError);
        } catch (const EMsgList_FatalError&) {
            EXPECT_EQ(c.Outcome, TOutcome::Fatal);
            ASSERT_GT(messages->Count(), 0);
            // The fatal message has to be the last in the list, since reading ends with it.
            EXPECT_EQ(messages->GetMsg(messages->Count() - 1)->GetClass().Kind, &TQORMsgKind_FatalError);
        }
    }
}

// A report carries the signature of the data it was saved over: reopened over the survey
// written again with another processed date, every analysis is recalculated and the box is
// shown once; reopened over the same data, nothing is.
TEST_F(RepFile, DataProcessedAgainMakesEveryAnalysisRecalculate)
{
    TTempFolder folder;
    TSurveyFileData data = DemoSurveyData(60, 40);
    // Kept apart because openWritten overwrites data.Date with each call, while the cases are
    // computed from the first date.
    const TDateTime processed = data.Date;
    // Writes the same survey data under a given date to a file of its own and opens it, so that
    // the date is the only thing that differs between the surveys.
    auto openWritten = [&](const std::string& name, TDateTime date) {
        data.Date = date;
        WriteSurveyFile(folder.File(name), data);
        TQORMsgList messages(100, 100);
        auto survey = OpenSurvey(folder.File(name), messages);
        EXPECT_EQ(messages.Count(), 0);
        return survey;
    };
    // Declared outside the block so that only the bytes outlive it. The survey the report was
    // built on is gone before the others are opened, and nothing can leak over except through the
    // file.
    std::string saved;
    {
        auto survey = openWritten("saved.wsv", processed);
        saved = Save(*DemoReport(*survey));
    }
    struct TCase {
        const char* Name;
        TDateTime Date;
        bool Recalc;
    };
    // A TDateTime counts days, so 1 is a day and 1.0 / 24 an hour. The earlier date matters: a
    // difference in either direction asks for recalculation, not just newer data.
    const std::vector<TCase> cases = {
        {"the same data", processed, false},
        {"processed a day later", processed + 1, true},
        {"processed an hour earlier", processed - 1.0 / 24, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The survey is declared before the report that refers to it, and is therefore destroyed
        // after it.
        auto survey = openWritten(std::string(c.Name) + ".wsv", c.Date);
        auto messages = MURCreateReportMsgList();
        auto report = Load(saved, *messages, *survey);
        EXPECT_EQ(messages->Count(), 0);
        EXPECT_EQ(report->DataSignatureChanged, c.Recalc);
        ASSERT_EQ(report->Root().ChildCount(), 2);
        for (int i = 0; i < report->Root().ChildCount(); ++i)
            EXPECT_EQ(static_cast<TMURRepElemAnalysis*>(report->Root().GetChild(i))->NeedsRecalc,
                      c.Recalc);
        TQORScriptedPrompt prompt;
        TQORScopedPrompt scoped(prompt);
        // An answer is scripted only where a box is expected. For unchanged data the list of shown
        // boxes must stay empty.
        if (c.Recalc)
            prompt.Answer(QORIdOK, "should be recalculated");
        EXPECT_EQ(report->WarnIfRecalcNeeded(), c.Recalc);
        EXPECT_EQ(report->WarnIfRecalcNeeded(), c.Recalc);
        EXPECT_EQ(prompt.Shown().size(), c.Recalc ? 1u : 0u);
    }
}

TEST_F(RepFile, UnknownKeysAndBlocksLeaveTheRestRead)
{
    const std::string good = Save(*DemoReport());
    struct TCase {
        const char* Name;
        std::string Text;
        int Messages;
        bool FirstRecalc;
    };
    // An unknown block costs one message however much it contains: the key and the inner block of
    // "legend" are skipped along with it and add none. The key "selection" in an analysis is
    // passed over without a message.
    const std::vector<TCase> cases = {
        {"unknown report key", Replace(good, "  tocSplitter", "  colour = 5;\r\n  tocSplitter"), 1, false},
        {"unknown report block",
         Replace(good, "  def analysis", "  def legend\r\n    x = 1;\r\n    def inner\r\n    end;\r\n  end;\r\n  def analysis"),
         1, false},
        {"old analysis key", Replace(good, "  dataBasedOn", "  selection = 1, 2;\r\n  dataBasedOn"), 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto messages = MURCreateReportMsgList();
        auto report = Load(c.Text, *messages);
        EXPECT_EQ(messages->Count(), c.Messages);
        if (c.Messages > 0) {
            EXPECT_TRUE(messages->GetMsg(0)->IsA(TMUVMsgError_UnknownKey));
        }
        ASSERT_EQ(report->Root().ChildCount(), 2);
        auto* first = static_cast<TMURRepElemAnalysis*>(report->Root().GetChild(0));
        auto* second = static_cast<TMURRepElemAnalysis*>(report->Root().GetChild(1));
        // The unknown items must not mark the analysis for recalculation, since everything it
        // needs was still read.
        EXPECT_EQ(first->NeedsRecalc, c.FirstRecalc);
        EXPECT_FALSE(second->NeedsRecalc);
        EXPECT_EQ(first->ParList().Count(), 4);
        EXPECT_EQ(first->ChildCount(), 1);
        EXPECT_EQ(second->ParList().Count(), 4);
        // This key stands right after the inserted "colour" line, so its value shows that reading
        // picked up again at the next key.
        EXPECT_EQ(report->TocSplitter, 120);
    }
}

// A parameter whose class the program does not know (a name changed by hand, a module it
// lacks) cannot be read, and the tables placing it could not be restored: the report is
// refused, naming the file, the class and its line, rather than opened without the parameter
// and saved over later. The file stays as it was.
TEST_F(RepFile, AnUnknownParameterClassRefusesTheReport)
{
    // The full English text of the refusal is compared below, so the language has to be fixed for
    // the test.
    ScopedLanguage english("enu");
    const std::string good = Save(*DemoReport());
    // Counts the line breaks before the place found and adds one: text on the third line has two
    // breaks before it and gives 3. This is worked out from the text itself, independently of the
    // reader's own count.
    const auto lineOf = [](const std::string& text, const std::string& what) {
        const std::string head = text.substr(0, text.find(what));
        return std::to_string(std::count(head.begin(), head.end(), '\n') + 1);
    };
    struct TCase {
        const char* Name;
        std::string Text;
        const char* Class;
    };
    const std::vector<TCase> cases = {
        {"renamed class", Replace(good, "    def varList", "    def varLists"), "varLists"},
        {"inserted block",
         Replace(good, "    def varList", "    def shoeSize\r\n      size = 44;\r\n      def inner\r\n      end;\r\n    end;\r\n    def varList"),
         "shoeSize"},
        {"class of the last parameter", Replace(good, "    def base", "    def basis"), "basis"},
    };
    TTempFolder folder;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The trailing "\r" makes the class name match up to the end of its line, not merely as
        // the start of a longer name. The expected line is that of the "def", even for a block
        // that spans several lines.
        const std::string line = lineOf(c.Text, std::string("def ") + c.Class + "\r");
        auto messages = MURCreateReportMsgList();
        EXPECT_THROW(Load(c.Text, *messages), EMsgList_FatalError);
        ASSERT_GT(messages->Count(), 0);
        const TQORMsg& last = *messages->GetMsg(messages->Count() - 1);
        EXPECT_TRUE(last.IsA(TMURFatal_Report_UnknownParClass));
        EXPECT_EQ(last.Args(), TDynStringArr{c.Class});
        EXPECT_EQ(std::to_string(last.GetPos().Line), line);

        const std::string file = folder.File(std::string(c.Name) + ".wrp");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. Binary mode keeps the line breaks as they are.
        std::ofstream(file, std::ios::binary) << c.Text;
        TMURRep report(&Survey());
        auto fileMessages = MURCreateReportMsgList();
        // Loading from a file must turn the refusal into an exception that carries a full message.
        // Handlers are tried in order, so the one for EMsgList has to come first to catch a bare
        // list exception, which Load above lets through but which counts as a failure here.
        try {
            report.LoadFromFile(file, *fileMessages);
            ADD_FAILURE() << "the report was read";
        } catch (const EMsgList&) {
            ADD_FAILURE() << "refused without naming the class";
        } catch (const EQORException& e) {
            EXPECT_EQ(e.Message(), "The report \"" + file + "\" holds a parameter of the class \"" + c.Class +
                                       "\" (line " + line + "), which this program does not know. The report is "
                                       "not opened, so that none of its data is lost.");
        }
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.Text);
    }
}

TEST_F(RepFile, AnElementBlockWithoutItsEndCostsOneMessageAndTheRestIsRead)
{
    // The first indicator block lacks its "end" before the next "def": that block is
    // reported and skipped, the indicator reads on to the "end" that follows.
    const std::string text = Replace(Save(*DemoReport()), "    def varList",
                                     "    def pressInds\r\n"
                                     "      def subpar\r\n"
                                     "        def ind\r\n"
                                     "          id = fd;\r\n"
                                     "        def ind\r\n"
                                     "          id = reach;\r\n"
                                     "        end;\r\n"
                                     "          parameters = 1:3;\r\n"
                                     "        end;\r\n"
                                     "      end;\r\n"
                                     "    end;\r\n"
                                     "    def varList");
    auto messages = MURCreateReportMsgList();
    auto report = Load(text, *messages);
    ASSERT_EQ(messages->Count(), 1);
    EXPECT_TRUE(messages->GetMsg(0)->IsA(TMUVMsgError_UnknownKey));
    ASSERT_EQ(report->Root().ChildCount(), 2);
    auto* first = static_cast<TMURRepElemAnalysis*>(report->Root().GetChild(0));
    auto* second = static_cast<TMURRepElemAnalysis*>(report->Root().GetChild(1));
    // Five are the four demo parameters and the inserted one, which stands before the first of
    // them and so gets index 0.
    ASSERT_EQ(first->ParList().Count(), 5);
    auto* inds = dynamic_cast<TMURParPressInds*>(first->ParList().GetPar(0));
    ASSERT_NE(inds, nullptr);
    ASSERT_EQ(inds->SubPars().Count(), 1);
    // Only "fd" remains. The block "def ind" with "reach" lies inside the unclosed one, where it
    // is unknown, and is skipped up to its own "end;".
    ASSERT_EQ(inds->SubPars().GetSubPar(0)->Elems().Count(), 1);
    const auto* fd = static_cast<const TMURSubElemPressInd*>(inds->SubPars().GetSubPar(0)->Elems().GetElem(0));
    EXPECT_EQ(fd->GetKey(), "fd");
    ASSERT_NE(fd->Codes, nullptr);
    // The line "parameters = 1:3" follows the skipped block but still belongs to "fd", whose own
    // "end;" comes after it. That the codes arrive here proves reading resumed at the right depth.
    EXPECT_EQ(CodeListToUSAString(*fd->Codes), "1 : 3");
    EXPECT_EQ(first->ChildCount(), 1);
    EXPECT_EQ(second->ParList().Count(), 4);
    EXPECT_EQ(second->ChildCount(), 1);
}

TEST_F(RepFile, TheErrorLimitEndsReading)
{
    // Five more keys than the limit, each with its own name, go into the report block ahead of a
    // known key, so a reader that ignored the limit would give a clearly higher count.
    std::string keys;
    for (int i = 0; i < MURRepFileErrorLimit + 5; ++i)
        keys += "  unknown" + std::to_string(i) + " = 1;\r\n";
    const std::string text = Replace(Save(*DemoReport()), "  tocSplitter", keys + "  tocSplitter");
    auto messages = MURCreateReportMsgList();
    EXPECT_THROW(Load(text, *messages), EMsgList_FatalError);
    // Reading stopped at the limit, before the last unknown keys.
    const int errors = messages->CountOfKinds(TQORMsgKinds{&TQORMsgKind_Error});
    EXPECT_GE(errors, MURRepFileErrorLimit);
    EXPECT_LE(errors, MURRepFileErrorLimit + 1);
}

// Every read of a damaged file ends, with messages or with a refusal.
TEST_F(RepFile, DamagedFilesAreReadWithMessagesOrRefused)
{
    const std::string good = Save(*DemoReport());
    // Either outcome will do, but only an EQORException counts as a refusal. An exception of
    // another type escapes the lambda and fails the test.
    auto readOrRefuse = [&](const std::string& bytes) {
        auto messages = MURCreateReportMsgList();
        try {
            auto report = Load(bytes, *messages);
            std::string again;
            report->SaveToStream(again); // what was read can be written
        } catch (const EQORException&) {
        }
    };
    std::vector<std::size_t> cuts;
    // Cuts right after each line break, which leaves whole lines but open blocks. The random cuts
    // added below also fall within keys, numbers and quoted texts.
    for (std::size_t pos = good.find('\n'); pos != std::string::npos; pos = good.find('\n', pos + 1))
        cuts.push_back(pos + 1);
    TTextMutator random(38);
    for (int i = 0; i < 200; ++i)
        cuts.push_back(random.Below(good.size()));
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        const std::string bytes = good.substr(0, cut);
        auto messages = MURCreateReportMsgList();
        // A file cut before the report's "end;" never reads as whole: the end of the text
        // is fatal.
        if (cut < good.rfind("end;") + 4) {
            EXPECT_THROW(Load(bytes, *messages), EQORException);
        } else {
            EXPECT_NO_THROW(Load(bytes, *messages));
        }
    }
    // A single changed byte may hit a title, where it does no harm, or a keyword, where it does,
    // so no particular result is expected here.
    for (int i = 0; i < 200; ++i) {
        std::string bytes = good;
        bytes[random.Below(bytes.size())] = static_cast<char>(random.Below(256));
        SCOPED_TRACE(i);
        readOrRefuse(bytes);
    }
}

TEST_F(RepFile, SavingKeepsTheOldFileOnFailureAndTheBackupOnSuccess)
{
    TTempFolder folder;
    const std::string file = folder.File("report.wrp");
    auto report = DemoReport();
    report->SaveToFile(file);
    // Taken before the title changes, to serve as the expected content of the file after the
    // failed save and of the backup after the good one.
    const std::string firstBytes = Save(*report);

    report->Title = "Druga wersja ☃";
    // The failure comes at the last moment, when the writer is about to rename. The old file must
    // survive it untouched.
    TQORSafeFileWriter::SetBeforeRenameHook([](const std::string&) { throw EInOutError(5); });
    EXPECT_THROW(report->SaveToFile(file), EQORException);
    TQORSafeFileWriter::SetBeforeRenameHook(nullptr);
    std::vector<std::string> names;
    // The name "x" serves only to get at the folder's path. The listing must hold the report
    // alone: neither a temporary file nor a backup may remain after the failure.
    for (const auto& entry : fs::directory_iterator(fs::path(folder.File("x")).parent_path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"report.wrp"});
    auto readFile = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(readFile(file), firstBytes);

    // The hook is cleared by now, so this save goes through and the previous content moves to
    // "report.~wrp".
    report->SaveToFile(file);
    EXPECT_EQ(readFile(folder.File("report.~wrp")), firstBytes);
    auto messages = MURCreateReportMsgList();
    TMURRep back(&Survey());
    back.LoadFromFile(file, *messages);
    // The snowman has no place in Windows-1250: it reads back as "?".
    EXPECT_EQ(back.Title, "Druga wersja ?");
    TMURRep first(&Survey());
    first.LoadFromFile(folder.File("report.~wrp"), *messages);
    EXPECT_EQ(first.Title, "Raport \"żółty\" – wiosna");
    // Both loads above add to the same list, so this covers the new file and the backup together.
    EXPECT_EQ(messages->Count(), 0);
    TMURRep missing(&Survey());
    // A file that does not exist gives the input/output error itself, not a refusal of its
    // content.
    EXPECT_THROW(missing.LoadFromFile(folder.File("none.wrp"), *messages), EInOutError);
}

TEST_F(RepFile, TheFilterNamesReportFiles)
{
    // The first 27 characters are exactly the entry for report files. What follows in the filter
    // is left open.
    EXPECT_EQ(GetReportFileFilter().substr(0, 27), "Report files (*.wrp)|*.wrp|");
}

} // namespace

namespace {

// A scripted prompt that notes whether the report file existed when each box was shown.
class TFileWatchingPrompt : public TQORScriptedPrompt {
public:
    explicit TFileWatchingPrompt(std::string file) : File(std::move(file)) {}
    int ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        // The check comes before the base class handles the box, so it records the state at the
        // moment of asking.
        FileExisted.push_back(fs::exists(File));
        return TQORScriptedPrompt::ShowMsgBox(text, caption, flags);
    }
    std::string File;
    // One entry for each box, in the order shown.
    std::vector<bool> FileExisted;
};

} // namespace

// The file keeps its 8-bit code page: a text it cannot hold is written with "?", and the save
// says so once, naming the first element that holds such a text, before it writes.
TEST_F(RepFile, TextsOutsideTheCodePageWarnOnceBeforeTheSave)
{
    const struct {
        const char* Name;
        std::function<void(TMURRep&)> Change;
        const char* Named;
    } cases[] = {
        {"notes of a table",
         [](TMURRep& r) {
             r.Root().GetChild(1)->GetChild(0)->Notes = "Zażółć – Привет";
             r.Root().GetChild(1)->Notes = "☃";
         },
         "Analysis 2"},
        {"title of a chart", [](TMURRep& r) { r.Root().GetChild(0)->GetChild(0)->GetChild(0)->SetTitle("Wykres ☃"); },
         "Wykres ☃"},
        {"report title", [](TMURRep& r) { r.Title = "Привет"; }, "Report"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempFolder folder;
        const std::string file = folder.File("report.wrp");
        // Each case starts from a new report and folder, so the changes do not add up.
        auto report = DemoReport();
        {
            // Texts the code page holds save without a box.
            TQORScriptedPrompt quiet;
            TQORScopedPrompt scoped(quiet);
            report->SaveToFile(file);
            EXPECT_TRUE(quiet.Shown().empty());
        }
        // The quiet save has just created this file. Left in place, it would make the prompt below
        // note an existing file and hide whether the warning came before the writing.
        fs::remove(file);
        c.Change(*report);
        TFileWatchingPrompt prompt(file);
        prompt.Answer(QORIdOK, c.Named);
        {
            TQORScopedPrompt scoped(prompt);
            report->SaveToFile(file);
        }
        ASSERT_EQ(prompt.Shown().size(), 1u);
        // A single false says two things: there was one box, and nothing had been written when it
        // appeared.
        EXPECT_EQ(prompt.FileExisted, std::vector<bool>{false});
        EXPECT_TRUE(fs::exists(file));
    }
}
