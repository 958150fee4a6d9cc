// The wizard runner over a scripted object dialog, adding a parameter through its dialog, and
// the finishing dialog's title, report and position choices.
#include "rep_window_fixture.h"

#include "parameters/opt_criteria.h"
#include "parameters/par_list.h"
#include "parameters/wizards.h"
#include "reports/rep_register.h"
#include "reports/wiz_radio.h"
#include "shell/analysis/wiz_fin_dialog.h"
#include "shell/analysis/wiz_runner.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <deque>
#include <stdexcept>

namespace {

// Drops the first seven characters of the class name, which leaves for instance "RadioInds". A
// name shorter than seven characters makes substr throw std::out_of_range.
std::string ClassName(const TMURPar& par) { return par.ClassType().Name.substr(7); }

// Answers each dialog with the next scripted result (-1 raises) and records what it showed.
struct TScriptedDialog {
    explicit TScriptedDialog(std::deque<int> results) : Results(std::move(results)) {}
    std::deque<int> Results;
    std::string Shown;
    // Holds the title of the last dialog alone, since each call overwrites it.
    std::string Titles;
    // Starts true and is and-ed on each call, so one step shown without its column list turns it
    // false for the rest of the run.
    bool ContextSet = true;
    // The parameter is recorded before the script is consulted, so a dialog that raises, or one
    // beyond the script, still appears in Shown.
    int operator()(TMURPar& par, const std::string& title, bool finalStep, bool keepOk, TMURWiz* wizard)
    {
        (void)finalStep;
        (void)keepOk;
        (void)wizard;
        Shown += (Shown.empty() ? "" : ",") + ClassName(par);
        Titles = title;
        ContextSet = ContextSet && par.ColList != nullptr;
        // This check must come before front(), which is undefined on an empty deque. It throws a
        // logic_error so that a surplus dialog is not mistaken for the scripted runtime_error,
        // which the tests expect or catch.
        if (Results.empty())
            throw std::logic_error("a dialog beyond the script");
        const int r = Results.front();
        // The result is removed before the throw below, so a raising step also counts as used up.
        Results.pop_front();
        if (r < 0)
            throw std::runtime_error("the dialog failed");
        return r;
    }
};

class WizRunnerTest : public RepWindowTest {
protected:
    // The wizard list is built by AfterOpen just when the survey has none yet, so a survey that
    // already carries its list is not opened a second time.
    void SetUp() override
    {
        RepWindowTest::SetUp();
        RegisterReports();
        if (!DemoReportSurvey().WizList()) {
            ASSERT_TRUE(DemoReportSurvey().AfterOpen());
        }
    }
    void TearDown() override
    {
        // The dialogs installed by the tests capture their locals by reference. The empty function
        // replaces them here, so no dialog refers to a test that has ended.
        SetMURObjectDialog({});
        RepWindowTest::TearDown();
    }
    // Finds the wizard by the address of its class object, not by name. It returns a reference and
    // therefore throws when nothing matches, which fails the calling test.
    TMURWiz& Wizard(const TMURWizClass& cls)
    {
        TMURWizList& list = *DemoReportSurvey().WizList();
        for (int i = 0; i < list.Count(); ++i)
            if (&list.GetItem(i)->WizClass() == &cls)
                return *list.GetItem(i);
        throw std::runtime_error("no wizard " + cls.Name);
    }
    // Checks the five pointers a step may borrow while its dialog is shown. One left set in one
    // parameter is enough for false; an empty list gives true.
    static bool ContextsCleared(const TMURParList& list)
    {
        for (int i = 0; i < list.Count(); ++i) {
            const TMURPar* p = list.GetPar(i);
            if (p->ColList || p->RowList || p->LayerList || p->Selections || p->Wizard)
                return false;
        }
        return true;
    }
};

// The expected sequences are cut out of the wizard's own step list, so steps ahead of the radio
// questions may change without touching the table. The table does rely on RadioQs and RadioInds
// being the last two steps.
TEST_F(WizRunnerTest, RunnerOutcomesByScript)
{
    TMURWiz& wizard = Wizard(TMURWizRadioMediaPlan::MetaClass());
    // The steps of the radio media plan: the insertions have none.
    std::string steps;
    for (int i = 0; i < wizard.ParList().Count(); ++i)
        if (MURParHasWizardStep(*wizard.ParList().GetPar(i)))
            steps += (steps.empty() ? "" : ",") + ClassName(*wizard.ParList().GetPar(i));
    ASSERT_EQ(steps.substr(steps.find("RadioQs")), "RadioQs,RadioInds") << steps;
    // The head keeps its trailing comma, so its commas count the steps before RadioQs: "A,B,"
    // gives 2. The scripts need that many OKs to reach the questions.
    const std::string head = steps.substr(0, steps.find("RadioQs"));
    const int beforeQs = static_cast<int>(std::count(head.begin(), head.end(), ','));

    const int OK = MURModalOK, Back = MURModalRetry, Ignore = MURModalIgnore, Cancel = MURModalCancel;
    std::deque<int> toQs(static_cast<std::size_t>(beforeQs), OK);
    // Takes the front by value, so toQs is copied and stays unchanged for other rows.
    auto with = [&](std::deque<int> front, std::initializer_list<int> rest) {
        front.insert(front.end(), rest);
        return front;
    };
    // Shown is cut to match each script: up to the first comma is the first step, up to the second
    // comma the first two, as for {OK, Cancel}. The row going back from the indicators uses the
    // OKs of toQs, then OK for RadioQs, Back in RadioInds, and OK for both again.
    const struct {
        const char* Name;
        std::deque<int> Script;
        bool Resume;
        int Outcome;
        std::string Shown;
    } cases[] = {
        {"every step OK", std::deque<int>(static_cast<std::size_t>(beforeQs) + 2, OK), false, MURWizCompleted, steps},
        {"Back at the first step", {Back}, false, MURWizBackFromFirst, steps.substr(0, steps.find(','))},
        {"Cancel", {OK, Cancel}, false, MURWizCancelled, steps.substr(0, steps.find(',', steps.find(',') + 1))},
        {"Back in the indicators skips the insertions", with(toQs, {OK, Back, OK, OK}), false, MURWizCompleted,
         head + "RadioQs,RadioInds,RadioQs,RadioInds"},
        {"Ignore completes early", {OK, Ignore}, false, MURWizCompletedEarly,
         steps.substr(0, steps.find(',', steps.find(',') + 1))},
        {"resume starts at the last step", {OK}, true, MURWizCompleted, "RadioInds"},
        {"resume and Back", {Back, OK, OK}, true, MURWizCompleted, "RadioInds,RadioQs,RadioInds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDialog dialog{c.Script};
        // The lambda holds the scripted dialog by reference, so the checks after the run see the
        // results it used and the steps it recorded, not those of a copy.
        SetMURObjectDialog([&](TMURPar& p, const std::string& t, bool f, bool k, TMURWiz* w) {
            return dialog(p, t, f, k, w);
        });
        TMURWizDialogRunner runner;
        EXPECT_EQ(runner.RunWizardSteps(wizard, c.Resume), c.Outcome);
        EXPECT_EQ(dialog.Shown, c.Shown);
        // A result left over means that the runner stopped before the script did, which the
        // outcome alone might not show.
        EXPECT_TRUE(dialog.Results.empty());
        EXPECT_TRUE(dialog.ContextSet);
        EXPECT_EQ(dialog.Titles, wizard.GetName());
        // The borrowed pointers must be gone after every outcome in the table, Cancel and Back
        // included, not just after a completed run.
        EXPECT_TRUE(ContextsCleared(wizard.ParList()));
        EXPECT_EQ(wizard.ParList().DataBasedOn, wizard.DataBasedOn);
    }
    // A raising step leaves no context behind.
    TScriptedDialog raising{{OK, -1}};
    // The script {OK, -1} lets one step pass and raises in the second, so the cleanup is tested
    // after a step has already been completed.
    SetMURObjectDialog([&](TMURPar& p, const std::string& t, bool f, bool k, TMURWiz* w) { return raising(p, t, f, k, w); });
    TMURWizDialogRunner runner;
    // The runner must let the dialog's exception through to its caller; turning it into an outcome
    // code would fail here.
    EXPECT_THROW(runner.RunWizardSteps(wizard, false), std::runtime_error);
    EXPECT_TRUE(ContextsCleared(wizard.ParList()));
}

// One list serves all the rows, so each row compares with the count taken just before it. What
// matters is both the parameter returned and that a refused, cancelled, empty or failed dialog
// leaves the count as it was.
TEST_F(WizRunnerTest, AddingAParameterThroughItsDialog)
{
    TMURSurvey& survey = DemoReportSurvey();
    TWinTestWizard source(survey, 1, false);
    TMURParList& list = source.List;
    // An empty list that serves for its address: the dialog must receive this very pointer as its
    // column context.
    TMURParList cols(&survey, false);
    // The refused class has an empty script, so showing a dialog for it would throw the
    // logic_error, which the catch below does not take.
    const struct {
        const char* Name;
        const TMURParClass* Class;
        std::deque<int> Script;
        bool Fill;
        const char* Box;
        bool Added;
    } cases[] = {
        {"a class the list refuses", &TMURParDefOpt::MetaClass(), {}, false, "It is illegal to add this parameter", false},
        {"cancelled", &TMURParDefQuestions::MetaClass(), {MURModalCancel}, true, "", false},
        {"OK but empty", &TMURParDefQuestions::MetaClass(), {MURModalOK}, false, "", false},
        {"OK", &TMURParDefQuestions::MetaClass(), {MURModalOK}, true, "", true},
        {"the dialog raises", &TMURParDefQuestions::MetaClass(), {-1}, true, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = list.Count();
        TScriptedDialog dialog{c.Script};
        SetMURObjectDialog([&](TMURPar& p, const std::string& t, bool f, bool k, TMURWiz* w) {
            // Adding outside a wizard is a single step: it is the final one, keeps its OK, and has
            // no wizard.
            EXPECT_TRUE(f && k && !w);
            EXPECT_EQ(p.ColList, &cols);
            // The cast holds because the rows that fill are all of the questions class. Without a
            // question the parameter stays empty, and OK must then add nothing.
            if (c.Fill)
                static_cast<TMURParDefQuestions&>(p).Questions = {survey.Data()->FindQuestion("sex", false)};
            return dialog(p, t, f, k, w);
        });
        // An answer is queued just for the row that expects a message box; the Remaining check
        // below then proves that the box was shown.
        if (*c.Box)
            Prompt.Answer(QORIdOK, c.Box);
        TMURPar* added = nullptr;
        // For the raising row the exception leaves added null, so the same checks serve it as
        // serve a cancelled dialog.
        try {
            added = AddParWithDialog(list, *c.Class, &cols, nullptr, nullptr, nullptr);
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(added != nullptr, c.Added);
        EXPECT_EQ(list.Count(), before + (c.Added ? 1 : 0));
        if (added) {
            EXPECT_EQ(dialog.Titles, "Add...");
            // The context was lent for the dialog; the parameter now in the list must not keep a
            // pointer to it.
            EXPECT_EQ(added->ColList, nullptr);
            // Behind the last questions parameter, before the statistics.
            EXPECT_EQ(list.IndexOf(added), 2);
        }
    }
}

class WizFinDialogTest : public RepWindowTest {
protected:
    // FormCreate comes before show, as the form must be set up first. The dialog is shown without
    // its own modal loop, so a test can work its controls and read the result afterwards. The
    // caller owns it.
    std::unique_ptr<TMURWizFinDialog> Dialog(bool newDefault, TMURRepWindow_Form* window, const std::string& title)
    {
        auto d = std::make_unique<TMURWizFinDialog>(nullptr, newDefault, window, title, "Radio media plan");
        d->FormCreate();
        d->show();
        return d;
    }
};

// The offered title carries number 3 for the current report; a new report starts at 1. Number and
// title are checked separately because an edited title keeps its words while the number still
// follows the chosen report.
TEST_F(WizFinDialogTest, TitleCasesInBothLanguages)
{
    auto* window = Open(DemoReport());
    for (const char* lang : {"enu", "plk"}) {
        // The language must be set before Tr is called, since the expected titles are built from
        // the word Tr returns for it.
        ScopedLanguage language{lang};
        const std::string kind = Tr("<PLK>Analiza<ENU>Analysis");
        const std::string d = kind + " 3", one = kind + " 1";
        const struct {
            const char* Name;
            std::function<void(TMURWizFinDialog&)> Act;
            std::string Title;
            bool Edited;
            int Number;
            bool NewReport;
        } cases[] = {
            {"accepted as offered", {}, d, false, 3, false},
            {"a new report turns the number into 1",
             [](TMURWizFinDialog& f) { QTest::mouseClick(f.NewReportRadioButton, Qt::LeftButton); }, one, false, 1, true},
            {"and back to the current report",
             [](TMURWizFinDialog& f) {
                 QTest::mouseClick(f.NewReportRadioButton, Qt::LeftButton);
                 QTest::mouseClick(f.CurReportRadioButton, Qt::LeftButton);
             },
             d, false, 3, false},
            {"an edited title", [](TMURWizFinDialog& f) { f.TitleEdit->setText("Spring"); }, "Spring", true, 3, false},
            {"an edited title kept for a new report",
             [](TMURWizFinDialog& f) {
                 f.TitleEdit->setText("Spring");
                 QTest::mouseClick(f.NewReportRadioButton, Qt::LeftButton);
             },
             "Spring", true, 1, true},
            {"a cleared title restores the default", [](TMURWizFinDialog& f) { f.TitleEdit->setText("   "); }, d,
             false, 3, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(lang) + ": " + c.Name);
            auto f = Dialog(false, window, d);
            EXPECT_EQ(f->TitleEdit->text().toStdString(), d);
            // The first row has no action, and calling an empty std::function would throw.
            if (c.Act)
                c.Act(*f);
            // The title is read after accepting: a title of blanks then comes back as the default
            // and does not count as edited.
            f->AcceptAction->trigger();
            EXPECT_EQ(f->result(), QDialog::Accepted);
            EXPECT_EQ(f->Title(), c.Title);
            EXPECT_EQ(f->TitleEdited(), c.Edited);
            EXPECT_EQ(f->AnalysisNumber(), c.Number);
            EXPECT_EQ(f->NewReport(), c.NewReport);
        }
    }
}

TEST_F(WizFinDialogTest, AnalysisListAndWithoutAReport)
{
    auto* window = Open(DemoReport());
    auto f = Dialog(true, window, "Analysis 3");
    EXPECT_TRUE(f->NewReportRadioButton->isChecked());
    EXPECT_FALSE(f->AnalysisListView->isEnabled());
    // Two analyses and the closing "(add as last)" entry make three items. Index 2 is that entry,
    // so the offered position is the end.
    ASSERT_EQ(f->AnalysisListView->count(), 3);
    EXPECT_EQ(f->AnalysisListView->item(2)->text(), "(add as last)");
    EXPECT_EQ(f->InsertIndex(), 2);
    EXPECT_EQ(f->windowTitle(), "Radio media plan: Final settings");
    f->AcceptAction->trigger();
    // "Analysis 3" was offered, but the new report is chosen from the start, so the default title
    // is renumbered to 1 without a click.
    EXPECT_EQ(f->Title(), "Analysis 1");
    EXPECT_EQ(f->AnalysisNumber(), 1);

    // The current report is asked for as the default, but with no window there is none: the new
    // report is checked instead and the other choice is disabled.
    auto lone = Dialog(false, nullptr, "Analysis 1");
    EXPECT_TRUE(lone->NewReportRadioButton->isChecked());
    EXPECT_FALSE(lone->CurReportRadioButton->isEnabled());
    EXPECT_FALSE(lone->AnalysisListView->isEnabled());
}

// The insert position is the selected item of the list; with none selected the analysis goes
// at the end, even though a current item remains.
TEST_F(WizFinDialogTest, InsertPositionIsTheSelectedItem)
{
    auto* window = Open(DemoReport());
    // visualItemRect is in viewport coordinates, so the click has to go to the viewport and not to
    // the list itself.
    const auto click = [](QListWidget* list, int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->item(row)).center());
    };
    // Row 2 is selected at first, so Up leads to row 1. A second click with Ctrl takes the
    // selection off but leaves the item current, which is why -1 is expected rather than 0.
    const struct {
        const char* Name;
        std::function<void(QListWidget*)> Act;
        int Index;
    } cases[] = {
        {"as offered", {}, 2},
        {"the first clicked", [&](QListWidget* l) { click(l, 0); }, 0},
        {"the second chosen by the keyboard",
         [](QListWidget* l) { QTest::keyClick(l, Qt::Key_Up); }, 1},
        {"the first deselected with Ctrl+click",
         [&](QListWidget* l) {
             click(l, 0);
             click(l, 0, Qt::ControlModifier);
         },
         -1},
        {"the last deselected with Ctrl+Space",
         [](QListWidget* l) { QTest::keyClick(l, Qt::Key_Space, Qt::ControlModifier); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto f = Dialog(false, window, "Analysis 3");
        // The keyboard rows need the list to have the focus before their keys are sent.
        f->AnalysisListView->setFocus();
        if (c.Act)
            c.Act(f->AnalysisListView);
        f->AcceptAction->trigger();
        EXPECT_EQ(f->InsertIndex(), c.Index);
    }
}

TEST_F(WizFinDialogTest, CancelAsksAndBackRetries)
{
    // QDialog::Rejected is itself 0, so in the cancelling rows the visibility tells a refused
    // close from a confirmed one. Back closes with its own result and queues no answer.
    const struct {
        const char* Name;
        std::function<void(TMURWizFinDialog&)> Act;
        int Answer;
        bool Open;
        int Result;
    } cases[] = {
        {"Cancel, No", [](TMURWizFinDialog& f) { f.CancelButton->click(); }, QORIdNo, true, 0},
        {"Cancel, Yes", [](TMURWizFinDialog& f) { f.CancelButton->click(); }, QORIdYes, false, QDialog::Rejected},
        {"Esc, No", [](TMURWizFinDialog& f) { QTest::keyClick(&f, Qt::Key_Escape); }, QORIdNo, true, 0},
        {"close button, No", [](TMURWizFinDialog& f) { f.close(); }, QORIdNo, true, 0},
        {"close button, Yes", [](TMURWizFinDialog& f) { f.close(); }, QORIdYes, false, QDialog::Rejected},
        {"Back", [](TMURWizFinDialog& f) { f.BackButton->click(); }, 0, false, MURModalRetry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto f = Dialog(false, nullptr, "Analysis 1");
        f->setResult(0);
        if (c.Answer)
            Prompt.Answer(c.Answer, "Would you like to cancel this report?");
        c.Act(*f);
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(f->isVisible(), c.Open);
        EXPECT_EQ(f->result(), c.Result);
    }
}

} // namespace
