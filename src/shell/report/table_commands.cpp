/*
 * Builds a table pane's actions, tool bar and context menu and carries out what they start:
 * sorting, copying, flipping, recalculating, adding a chart, optimising and switching the base. A
 * right click reaches the event filter, which finds the cell and asks for its menu. Building that
 * menu stores the cell and tags the sort actions with the key they would change, and a triggered
 * sort action then reads both, so the menu has to come first. Commands that alter the table, its
 * sort keys or its parameters close an open cell editor before they start. Selection changes and
 * each menu request bring the action states up to date.
 */
#include "shell/report/table_commands.h"

#include "datakit/media/media_ind.h"
#include "deflang/code_lists.h"
#include "framework/chart.h"
#include "framework/delphi.h"
#include "framework/lang.h"
#include "framework/prompt.h"
#include "framework/strutils.h"
#include "framework/gui/controls.h"
#include "framework/gui/dialog_form.h"
#include "framework/gui/grid.h"
#include "parameters/app_survey.h"
#include "parameters/base_par.h"
#include "parameters/opt_criteria.h"
#include "parameters/par_list.h"
#include "parameters/press_pars.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_chart.h"
#include "reports/rep_table.h"
#include "results/gui/opt_dialog.h"
#include "results/res_cell.h"
#include "results/res_sort.h"
#include "results/selectors.h"
#include "shell/report/chart_dialog.h"
#include "shell/report/rep_panes.h"
#include "shell/report/rep_window.h"
#include "shell/report/pivot.h"
#include "shell/report/sort_dialog.h"
#include "shell/report/table_cell_edit.h"
#include "shell/report/table_pane.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <utility>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString TrQ(const char* text) { return Q(Tr(text)); }

// Each literal holds the Polish and the English wording behind language tags, so it has to pass
// through Tr before it is shown. The %s of the column and row headings takes the label of the
// clicked line.
const char* const SMURTableCmd_Table = "<PLK>Tabela<ENU>Table";
const char* const SMURTableCmd_Sorting = "<PLK>Sortowanie<ENU>Sorting";
const char* const SMURTableCmd_Column = "<PLK>Kolumna (%s)<ENU>Column (%s)";
const char* const SMURTableCmd_Row = "<PLK>Wiersz (%s)<ENU>Row (%s)";
const char* const SMURTableCmd_NoMinMax = "<PLK>Nie można uruchomić optymalizatora - brak limitu min / max."
                                          "<ENU>Cannot run optimizer - no min or max limit defined.";
const char* const SMURTableCmd_DiscreteLimits =
    "<PLK>Dokładne limity nie są dopuszczalne dla ciągłych wskaźników."
    "<ENU>Discrete limits are invalid for continuous indicators.";

// The installed runner of a kind; empty for the default.
template <class TRunner>
TRunner& Runner()
{
    // There is one static object for each runner type, shared by the setter and by the command
    // that uses it. This works because the three std::function signatures differ; two aliases of
    // the same signature would be one type and share one runner.
    static TRunner runner;
    return runner;
}

// Asks the installed runner if there is one, else the program's dialog. On the dialog's path the
// choice is filled only after OK, so a cancelled dialog leaves it as it was.
bool RunChartDialog(QWidget* owner, TMURSurvey* survey, const std::string& title, TMURNewChartChoice& choice)
{
    if (const TMURChartDialogRunner& runner = Runner<TMURChartDialogRunner>())
        return runner(owner, survey, title, choice);
    auto dialog = CreateForm<TMURChartDialogForm>(owner, survey, title);
    // An accepted dialog that has no resulting chart counts as cancelled.
    if (dialog->exec() != QDialog::Accepted || !dialog->ResultChart())
        return false;
    choice.TitleChanged = dialog->TitleChanged();
    choice.Title = dialog->Title();
    choice.SeriesIn = dialog->SeriesIn();
    // The choice owns its chart, so it takes a copy and does not depend on the dialog's object
    // after the return.
    choice.Chart = dialog->ResultChart()->CreateCopy();
    return true;
}

// The index of the key in the list whose line is the stored line; -1 when none.
int FindSortKey(const TMURSortDataInfoList& keys, int storedLine)
{
    for (int i = 0; i < keys.Count(); ++i)
        if (keys.GetSortDataInfo(i)->MatchedLine == storedLine)
            return i;
    return -1;
}

// Stores the index that SortKeyOf reads back. "No key" is stored as an invalid QVariant because 0
// is a real index, that of the first key.
void SetSortKeyTag(QAction* action, int key)
{
    action->setData(key >= 0 ? QVariant(key) : QVariant());
}

// The optimiser dialog's view of the table that started it.
class TPaneOptTable : public IMURMPOptTable {
public:
    explicit TPaneOptTable(TMURRepPaneTable_Frame& pane) : Pane_(pane) {}

    // Answers the selected index of a parameter that lies in the table's layers, and -1 for one
    // that does not.
    int LayerSelection(const TMURPar& par) const override
    {
        const TMURRepElemTable& table = Pane_.Table();
        return table.LayerParams().IndexOf(&par) >= 0 ? table.Selections().GetSelected(par) : -1;
    }

    // Goes through every table of the analysis, not only the pane's own, since a parameter can be
    // placed in several of them. Tables that have it neither in columns, rows nor layers are
    // skipped.
    void RecalculateTablesUsing(TMURPar& par) override
    {
        TMURRepElemAnalysis* analysis = Pane_.GetAnalysisElem();
        TMURRepWindow_Form* window = Pane_.GetRepWindow();
        for (TMURRepElemTable* table : MURTablesOf(analysis)) {
            const bool placed = table->ColParams().IndexOf(&par) >= 0 || table->RowParams().IndexOf(&par) >= 0;
            const bool layer = table->LayerParams().IndexOf(&par) >= 0;
            if (!placed && !layer)
                continue;
            // A table that has the parameter only as a layer is switched to its last sub-parameter
            // before the recalculation. With three of them, index 2 is selected. A table with the
            // parameter in columns or rows keeps its selection.
            if (layer && !placed)
                if (auto* multi = dynamic_cast<TMURParMulti*>(&par))
                    table->Selections().SetSelected(par, multi->SubPars().Count() - 1);
            // A table with a pane is recalculated through it, after its header combos have taken
            // over the new sub-parameters and selection. One without a pane is calculated by the
            // report window, and its values are marked as not loaded first.
            if (auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table->Pane)) {
                pane->RefreshHeaderCombos();
                pane->Recalculate(true);
            } else if (window) {
                table->ValuesLoaded = false;
                window->CalculateTableElem(*table);
            }
        }
    }

private:
    // Only a reference, so the view must not outlive the pane. OptimizeActionExecute keeps it on
    // the stack for the time of the dialog.
    TMURRepPaneTable_Frame& Pane_;
};

} // namespace

TMURChartDialogRunner SetMURChartDialogRunner(TMURChartDialogRunner runner)
{
    return std::exchange(Runner<TMURChartDialogRunner>(), std::move(runner));
}
TMURSortDialogRunner SetMURSortDialogRunner(TMURSortDialogRunner runner)
{
    return std::exchange(Runner<TMURSortDialogRunner>(), std::move(runner));
}
TMUROptimizerRunner SetMUROptimizerRunner(TMUROptimizerRunner runner)
{
    return std::exchange(Runner<TMUROptimizerRunner>(), std::move(runner));
}

// ---- creation -----------------------------------------------------------------------------

TMURTableCommands::TMURTableCommands(TMURRepPaneTable_Frame& pane) : QObject(&pane), Pane_(pane)
{
    // The order matters: the tool bar and the texts use the action pointers that CreateActions
    // fills, and UpdateActions sets states on those same actions.
    setObjectName("Table_ActionList");
    CreateActions();
    BuildToolBar();
    SetTexts();
    // The grid pane handles the keys of selecting and copying itself.
    TQORGrid& grid = Pane_.GridPane->Grid();
    // Qt delivers the mouse and context menu events of a scroll area to its viewport, so the
    // filter sits on the viewports. The corner, top and left views need it as well, because clicks
    // on labels arrive there.
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{&grid, grid.CornerView(), grid.TopView(), grid.LeftView()})
        view->viewport()->installEventFilter(this);
    // AddChart_Action depends on how many result cells are selected, so its state has to follow
    // the selection.
    if (QItemSelectionModel* selection = grid.selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    UpdateActions();
}

TMURTableCommands::~TMURTableCommands() = default;

// The action becomes a child of this object, which CreateActions relies on when it searches the
// children. With a null run nothing is connected, and the caller connects a handler of its own.
QAction* TMURTableCommands::NewAction(const char* name, void (TMURTableCommands::*run)())
{
    auto* action = new QAction(this);
    action->setObjectName(name);
    if (run)
        connect(action, &QAction::triggered, this, run);
    return action;
}

void TMURTableCommands::CreateActions()
{
    ToolBox_Action = NewAction("ToolBox_Action", nullptr);
    ToolBox_Action->setCheckable(true);
    // The pane ends the mode by closing the toolbox, which sets the check mark back.
    connect(ToolBox_Action, &QAction::triggered, this, [this] {
        // Qt flips the mark of a checkable action before it emits triggered. The mark is therefore
        // set back to the mode that still holds, and the pane's click handler then does the
        // switching. With the mode off, a click checks the action, this line unchecks it, and the
        // pane is asked to toggle.
        ToolBox_Action->setChecked(Pane_.InPivotMode());
        Pane_.ToolBox_ToolButtonClick();
    });
    CopyAll_Action = NewAction("CopyAll_Action", &TMURTableCommands::CopyAll_ActionExecute);
    CopySel_Action = NewAction("CopySel_Action", &TMURTableCommands::CopySel_ActionExecute);
    SelectAll_Action = NewAction("SelectAll_Action", &TMURTableCommands::SelectAll_ActionExecute);
    AddChart_Action = NewAction("AddChart_Action", &TMURTableCommands::AddChart_ActionExecute);
    TableFlip_Action = NewAction("TableFlip_Action", &TMURTableCommands::TableFlip_ActionExecute);
    TableRecalc_Action = NewAction("TableRecalc_Action", &TMURTableCommands::TableRecalc_ActionExecute);
    OptimizeAction = NewAction("OptimizeAction", &TMURTableCommands::OptimizeActionExecute);
    BaseAction = NewAction("BaseAction", &TMURTableCommands::BaseActionExecute);
    BaseAction->setCheckable(true);
    // One row for each action that sorts by a line. Action points to the member pointer, so that
    // the loop below can fill the member in.
    struct TSort {
        QAction** Action;
        const char* Name;
        int Kind;
        bool Add;
        int Direction;
    };
    // The names tell which line is clicked, the kinds what gets reordered: a Col action sorts the
    // rows by a column and so has MURSortOrientRows, a Row action sorts the columns by a row.
    const TSort sorts[] = {
        {&SortColAscendingAction, "SortColAscendingAction", MURSortOrientRows, false, MURSortAscending},
        {&SortColDescendingAction, "SortColDescendingAction", MURSortOrientRows, false, MURSortDescending},
        {&SortRowAscendingAction, "SortRowAscendingAction", MURSortOrientCols, false, MURSortAscending},
        {&SortRowDescendingAction, "SortRowDescendingAction", MURSortOrientCols, false, MURSortDescending},
        {&SortAddColAscendingAction, "SortAddColAscendingAction", MURSortOrientRows, true, MURSortAscending},
        {&SortAddColDescendingAction, "SortAddColDescendingAction", MURSortOrientRows, true, MURSortDescending},
        {&SortAddRowAscendingAction, "SortAddRowAscendingAction", MURSortOrientCols, true, MURSortAscending},
        {&SortAddRowDescendingAction, "SortAddRowDescendingAction", MURSortOrientCols, true, MURSortDescending},
    };
    for (const TSort& sort : sorts) {
        QAction* action = NewAction(sort.Name, nullptr);
        // The row is captured by value because the array is local and gone by the time the action
        // is triggered. The action itself is passed along since it carries the key's tag.
        connect(action, &QAction::triggered, this,
                [this, action, sort] { SortFromAction(action, sort.Kind, sort.Add, sort.Direction); });
        *sort.Action = action;
    }
    SortOffAction = NewAction("SortOffAction", &TMURTableCommands::SortOffActionExecute);
    SortColOffAction = NewAction("SortColOffAction", &TMURTableCommands::SortColOffActionExecute);
    SortRowOffAction = NewAction("SortRowOffAction", &TMURTableCommands::SortRowOffActionExecute);
    SortEditAction = NewAction("SortEditAction", &TMURTableCommands::SortEditActionExecute);
    // The category goes by the object name, so a sort action has to be named with the prefix
    // "Sort" and created before this loop to get it.
    for (QAction* action : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (action->objectName().startsWith("Sort"))
            action->setProperty("category", "Sort");
}

void TMURTableCommands::BuildToolBar()
{
    Table_ToolBar = new QToolBar(Pane_.RepElemsToolbar_Panel);
    Table_ToolBar->setObjectName("Table_ToolBar");
    Table_ToolBar->setIconSize(QSize(16, 16));
    // The sort actions are left out here: they need a right-clicked line and are offered by the
    // context menu alone.
    AddToolBarButtons(
        Table_ToolBar,
        {
            {ToolBox_Action, QStyle::SP_FileDialogContentsView, "ToolBox_ToolButton"},
            {},
            {TableFlip_Action, QStyle::SP_BrowserReload, "TableFlip_ToolButton"},
            {},
            {CopyAll_Action, QStyle::SP_DialogSaveButton, "CopyAll_ToolButton"},
            {CopySel_Action, QStyle::SP_FileIcon, "CopySel_ToolButton"},
            {SelectAll_Action, QStyle::SP_FileDialogDetailedView, "SelectAll_ToolButton"},
            {},
            {AddChart_Action, QStyle::SP_FileDialogInfoView, "AddChart_ToolButton"},
            {TableRecalc_Action, QStyle::SP_BrowserReload, "TableRecalc_ToolButton"},
            {},
            {OptimizeAction, QStyle::SP_MediaPlay, "OptimizeToolButton"},
            {BaseAction, QStyle::SP_FileDialogListView, "BaseToolButton"},
        });
    // A widget holds one layout at a time, so one is created only when the panel has none, and the
    // tool bar joins a layout that is already there.
    if (!Pane_.RepElemsToolbar_Panel->layout()) {
        auto* layout = new QHBoxLayout(Pane_.RepElemsToolbar_Panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    Pane_.RepElemsToolbar_Panel->layout()->addWidget(Table_ToolBar);
}

void TMURTableCommands::SetTexts()
{
    // The array copies the action pointers as they are now, so the actions must exist before this
    // call.
    const struct {
        QAction* Action;
        const char* Caption; // null: the hint alone
        const char* Hint;
    } texts[] = {
        {ToolBox_Action, nullptr, "<PLK>Włącz / wyłącz tryb edycji<ENU>Set edit mode on / off"},
        {CopyAll_Action, "<PLK>Kopiuj całą tabelę do schowka<ENU>Copy whole table to clipboard",
         "<PLK>Kopiuj całą tabelę do schowka<ENU>Copy whole table to clipboard"},
        {CopySel_Action, "<PLK>Kopiuj zaznaczenie do schowka<ENU>Copy selection to clipboard",
         "<PLK>Kopiuj zaznaczenie do schowka<ENU>Copy selection to clipboard"},
        {SelectAll_Action, "<PLK>Zaznacz wszystkie komórki<ENU>Select all cells",
         "<PLK>Zaznacz wszystkie komórki<ENU>Select all cells"},
        {AddChart_Action, nullptr, "<PLK>Utwórz wykres z zaznaczenia tabeli<ENU>Create chart using table selection"},
        {TableFlip_Action, nullptr, "<PLK>Odwróć tabelę (zamień wiersze i kolumny)<ENU>Flip table (switch rows and columns)"},
        {TableRecalc_Action, nullptr, "<PLK>Przelicz tabelę<ENU>Recalculate table"},
        {OptimizeAction, nullptr, "<PLK>Optymalizator planu mediowego<ENU>Media-plan optimizer"},
        {BaseAction, nullptr, "<PLK>Włącz / wyłącz bazę<ENU>Turn base on/off"},
        {SortColAscendingAction, "<PLK>Sortuj rosnąco<ENU>Sort ascending", nullptr},
        {SortColDescendingAction, "<PLK>Sortuj malejąco<ENU>Sort descending", nullptr},
        {SortRowAscendingAction, "<PLK>Sortuj rosnąco<ENU>Sort ascending", nullptr},
        {SortRowDescendingAction, "<PLK>Sortuj malejąco<ENU>Sort descending", nullptr},
        {SortColOffAction, "<PLK>Wyłącz sortowanie kolumn<ENU>Turn column sorting off", nullptr},
        {SortRowOffAction, "<PLK>Wyłącz sortowanie wierszy<ENU>Turn row sorting off", nullptr},
        {SortOffAction, "<PLK>Wyłącz sortowanie<ENU>Turn sorting off", nullptr},
        {SortEditAction, "<PLK>Edycja sortowania...<ENU>Sort edit...", nullptr},
        {SortAddColAscendingAction, "<PLK>Dodaj sortowanie rosnące<ENU>Add ascending sort", nullptr},
        {SortAddColDescendingAction, "<PLK>Dodaj sortowanie malejące<ENU>Add descending sort", nullptr},
        {SortAddRowAscendingAction, "<PLK>Dodaj sortowanie rosnące<ENU>Add ascending sort", nullptr},
        {SortAddRowDescendingAction, "<PLK>Dodaj sortowanie malejące<ENU>Add descending sort", nullptr},
    };
    for (const auto& t : texts) {
        // An entry without a caption uses its hint as the text. One without a hint gets no
        // explicit tooltip, and Qt then derives it from the text.
        t.Action->setText(TrQ(t.Caption ? t.Caption : t.Hint));
        if (t.Hint)
            t.Action->setToolTip(TrQ(t.Hint));
    }
}

// ---- helpers ------------------------------------------------------------------------------

TMURRepElemTable& TMURTableCommands::Table() const { return Pane_.Table(); }

// Goes by the mode of the analysis; a pane whose table belongs to no analysis is not in pivot
// mode.
bool TMURTableCommands::InPivotMode() const
{
    const TMURRepElemAnalysis* analysis = Pane_.GetAnalysisElem();
    return analysis && analysis->PivotMode;
}

// Cuts the selected range down to the data area and counts result cells up to the second one. If
// columns 0 to 2 are selected and the data starts at column 1, only columns 1 and 2 are examined.
// A selection that lies wholly on labels gives an empty range, the loops do not run, and the
// answer is false.
bool TMURTableCommands::SelectionHasTwoResults() const
{
    const TMURTableRange range = Pane_.GridPane->SelectedRange();
    const TMURRepElemTable& table = Table();
    const int left = std::max(range.Left, table.FirstDataCol());
    const int top = std::max(range.Top, table.FirstDataRow());
    const int right = std::min(range.Right, table.GetVisibleColCount() - 1);
    const int bottom = std::min(range.Bottom, table.GetVisibleRowCount() - 1);
    int results = 0;
    for (int col = left; col <= right; ++col)
        for (int row = top; row <= bottom; ++row)
            if (dynamic_cast<TMURRes*>(table.GetCellObject(col, row)) && ++results >= 2)
                return true;
    return false;
}

int TMURTableCommands::SortKeyOf(const QAction* action)
{
    // The validity test is needed because toInt of an unset QVariant gives 0, which would pass for
    // the first key. A null action also answers -1.
    return action && action->data().isValid() ? action->data().toInt() : -1;
}

// ---- the context menu ---------------------------------------------------------------------

void TMURTableCommands::AddSortItems(QMenu& menu, bool rows, int line, bool& sortingHeaded)
{
    TMURRepElemTable& table = Table();
    const TMURTableSortParams& sort = table.SortParams();
    const TMURSortDataInfoList& keys = rows ? *sort.ColKeys : *sort.RowKeys;
    // The clicked line is a visible one, while the keys hold stored lines. Comparing without this
    // conversion would find the wrong key as soon as the visible order differs from the stored
    // one.
    const int stored = rows ? table.GetDataCol(line) : table.GetDataRow(line);
    // Leaving before the heading is added keeps sortingHeaded false, and PopupMenuAt then adds the
    // heading itself if there are sort keys to turn off.
    if (!(rows ? table.CanSortByCol(stored) : table.CanSortByRow(stored)))
        return;
    const int key = FindSortKey(keys, stored);
    if (!sortingHeaded) {
        AddMenuHeading(menu, TrQ(SMURTableCmd_Sorting), false);
        sortingHeaded = true;
    }
    // The label is read with the visible line, unlike the key lookup above, which takes the stored
    // one.
    const std::string label = rows ? table.GetCellText(line, 0) : table.GetCellText(0, line);
    AddMenuHeading(menu, Q(Format(Tr(rows ? SMURTableCmd_Column : SMURTableCmd_Row), {label})), true);
    // With 0, for a line without a key, both directions are offered below. For a line sorted in
    // ascending order only the descending item appears, and the other way round.
    const int direction = key >= 0 ? keys.GetSortDataInfo(key)->SortOrder : 0;
    QAction* ascending = rows ? SortColAscendingAction : SortRowAscendingAction;
    QAction* descending = rows ? SortColDescendingAction : SortRowDescendingAction;
    // The same action objects serve every menu, so the tag of the previous right click has to be
    // overwritten each time, also with "no key".
    SetSortKeyTag(ascending, key);
    SetSortKeyTag(descending, key);
    if (direction != MURSortAscending)
        menu.addAction(ascending);
    if (direction != MURSortDescending)
        menu.addAction(descending);
    // Adding a further key makes sense only for a line without one while other keys exist. With an
    // empty list the plain items above already create the first key.
    if (key < 0 && keys.Count() > 0) {
        menu.addSeparator();
        QAction* addAscending = rows ? SortAddColAscendingAction : SortAddRowAscendingAction;
        QAction* addDescending = rows ? SortAddColDescendingAction : SortAddRowDescendingAction;
        // Without a tag SortFromAction takes the branch that creates a key, and its add flag keeps
        // the keys already there.
        SetSortKeyTag(addAscending, -1);
        SetSortKeyTag(addDescending, -1);
        menu.addAction(addAscending);
        menu.addAction(addDescending);
    }
}

QMenu* TMURTableCommands::PopupMenuAt(int col, int row)
{
    if (InPivotMode())
        return nullptr;
    // SortFromAction reads these when an item is picked, which happens after this method has
    // returned.
    RightClickCol = col;
    RightClickRow = row;
    UpdateActions();
    QMenu* menu = Pane_.BuildParMenu();
    Pane_.GridPane->EndCellEdit();
    // A click on a cell outside the label row and column keeps the pane's parameter menu and gets
    // the table's copy and select items below it.
    if (col > 0 && row > 0) {
        AddMenuHeading(*menu, TrQ(SMURTableCmd_Table), false);
        // The menu gets items of its own that show the tooltip as their text and forward the click
        // to the real action. The enabled state is copied once, which is why UpdateActions runs
        // before.
        for (QAction* action : {CopyAll_Action, CopySel_Action, SelectAll_Action}) {
            QAction* item = menu->addAction(action->toolTip());
            item->setObjectName(action->objectName());
            item->setEnabled(action->isEnabled());
            connect(item, &QAction::triggered, action, &QAction::trigger);
        }
        FitMenuWidth(*menu);
        return menu;
    }
    // The label row or column: sorting only.
    for (QAction* action : menu->actions()) {
        // Actions owned by the menu are deleted; those with another parent are only taken out,
        // because their owner still uses them. The loop runs over a copy of the list that
        // actions() returns, so the removal does not disturb it.
        menu->removeAction(action);
        if (action->parent() == menu)
            delete action;
    }
    // Deleted separately, since the action that stands for a submenu belongs to the submenu and
    // not to this menu.
    for (QMenu* sub : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        delete sub;
    // Set by AddSortItems when it writes the sorting heading, so that the heading appears once.
    // The corner cell (0, 0) matches neither branch below and gets only the items for existing
    // keys.
    bool sortingHeaded = false;
    if (row == 0 && col > 0)
        AddSortItems(*menu, true, col, sortingHeaded);
    else if (col == 0 && row > 0)
        AddSortItems(*menu, false, row, sortingHeaded);
    const TMURTableSortParams& sort = Table().SortParams();
    // The items that turn sorting off depend on the keys of the whole table and not on the clicked
    // line. With keys for rows only, the menu shows the column item and the general one but no row
    // item.
    if (sort.HasSortKeys()) {
        if (sortingHeaded)
            menu->addSeparator();
        else
            AddMenuHeading(*menu, TrQ(SMURTableCmd_Sorting), false);
        if (sort.ColKeys->Count() > 0)
            menu->addAction(SortColOffAction);
        if (sort.RowKeys->Count() > 0)
            menu->addAction(SortRowOffAction);
        menu->addAction(SortOffAction);
        menu->addSeparator();
        menu->addAction(SortEditAction);
    }
    FitMenuWidth(*menu);
    return menu;
}

bool TMURTableCommands::eventFilter(QObject* watched, QEvent* event)
{
    TQORGrid& grid = Pane_.GridPane->Grid();
    if (event->type() == QEvent::ContextMenu) {
        // The watched object is a viewport, so the view it belongs to has to be found before the
        // position can be turned into a cell.
        for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{grid.CornerView(), grid.TopView(), grid.LeftView(), &grid}) {
            if (watched != view->viewport())
                continue;
            // In the pivot edit mode the grid has no menu, not even outside its cells.
            if (InPivotMode())
                return true;
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            // The event's position is relative to the watched viewport, so the lookup has to go
            // through that same view.
            const QModelIndex index = view->indexAt(menuEvent->pos());
            if (!index.isValid())
                return false; // outside the cells: the pane's own menu
            QMenu* menu = PopupMenuAt(index.column(), index.row());
            if (menu)
                ShowPopupMenu(PopupMenu_, menu, menuEvent->globalPos());
            // Consumes the event, so that no second menu opens for the same click.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- action states ------------------------------------------------------------------------

void TMURTableCommands::UpdateActions()
{
    TMURRepElemTable& table = Table();
    const bool pivot = InPivotMode();
    AddChart_Action->setEnabled(!pivot && SelectionHasTwoResults());
    const TMURRep* report = table.GetReport();
    // Stays enabled in pivot mode, where TableRecalc_ActionExecute closes the toolbox instead of
    // recalculating directly. A table without a report is not locked.
    TableRecalc_Action->setEnabled(!(report && report->CalcLocked));
    const TMURSurvey* survey = table.Survey();
    const bool press = survey && survey->Press();
    // For a survey that is not a press one, or when there is no survey, the action is hidden and
    // its enabled state is left alone.
    OptimizeAction->setVisible(press);
    if (press) {
        TMURParList& list = Pane_.ParList();
        TMURPar* opt = list.FindNthOfClass(TMURParDefOpt::MetaClass(), false, 0);
        bool enabled = opt && !pivot && table.HasParamOfClass(TMURParDefOpt::MetaClass());
        // When the parameter lies in the layers, being part of the table is not enough: the action
        // is enabled only while index 1 is selected for it. In columns or rows this test does not
        // apply.
        if (enabled && table.LayerParams().IndexOf(opt) >= 0)
            enabled = table.Selections().GetSelected(*opt) == 1;
        OptimizeAction->setEnabled(enabled);
    }
    // The mark mirrors the parameter list and not the last click, so it has to be refreshed after
    // the list changes.
    BaseAction->setChecked(Pane_.ParList().IndexOfClass(TMURParDefBase::MetaClass()) >= 0);
}

// ---- sorting ------------------------------------------------------------------------------

void TMURTableCommands::SortFromAction(QAction* action, int kind, bool add, int direction)
{
    Pane_.GridPane->EndCellEdit();
    TMURRepElemTable& table = Table();
    const bool rows = kind == MURSortOrientRows;
    // Uses the cell that PopupMenuAt stored and turns its visible line into the stored one that
    // the sort key needs.
    const int line = rows ? table.GetDataCol(RightClickCol) : table.GetDataRow(RightClickRow);
    TMURSortDataInfoList& keys = rows ? *table.SortParams().ColKeys : *table.SortParams().RowKeys;
    const int key = SortKeyOf(action);
    // A valid tag changes only the direction, so the other keys and their order stay. The upper
    // bound covers a tag left from a time when the list was longer; such an action creates a key
    // instead.
    if (key >= 0 && key < keys.Count()) {
        keys.GetSortDataInfo(key)->SortOrder = static_cast<std::uint8_t>(direction);
    } else {
        // Created before the old keys are cleared, so that a line the table refuses leaves the
        // present sorting untouched.
        std::unique_ptr<TMURSortDataInfo> created = table.CreateSortKey(kind, line, direction);
        if (!created)
            return; // a line the table cannot sort by
        // With keys for columns A and B and a click on C, a plain sort leaves only C, while adding
        // gives A, B, C.
        if (!add)
            keys.Clear();
        keys.Add(std::move(created));
    }
    table.ApplySortKeys();
    Pane_.RefreshGrid();
}

void TMURTableCommands::SortColOffActionExecute()
{
    Pane_.GridPane->EndCellEdit();
    // The keys on columns are those that order the rows, hence the rows kind here. The keys that
    // order the columns stay.
    Table().ClearSortKeys(MURSortOrientRows);
    Pane_.RefreshGrid();
}

void TMURTableCommands::SortRowOffActionExecute()
{
    Pane_.GridPane->EndCellEdit();
    Table().ClearSortKeys(MURSortOrientCols);
    Pane_.RefreshGrid();
}

void TMURTableCommands::SortOffActionExecute()
{
    Pane_.GridPane->EndCellEdit();
    Table().SortBy(0, 0, 0);
    Pane_.RefreshGrid();
}

void TMURTableCommands::SortEditActionExecute()
{
    Pane_.GridPane->EndCellEdit();
    // Both the runner and the dialog work on the table itself, so after OK the changed keys only
    // have to be applied. Any other answer returns without applying or refreshing.
    if (const TMURSortDialogRunner& runner = Runner<TMURSortDialogRunner>()) {
        if (!runner(&Pane_, Table()))
            return;
    } else if (ShowModalForm<TMURSortDialog_Form>(&Pane_, nullptr, Table()) != QDialog::Accepted) {
        return;
    }
    Table().ApplySortKeys();
    Pane_.RefreshGrid();
}

// ---- copying and selecting ----------------------------------------------------------------

void TMURTableCommands::CopySel_ActionExecute() { Pane_.GridPane->CopySelection(false); }

void TMURTableCommands::SelectAll_ActionExecute() { Pane_.GridPane->SelectAll(); }

void TMURTableCommands::CopyAll_ActionExecute() { Pane_.GridPane->CopySelection(true); }

// ---- flipping and recalculating -----------------------------------------------------------

void TMURTableCommands::TableFlip_ActionExecute()
{
    Pane_.GridPane->EndCellEdit();
    TMURRepElemTable& table = Table();
    // True also for a table that belongs to no analysis, since MURAnalysisTables then answers just
    // the table itself.
    const bool onlyTable = MURAnalysisTables(table).size() == 1;
    {
        // The inner block ends the lock before the recalculation, so it covers only the swap and
        // the steps that follow from it.
        TQORUpdatesLock frozen(&Pane_);
        table.SwapRowAndColParams();
        if (Pane_.InPivotMode())
            Pane_.BuildDockHeaders();
        // The sort keys refer to lines, so they have to change sides together with the parameters.
        table.SortParams().Transpose(onlyTable);
        // Their series are rebuilt with the recalculation below.
        for (int i = 0; i < table.ChildCount(); ++i)
            if (auto* chart = dynamic_cast<TMURRepElemChart*>(table.GetChild(i)))
                chart->FlipRowsAndCols(onlyTable);
        // The statistics parameter is transposed only when the analysis has no other table.
        if (onlyTable)
            if (TMURParStats* stats = table.GetStatsPar())
                stats->Transpose();
    }
    Pane_.Recalculate(true);
}

void TMURTableCommands::TableRecalc_ActionExecute()
{
    Pane_.GridPane->EndCellEdit();
    if (InPivotMode()) {
        // Ending the pivot edit mode calculates every table of the analysis.
        if (Pane_.Toolbox)
            Pane_.Toolbox->close();
        return;
    }
    Table().ValuesLoaded = false;
    Pane_.Recalculate(true);
}

// ---- new chart ----------------------------------------------------------------------------

void TMURTableCommands::AddChart_ActionExecute()
{
    Pane_.GridPane->EndCellEdit();
    TMURRepElemTable& table = Table();
    // Number and title are fetched before the new chart exists, so the title proposed in the
    // dialog and the number used below come from the same state of the table.
    const int number = table.GetFreeNumber(SMURRepChart_Kind);
    const std::string title = table.GetNewChildTitle(SMURRepChart_Kind);
    TMURNewChartChoice choice;
    if (!RunChartDialog(&Pane_, table.Survey(), title, choice))
        return;
    auto chart = std::make_unique<TMURRepElemChart>(&table, table.Survey());
    // An unchanged proposal is not stored as a title: the chart gets only its number. A title of
    // its own is set just when the user edited it.
    if (choice.TitleChanged)
        chart->SetTitle(choice.Title);
    else
        chart->Number = number;
    if (choice.Chart)
        chart->SetChartText(DoubleSubstr(ComponentToText(*choice.Chart, MakeSpaces(4)), ">>"));
    // Any value but 1 is stored as 0, so for instance 2 or -1 would mean series in rows.
    chart->SeriesIn = static_cast<std::uint8_t>(choice.SeriesIn == 1 ? 1 : 0);
    // The range goes to the chart as selected, label cells included; the clipping in
    // SelectionHasTwoResults serves only to enable the action.
    const TMURTableRange range = Pane_.GridPane->SelectedRange();
    chart->SetDataFromSelection({range.Left, range.Top, range.Right, range.Bottom});
    // Taken before the move: arguments are evaluated in no fixed order, so chart.get() inside the
    // call could already answer null.
    TMURRepElemChart* added = chart.get();
    if (TMURRepWindow_Form* window = Pane_.GetRepWindow())
        window->InsertElement(&table, std::move(chart), -1, added);
}

// ---- the optimiser ------------------------------------------------------------------------

void TMURTableCommands::OptimizeActionExecute()
{
    if (InPivotMode())
        return;
    Pane_.GridPane->EndCellEdit();
    TMURParList& list = Pane_.ParList();
    auto* opt = dynamic_cast<TMURParDefOpt*>(list.FindNthOfClass(TMURParDefOpt::MetaClass(), false, 0));
    if (!opt)
        return;
    // The Limit cells the user may edit that hold a limit, as (column, row) pairs.
    const auto limitCells = [&](bool minMaxOnly) {
        // Finds the table's editable limit cells and the parameter's limit that matches their
        // column and row elements. It is a lambda because it runs twice, and it reads the table
        // anew each time. With minMaxOnly it keeps only limits whose Operator is set.
        std::vector<std::pair<TMURRes*, TMUROptElem*>> found;
        TMURRepElemTable& table = Table();
        for (int col = 1; col < table.GetVisibleColCount(); ++col)
            for (int row = 1; row < table.GetVisibleRowCount(); ++row) {
                auto* cell = dynamic_cast<TMURRes*>(table.GetCellObject(col, row));
                if (!cell || !cell->IsEditable() || !cell->IsOptLimitItem())
                    continue;
                TMUROptElem* limit = opt->FindLimit(cell->ColElems(), cell->RowElems());
                if (limit && (!minMaxOnly || limit->Operator))
                    found.emplace_back(cell, limit);
            }
        return found;
    };
    // Checked before an insertions parameter is created, so a refused start leaves the parameter
    // list as it was.
    if (limitCells(true).empty()) {
        ShowErrorBox(Tr(SMURTableCmd_NoMinMax));
        return;
    }
    TMURRepElemTable& table = Table();
    // Stays null when the list already has an insertions parameter; the cleanup at the end then
    // leaves that parameter's plans alone.
    TMURParInserts* created = nullptr;
    if (!list.FindNthOfClass(TMURParInserts::MetaClass(), false, 0)) {
        created = static_cast<TMURParInserts*>(list.AddPar(std::make_unique<TMURParInsertsPress>(list.Survey())));
        list.MoveLastBehindSiblings();
        list.NotifyParListChanged();
        if (!table.HasParamOfClass(TMURParInserts::MetaClass())) {
            // The new parameter is appended to the layers, so its header index is the count after
            // adding, less one: with two layers before, it gets index 2.
            table.LayerParams().AddRef(created);
            Pane_.AddLayerHeader(*created, table.LayerParams().Count() - 1);
            Pane_.ArrangeLayerHeaders();
            Pane_.Recalculate(true);
        }
    }
    // Parallel lists: the limit at an index belongs to the cell copy at the same index, so both
    // have to be filled together.
    std::vector<TMUROptElem*> limits;
    std::vector<std::unique_ptr<TMURRes>> cells;
    // Collected again, now with the limits that have no Operator, because the recalculation above
    // may have replaced the cells found by the first pass.
    for (const auto& [cell, limit] : limitCells(false)) {
        // The tables can be recalculated while the optimiser runs, so it gets copies that do not
        // depend on the table's own cells. The cast holds because the copied object is a TMURRes;
        // release hands it to the new owner.
        std::unique_ptr<TQORObject> copy = cell->CreateCopy();
        cells.emplace_back(static_cast<TMURRes*>(copy.release()));
        limits.push_back(limit);
    }
    for (TMUROptElem* limit : limits) {
        const TMUZMediaInd* ind = limit->Selector ? limit->Selector->GetPressIndicator() : nullptr;
        // A limit without an Operator whose codes form a discrete list cannot be used with a
        // continuous indicator, and one such limit stops the start. A limit with an Operator,
        // without codes or without a press indicator passes.
        if (!limit->Operator && limit->Codes && CodeListIsDiscrete(*limit->Codes) && ind && ind->IsContinuous()) {
            ShowErrorBox(Tr(SMURTableCmd_DiscreteLimits));
            return;
        }
    }
    if (limits.empty())
        return;
    if (const TMUROptimizerRunner& runner = Runner<TMUROptimizerRunner>()) {
        runner(&Pane_, limits, cells, list, Pane_);
    } else {
        // The dialog gets plain pointers while the copies stay owned by cells, which therefore has
        // to live until the call returns.
        std::vector<TMURRes*> cellRefs;
        for (const std::unique_ptr<TMURRes>& cell : cells)
            cellRefs.push_back(cell.get());
        TPaneOptTable view(Pane_);
        ExecuteMPOptDialog(&Pane_, limits, cellRefs, list, view);
    }
    // The plan the parameter was created with goes when the optimiser added its own.
    if (created && list.IndexOf(created) >= 0 && created->SubPars().Count() > 1) {
        // Read before the deletion: the selection is clamped to the plans there are.
        TMURParSelections& selections = table.Selections();
        const int selected = selections.GetSelected(*created);
        created->SubPars().Delete(0);
        // Deleting plan 0 moves the others down by one, so the index follows: with plan 2
        // selected, the same plan is now number 1.
        selections.SetSelected(*created, selected - 1);
        Pane_.RefreshHeaderCombos();
    }
}

// ---- base ---------------------------------------------------------------------------------

void TMURTableCommands::BaseActionExecute()
{
    Pane_.GridPane->EndCellEdit();
    TMURParList& list = Pane_.ParList();
    // The list decides between adding and deleting, not the action's check mark, which the click
    // has already flipped.
    const int at = list.IndexOfClass(TMURParDefBase::MetaClass());
    if (at < 0)
        Pane_.AddParOfClass(TMURParDefBase::MetaClass());
    else
        Pane_.DeletePar(*list.GetPar(at), true);
    // Sets the check mark from the list again, so it shows what happened even if the parameter was
    // not added or deleted.
    UpdateActions();
}
