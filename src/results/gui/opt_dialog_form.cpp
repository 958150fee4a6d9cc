/*
 * Builds the optimiser dialog, runs the search inside it and copies chosen plans into the
 * analysis's insertions parameter. Start stores the typed settings, creates the one shared
 * optimiser with this form as its view and blocks in Run(), which reports back through the Show
 * and Add methods while ProcessMessages lets clicks and keys in. Running_ tells whether a stop can
 * still be asked for, and InRun_ whether Run() is still on the stack; the two differ between an
 * accepted stop and the return of Run(). The optimiser stays alive after a run, since the charts
 * and the add button read their plans from its best list.
 */
#include "results/gui/opt_dialog_form.h"

#include "results/gui/opt_chart.h"

#include "datakit/media/press.h"
#include "framework/delphi.h"
#include "framework/gui/grid.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/services.h"
#include "framework/weekdays.h"
#include "parameters/media_par_helpers.h"
#include "parameters/opt_criteria.h"
#include "parameters/par_list.h"
#include "parameters/prefs_stats.h"
#include "parameters/press_pars.h"
#include "results/optimizer_settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

QString QTr(const char* text)
{
    return Q(Tr(text));
}

// Holds the optimiser outside the form so that CurrentMPOpt can reach it without one. Start
// replaces it and FormDestroy empties it, so the pointer is null before the first run and after
// the dialog has gone.
std::unique_ptr<TMURMPOpt>& CurrentOptimizer()
{
    static std::unique_ptr<TMURMPOpt> optimizer;
    return optimizer;
}

// Outlives the form: FormDestroy writes the page here and the next constructor reads it. It starts
// at 0, the algorithm page.
int& LastPage()
{
    static int page = 0;
    return page;
}

// An integer typed in the edit; the fallback when the text is none.
int EditInt(const QLineEdit* edit, int fallback)
{
    return StrToIntDef(edit->text().trimmed().toStdString(), fallback);
}

// The fallback is put into the variable before parsing, so it is what comes back when the parser
// stores nothing.
double EditFactor(const QLineEdit* edit, double fallback)
{
    double value = fallback;
    ParseSettingsNumber(edit->text().toStdString(), value);
    return value;
}

// Turns seconds into fractions of a day, the unit FormatDateTime is given here: 90 s / 86400 is
// about 0.00104 of a day, shown as 00:01:30.
constexpr double SecondsPerDay = 24.0 * 60 * 60;

} // namespace

// The pointer is only borrowed: the next Start and FormDestroy delete the object, so fetch it
// again rather than keep it.
TMURMPOpt* CurrentMPOpt()
{
    return CurrentOptimizer().get();
}

// Returns a reference, so a caller can also set the page; the constructor clamps whatever it finds
// there.
int& MPOptDialogPage()
{
    return LastPage();
}

// The two lists are copied but the objects they point to are not, and the parameter list and table
// are held by reference, so all of these must outlive the form. The tabs are added here without
// captions; SetTexts fills them in.
TMURMPOptDialogForm::TMURMPOptDialogForm(QWidget* owner, const std::vector<TMUROptElem*>& criteria,
                                         const std::vector<TMURRes*>& cells, TMURParList& parList,
                                         IMURMPOptTable& table)
    : TQORDialogForm(owner), Criteria_(criteria), Cells_(cells), ParList_(parList), Table_(table)
{
    setObjectName("MURMPOptDialogForm");
    SetHelpKeyword("Opt");
    // One criterion with an operator other than the minimum is enough to clear AllMin_, and
    // criteria without an operator do not count. A list without any operator therefore leaves it
    // true, and ShownFitness negates.
    for (const TMUROptElem* criterion : Criteria_)
        if (criterion->Operator && criterion->Operator != &TMURMPOptExprOperatorMin::Class())
            AllMin_ = false;

    auto* mainLayout = new QVBoxLayout(MainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(MainPanel);
    PageControl->setObjectName("PageControl");
    mainLayout->addWidget(PageControl);

    // The algorithm's settings.
    AlgorithmPage = new QWidget;
    AlgorithmPage->setObjectName("AlgorithmPage");
    auto* algorithm = new QGridLayout(AlgorithmPage);
    // Creates one label and edit pair on the next free row and hands both back through the
    // reference parameters. The inner slot captures only this, because it is called long after the
    // constructor's locals are gone.
    auto labelled = [&](const char* labelName, const char* editName, QLabel*& label, QLineEdit*& edit) {
        const int row = algorithm->rowCount();
        label = new QLabel(AlgorithmPage);
        label->setObjectName(labelName);
        edit = new QLineEdit(AlgorithmPage);
        edit->setObjectName(editName);
        label->setBuddy(edit);
        algorithm->addWidget(label, row, 0);
        algorithm->addWidget(edit, row, 1);
        connect(edit, &QLineEdit::editingFinished, this, [this] { EditExit(); });
    };
    labelled("PopSizeLabel", "PopSizeEdit", PopSizeLabel, PopSizeEdit);
    labelled("LoopsLabel", "LoopsEdit", LoopsLabel, LoopsEdit);
    labelled("LifeFactorLabel", "LifeFactorEdit", LifeFactorLabel, LifeFactorEdit);
    labelled("GenFactorLabel", "GenFactorEdit", GenFactorLabel, GenFactorEdit);
    labelled("MaxMemUsageLabel", "MaxMemUsageEdit", MaxMemUsageLabel, MaxMemUsageEdit);
    HybridRadioButton = new QRadioButton(AlgorithmPage);
    HybridRadioButton->setObjectName("HybridRadioButton");
    algorithm->addWidget(HybridRadioButton, algorithm->rowCount(), 0, 1, 2);
    // The empty row below the last control takes the spare height, which keeps the edits together
    // at the top.
    algorithm->setRowStretch(algorithm->rowCount(), 1);
    PageControl->addTab(AlgorithmPage, QString());

    // The run's progress.
    AnalysisPage = new QWidget;
    AnalysisPage->setObjectName("AnalysisPage");
    auto* analysis = new QHBoxLayout(AnalysisPage);
    auto* left = new QVBoxLayout;
    auto label = [&](const char* name, QVBoxLayout* layout) {
        auto* l = new QLabel(AnalysisPage);
        l->setObjectName(name);
        layout->addWidget(l);
        return l;
    };
    MemoryUsageLabel = label("MemoryUsageLabel", left);
    RunningTimeLabel = label("RunningTimeLabel", left);
    AvgPerLoopLabel = label("AvgPerLoopLabel", left);
    BestForLabel = label("BestForLabel", left);
    BestElementLabel = label("BestElementLabel", left);
    BestFitnessLabel = label("BestFitnessLabel", left);
    CurrentElementLabel = label("CurrentElementLabel", left);
    CurrentFitnessLabel = label("CurrentFitnessLabel", left);
    ResultsModel = new QStandardItemModel(1, 2, this);
    ResultsGrid = new TQORGrid(AnalysisPage);
    ResultsGrid->setObjectName("ResultsGrid");
    ResultsGrid->setModel(ResultsModel);
    ResultsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultsGrid->horizontalHeader()->setVisible(false);
    ResultsGrid->verticalHeader()->setVisible(false);
    ResultsGrid->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(ResultsGrid, 1);
    // The best element's mnemonic moves to the plan it shows.
    BestElementLabel->setBuddy(ResultsGrid);
    AddBestButton = new QPushButton(AnalysisPage);
    AddBestButton->setObjectName("AddBestButton");
    connect(AddBestButton, &QPushButton::clicked, this, [this] { AddBestButtonClick(); });
    left->addWidget(AddBestButton);
    analysis->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    ProgressChart = new TMURMPOptChart(AnalysisPage);
    ProgressChart->setObjectName("ProgressChart");
    // The order of these two calls fixes the indexes: 0 is the generation's best and 1 the overall
    // best. AddGenerationPoints and ChartClickSeries use the bare numbers, so a new series belongs
    // after them.
    ProgressChart->AddSeries("ProgressSeries", QColor(Qt::red));
    ProgressChart->AddSeries("BestSeries", QColor(Qt::darkGreen));
    ProgressChart->OnPointClick = [this](int series, int point, bool rightButton) {
        ChartClickSeries(series, point, rightButton);
    };
    RejectionRatioChart = new TMURMPOptChart(AnalysisPage);
    RejectionRatioChart->setObjectName("RejectionRatioChart");
    RejectionRatioChart->AddSeries("RejectionRatioSeries", QColor(Qt::blue));
    HintMemo = new QTextEdit(AnalysisPage);
    HintMemo->setObjectName("HintMemo");
    HintMemo->setReadOnly(true);
    HintMemo->setMaximumHeight(48);
    right->addWidget(ProgressChart, 2);
    right->addWidget(RejectionRatioChart, 1);
    right->addWidget(HintMemo);
    analysis->addLayout(right, 2);
    PageControl->addTab(AnalysisPage, QString());

    // Accept starts and stops runs instead of closing the dialog.
    disconnect(AcceptAction, &QAction::triggered, this, nullptr);
    connect(AcceptAction, &QAction::triggered, this, [this] { AcceptActionExecute(); });

    // The edits start from the stored settings. Setting text from code does not emit
    // editingFinished, so EditExit does not run while only some of the edits are filled.
    const TMURMPOptParams& settings = MURMPOptSettings();
    PopSizeEdit->setText(QString::number(settings.PopSize));
    LoopsEdit->setText(QString::number(settings.Loops));
    LifeFactorEdit->setText(Q(FormatFactor(settings.LifeFactor)));
    GenFactorEdit->setText(Q(FormatFactor(settings.GenFactor)));
    MaxMemUsageEdit->setText(Q(FormatFactor(settings.MaxMemUsage)));
    // A stored page may lie outside the tabs, as MPOptDialogPage lets anyone write it: with two
    // tabs 5 becomes 1 and -1 becomes 0.
    PageControl->setCurrentIndex(std::clamp(LastPage(), 0, PageControl->count() - 1));
    resize(760, 520);
}

TMURMPOptDialogForm::~TMURMPOptDialogForm()
{
    FormDestroy();
}

// Runs both from ExecuteMPOptDialog and from the destructor; the flag makes the second call do
// nothing. In the destructor PageControl is still valid, since child widgets are deleted later, by
// the base class.
void TMURMPOptDialogForm::FormDestroy()
{
    if (Destroyed_)
        return;
    Destroyed_ = true;
    LastPage() = PageControl->currentIndex();
    CurrentOptimizer().reset();
}

// The base goes first so that the captions set here have the last word. The accept caption depends
// on the run and is therefore left to UpdateAcceptCaption, which keeps "Stop" in place if the
// texts are set again during a run.
void TMURMPOptDialogForm::SetTexts()
{
    TQORDialogForm::SetTexts();
    setWindowTitle(QTr("<PLK>Optymalizacja media-planów<ENU>Media-plan optimization"));
    CancelAction->setText(QTr("<PLK>&Zamknij<ENU>&Close"));
    UpdateAcceptCaption();
    PageControl->setTabText(0, QTr("<PLK>Algorytm<ENU>Algorithm"));
    PageControl->setTabText(1, QTr("<PLK>Analiza<ENU>Analysis"));
    PopSizeLabel->setText(QTr("<PLK>&Wielkość populacji (od 10 w górę)<ENU>&Population size (at least 10)"));
    LoopsLabel->setText(QTr("<PLK>&Liczba prób<ENU>&Loops"));
    LifeFactorLabel->setText(QTr("<PLK>Współ. przeżyc&ia (0..1)<ENU>L&ife factor (0..1)"));
    GenFactorLabel->setText(QTr("<PLK>Współ. ge&nerowania (0..1)<ENU>&Generated factor (0..1)"));
    MaxMemUsageLabel->setText(
        QTr("<PLK>&Maksymalne użycie pamięci (0..1)<ENU>&Maximum memory usage (0..1)"));
    HybridRadioButton->setText(QTr("<PLK>&Hybrydowy<ENU>Hy&brid"));
    BestElementLabel->setText(QTr("<PLK>Najlepszy &element<ENU>Best &element"));
    CurrentElementLabel->setText(QTr("<PLK>Aktualny element<ENU>Current element"));
    AddBestButton->setText(QTr("<PLK>&Dodaj najlepszy<ENU>&Add best"));
    HintMemo->setPlainText(
        QTr("<PLK>Możesz dodać do swojej analizy media-plany przedstawione na wykresie poprzez "
            "prawy klik na punktach danych.<ENU>You can add to your analysis media-plans shown "
            "on the chart by right-clicking on the data points."));
    ProgressChart->SetTitle(QTr("<PLK>Znalezione rozwiązania<ENU>Solutions found"));
    ProgressChart->SetBottomTitle(QTr("<PLK>Próba<ENU>Loop"));
    RejectionRatioChart->SetTitle(QTr("<PLK>Udział odrzuconych (%)<ENU>Rejection ratio (%)"));
}

void TMURMPOptDialogForm::ApplicationEventsIdle()
{
    TQORDialogForm::ApplicationEventsIdle();
    UpdateAddBestButton();
}

// Gives null in three cases: no optimiser, an empty best, or a best whose fitness is not
// acceptable. The result belongs to the optimiser and goes with it.
const TQORGABestElement* TMURMPOptDialogForm::AcceptableBest() const
{
    const TMURMPOpt* opt = CurrentMPOpt();
    const TQORGABestElement* best = opt ? opt->BestList().Best() : nullptr;
    return best && TMURMPOpt::IsAcceptable(best->Element().Fitness()) ? best : nullptr;
}

void TMURMPOptDialogForm::UpdateAddBestButton()
{
    AddBestButton->setEnabled(AcceptableBest() != nullptr);
}

std::string TMURMPOptDialogForm::FormatFactor(double value) const
{
    std::string text = FormatSettingsNumber(value);
    // The number is shown with the language's own decimal separator: where that is a comma, "0.75"
    // becomes "0,75".
    std::replace(text.begin(), text.end(), '.', GetLangManager().FormatSettings().DecimalSeparator);
    return text;
}

// The values are gathered and limited in a copy, so the shared settings do not hold an
// out-of-range value in between. Leaving any one edit rewrites all five: with 200 loops stored,
// typing "abc" brings 200 back.
void TMURMPOptDialogForm::EditExit()
{
    TMURMPOptParams& settings = MURMPOptSettings();
    TMURMPOptParams typed = settings;
    typed.PopSize = EditInt(PopSizeEdit, settings.PopSize);
    typed.Loops = EditInt(LoopsEdit, settings.Loops);
    typed.LifeFactor = EditFactor(LifeFactorEdit, settings.LifeFactor);
    typed.GenFactor = EditFactor(GenFactorEdit, settings.GenFactor);
    typed.MaxMemUsage = EditFactor(MaxMemUsageEdit, settings.MaxMemUsage);
    LimitMPOptParams(typed);
    settings = typed;
    PopSizeEdit->setText(QString::number(typed.PopSize));
    LoopsEdit->setText(QString::number(typed.Loops));
    LifeFactorEdit->setText(Q(FormatFactor(typed.LifeFactor)));
    GenFactorEdit->setText(Q(FormatFactor(typed.GenFactor)));
    MaxMemUsageEdit->setText(Q(FormatFactor(typed.MaxMemUsage)));
}

void TMURMPOptDialogForm::AcceptActionExecute()
{
    if (Running_)
        Stop();
    else if (!InRun_) // a stopped run that has not returned yet is left to end
        Start();
}

// True means go on. There is nothing to ask about when the chart is empty, the best is not
// acceptable, or the question was already put or settled by adding a plan.
bool TMURMPOptDialogForm::ConfirmUnadded()
{
    if (Asked_ || !ProgressChart->HasPoints() || !AcceptableBest())
        return true;
    // Set before the answer is known, so a No counts as asked too and the next attempt passes
    // without a question. Start clears it for the new run's result.
    Asked_ = true;
    return AskYesNo("<PLK>Rozwiązanie nie zostało dodane do media-planu.\\nKontynuować mimo to?"
                    "<ENU>Solution not added to the media-plan.\\nContinue anyway?") == QORIdYes;
}

// Takes the first parameter of the class; null when the analysis has none, which the callers
// check.
TMURParInserts* TMURMPOptDialogForm::FindInserts() const
{
    return static_cast<TMURParInserts*>(ParList_.FindNthOfClass(TMURParInserts::MetaClass(), false, 0));
}

// Does not return until the run has ended. The question comes first because it looks at the old
// chart and the old best, both of which are discarded below; on No nothing has changed yet.
void TMURMPOptDialogForm::Start()
{
    if (!ConfirmUnadded())
        return;
    SetRunning(true);
    Asked_ = false;
    CloseAfterRun_ = false;
    CancelAction->setEnabled(false);
    ProgressChart->Clear();
    RejectionRatioChart->Clear();
    PageControl->setCurrentWidget(AnalysisPage);

    // An edit may still have the focus when Accept is triggered from the keyboard, so its text is
    // stored here before the parameters are copied for the run.
    EditExit();
    const TMURMPOptParams params = MURMPOptSettings();
    // With 50 loops the axes run from 1 to 50. Without a positive number of loops the range
    // becomes 1..0, which the chart takes as a request for an automatic axis.
    const int last = params.Loops > 0 ? params.Loops : 0;
    ProgressChart->SetBottomRange(1, last);
    RejectionRatioChart->SetBottomRange(1, last);

    // Undoes the running state set above. Each way out of this method from here on has to call it,
    // or Accept would stay on "Stop" and Cancel disabled.
    auto finish = [this] {
        SetRunning(false);
        CancelAction->setEnabled(true);
    };
    // The old optimiser is freed before the new one is built, so the two are not in memory
    // together. It also leaves CurrentMPOpt null if no plan is found below.
    CurrentOptimizer().reset();
    // The window stays idle until the run ends: the button follows the run's best from here.
    UpdateAddBestButton();
    TMURParInserts* inserts = FindInserts();
    TMURSubParInsertsPress* plan = nullptr;
    if (inserts && inserts->SubPars().Count() > 0) {
        const int layer = Table_.LayerSelection(*inserts);
        // The layer's choice is used when it is a valid index, otherwise the first plan: both -1
        // and 3 out of two plans give 0.
        const int index = layer >= 0 && layer < inserts->SubPars().Count() ? layer : 0;
        plan = dynamic_cast<TMURSubParInsertsPress*>(inserts->SubPars().GetSubPar(index));
    }
    // Reached without an insertions parameter, with an empty one, or when the chosen plan is not a
    // press plan and the cast gives null.
    if (!plan) {
        finish();
        return;
    }
    // The optimiser receives this form as its view and calls it back during Run(), so the form
    // must not be destroyed before Run() returns.
    CurrentOptimizer() = std::make_unique<TMURMPOpt>(ParList_, this, params, *plan, Criteria_, Cells_);
    CurrentOptimizer()->Seed = Seed;
    StartTime_ = std::chrono::steady_clock::now();
    for (QLabel* l : {MemoryUsageLabel, RunningTimeLabel, AvgPerLoopLabel, BestForLabel})
        l->clear();
    // Set directly around Run(): while it is true, reject and FormCloseQuery refuse to close the
    // form that Run() is still calling.
    InRun_ = true;
    try {
        CurrentOptimizer()->Run();
    } catch (const EEscKeyPressed&) {
        // The user stopped the run with Esc.
    } catch (...) {
        // The state is restored before the exception travels on; otherwise the dialog could
        // neither be closed nor start another run.
        InRun_ = false;
        finish();
        throw;
    }
    InRun_ = false;
    finish();
    // Carries out the close request that reject put off. InRun_ is already false, so this call
    // goes through the normal closing checks, and a No there still keeps the dialog open.
    if (CloseAfterRun_) {
        CloseAfterRun_ = false;
        reject();
    }
}

void TMURMPOptDialogForm::SetRunning(bool running)
{
    Running_ = running;
    UpdateAcceptCaption();
}

void TMURMPOptDialogForm::UpdateAcceptCaption()
{
    AcceptAction->setText(Running_ ? QTr("<PLK>&Stop<ENU>&Stop") : QTr("<PLK>&Start<ENU>&Start"));
}

// Only requests the end. If AskStop returns false, Running_ stays set and the run goes on; if
// true, Accept reads "Start" at once, though InRun_ blocks a new run until Run() has returned.
void TMURMPOptDialogForm::Stop()
{
    TMURMPOpt* opt = CurrentMPOpt();
    if (!opt || opt->AskStop())
        SetRunning(false);
}

void TMURMPOptDialogForm::keyPressEvent(QKeyEvent* event)
{
    // While running, Esc answers as the Stop button does.
    if (Running_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the event and returning keeps Esc from the base class, so here it stops the
        // run without also asking for a close.
        event->accept();
        AcceptAction->trigger();
        return;
    }
    TQORDialogForm::keyPressEvent(event);
}

void TMURMPOptDialogForm::reject()
{
    // A close request during a run is a stop; the dialog closes once the run has returned.
    if (InRun_) {
        TMURMPOpt* opt = CurrentMPOpt();
        // A stop that was already accepted is not asked about again. When the user declines,
        // neither flag changes: the run continues and the close request is forgotten.
        if (!Running_ || !opt || opt->AskStop()) {
            SetRunning(false);
            CloseAfterRun_ = true;
        }
        return;
    }
    if (!FormCloseQuery())
        return;
    TQORDialogForm::reject();
}

// The question precedes the recalculation, so the tables are not recalculated for a close that is
// then refused.
bool TMURMPOptDialogForm::FormCloseQuery()
{
    if (InRun_)
        return false;
    if (!ConfirmUnadded())
        return false;
    if (PlanAdded_)
        if (TMURParInserts* inserts = FindInserts())
            Table_.RecalculateTablesUsing(*inserts);
    return true;
}

// ---------------------------------------------------------------------------------------
// Progress

void TMURMPOptDialogForm::AddGenerationPoints(int generation, double generationBest, double overallBest,
                                              double rejectedPercent)
{
    // An unacceptable fitness becomes a point without a value, so the line breaks there instead of
    // stretching the axis. With only minimum objectives, -12.5 is drawn as 12.5.
    auto shown = [this](double fitness) -> std::optional<double> {
        if (!TMURMPOpt::IsAcceptable(fitness))
            return std::nullopt;
        return ShownFitness(fitness);
    };
    ProgressChart->AddPoint(0, generation, shown(generationBest));
    ProgressChart->AddPoint(1, generation, shown(overallBest));
    RejectionRatioChart->AddPoint(0, generation, rejectedPercent);
}

// The label takes the fitness in either case; the grid is touched only when fillGrid is set, so
// showing the current plan during a run leaves the best plan's rows in place.
void TMURMPOptDialogForm::ShowPlan(const TMURMPOptElement& plan, QLabel* label, bool fillGrid)
{
    if (!TMURMPOpt::IsAcceptable(plan.Fitness())) {
        label->setText(QTr("<PLK>Nie znaleziono<ENU>Not found"));
        if (fillGrid) {
            // Clearing the model also removes its rows and columns, so the empty 1 x 2 grid has to
            // be set up again.
            ResultsModel->clear();
            ResultsModel->setRowCount(1);
            ResultsModel->setColumnCount(2);
        }
        return;
    }
    label->setText(Q(Format("%1.4f", {ShownFitness(plan.Fitness())})));
    if (!fillGrid)
        return;
    // The plan carries only counts; titles and days come from the optimiser's plan, matched by
    // index. The cast below relies on Start accepting nothing but press plans.
    const TMURSubElemList& elems = plan.Optimizer().Plan().Elems();
    ResultsModel->clear();
    ResultsModel->setColumnCount(2);
    ResultsModel->setRowCount(std::max(elems.Count(), 1));
    for (int k = 0; k < elems.Count(); ++k) {
        const auto* elem = static_cast<const TMURSubElemInsertsPress*>(elems.Item(k));
        std::string name;
        if (const TMUZPressTitle* title = elem->GetTitle()) {
            name = Tr(title->GetName());
            // The weekday is added only for titles that have weekdays, and the bound keeps a Day
            // without a keyword from indexing past the array.
            if (PressTitleWeekdays(title) != 0 && elem->Day < QORDayCount)
                name += " (" + std::string(QORDayKeywords[elem->Day]) + ")";
        }
        // Elements beyond the end of the counts show 0: with 5 elements and 3 counts, the last two
        // rows read 0.
        const std::int32_t count = k < static_cast<int>(plan.Counts.size()) ? plan.Counts[static_cast<std::size_t>(k)] : 0;
        ResultsModel->setItem(k, 0, new QStandardItem(Q(name)));
        ResultsModel->setItem(k, 1, new QStandardItem(QString::number(count)));
    }
    // The names shown whole; the counts take the rest of the width.
    ResultsGrid->resizeColumnToContents(0);
}

// The button is updated here because a new best may be the first acceptable one, and no idle step
// comes during a run to notice it.
void TMURMPOptDialogForm::ShowBestPlan(const TMURMPOptElement& plan)
{
    ShowPlan(plan, BestFitnessLabel, true);
    UpdateAddBestButton();
}

void TMURMPOptDialogForm::ShowCurrentPlan(const TMURMPOptElement& plan)
{
    ShowPlan(plan, CurrentFitnessLabel, false);
}

// Returns early while the best list is empty: the average below divides by its count, and Last()
// and Best() are dereferenced.
void TMURMPOptDialogForm::ShowStatistics()
{
    const TMURMPOpt* opt = CurrentMPOpt();
    if (!opt || !opt->BestList().Best() || opt->BestList().Empty())
        return;
    const double memory = static_cast<double>(MURAllocatedMemory()) / 1024 / 1024;
    MemoryUsageLabel->setText(Q(Format(Tr("<PLK>Użycie pamięci: %1.2f MB<ENU>Memory usage: %1.2f MB"), {memory})));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - StartTime_).count();
    RunningTimeLabel->setText(Q(Format(Tr("<PLK>Czas działania: %s<ENU>Running time: %s"),
                                       {FormatDateTime("hh:nn:ss", seconds / SecondsPerDay)})));
    // The list's length serves as the number of loops done: 60 s over 240 entries is 0.25 s, shown
    // as 00:00:00.250.
    const int generations = opt->BestList().Count();
    AvgPerLoopLabel->setText(Q(Format(Tr("<PLK>Średnio na próbę: %s<ENU>Avg. per loop: %s"),
                                      {FormatDateTime("hh:nn:ss.zzz", seconds / generations / SecondsPerDay)})));
    // Counts both ends: a best from generation 31 with the last at 40 gives 10, and a best found
    // in the last generation gives 1.
    const int bestFor = opt->BestList().Last()->GenerationNumber() - opt->BestList().Best()->GenerationNumber() + 1;
    BestForLabel->setText(Q(Format(Tr("<PLK>Najlepszy od %d prób<ENU>Best for %d loop(s)"), {bestFor})));
}

// Called from inside Run(), this dispatches waiting events, so AcceptActionExecute, reject and
// chart clicks can all run before it returns.
void TMURMPOptDialogForm::ProcessMessages()
{
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------------------
// Picking and adding plans

const TQORGABestElement* TMURMPOptDialogForm::GenerationBest(int generation) const
{
    const TMURMPOpt* opt = CurrentMPOpt();
    if (!opt)
        return nullptr;
    // Searches by generation number rather than using it as an index, and takes the first match.
    for (int i = 0; i < opt->BestList().Count(); ++i)
        if (opt->BestList().Item(i)->GenerationNumber() == generation)
            return opt->BestList().Item(i);
    return nullptr;
}

// Turns a point back into a plan by way of its generation, as the chart itself stores only
// numbers. The indexes are checked first, and a generation missing from the best list ends the
// click without effect.
void TMURMPOptDialogForm::ChartClickSeries(int series, int point, bool rightButton)
{
    const TMURMPOpt* opt = CurrentMPOpt();
    if (!opt || series < 0 || series > 1 || point < 0)
        return;
    const std::vector<TMURMPOptChart::TPoint>& points = ProgressChart->Points(series);
    if (point >= static_cast<int>(points.size()))
        return;
    const int generation = points[static_cast<std::size_t>(point)].X;
    const TQORGABestElement* picked = GenerationBest(generation);
    if (series == 1) {
        // The best of the generations up to the point's: the later one among equals.
        picked = nullptr;
        // Compares raw fitness, where higher is better, even if the chart shows it negated. For 5,
        // 7, 7, 6 a click at generation 4 picks generation 3. The break relies on the list being
        // in ascending order of generation.
        for (int i = 0; i < opt->BestList().Count(); ++i) {
            const TQORGABestElement* entry = opt->BestList().Item(i);
            if (entry->GenerationNumber() > generation)
                break;
            if (!picked || entry->Element().Fitness() >= picked->Element().Fitness())
                picked = entry;
        }
    }
    if (!picked)
        return;
    const auto& plan = static_cast<const TMURMPOptElement&>(picked->Element());
    ShowPlan(plan, CurrentFitnessLabel, true);
    if (rightButton)
        AddToAnalysis(plan);
}

// Shows the plan under the current label as well as in the grid, then follows the same path as a
// right click on the chart.
void TMURMPOptDialogForm::AddBestButtonClick()
{
    // A rejected plan breaks the criteria: it is never added as the solution.
    const TQORGABestElement* best = AcceptableBest();
    if (!best)
        return;
    const auto& plan = static_cast<const TMURMPOptElement&>(best->Element());
    ShowPlan(plan, CurrentFitnessLabel, true);
    AddToAnalysis(plan);
}

// Copies the plan into a new sub-parameter, so the addition no longer depends on the optimiser's
// counts. Cancelling the name leaves the analysis and both flags as they were.
void TMURMPOptDialogForm::AddToAnalysis(const TMURMPOptElement& plan)
{
    TMURParInserts* inserts = FindInserts();
    if (!inserts)
        return;
    std::string name;
    if (ShowInputDialog("<PLK>Dodaj wejścia<ENU>Add insertions", "<PLK>&Nazwa<ENU>&Name", name, false) != QORIdOK)
        return;
    // PlanAdded_ makes FormCloseQuery recalculate the tables and is not cleared again, so several
    // additions cost one recalculation. Asked_ silences the question about an unadded solution
    // until the next run.
    PlanAdded_ = true;
    Asked_ = true;
    std::unique_ptr<TMURSubPar> subPar = inserts->CreateSubPar(false);
    subPar->SetName(name);
    const TMURSubElemList& elems = plan.Optimizer().Plan().Elems();
    // Stops at the shorter of the two lists: with 5 elements and 3 counts only 3 are copied,
    // unlike the grid, which shows the rest as 0. Elements with a count of 0 are copied too.
    for (int k = 0; k < elems.Count() && k < static_cast<int>(plan.Counts.size()); ++k) {
        const auto* elem = static_cast<const TMURSubElemInsertsPress*>(elems.Item(k));
        subPar->Elems().AddNew(std::make_unique<TMURSubElemInsertsPress>(
            plan.Counts[static_cast<std::size_t>(k)], elem->Day, elem->GetTitle()));
    }
    // The list takes ownership; subPar is empty afterwards, so its name and elements have to be
    // set before this line.
    inserts->SubPars().AddNew(std::move(subPar));
}
