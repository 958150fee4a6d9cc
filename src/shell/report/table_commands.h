#pragma once
// The commands of a table pane: its context menu, sorting by the right-clicked column or row,
// copying cells, selecting all cells, flipping rows and columns, recalculating, a new chart
// from the selection, starting the media-plan optimiser and switching the base parameter;
// the states of their actions. Selecting and copying are the grid pane's (table_pane.h), which
// also takes their keys.
//
// The sort dialog, the chart dialog and the optimiser dialog are run through installable
// runners, so that tests can script them.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QWidget;
class TMUROptElem;
class TMURParList;
class TMURRepElemTable;
class TMURRepPaneTable_Frame;
class TMURRes;
class TMURSurvey;
class TQORChart;

// What the chart dialog answers after OK.
struct TMURNewChartChoice {
    // Whether the user changed the proposed title; Title is then the title edit's text.
    bool TitleChanged = false;
    std::string Title;
    // 0: series in rows, 1: series in columns.
    int SeriesIn = 0;
    // The resulting chart (kinds and settings of its series); none keeps the default look.
    std::unique_ptr<TQORChart> Chart;
};

// Runs the chart dialog for a new chart with the proposed title; true after OK.
using TMURChartDialogRunner = std::function<bool(QWidget* owner, TMURSurvey* survey,
                                                 const std::string& title, TMURNewChartChoice& choice)>;
// Runs the sort dialog on the table; true after OK.
using TMURSortDialogRunner = std::function<bool(QWidget* owner, TMURRepElemTable& table)>;
// Runs the optimiser dialog on the limits (the parameter's own criteria) and the copies of
// their cells, in the same order.
using TMUROptimizerRunner = std::function<void(QWidget* owner, const std::vector<TMUROptElem*>& limits,
                                               const std::vector<std::unique_ptr<TMURRes>>& cells,
                                               TMURParList& parList, TMURRepPaneTable_Frame& pane)>;

// Each answers the runner it replaces; an empty one restores the default: the program's
// chart dialog, sort dialog and optimiser dialog.
TMURChartDialogRunner SetMURChartDialogRunner(TMURChartDialogRunner runner);
TMURSortDialogRunner SetMURSortDialogRunner(TMURSortDialogRunner runner);
TMUROptimizerRunner SetMUROptimizerRunner(TMUROptimizerRunner runner);

class TMURTableCommands : public QObject {
    Q_OBJECT
public:
    // The actions, the tool bar in the pane's element tool bar panel, the context menu and the
    // keys of the pane's grid.
    explicit TMURTableCommands(TMURRepPaneTable_Frame& pane);
    ~TMURTableCommands() override;

    // The context menu for a right click on the grid cell (visible coordinates; column 0 is
    // the label column, row 0 the label row); the cell is remembered for the sort actions.
    // None in pivot edit mode. The caller owns the menu.
    QMenu* PopupMenuAt(int col, int row);
    // Enables, shows and checks the actions as the table and its selection allow.
    void UpdateActions();

    void CopyAll_ActionExecute();
    void CopySel_ActionExecute();
    void SelectAll_ActionExecute();
    void TableFlip_ActionExecute();
    void TableRecalc_ActionExecute();
    void AddChart_ActionExecute();
    void OptimizeActionExecute();
    void BaseActionExecute();
    void SortColOffActionExecute();
    void SortRowOffActionExecute();
    void SortOffActionExecute();
    void SortEditActionExecute();

    // Sorts by the right-clicked line: kind 1 rows by its column, kind 2 columns by its row;
    // direction 1 ascending, 2 descending. The action's key (see SortKeyOf) changes its
    // direction only; else the kind's keys are replaced, or, with add, a key is appended.
    void SortFromAction(QAction* action, int kind, bool add, int direction);
    // The index of the existing key in its kind's list that a sort action changes; -1 when
    // the action creates a new key.
    static int SortKeyOf(const QAction* action);

    // Whether the selection, clipped to the data area, holds at least two result cells.
    bool SelectionHasTwoResults() const;

    int RightClickCol = -1;
    int RightClickRow = -1;

    QToolBar* Table_ToolBar;
    // The pivot edit mode on and off (the tool bar's ToolBox_ToolButton).
    QAction* ToolBox_Action;
    QAction* CopyAll_Action;
    QAction* CopySel_Action;
    QAction* SelectAll_Action;
    QAction* AddChart_Action;
    QAction* TableFlip_Action;
    QAction* TableRecalc_Action;
    QAction* OptimizeAction;
    QAction* BaseAction;
    QAction* SortColAscendingAction;
    QAction* SortColDescendingAction;
    QAction* SortRowAscendingAction;
    QAction* SortRowDescendingAction;
    QAction* SortOffAction;
    QAction* SortColOffAction;
    QAction* SortRowOffAction;
    QAction* SortEditAction;
    QAction* SortAddColAscendingAction;
    QAction* SortAddColDescendingAction;
    QAction* SortAddRowAscendingAction;
    QAction* SortAddRowDescendingAction;

    void SetTexts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* NewAction(const char* name, void (TMURTableCommands::*run)());
    void CreateActions();
    void BuildToolBar();
    bool InPivotMode() const;
    TMURRepElemTable& Table() const;
    void AddSortItems(QMenu& menu, bool rows, int line, bool& sortingHeaded);

    TMURRepPaneTable_Frame& Pane_;
    // The last popup menu, kept until the next (see ShowPopupMenu).
    QPointer<QMenu> PopupMenu_;
};
