// The optimiser dialog offscreen on a press optimisation of the demo survey: the edits'
// validation, fitness as shown, runs and their charts, plans picked and added, the questions
// on closing, a close or Esc during a run, and the settings in both languages.
#include "results/gui/opt_chart.h"
#include "results/gui/opt_dialog_form.h"

#include "framework/gui/form.h"
#include "framework/gui/grid.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/settings.h"
#include "results/mpopt_fixture.h"
#include "results/optimizer_settings.h"
#include "support/lang_fixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The table pane as the dialog sees it.
struct TFakeTable : IMURMPOptTable {
    // The answer LayerSelection gives whatever the parameter: the index of the plan picked in the
    // layer, or -1 for no selection, in which case a run takes the first plan.
    int Layer = -1;
    // Counts the calls. The tests expect 1 after closing a dialog that added a plan and 0 after
    // closing one that added none.
    int Recalculations = 0;
    int LayerSelection(const TMURPar& par) const override
    {
        (void)par;
        return Layer;
    }
    void RecalculateTablesUsing(TMURPar& par) override
    {
        (void)par;
        ++Recalculations;
    }
};

// Sets the language and its decimal separator for the duration of a test.
class ScopedLanguageFormat {
public:
    // Members are initialised in their declared order, so the language is switched before Saved_
    // is taken. The destructor's body then puts the settings back before Language_ is destroyed.
    // Swapping the two members would change which settings are saved.
    ScopedLanguageFormat(const std::string& language, char decimal)
        : Language_(language), Saved_(GetLangManager().FormatSettings())
    {
        TFormatSettings settings = Saved_;
        settings.DecimalSeparator = decimal;
        GetLangManager().SetFormatSettings(settings);
    }
    ~ScopedLanguageFormat() { GetLangManager().SetFormatSettings(Saved_); }

private:
    ScopedLanguage Language_;
    TFormatSettings Saved_;
};

class OptDialogTest : public TMPOptDemo {
protected:
    void SetUp() override
    {
        TMPOptDemo::SetUp();
        // The settings are global and Open writes to them, so they go back to their defaults
        // before and after a test.
        MURMPOptSettings() = TMURMPOptParams();
        Table = std::make_unique<TMPOptTable>(Survey);
    }
    void TearDown() override
    {
        // The dialog was built on bare pointers to the table's criteria and cells and on
        // references to its list and Pane, so it goes before them and before the survey.
        Dialog.reset();
        MURMPOptSettings() = TMURMPOptParams();
        TMPOptDemo::TearDown();
    }
    // The dialog on the table's criteria, with a small seeded population.
    TMURMPOptDialogForm& Open(int loops = 3)
    {
        // Written before the form is created: these are the stored values that the edits fall back
        // to when they hold no number.
        MURMPOptSettings().PopSize = 20;
        MURMPOptSettings().Loops = loops;
        Dialog = CreateForm<TMURMPOptDialogForm>(nullptr, Table->CriteriaList(), Table->CellList(),
                                                 Table->List, Pane);
        Dialog->Seed = 1;
        return *Dialog;
    }
    // Reach over the three titles as objective, tyg's insertions between 2 and 4.
    void AddReachCriteria(const char* noiLimit = "2 : 4")
    {
        // The order counts: Criteria[0] is the objective and Criteria[1] the limit on tyg, which
        // AddBestFollowsTheRunAndNeverAddsARejectedPlan replaces by its index.
        Table->Add({"gaz", "tyg", "dom"}, "reach", "max");
        Table->Add({"tyg"}, "noi", noiLimit);
    }
    static QString Text(QLabel* label) { return label->text(); }

    std::unique_ptr<TMPOptTable> Table;
    // A test that needs a layer selection sets Pane.Layer before the run; the dialog asks this
    // object instead of a real table.
    TFakeTable Pane;
    std::unique_ptr<TMURMPOptDialogForm> Dialog;
    TQORScriptedPrompt Prompt;
    // Declared after Prompt, which it refers to, so that it is destroyed first and no prompt is
    // left installed on a dead object.
    TQORScopedPrompt ScopedPrompt{Prompt};
};

} // namespace

TEST_F(OptDialogTest, EditsFallBackToTheStoredValuesAndAreClamped)
{
    struct TCase {
        // A pointer to member lets one list of cases drive several edits of a dialog that does not
        // exist yet.
        QLineEdit* TMURMPOptDialogForm::*Edit;
        const char* Typed;
        const char* Shown;
    };
    // Numbers out of range go to the nearest bound: a population of 5 becomes 10 and 2000000000
    // becomes 100000, loops of -4 become 0, a life factor of 1.7 becomes 1. Text that is no number
    // gives way to the stored 20, 3 or 0.75. A decimal comma is accepted and shown as a point.
    const TCase cases[] = {
        {&TMURMPOptDialogForm::PopSizeEdit, "5", "10"},
        {&TMURMPOptDialogForm::PopSizeEdit, "2000000000", "100000"},
        {&TMURMPOptDialogForm::PopSizeEdit, "many", "20"},
        {&TMURMPOptDialogForm::LoopsEdit, "text", "3"},
        {&TMURMPOptDialogForm::LoopsEdit, "-4", "0"},
        {&TMURMPOptDialogForm::LifeFactorEdit, "1.7", "1"},
        {&TMURMPOptDialogForm::GenFactorEdit, "0,3", "0.3"},
        {&TMURMPOptDialogForm::MaxMemUsageEdit, "x", "0.75"},
    };
    AddReachCriteria();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        // Opening anew for each case stores 20 and 3 again. Without that, "many" would fall back
        // to the 100000 left by the case before it.
        TMURMPOptDialogForm& dialog = Open();
        (dialog.*c.Edit)->setText(c.Typed);
        // setText does not emit editingFinished, so the handler for leaving an edit is called by
        // hand.
        dialog.EditExit();
        EXPECT_EQ((dialog.*c.Edit)->text().toStdString(), c.Shown);
    }
    EXPECT_EQ(MURMPOptSettings().MaxMemUsage, 0.75);
}

TEST_F(OptDialogTest, EveryLabelWithAMnemonicHasAWidgetToFocus)
{
    // Without a buddy a label shows its "&" as it stands.
    TMURMPOptDialogForm& dialog = Open();
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        const QString text = label->text();
        // A doubled "&&" stands for a plain ampersand and is taken out first: "A && B" has no
        // mnemonic, while "&Size" still contains an "&" and needs a buddy.
        if (QString(text).remove("&&").contains('&')) {
            EXPECT_NE(label->buddy(), nullptr) << text.toStdString();
        }
    }
}

TEST_F(OptDialogTest, FitnessIsShownNegatedOnlyWhileEveryObjectiveIsAMinimum)
{
    struct TCase {
        std::vector<const char*> Limits;
        double Fitness;
        const char* Shown;
    };
    // The optimiser maximises fitness, so a cost of 1200 to be minimised has the fitness -1200 and
    // is shown as 1200.0000. A range such as "5 : 9" is no objective and does not change that.
    // With a maximum beside the minimum the value is shown as it stands, and a rejected plan has
    // no value to show.
    const TCase cases[] = {
        {{"min"}, -1200, "1200.0000"},
        {{"min 2", "5 : 9"}, -1200, "1200.0000"},
        {{"min", "max"}, -1200, "-1200.0000"},
        {{"max"}, 3.5, "3.5000"},
        {{"min"}, MURMPOptRejected, "Not found"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown);
        // Criteria can only be added to a table, so each case starts with an empty one.
        Table = std::make_unique<TMPOptTable>(Survey);
        for (const char* limit : c.Limits)
            Table->Add({"gaz"}, "noi", limit);
        TMURMPOptDialogForm& dialog = Open();
        // This optimiser is not run. It is there because a plan element is constructed on one; the
        // fitness is then set by hand.
        TMURMPOpt opt(Table->List, nullptr, TMURMPOptParams(), *Table->Plan, {}, {});
        TMURMPOptElement plan(opt);
        plan.SetFitness(c.Fitness);
        dialog.ShowCurrentPlan(plan);
        EXPECT_EQ(dialog.CurrentFitnessLabel->text().toStdString(), c.Shown);
    }
}

TEST_F(OptDialogTest, ARunChartsItsGenerationsAndAddsTheBestPlanToTheAnalysis)
{
    AddReachCriteria();
    // Kept to show that the run works on copies: the user's own plan must have the same counts
    // afterwards.
    const std::vector<int> before = Table->PlanCounts();
    TMURMPOptDialogForm& dialog = Open();
    // Returns when the run has ended. Messages are let through meanwhile, which is how other tests
    // act during a run.
    dialog.AcceptActionExecute();

    EXPECT_FALSE(dialog.Running());
    ASSERT_NE(CurrentMPOpt(), nullptr);
    EXPECT_EQ(Table->PlanCounts(), before);
    // Series 0 holds the best of each generation and series 1 the best so far, one point per loop,
    // hence three with the default of Open.
    ASSERT_EQ(dialog.ProgressChart->Points(0).size(), 3u);
    ASSERT_EQ(dialog.ProgressChart->Points(1).size(), 3u);
    ASSERT_EQ(dialog.RejectionRatioChart->Points(0).size(), 3u);
    EXPECT_EQ(dialog.ProgressChart->Points(1).back().X, 3);
    const auto& best = static_cast<const TMURMPOptElement&>(CurrentMPOpt()->BestList().Best()->Element());
    // The objective is a maximum, so the charted value is the fitness itself and not its negative.
    EXPECT_DOUBLE_EQ(*dialog.ProgressChart->Points(1).back().Y, best.Fitness());
    EXPECT_EQ(dialog.BestFitnessLabel->text().toStdString(), Format("%1.4f", {best.Fitness()}));
    EXPECT_TRUE(dialog.BestForLabel->text().startsWith("Best for "));
    // One grid row per plan element, weekdays named for titles that have them.
    ASSERT_EQ(dialog.ResultsModel->rowCount(), 8);
    EXPECT_EQ(dialog.ResultsModel->item(0, 0)->text().toStdString(), "Daily Gazette (mon)");
    // Row 6 is tyg's Monday, after gaz in rows 0 to 5. Grid rows, Counts and the plan's elements
    // share this order.
    EXPECT_EQ(dialog.ResultsModel->item(6, 1)->text().toInt(), best.Counts[6]);
    // The idle step is called by hand, as the test does not wait for the event loop to go idle.
    dialog.ApplicationEventsIdle();
    EXPECT_TRUE(dialog.AddBestButton->isEnabled());
    EXPECT_EQ(dialog.AcceptAction->text().toStdString(), "&Start");

    // The answer has to be queued before the click, because the handler asks for the plan's name
    // before it returns.
    Prompt.AnswerInput("Best plan");
    dialog.AddBestButtonClick();
    // The original plan stays at index 0 and the new one is appended at 1.
    ASSERT_EQ(Table->Inserts->SubPars().Count(), 2);
    TMURSubPar* added = Table->Inserts->SubPars().GetSubPar(1);
    EXPECT_EQ(added->GetName(), "Best plan");
    ASSERT_EQ(added->Elems().Count(), 8);
    for (int k = 0; k < 8; ++k) {
        const auto* elem = static_cast<const TMURSubElemInsertsPress*>(added->Elems().Item(k));
        EXPECT_EQ(elem->GetCount(), best.Counts[static_cast<std::size_t>(k)]);
        EXPECT_EQ(elem->GetTitle(), Table->Plan->GetInsert(k)->GetTitle());
        EXPECT_EQ(elem->Day, Table->Plan->GetInsert(k)->Day);
    }
    // Closing asks nothing once a plan was added, and recalculates the tables using it.
    dialog.show();
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Pane.Recalculations, 1);
    // Answers still queued would mean that an expected question was not asked.
    EXPECT_EQ(Prompt.Remaining(), 0u);
}

TEST_F(OptDialogTest, ThePlanGridShowsEveryTitleNameWhole)
{
    AddReachCriteria();
    TMURMPOptDialogForm& dialog = Open();
    dialog.AcceptActionExecute();
    // With an empty grid the loop below would pass without checking a single name.
    ASSERT_GT(dialog.ResultsModel->rowCount(), 0);
    const QFontMetrics metrics(dialog.ResultsGrid->font());
    for (int row = 0; row < dialog.ResultsModel->rowCount(); ++row) {
        const QString name = dialog.ResultsModel->item(row, 0)->text();
        // Measured in the grid's own font; a narrower column would cut the name short.
        EXPECT_GE(dialog.ResultsGrid->columnWidth(0), metrics.horizontalAdvance(name))
            << name.toStdString();
    }
}

TEST_F(OptDialogTest, ARunWhosePlansAreAllRejectedFindsNothing)
{
    // The run cannot bring tyg's insertions into this range, so its plans are rejected throughout.
    AddReachCriteria("200 : 300");
    TMURMPOptDialogForm& dialog = Open(2);
    dialog.AcceptActionExecute();
    // Neither chart gets a point when no generation found an acceptable plan, not even the chart
    // of rejections.
    EXPECT_FALSE(dialog.ProgressChart->HasPoints());
    EXPECT_FALSE(dialog.RejectionRatioChart->HasPoints());
    EXPECT_EQ(dialog.BestFitnessLabel->text().toStdString(), "Not found");
    dialog.ApplicationEventsIdle();
    EXPECT_FALSE(dialog.AddBestButton->isEnabled());
    // Nothing to lose: closing asks nothing.
    dialog.show();
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Pane.Recalculations, 0);
}

// Add best follows the run's overall best while the run goes on, when the window's idle step
// does not run: off from a new start until the run has an acceptable best. A run whose plans
// were all rejected after one that found a plan leaves it off, and its rejected best is never
// added.
TEST_F(OptDialogTest, AddBestFollowsTheRunAndNeverAddsARejectedPlan)
{
    AddReachCriteria();
    TMURMPOptDialogForm& dialog = Open(2);
    dialog.AcceptActionExecute();
    dialog.ApplicationEventsIdle();
    // The button has to be on here, or the check that a new start switches it off would prove
    // nothing.
    ASSERT_TRUE(dialog.AddBestButton->isEnabled());

    // The next run: off before its first generation is done, on once it has a plan.
    std::optional<bool> enabledAtFirstPlan;
    // The tick posts itself again until the new run has a best plan, overwriting the state each
    // time, so what remains is the last state seen before that plan. If the tick never saw the run
    // without one, the optional stays empty and the comparison with false fails.
    std::function<void()> tick = [&] {
        if (!CurrentMPOpt() || CurrentMPOpt()->BestList().Empty()) {
            enabledAtFirstPlan = dialog.AddBestButton->isEnabled();
            QTimer::singleShot(0, &dialog, tick);
        }
    };
    QTimer::singleShot(0, &dialog, tick);
    // A new start would lose the plan found before, so it asks the same question as closing does.
    // Yes lets the run begin.
    Prompt.Answer(QORIdYes, "Solution not added to the media-plan.");
    dialog.AcceptActionExecute();
    EXPECT_EQ(enabledAtFirstPlan, std::optional<bool>(false));
    EXPECT_TRUE(dialog.AddBestButton->isEnabled());

    // The constraint now rejects every plan: the third run's best is a rejected plan.
    std::string limit = "200 : 300";
    // The codes are exchanged inside the existing criterion because the dialog holds a bare
    // pointer to it. Putting a new object into Criteria[1] would leave that pointer dangling.
    Table->Criteria[1]->Codes =
        std::move(TMUROptElem::Create(Survey, nullptr, nullptr, limit)->Codes);
    Prompt.Answer(QORIdYes, "Solution not added to the media-plan.");
    dialog.AcceptActionExecute();
    EXPECT_EQ(dialog.BestFitnessLabel->text().toStdString(), "Not found");
    EXPECT_FALSE(dialog.AddBestButton->isEnabled());
    // Called directly, past the disabled button: the handler itself has to refuse. No name is
    // queued, as it must not get as far as asking for one.
    dialog.AddBestButtonClick();
    // The one plan is the original.
    EXPECT_EQ(Table->Inserts->SubPars().Count(), 1);
    EXPECT_FALSE(dialog.PlanAdded());
    EXPECT_EQ(Prompt.Remaining(), 0u);
}

TEST_F(OptDialogTest, ClosingWithoutAddingAsksOnce)
{
    AddReachCriteria();
    TMURMPOptDialogForm& dialog = Open(2);
    dialog.AcceptActionExecute();
    dialog.show();
    // No keeps the dialog open.
    Prompt.Answer(QORIdNo, "Solution not added to the media-plan.");
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    // No second answer is queued, so this close has to go through without a question.
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_EQ(Pane.Recalculations, 0);
}

TEST_F(OptDialogTest, PointsPickedOnTheChartShowTheirPlanAndARightClickAddsIt)
{
    AddReachCriteria();
    TMURMPOptDialogForm& dialog = Open(3);
    dialog.show();
    dialog.PageControl->setCurrentWidget(dialog.AnalysisPage);
    dialog.AcceptActionExecute();
    const TMURMPOpt& opt = *CurrentMPOpt();
    // Generations count from 1 and the best list from 0, so fitness(2) reads item 1. The list
    // keeps one entry per generation, in the order of the run.
    auto fitness = [&](int generation) {
        return opt.BestList().Item(generation - 1)->Element().Fitness();
    };

    // Point 1 of the generation series: the best of generation 2.
    dialog.ChartClickSeries(0, 1, false);
    EXPECT_EQ(dialog.CurrentFitnessLabel->text().toStdString(), Format("%1.4f", {fitness(2)}));
    // Point 1 of the best series: the best of generations 1 and 2.
    dialog.ChartClickSeries(1, 1, false);
    EXPECT_EQ(dialog.CurrentFitnessLabel->text().toStdString(),
              Format("%1.4f", {std::max(fitness(1), fitness(2))}));
    // With false as the last argument a click shows the plan but does not add it.
    EXPECT_EQ(Table->Inserts->SubPars().Count(), 1);

    // A right click on the drawn point of generation 3 adds its plan.
    dialog.resize(900, 600);
    // Lets the new size reach the chart's layout; positions mapped before that would belong to the
    // old plot area.
    QCoreApplication::processEvents();
    TMURMPOptChart* chart = dialog.ProgressChart;
    QAbstractSeries* line = nullptr;
    for (QAbstractSeries* series : chart->chart()->series())
        if (series->objectName() == "ProgressSeries")
            line = series;
    ASSERT_NE(line, nullptr);
    // The point goes from axis values to the chart item, from there to the scene and then to
    // viewport pixels, where the click is sent. The objective is a maximum, so the height drawn is
    // the fitness itself.
    const QPointF drawn = chart->chart()->mapToPosition(QPointF(3, fitness(3)), line);
    const QPoint pos = chart->mapFromScene(chart->chart()->mapToScene(drawn));
    Prompt.AnswerInput("Third");
    QTest::mouseClick(chart->viewport(), Qt::RightButton, Qt::NoModifier, pos);
    ASSERT_EQ(Table->Inserts->SubPars().Count(), 2);
    EXPECT_EQ(Table->Inserts->SubPars().GetSubPar(1)->GetName(), "Third");
    EXPECT_EQ(dialog.CurrentFitnessLabel->text().toStdString(), Format("%1.4f", {fitness(3)}));
    dialog.reject();
    // The plan was added, so closing asks nothing and recalculates once.
    EXPECT_EQ(Pane.Recalculations, 1);
}

TEST_F(OptDialogTest, ACloseOrEscDuringARunAsksAndEndsIt)
{
    struct TCase {
        const char* Name;
        bool Close;
        bool Visible;
    };
    // Closing the window ends the run and hides the dialog. Esc ends the run but leaves the dialog
    // open, so it brings one question instead of two.
    const TCase cases[] = {
        {"close", true, false},
        {"Esc", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Table = std::make_unique<TMPOptTable>(Survey);
        AddReachCriteria();
        // Zero loops means a run without end: it is the user's action below that lets
        // AcceptActionExecute return.
        TMURMPOptDialogForm& dialog = Open(0);
        dialog.show();
        // After a while into the endless run, the user closes the window or presses Esc.
        int ticks = 0;
        QString captionDuringRun;
        std::function<void()> tick = [&] {
            // Counts passes of the timer rather than time, so a slow machine does not stop the run
            // too early.
            if (++ticks == 60) {
                captionDuringRun = dialog.AcceptAction->text();
                if (c.Close)
                    dialog.close();
                else
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                return;
            }
            QTimer::singleShot(0, &dialog, tick);
        };
        QTimer::singleShot(0, &dialog, tick);
        // Answers are used in order: first whether to stop, then, when closing, whether to drop
        // the plan that was found.
        Prompt.Answer(QORIdYes, "Stop optimization?");
        if (c.Close)
            Prompt.Answer(QORIdYes, "Solution not added");
        dialog.AcceptActionExecute();

        EXPECT_FALSE(dialog.Running());
        // Accept reads Stop while the run goes on and Start as soon as it has ended.
        EXPECT_EQ(captionDuringRun.toStdString(), "&Stop");
        EXPECT_EQ(dialog.AcceptAction->text().toStdString(), "&Start");
        // The run was stopped, yet the generations it had completed are kept.
        EXPECT_GT(CurrentMPOpt()->BestList().Count(), 0);
        EXPECT_EQ(dialog.isVisible(), c.Visible);
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_TRUE(dialog.CancelAction->isEnabled());
        // The next case replaces Table, so the dialog pointing into it has to go first.
        Dialog.reset();
    }
}

TEST_F(OptDialogTest, SettingsWrittenInOneLanguageReadBackInTheOther)
{
    struct TCase {
        const char* WriteLanguage;
        char WriteDecimal;
        const char* ReadLanguage;
        char ReadDecimal;
    };
    const TCase cases[] = {{"PLK", ',', "ENU", '.'}, {"ENU", '.', "PLK", ','}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.WriteLanguage);
        // A store in memory keeps the test away from the user's real settings.
        IQORSettingsStorePtr store = TQORRegistry::CreateInMemory();
        {
            ScopedLanguageFormat language(c.WriteLanguage, c.WriteDecimal);
            TMURMPOptDialogForm& dialog = Open();
            dialog.LifeFactorEdit->setText(QString("0") + QChar(c.WriteDecimal) + "0625");
            // Typed with a point in both cases, so under the decimal comma this also checks that
            // the other separator is accepted.
            dialog.GenFactorEdit->setText("0.5");
            dialog.PopSizeEdit->setText("250");
            dialog.EditExit();
            // 0.0625 is 1/16, which a double holds exactly. Its four decimals must survive being
            // read and shown again.
            EXPECT_EQ(dialog.LifeFactorEdit->text(), QString("0") + QChar(c.WriteDecimal) + "0625");
            WriteOptimizerSettings(*store, "Root\\");
        }
        // Back to the defaults, so that the values checked below can only come from the store.
        MURMPOptSettings() = TMURMPOptParams();
        ScopedLanguageFormat language(c.ReadLanguage, c.ReadDecimal);
        ReadOptimizerSettings(*store, "Root\\");
        // Checked before the dialog opens, because Open stores a population of 20 over the 250.
        EXPECT_EQ(MURMPOptSettings().PopSize, 250);
        EXPECT_DOUBLE_EQ(MURMPOptSettings().LifeFactor, 0.0625);
        EXPECT_DOUBLE_EQ(MURMPOptSettings().GenFactor, 0.5);
        TMURMPOptDialogForm& dialog = Open();
        EXPECT_EQ(dialog.LifeFactorEdit->text(), QString("0") + QChar(c.ReadDecimal) + "0625");
    }
}

TEST_F(OptDialogTest, TheEntryRunsTheDialogModallyAndForgetsItsOptimiserAfterwards)
{
    AddReachCriteria();
    // Set here because ExecuteMPOptDialog creates the dialog itself and Open is not used.
    MURMPOptSettings().PopSize = 20;
    MURMPOptSettings().Loops = 2;
    MPOptDialogPage() = 0;
    bool ran = false;
    // While the dialog is shown: a run, its best plan added, the dialog closed.
    QTimer::singleShot(0, [&] {
        // The entry does not return until the dialog is closed, so the timer's function runs
        // inside its modal loop and finds the dialog as the active modal widget.
        auto* dialog = qobject_cast<TMURMPOptDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Seed = 1;
        dialog->AcceptActionExecute();
        Prompt.AnswerInput("Found");
        dialog->AddBestButtonClick();
        // The optimiser exists while the dialog is open; after the entry has returned it must be
        // gone.
        ran = CurrentMPOpt() != nullptr;
        dialog->close();
    });
    ExecuteMPOptDialog(nullptr, Table->CriteriaList(), Table->CellList(), Table->List, Pane);

    EXPECT_TRUE(ran);
    EXPECT_EQ(CurrentMPOpt(), nullptr);
    // The dialog opens again on the page it was left on.
    EXPECT_EQ(MPOptDialogPage(), 1);
    ASSERT_EQ(Table->Inserts->SubPars().Count(), 2);
    EXPECT_EQ(Table->Inserts->SubPars().GetSubPar(1)->GetName(), "Found");
    EXPECT_EQ(Pane.Recalculations, 1);
}

TEST_F(OptDialogTest, ThePlanOptimisedIsTheLayersSelectionOrTheFirst)
{
    struct TCase {
        int Layer;
        int Expected;
    };
    const TCase cases[] = {{-1, 0}, {1, 1}, {0, 0}};
    AddReachCriteria();
    // The copy becomes plan 1. As both plans have the same content, the check below compares
    // addresses.
    auto second = Table->Plan->CreateDuplicate();
    Table->Inserts->SubPars().AddNew(std::move(second));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Layer);
        Pane.Layer = c.Layer;
        TMURMPOptDialogForm& dialog = Open(1);
        dialog.AcceptActionExecute();
        ASSERT_NE(CurrentMPOpt(), nullptr);
        EXPECT_EQ(&CurrentMPOpt()->Plan(), Table->Inserts->SubPars().GetSubPar(c.Expected));
        Dialog.reset();
    }
    // Without an insertions parameter a run ends at once.
    TMPOptTable bare(Survey);
    bare.Add({"gaz"}, "noi", "max");
    // The parameter leaves the list but stays alive in kept, because the table's layer still
    // points to its plan.
    const std::unique_ptr<TQORObject> kept = bare.List.Extract(bare.List.IndexOf(bare.Inserts));
    Dialog = CreateForm<TMURMPOptDialogForm>(nullptr, bare.CriteriaList(), bare.CellList(), bare.List, Pane);
    Dialog->AcceptActionExecute();
    EXPECT_EQ(CurrentMPOpt(), nullptr);
    EXPECT_FALSE(Dialog->Running());
    // A run that ends before it has begun must still give the buttons back.
    EXPECT_TRUE(Dialog->CancelAction->isEnabled());
}

TEST_F(OptDialogTest, ARejectedGenerationBestLeavesAGapAndMinimisedCostsShowPositive)
{
    struct TCase {
        const char* Limit;
        double Sign; // of the shown values
    };
    const TCase cases[] = {{"max", 1}, {"min", -1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Limit);
        Table = std::make_unique<TMPOptTable>(Survey);
        Table->Add({"gaz"}, "noi", c.Limit);
        TMURMPOptDialogForm& dialog = Open();
        // The dialog's points are fed by hand, without a run: generation, its best, the best so
        // far and the percentage rejected. In generation 2 the best so far stays 10 although the
        // generation itself has none.
        dialog.AddGenerationPoints(1, 10, 10, 0);
        dialog.AddGenerationPoints(2, MURMPOptRejected, 10, 100);
        dialog.AddGenerationPoints(3, 12, 12, 5);
        const auto& generation = dialog.ProgressChart->Points(0);
        ASSERT_EQ(generation.size(), 3u);
        EXPECT_EQ(generation[0].Y, c.Sign * 10);
        EXPECT_FALSE(generation[1].Y.has_value());
        EXPECT_EQ(generation[2].Y, c.Sign * 12);
        EXPECT_EQ(dialog.RejectionRatioChart->Points(0)[1].Y, 100);
        // The generation line breaks at the gap; the best line does not.
        int progressLines = 0, bestLines = 0;
        // Each unbroken stretch is drawn as a series of its own under the same object name.
        // Generations 1 and 3 with a gap between them make two, while the best values 10, 10 and
        // 12 make one.
        for (QAbstractSeries* series : dialog.ProgressChart->chart()->series()) {
            progressLines += series->objectName() == "ProgressSeries";
            bestLines += series->objectName() == "BestSeries";
        }
        EXPECT_EQ(progressLines, 2);
        EXPECT_EQ(bestLines, 1);
    }
}

TEST(OptChartTest, AxesSpanThePointsAddedSinceTheLastClear)
{
    TMURMPOptChart chart;
    const int series = chart.AddSeries("Line", Qt::red);
    auto* x = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Horizontal).front());
    auto* y = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Vertical).front());
    ASSERT_TRUE(x && y);
    auto expectRanges = [&](double x0, double x1, double y0, double y1) {
        EXPECT_DOUBLE_EQ(x->min(), x0);
        EXPECT_DOUBLE_EQ(x->max(), x1);
        EXPECT_DOUBLE_EQ(y->min(), y0);
        EXPECT_DOUBLE_EQ(y->max(), y1);
    };
    // Values -1..5 with a 5 % margin; a gap widens the generations only.
    chart.AddPoint(series, 1, 5.0);
    chart.AddPoint(series, 2, -1.0);
    chart.AddPoint(series, 4, std::nullopt);
    // The values span 6, and 5 % of that is 0.3, hence -1.3 to 5.3. The gap at generation 4 has no
    // value but still moves the right end to 4.
    expectRanges(1, 4, -1.3, 5.3);
    // After a Clear the earlier points count no more.
    chart.Clear();
    // An empty chart keeps axes of non-zero width. The series index stays valid after Clear.
    expectRanges(1, 2, 0, 1);
    chart.AddPoint(series, 1, 2.0);
    // A single point has no span to take a margin from: the value 2 gets 1 on either side, and the
    // generations reach to 2.
    expectRanges(1, 2, 1, 3);
}

// The values at which the axis draws its ticks and labels.
std::vector<double> TickValues(const QValueAxis& axis)
{
    std::vector<double> values;
    // Fixed ticks divide the range evenly: 3 ticks over 1..3 lie at 1, 2 and 3, but 4 ticks would
    // fall between generations.
    if (axis.tickType() == QValueAxis::TicksFixed) {
        for (int i = 0; i < axis.tickCount(); ++i)
            values.push_back(axis.min() + i * (axis.max() - axis.min()) / (axis.tickCount() - 1));
        return values;
    }
    const double step = axis.tickInterval();
    // Dynamic ticks lie at the anchor plus multiples of the interval. The ceil finds the first one
    // inside the range: with anchor 0, interval 5 and a minimum of 1 that is 5. The small
    // tolerance keeps a tick at the maximum that rounding pushed just past it.
    for (double t = axis.tickAnchor() + std::ceil((axis.min() - axis.tickAnchor()) / step) * step;
         t <= axis.max() + 1e-9; t += step)
        values.push_back(t);
    return values;
}

// The bottom axis counts generations: its ticks, labelled "%d", lie on whole generations
// whatever the span, and there are few enough of them to read.
TEST(OptChartTest, BottomAxisTicksFallOnWholeGenerations)
{
    struct TCase {
        int First, Last; // a fixed axis; Last < First: automatic up to the point at MaxX
        int MaxX;
    };
    for (const TCase& c : std::vector<TCase>{
             {1, 3, 3}, {1, 10, 10}, {1, 15, 15}, {1, 0, 1}, {1, 0, 7}, {1, 0, 1477}}) {
        TMURMPOptChart chart;
        const int series = chart.AddSeries("Line", Qt::red);
        chart.SetBottomRange(c.First, c.Last);
        chart.AddPoint(series, c.MaxX, 1.0);
        auto* x = qobject_cast<QValueAxis*>(chart.chart()->axes(Qt::Horizontal).front());
        ASSERT_TRUE(x);
        const std::vector<double> ticks = TickValues(*x);
        SCOPED_TRACE(testing::Message() << "range " << x->min() << ".." << x->max());
        EXPECT_GE(ticks.size(), 2u);
        EXPECT_LE(ticks.size(), 10u);
        // Compared exactly: a tick at 1.5 would carry the label of a generation where it does not
        // lie.
        for (double t : ticks)
            EXPECT_EQ(t, std::round(t));
    }
}
