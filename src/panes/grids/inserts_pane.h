#pragma once
// The insertions pane: the number of insertions (0..100) per title, weekday and plan of the
// press insertions parameter, with a summaries grid below a splitter: per group of titles of
// the press-titles parameters and in total.
#include "panes/grids/grid_pane.h"

class QSplitter;


class TMURParPaneInserts_Pane : public TMURParPaneGridPane {
    Q_OBJECT
    QOR_PANE_CLASS(TMURParPaneInserts_Pane)
public:
    TMURParPaneInserts_Pane(QWidget* owner, TMURRWObject& object);

    void PaneCreate() override;
    void ArrangeControls() override;
    void ApplicationEventsIdle() override;
    void FillCells() override;
    void BuildGrid() override;
    void FitColumns() override;
    int GetColumnTextWidth(int col) override;
    int SubParListGridGetEditorType(int col, int row) override;
    void SubParListGridCellValidate(int col, int row, const QString& text, int choice) override;

    // Writes the column's summaries: the group rows and the total.
    void CalcSummaries(int col);
    // The share of the pane's height the summaries get, kept for the run.
    static double& SummariesShare();

    TMURGridCells& SummaryCells() const { return *SummaryCells_; }

    QSplitter* Splitter;
    QFrame* SummariesPanel;
    QLabel* SummariesLabel;
    TQORGrid* SummariesGrid;

protected:
    void SetTexts() override;

private:
    // Keeps the two grids' column counts, current columns and first visible columns in step.
    void SyncGrids();
    // The count a typed text gives: the text as an integer, the old count when it is no number.
    static int ReadCount(const QString& text, int old);

    TMURGridCells* SummaryCells_;
    std::vector<TMURSubPar*> Groups_;
    bool Arranging_ = false;
};
