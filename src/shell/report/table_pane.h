#pragma once
// The grid of a table element and its calculation, the part of the table pane that a report
// window embeds. The grid is the shared grid widget over a model that asks the table element
// for every cell; the header rows and columns of the table are the grid's frozen ones.
//
// The calculation computes the table's result cells with one result manager while Esc (the
// installed Esc check) may stop it; the status bar shows the progress and the question goes
// through the prompt service. The grid does not repaint while the cells are computed: the
// views learn the new layout once, at the end.
#include "reports/rep_table_calc.h"

#include "reports/rep_table.h"

#include <QWidget>

#include <functional>

class TMURRepElemTable;
class TMURTableModel;
class TQORGrid;
class QTableView;
class QPoint;

class TMURTableGridPane : public QWidget {
    Q_OBJECT
public:
    // Lays the table out when it holds no values read from a report; with values, shows them
    // at their stored sizes without computing.
    TMURTableGridPane(QWidget* parent, TMURRepElemTable& table);
    ~TMURTableGridPane() override;

    TMURRepElemTable& Table() const { return Table_; }
    TQORGrid& Grid() const { return *Grid_; }
    TMURTableModel& Model() const { return *Model_; }

    // RebuildGrid with rebuild, Calculate, RebuildGrid without; the busy cursor meanwhile.
    // OnRebuilt comes once, at the end (also when the calculation fails after a rebuild).
    TMURTableCalcResult Recalculate(bool rebuild);
    // Brings the grid in step with the table; with rebuild the table shows all its lines and
    // is laid out anew (its values-loaded flag cleared) first. The current cell stays when it
    // still holds a result, else the first result cell becomes current.
    void RebuildGrid(bool rebuild);
    // Computes the table (or takes its stored values) and shows it.
    TMURTableCalcResult Calculate();
    // Column widths from the texts, every row at the row height.
    void FitCells();
    // Ends an open cell editor as if Enter were pressed.
    void EndCellEdit();
    // Copies the grid's column widths and row heights into the table, where printing and the
    // report file take them.
    void StoreSizes();

    // Whether the grid's column and row counts equal the table's visible counts and the stored
    // arrays' lengths, and every width and height the stored one.
    bool SizesAsStored() const;

    // The data cells selected, the anchor at the bottom right.
    void SelectAll();
    // The visible range of the selection (the current cell when nothing is selected).
    TMURTableRange SelectedRange() const;
    // With all the data cells selected first: the copy options dialog, and after OK the
    // selection copied to the clipboard with the chosen options. False when cancelled.
    bool CopySelection(bool all);

    // Called whenever the pane changed what the report saves (the window marks itself modified).
    std::function<void()> OnModified;
    // Called by every rebuild once the grid is laid out, for what the pane around it shows.
    std::function<void()> OnRebuilt;
    // Off while the pivot docks are being edited: cells are not edited then.
    bool DockingEnabled = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A left click on a header or label cell: a column header selects the column's data
    // cells, a row header the row's, the corner all of them. False for other points, the
    // data cells and the edges that size a line.
    bool SelectByFixedCell(const QTableView& view, const QPoint& pos);
    void MarkModified();
    void SelectFirstResult();
    void CellEdited(bool changed);
    void CurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void NotifyRebuilt();

    TMURRepElemTable& Table_;
    TMURTableModel* Model_;
    TQORGrid* Grid_;
    bool Refreshing_ = false;
    // While a recalculation runs its rebuilds: OnRebuilt waits for its end.
    bool DeferRebuilt_ = false;
    bool RebuiltPending_ = false;
};
