// The new-analysis flow: the choice dialog, the steps (scripted object dialogs), the finishing
// dialog and the analysis built into a new or the current report window.
#include "modal_script.h"
#include "rep_window_fixture.h"

#include "datakit/weights.h"
#include "parameters/question_par.h"
#include "parameters/wizards.h"
#include "reports/rep_register.h"
#include "reports/wiz_general.h"
#include "shell/analysis/new_analysis.h"
#include "shell/analysis/wiz_beg_dialog.h"
#include "shell/analysis/wiz_fin_dialog.h"
#include "shell/analysis/wiz_runner.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <deque>

namespace {

// The frequencies wizard counting its after-calculation steps.
class TCountingWiz : public TMURWizGenTable1D {
public:
    using TMURWizGenTable1D::TMURWizGenTable1D;
    void AfterCalculate(TMURRepElemAnalysis& analysis) override
    {
        // Counted before the inherited step runs, so the call is recorded however that step ends.
        ++Calls;
        TMURWizGenTable1D::AfterCalculate(analysis);
    }
    // One wizard serves all cases of FlowByScript, so the count is set back to zero before each of
    // them.
    int Calls = 0;
};

// The answers a step can give: OK goes on, Back returns to the step before or, from the first one,
// to the choice dialog, Ignore builds at once, and Cancel ends the flow.
constexpr int OK = MURModalOK, Back = MURModalRetry, Ignore = MURModalIgnore, Cancel = MURModalCancel;

// Modal dialogs of the flow, answered in turn.
TModalStep Choose(bool ok)
{
    // The answer is captured by value because the lambda runs only when the dialog is up, long
    // after Choose has returned.
    return [ok](QWidget* w) {
        auto* d = dynamic_cast<TMURWizBegDialog*>(w);
        ASSERT_NE(d, nullptr) << "expected the new-analysis dialog";
        if (ok)
            d->accept();
        else
            d->reject();
    };
}

// Finish, before the analysis at the row when one is given, with the title when one is given.
TModalStep Finish(int row = -1, QString title = {})
{
    return [row, title](QWidget* w) {
        auto* d = dynamic_cast<TMURWizFinDialog*>(w);
        ASSERT_NE(d, nullptr) << "expected the finishing dialog";
        // With -1 the dialog's own selection stays, and the analysis lands at the end. Row 0 puts
        // it before the first: "Analysis 3,Analysis 1,Analysis 2".
        if (row >= 0)
            d->AnalysisListView->setCurrentRow(row);
        // An untouched edit leaves the analysis without a title of its own, so its caption is the
        // generated one.
        if (!title.isEmpty())
            d->TitleEdit->setText(title);
        d->AcceptAction->trigger();
    };
}

TModalStep FinishBack()
{
    // Going back shows the last step again, so a script with this answer needs one more step
    // result and another finishing answer: five results for four steps.
    return [](QWidget* w) {
        auto* d = dynamic_cast<TMURWizFinDialog*>(w);
        ASSERT_NE(d, nullptr) << "expected the finishing dialog";
        d->BackButton->click();
    };
}

TModalStep FinishCancel()
{
    // Cancelling raises a question, so the test has to queue its answer in Prompt beforehand.
    return [](QWidget* w) {
        auto* d = dynamic_cast<TMURWizFinDialog*>(w);
        ASSERT_NE(d, nullptr) << "expected the finishing dialog";
        d->CancelButton->click();
    };
}

// Stands in for everything the flow would ask of a user or the main window: it supplies the report
// windows, answers the step dialogs from a queue and the questions from a scripted prompt. The
// survey and the counting wizard are shared by the suite, while windows, queue and counters belong
// to one test.
class NewAnalysisTest : public TSuiteSurveyTest<NewAnalysisTest>, public IMURNewAnalysisWindows {
protected:
    void SetUp() override
    {
        RegisterTestParameters();
        RegisterReports();
        ASSERT_TRUE(OpenOnce("demo.wsv", [] { return DemoSurveyData(60, 40); }));
        // The survey stays open between tests, so a wizard list that already exists means the
        // counting wizard was added too. Adding it again would put a second one in the list.
        if (!Survey->WizList()) {
            ASSERT_TRUE(Survey->AfterOpen());
            // The list takes over the wizard, and Counting merely points into it.
            Counting = static_cast<TCountingWiz*>(Survey->WizList()->AddNew(std::make_unique<TCountingWiz>(Survey)));
            Counting->AfterConstruction();
        }
        SavedPrompt_ = SetUserPrompt(&Prompt);
        MURWizBegDialogLayout().Reset({});
    }
    void TearDown() override
    {
        // The installed handler captures this fixture, so it must be gone before the fixture is.
        SetMURObjectDialog({});
        // A window already deleted has left a null QPointer, and deleting null does nothing.
        for (auto& w : Windows_)
            delete w.data();
        // Restored after the windows are deleted, so a question raised by their closing still
        // meets the scripted prompt.
        SetUserPrompt(SavedPrompt_);
    }

    TMURRepWindow_Form* ActiveReportWindow() override { return Active; }
    TMURRepWindow_Form* NewReportWindow(std::unique_ptr<TMURRep> report) override
    {
        // Created tells the test that the flow asked for a new window; it stays null when the
        // analysis went into the current report or nothing was built.
        Created = Keep(CreateChildForm<TMURRepWindow_Form>(nullptr, std::string(), std::move(report)));
        Created->MakeUntitled(++Untitled_);
        return Created;
    }
    TMURRepWindow_Form* Keep(TMURRepWindow_Form* window)
    {
        Windows_.push_back(window);
        return window;
    }
    // A window on a report with the analyses 1 and 2.
    TMURRepWindow_Form* TwoAnalyses()
    {
        auto report = std::make_unique<TMURRep>(Survey);
        AddTestAnalysis(*report, 1, 1, false);
        AddTestAnalysis(*report, 2, 1, false);
        TMURRepWindow_Form* window = Keep(CreateChildForm<TMURRepWindow_Form>(nullptr, "two.wrp", std::move(report)));
        // Cleared so that a modified flag seen later can come only from the flow.
        window->SetModified(false);
        return window;
    }
    // Answers each step's dialog with the next result; the questions step chooses "sex" on OK.
    void ScriptSteps(std::deque<int> results)
    {
        Steps_ = std::move(results);
        StepsShown = 0;
        SetMURObjectDialog([this](TMURPar& par, const std::string&, bool, bool, TMURWiz*) {
            ++StepsShown;
            // Checked before front(), which is undefined on an empty deque. A flow that shows too
            // many steps thus fails with a clear message.
            if (Steps_.empty())
                throw std::logic_error("a step beyond the script");
            const int r = Steps_.front();
            Steps_.pop_front();
            // Back and Cancel leave the questions alone. On OK the list is replaced, not extended,
            // so a step shown twice still holds one question.
            if (auto* questions = dynamic_cast<TMURParDefQuestions*>(&par); questions && r == OK)
                questions->Questions = {questions->Survey()->Data()->FindQuestion("sex", false)};
            return r;
        });
    }
    static std::string Captions(const TMURRep& report)
    {
        std::string s;
        for (int i = 0; i < report.Root().ChildCount(); ++i)
            s += (i ? "," : "") + report.Root().GetChild(i)->GetCaption();
        return s;
    }

    ScopedLanguage English{"enu"};
    TQORScriptedPrompt Prompt;
    TMURRepWindow_Form* Active = nullptr;
    TMURRepWindow_Form* Created = nullptr;
    int StepsShown = 0;
    // Static because the wizard lives as long as the suite's survey, whereas a new fixture object
    // is made for each test.
    static inline TCountingWiz* Counting = nullptr;

private:
    IQORUserPrompt* SavedPrompt_ = nullptr;
    std::vector<QPointer<TMURRepWindow_Form>> Windows_;
    std::deque<int> Steps_;
    int Untitled_ = 0;
};

TEST_F(NewAnalysisTest, FlowByScript)
{
    // Each row is one whole run. Steps and Dialogs are separate queues, as the steps go through
    // the object dialog handler and the choice and finishing dialogs are real modal windows.
    const struct {
        const char* Name;
        bool WithWindow;
        bool NewReportDefault;
        std::deque<int> Steps;
        std::vector<TModalStep> Dialogs;
        std::vector<std::string> Answers; // of the questions asked
        int StepsShown;
        std::string NewReport;      // captions of a new report; empty: no new window
        std::string CurrentReport;  // captions of the current report afterwards
        int AfterCalculate;
    } cases[] = {
        {"no report window: a new report", false, false, {OK, OK, OK, OK}, {Choose(true), Finish()}, {}, 4,
         "Analysis 1", "", 1},
        {"into the current report before its first analysis", true, false, {OK, OK, OK, OK},
         {Choose(true), Finish(0)}, {}, 4, "", "Analysis 3,Analysis 1,Analysis 2", 1},
        {"a title of its own", true, false, {OK, OK, OK, OK}, {Choose(true), Finish(1, "Spring")}, {}, 4, "",
         "Analysis 1,Spring,Analysis 2", 1},
        {"into the current report at the end", true, false, {OK, OK, OK, OK}, {Choose(true), Finish()}, {}, 4, "",
         "Analysis 1,Analysis 2,Analysis 3", 1},
        {"a new report proposed beside the current one", true, true, {OK, OK, OK, OK}, {Choose(true), Finish()},
         {}, 4, "Analysis 1", "Analysis 1,Analysis 2", 1},
        {"Back at the first step returns to the choice", false, false, {Back}, {Choose(true), Choose(false)}, {}, 1,
         "", "", 0},
        {"Back at the first step, then on", false, false, {Back, OK, OK, OK, OK},
         {Choose(true), Choose(true), Finish()}, {}, 5, "Analysis 1", "", 1},
        {"Back in the finishing dialog reruns the last step", false, false, {OK, OK, OK, OK, OK},
         {Choose(true), FinishBack(), Finish()}, {}, 5, "Analysis 1", "", 1},
        {"Cancel in a step", false, false, {OK, Cancel}, {Choose(true)}, {}, 2, "", "", 0},
        {"building at once skips the after-calculation step", false, false, {OK, OK, OK, Ignore},
         {Choose(true), Finish()}, {}, 4, "Analysis 1", "", 0},
        {"Cancel in the finishing dialog, Yes", true, false, {OK, OK, OK, OK}, {Choose(true), FinishCancel()},
         {"Would you like to cancel this report?"}, 4, "", "Analysis 1,Analysis 2", 0},
        {"Cancel in the new-analysis dialog", false, false, {}, {Choose(false)}, {}, 0, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new window for each case that needs one keeps an analysis added by an earlier case out
        // of the expected captions.
        Active = c.WithWindow ? TwoAnalyses() : nullptr;
        Created = nullptr;
        Counting->Calls = 0;
        for (const std::string& question : c.Answers)
            Prompt.Answer(QORIdYes, question);
        ScriptSteps(c.Steps);
        TModalScript dialogs(c.Dialogs);
        TMURWizDialogRunner runner;
        TMURRepElemAnalysis* analysis =
            MURNewAnalysis(nullptr, *Survey, *this, runner, Counting, c.NewReportDefault, true);
        // Unused answers are failures too: a flow that ended early would leave dialogs or
        // questions in their queues.
        EXPECT_TRUE(dialogs.Done());
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(StepsShown, c.StepsShown);
        EXPECT_EQ(Counting->Calls, c.AfterCalculate);
        EXPECT_EQ(Created ? Captions(Created->Report()) : "", c.NewReport);
        EXPECT_EQ(Active ? Captions(Active->Report()) : "", c.CurrentReport);
        // The current report starts with two analyses, so a third means one was built into it.
        // After a cancel it still has two, and the result must be null.
        const bool built = !c.NewReport.empty() || (Active && Active->Report().Root().ChildCount() > 2);
        EXPECT_EQ(analysis != nullptr, built);
        if (Active) {
            // An analysis put into a new report must leave the current one unmodified, as its
            // count stays at two.
            EXPECT_EQ(Active->GetModified(), Active->Report().Root().ChildCount() > 2);
        }
        if (!analysis)
            continue;
        // Created comes first because a case may have both windows, and then the analysis belongs
        // to the new one.
        TMURRepWindow_Form* target = Created ? Created : Active;
        EXPECT_TRUE(target->GetModified());
        EXPECT_EQ(analysis->GetReport(), &target->Report());
        // Only an edited title is kept; otherwise the caption follows the language.
        EXPECT_EQ(analysis->Title().empty(), analysis->GetCaption() != "Spring");
        // Its tables are calculated and its first table is shown.
        ASSERT_GT(analysis->ChildCount(), 0);
        for (int i = 0; i < analysis->ChildCount(); ++i) {
            if (auto* table = dynamic_cast<TMURRepElemTable*>(analysis->GetChild(i))) {
                EXPECT_TRUE(table->Calculated);
            }
        }
        EXPECT_EQ(target->GetCurrentElement(), analysis->GetChild(0));
        if (Created) {
            EXPECT_TRUE(Created->GetUntitled());
        }
    }
}

// On a survey with one record set and one weight a given wizard needs no choosing, unless the
// choice was asked for (a group of the "New by type" menu).
TEST_F(NewAnalysisTest, ChoiceSkippedOnlyForAGivenWizardWithoutChoices)
{
    TTempFolder folder;
    TSurveyFileData data = SmallSurveyData(false);
    // The weights block goes right before the waves. Were that text not found, insert would throw
    // for a position past the end.
    data.DefinitionText.insert(data.DefinitionText.find("def waves"),
                               "def weights\r\n  def weight id = wage; name = \"Age weight\"; column = age; end;\r\nend;\r\n");
    WriteSurveyFile(folder.File("plain.wsv"), data);
    TQORMsgList messages(100, 100);
    std::unique_ptr<TMURSurvey> plain = OpenSurvey(folder.File("plain.wsv"), messages);
    ASSERT_TRUE(plain->AfterOpen());
    TMURWiz* wizard = plain->WizList()->GetItem(0);
    const struct {
        const char* Name;
        TMURWiz* Given;
        bool Start;
        std::vector<TModalStep> Dialogs;
        std::vector<std::string> Answers;
        bool Steps;
    } cases[] = {
        {"a given wizard goes straight to its steps", wizard, false, {FinishCancel()},
         {"Would you like to cancel this report?"}, true},
        {"a group item always asks", wizard, true, {Choose(false)}, {}, false},
        {"no wizard given", nullptr, false, {Choose(false)}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both cases with a given wizard share this object. Clearing it proves that the values
        // checked below were set by this run.
        wizard->DataBasedOn = nullptr;
        wizard->Weight = nullptr;
        for (const std::string& question : c.Answers)
            Prompt.Answer(QORIdYes, question);
        // A generous supply, since here it matters only whether steps appeared, not how many.
        ScriptSteps(std::deque<int>(20, OK));
        TModalScript dialogs(c.Dialogs);
        TMURWizDialogRunner runner;
        // Null in every case, as each script ends in a cancel, either in the finishing dialog or
        // in the choice.
        EXPECT_EQ(MURNewAnalysis(nullptr, *plain, *this, runner, c.Given, false, c.Start), nullptr);
        EXPECT_TRUE(dialogs.Done());
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(StepsShown > 0, c.Steps);
        if (c.Steps) {
            // Skipping the dialog must not skip its result: the sole record set and the sole
            // weight are still put on the wizard.
            EXPECT_EQ(wizard->DataBasedOn, plain->DataBasedOnList().Item(0));
            ASSERT_NE(wizard->Weight, nullptr);
            EXPECT_EQ(wizard->Weight->ID, "wage");
        }
    }
}

} // namespace
