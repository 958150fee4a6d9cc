#pragma once
// The media-plan optimiser dialog: the genetic search's settings on the "Algorithm" page; on
// the "Analysis" page its progress on two charts, the statistics of the run, the best and the
// current plan, and the adding of chosen plans to the analysis as new insertion plans.
//
// Accept starts a run and, while it runs, stops it; Esc then asks to stop as well, and a close
// request asks to stop and closes the dialog once the run has returned.
#include "framework/gui/dialog_form.h"
#include "results/gui/opt_dialog.h"
#include "results/optimizer.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTextEdit;
class TMURMPOptChart;
class TMURParInserts;
class TQORGrid;

class TMURMPOptDialogForm : public TQORDialogForm, public IMURMPOptView {
    Q_OBJECT
public:
    // The criteria and cells (one per criterion) stay the caller's.
    TMURMPOptDialogForm(QWidget* owner, const std::vector<TMUROptElem*>& criteria,
                        const std::vector<TMURRes*>& cells, TMURParList& parList,
                        IMURMPOptTable& table);
    ~TMURMPOptDialogForm() override;

    void SetTexts() override;
    void ApplicationEventsIdle() override;

    // Start while idle, Stop while running.
    void AcceptActionExecute();
    // Shows the overall best as the current plan and adds it to the analysis.
    void AddBestButtonClick();
    // A click on a point of the progress chart: series 0 the generation bests, 1 the overall
    // best; the plan is shown as current, and added to the analysis on a right click.
    void ChartClickSeries(int series, int point, bool rightButton);
    // Validates the five edits: unreadable numbers fall back to the stored settings, the
    // values are brought into their ranges and written back; the settings take them.
    void EditExit();
    // Whether the dialog may close now (asks about an acceptable best plan not yet added).
    bool FormCloseQuery();
    // Remembers the page and frees the optimiser.
    void FormDestroy();

    // IMURMPOptView
    void AddGenerationPoints(int generation, double generationBest, double overallBest,
                             double rejectedPercent) override;
    void ShowBestPlan(const TMURMPOptElement& plan) override;
    void ShowCurrentPlan(const TMURMPOptElement& plan) override;
    void ShowStatistics() override;
    void ProcessMessages() override;

    bool Running() const { return Running_; }
    bool PlanAdded() const { return PlanAdded_; }
    bool AllObjectivesMin() const { return AllMin_; }
    // The fitness as the dialog shows it: negated while every objective is a minimum.
    double ShownFitness(double fitness) const { return AllMin_ ? -fitness : fitness; }
    // The seed of the runs; without one each run is seeded from the clock.
    std::optional<std::int32_t> Seed;

    QTabWidget* PageControl;
    QWidget* AlgorithmPage;
    QWidget* AnalysisPage;
    QLabel* PopSizeLabel;
    QLineEdit* PopSizeEdit;
    QLabel* LoopsLabel;
    QLineEdit* LoopsEdit;
    QLabel* LifeFactorLabel;
    QLineEdit* LifeFactorEdit;
    QLabel* GenFactorLabel;
    QLineEdit* GenFactorEdit;
    QLabel* MaxMemUsageLabel;
    QLineEdit* MaxMemUsageEdit;
    QRadioButton* HybridRadioButton;
    QLabel* MemoryUsageLabel;
    QLabel* RunningTimeLabel;
    QLabel* AvgPerLoopLabel;
    QLabel* BestForLabel;
    QLabel* BestElementLabel;
    QLabel* BestFitnessLabel;
    QLabel* CurrentElementLabel;
    QLabel* CurrentFitnessLabel;
    TQORGrid* ResultsGrid;
    QStandardItemModel* ResultsModel;
    TMURMPOptChart* ProgressChart;
    TMURMPOptChart* RejectionRatioChart;
    QPushButton* AddBestButton;
    QTextEdit* HintMemo;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Start();
    void Stop();
    // Every change of the running state goes through here, so that Accept reads "Stop" while a
    // run goes on and "Start" otherwise.
    void SetRunning(bool running);
    void UpdateAcceptCaption();
    // The overall best of the last run when its fitness is acceptable; null otherwise.
    const TQORGABestElement* AcceptableBest() const;
    // Add best is enabled exactly while there is an acceptable overall best. The idle step
    // does not run during a run (it only lets messages through), so the run's new bests and
    // its start update the button as well.
    void UpdateAddBestButton();
    // Asks, once, whether to go on without adding the acceptable best plan; false on No.
    bool ConfirmUnadded();
    TMURParInserts* FindInserts() const;
    // The fitness label and, when fillGrid, the grid show the plan.
    void ShowPlan(const TMURMPOptElement& plan, QLabel* label, bool fillGrid);
    void AddToAnalysis(const TMURMPOptElement& plan);
    // The best-list entry of the generation; null when none.
    const TQORGABestElement* GenerationBest(int generation) const;
    std::string FormatFactor(double value) const;

    std::vector<TMUROptElem*> Criteria_;
    std::vector<TMURRes*> Cells_;
    TMURParList& ParList_;
    IMURMPOptTable& Table_;
    std::chrono::steady_clock::time_point StartTime_;
    bool Running_ = false;
    // The optimiser's run is on the stack (it may still be ending after a stop).
    bool InRun_ = false;
    bool PlanAdded_ = false;
    bool Asked_ = false;
    bool AllMin_ = true;
    bool CloseAfterRun_ = false;
    bool Destroyed_ = false;
};

// The optimiser of the last run, while a dialog is open; null otherwise.
TMURMPOpt* CurrentMPOpt();
// The page the next dialog opens on.
int& MPOptDialogPage();
