// The table pane's commands on the demo report in a report window: the context menu of data
// and label cells, the sort actions and their keys, select-all and the copy keys, flipping,
// recalculating, a chart from the selection, the optimiser's checks and its insertions
// parameter, the base switch and the action states.
#include "modal_script.h"
#include "rep_window_fixture.h"

#include "framework/chart.h"
#include "framework/strutils.h"
#include "framework/gui/dialog_form.h"
#include "framework/gui/grid.h"
#include "parameters/opt_criteria.h"
#include "parameters/press_pars.h"
#include "parameters/question_par.h"
#include "parameters/wizards.h"
#include "reports/rep_register.h"
#include "reports/rep_table_output.h"
#include "reports/wiz_press.h"
#include "reports/wiz_steps.h"
#include "results/res_cell.h"
#include "results/res_sort.h"
#include "results/selectors.h"
#include "shell/analysis/wiz_runner.h"
#include "framework/gui/chart_gallery.h"
#include "shell/report/chart_dialog.h"
#include "shell/report/chart_pane.h"
#include "shell/report/par_add_dialog.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_commands.h"
#include "shell/report/table_model.h"
#include "shell/report/table_pane.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// Exercises the commands of a report table's pane through the actions, menus and keys that a user
// would reach. A test opens a report in a window, fetches a table and its pane with the static
// helpers, puts sort keys or a selection in place, triggers an action, and then compares both the
// table's own data and what the grid's model returns. Dialogs are replaced by runners installed
// through free functions, which outlive a test body unless they are cleared. Most tests loop over
// a case array, so state left by one case has to be reset or overwritten before the next one is
// judged.
class TableCommandsTest : public RepWindowTest {
protected:
    void TearDown() override
    {
        // The runners installed by the tests capture local variables by reference. Left in place,
        // they would be called by a later test with references to variables that no longer exist,
        // so they are emptied here whether or not the test set them. An emptied optimiser runner
        // is also what lets OpensTheOptimiserDialog reach the real dialog.
        SetMURChartDialogRunner({});
        SetMURSortDialogRunner({});
        SetMUROptimizerRunner({});
        SetMURObjectDialog({});
        SetMURPlacementAsker({});
        RepWindowTest::TearDown();
    }

    // The demo report in a window; the second analysis has one table (rows: age group,
    // columns: sex and the statistics).
    TMURRepWindow_Form* OpenDemo()
    {
        // The callback prepares the report before the window receives it. It touches just the
        // first table of an analysis, so a second table keeps the layout the demo report gave it;
        // the select-all test relies on that difference.
        return Open(DemoReport([](TMURRep& report) {
            for (int a = 0; a < report.Root().ChildCount(); ++a) {
                auto* analysis = static_cast<TMURRepElemAnalysis*>(report.Root().GetChild(a));
                auto& table = static_cast<TMURRepElemTable&>(*analysis->GetChild(0));
                // The analysis's third parameter (index 2) becomes a further column parameter. The
                // order of the three calls matters: the grid is laid out from the parameters, and
                // the figures are calculated into the cells of that grid.
                table.AddColParam(analysis->ParList().GetPar(2), false);
                table.BuildGrid(true);
                MURCalculateTable(table);
            }
        }));
    }

    static TMURRepElemAnalysis& Analysis(TMURRepWindow_Form& window, int index)
    {
        // The cast is unchecked, so the index must be below the root's child count and name an
        // analysis. The same holds for TableOf, which takes the analysis's first child to be a
        // table.
        return static_cast<TMURRepElemAnalysis&>(*window.Report().Root().GetChild(index));
    }
    static TMURRepElemTable& TableOf(TMURRepWindow_Form& window, int analysis)
    {
        return static_cast<TMURRepElemTable&>(*Analysis(window, analysis).GetChild(0));
    }
    // The table's pane, shown.
    static TMURRepPaneTable_Frame& Pane(TMURRepWindow_Form& window, TMURRepElemTable& table)
    {
        // Selecting the element comes first because the table's Pane pointer is read right after
        // it. A missing pane, or one of another kind, makes the cast return null, and the
        // exception then ends the test with a message instead of a null dereference.
        window.SelectElement(&table);
        auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table.Pane);
        if (!pane)
            throw std::runtime_error("no table pane");
        return *pane;
    }

    // The menu's items as "text|text|-|...", sub-menus as their title.
    static std::string Items(QMenu* menu)
    {
        // Separators become "-", so the items A, separator, B give "A|-|B", and a menu without
        // items gives an empty string. Visibility and enabled state are not looked at: a hidden or
        // disabled action still appears in the text.
        std::string s;
        for (QAction* action : menu->actions())
            s += (s.empty() ? "" : "|") + (action->isSeparator() ? std::string("-") : action->text().toStdString());
        return s;
    }

    // The keys of a list as "line:direction,...".
    static std::string Keys(const TMURSortDataInfoList& keys)
    {
        // MatchedLine is the stored number of the line, not its place in the sorted grid, so
        // expected texts have to be made with GetDataCol or GetDataRow. The direction is printed
        // as its number, where 1 is ascending and 2 descending: an ascending key on stored column
        // 2 followed by a descending one on 3 gives "2:1,3:2".
        std::string s;
        for (int i = 0; i < keys.Count(); ++i)
            s += (i ? "," : "") + std::to_string(keys.GetSortDataInfo(i)->MatchedLine) + ":" +
                 std::to_string(keys.GetSortDataInfo(i)->SortOrder);
        return s;
    }

    // Adds one sort key behind those already present and sorts the table by the whole list. A key
    // of the kind MURSortOrientRows orders the rows and therefore sits on a column, so visibleLine
    // is then a column and the key goes to ColKeys; with the other kind it is a row and the key
    // goes to RowKeys. The pane is not told, so a caller that looks at the grid must call
    // RefreshGrid afterwards.
    static void AddKey(TMURRepElemTable& table, int kind, int visibleLine, int direction)
    {
        // The caller counts lines as they are shown now, while a key is made for a stored line.
        // Without this conversion a key added to an already sorted table would land on the wrong
        // line.
        const int line = kind == MURSortOrientRows ? table.GetDataCol(visibleLine) : table.GetDataRow(visibleLine);
        TMURTableSortParams& sort = table.SortParams();
        std::unique_ptr<TMURSortDataInfo> key = table.CreateSortKey(kind, line, direction);
        if (!key)
            throw std::runtime_error("no key for the line");
        (kind == MURSortOrientRows ? sort.ColKeys : sort.RowKeys)->Add(std::move(key));
        // From here on visible line numbers may mean other stored lines than before, so a row
        // number worked out earlier still names a position but possibly not the same row.
        table.ApplySortKeys();
    }

    // The first data row holding a result in the column (some rows only head the ones below).
    static int FirstResultRow(const TMURRepElemTable& table, int col)
    {
        // The result is a visible row number under the sorting in force at the time of the call.
        // Header rows among the data rows are passed over because their cell object is not a
        // TMURRes.
        for (int r = table.FirstDataRow(); r < table.GetVisibleRowCount(); ++r)
            if (dynamic_cast<TMURRes*>(table.GetCellObject(col, r)))
                return r;
        throw std::runtime_error("no result in the column");
    }

    // The corners are given column first, as left, top, right, bottom, while the model's index
    // takes the row first, hence the swapped arguments. An earlier selection is replaced, but the
    // current cell stays where it was; a test that depends on the current cell has to set it
    // separately.
    static void Select(TMURTableGridPane& grid, int left, int top, int right, int bottom)
    {
        QAbstractItemModel* model = grid.Grid().model();
        grid.Grid().selectionModel()->select(
            QItemSelection(model->index(top, left), model->index(bottom, right)), QItemSelectionModel::ClearAndSelect);
    }
};

// ---- the context menu ---------------------------------------------------------------------

TEST_F(TableCommandsTest, MenuOffersWhatTheRightClickedCellAllows)
{
    TMURRepWindow_Form* window = OpenDemo();
    TMURRepElemTable& table = TableOf(*window, 1);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    // These are positions in the visible grid. Row 0 holds the column letters and column 0 the row
    // numbers, which is why the expected menu titles are read from those two lines.
    const int b = table.FirstDataCol(), c = b + 1, r = FirstResultRow(table, b);
    const std::string letterB = table.GetCellText(b, 0), letterC = table.GetCellText(c, 0);
    const std::string number = table.GetCellText(0, r);
    // A data cell's menu is pinned only at its start and at this end. What lies between them is
    // left open by the check further down.
    const std::string table3 = "Table|Copy whole table to clipboard|Copy selection to clipboard|Select all cells";
    // The tail shared by the menus of a table that has a column key. The corner cell shows it
    // directly under the title, the other label cells after a separator.
    const std::string off = "Turn column sorting off|Turn sorting off|-|Sort edit...";
    struct TCase {
        const char* Name;
        int KeyDirection; // an existing key on column B; 0: none
        int Col, Row;
        std::string Expected; // the whole menu, or its end for a data cell
    } cases[] = {
        {"data cell", 0, b, r, table3},
        {"data cell with a key", MURSortAscending, c, r + 1, table3},
        {"column letter", 0, b, 0, "Sorting|Column (" + letterB + ")|Sort ascending|Sort descending"},
        {"row number", 0, 0, r, "Sorting|Row (" + number + ")|Sort ascending|Sort descending"},
        {"ascending key on B, B", MURSortAscending, b, 0, "Sorting|Column (" + letterB + ")|Sort descending|-|" + off},
        {"descending key on B, B", MURSortDescending, b, 0, "Sorting|Column (" + letterB + ")|Sort ascending|-|" + off},
        {"key on B, C", MURSortAscending, c, 0,
         "Sorting|Column (" + letterC + ")|Sort ascending|Sort descending|-|Add ascending sort|Add descending sort|-|" + off},
        {"key on B, a row", MURSortAscending, 0, r,
         "Sorting|Row ({row})|Sort ascending|Sort descending|-|" + off},
        {"corner without keys", 0, 0, 0, ""},
        {"corner with a key", MURSortAscending, 0, 0, "Sorting|" + off},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        // Drops the keys of the previous case. AddKey appends, so without this the list would grow
        // from case to case and the menus would reflect keys that the case does not name.
        table.SortBy(0, 0, 0);
        if (k.KeyDirection)
            AddKey(table, MURSortOrientRows, b, k.KeyDirection);
        // The key was set on the table directly, behind the pane's back, so the pane has to take
        // over the new order before a menu is asked for.
        pane.RefreshGrid();
        // The caller owns the returned menu, so it is deleted at the end of the case. The actions
        // in it are members of the commands object and are used again by the next menu.
        std::unique_ptr<QMenu> menu(pane.Commands->PopupMenuAt(k.Col, k.Row));
        ASSERT_NE(menu, nullptr);
        const std::string items = Items(menu.get());
        // The row's number as the sorted grid shows it.
        std::string expected = k.Expected;
        // The key on column B reorders the rows, so the number standing at visible row r can only
        // be filled in after sorting. The length 5 is that of "{row}".
        if (const std::size_t at = expected.find("{row}"); at != std::string::npos)
            expected.replace(at, 5, table.GetCellText(0, k.Row));
        // Both coordinates above 0 mean a data cell. Its menu must start with "Parameters|" and
        // end with the expected text. The size is asserted before substr because the difference is
        // unsigned: a menu shorter than the expected text would wrap around to a huge start
        // position and throw.
        if (k.Col > 0 && k.Row > 0) {
            EXPECT_EQ(items.rfind("Parameters|", 0), 0u) << items;
            ASSERT_GE(items.size(), expected.size());
            EXPECT_EQ(items.substr(items.size() - expected.size()), expected) << items;
        } else {
            EXPECT_EQ(items, expected);
        }
        // Asking for a menu also records the cell. The sort actions carry no arguments and take
        // their line from these two fields, so they have to be right for label cells, where one of
        // them is 0, as well as for data cells.
        EXPECT_EQ(pane.Commands->RightClickCol, k.Col);
        EXPECT_EQ(pane.Commands->RightClickRow, k.Row);
    }
    // No menu in pivot edit mode.
    Analysis(*window, 1).PivotMode = true;
    EXPECT_EQ(pane.Commands->PopupMenuAt(b, r), nullptr);
    Analysis(*window, 1).PivotMode = false;
}

// A right click on the grid pops the menu of the cell under the mouse, in the frozen label row
// and column as in the data; none in pivot edit mode.
TEST_F(TableCommandsTest, RightClickPopsTheMenuOfTheCellUnderTheMouse)
{
    TMURRepWindow_Form* window = OpenDemo();
    TMURRepElemTable& table = TableOf(*window, 1);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    // The window has to be shown because the test works with real geometry: the cells' rectangles,
    // global mouse positions and the visibility of the frozen views.
    window->show();
    TQORGrid& grid = pane.GridPane->Grid();
    const int b = table.FirstDataCol(), r = FirstResultRow(table, b);
    // The grid is drawn by several views: the main one for the data, and the top and left ones for
    // the frozen label row and column. A case names the view that receives the event, while Col
    // and Row count in the shared numbering of the whole table.
    struct TCase {
        const char* Name;
        QTableView* View;
        int Col, Row;
        bool Pivot;
        const char* First; // the menu's first item; null: no menu
    } cases[] = {
        {"data cell", &grid, b, r, false, "Parameters"},
        {"column letter", grid.TopView(), b, 0, false, "Sorting"},
        {"row number", grid.LeftView(), 0, r, false, "Sorting"},
        {"pivot edit mode", &grid, b, r, true, nullptr},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        ASSERT_TRUE(k.View->isVisible());
        Analysis(*window, 1).PivotMode = k.Pivot;
        // Set to a value no cell has, so that the comparison after the click cannot be met by
        // numbers left over from the previous case.
        pane.Commands->RightClickCol = pane.Commands->RightClickRow = -1;
        // visualRect answers in the coordinates of the view's viewport, so the event is sent to
        // the viewport as well and the global position is mapped from it.
        const QPoint at = k.View->visualRect(k.View->model()->index(k.Row, k.Col)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, k.View->viewport()->mapToGlobal(at));
        QApplication::sendEvent(k.View->viewport(), &event);
        // sendEvent returns only after the handler has run, so a menu that was popped up is
        // already the active popup here. In pivot edit mode the same click must leave no popup at
        // all.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!k.First) {
            EXPECT_EQ(menu, nullptr);
            continue;
        }
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().front()->text().toStdString(), k.First);
        EXPECT_EQ(pane.Commands->RightClickCol, k.Col);
        EXPECT_EQ(pane.Commands->RightClickRow, k.Row);
        // The popup must be gone before the next case. Otherwise the last case, which expects no
        // menu, would find this one still active.
        menu->close();
        QApplication::processEvents();
    }
    Analysis(*window, 1).PivotMode = false;
}

// ---- sorting ------------------------------------------------------------------------------

TEST_F(TableCommandsTest, SortActionsTurnReplaceOrAddKeys)
{
    TMURRepWindow_Form* window = OpenDemo();
    TMURRepElemTable& table = TableOf(*window, 1);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    TMURTableCommands& cmd = *pane.Commands;
    const int b = table.FirstDataCol(), c = b + 1, r = FirstResultRow(table, b);
    // The expected key lists are written with stored line numbers, since that is what Keys prints.
    // They are taken before any key is added in this test.
    const std::string B = std::to_string(table.GetDataCol(b)), C = std::to_string(table.GetDataCol(c));
    const std::string R = std::to_string(table.GetDataRow(r));
    // The action is held as a pointer to a member, so the array can name it without a commands
    // object; it is resolved against the pane's commands inside the loop. ColKeys and RowKeys are
    // complete lists, which means an empty text also demands that no key of that kind is left.
    struct TCase {
        const char* Name;
        bool KeyOnB; // ascending
        int Col, Row;
        QAction* TMURTableCommands::*Action;
        std::string ColKeys, RowKeys;
        bool SameKey; // the existing key was changed, not replaced
        int Picture;  // on the clicked line's label: 1 ascending, -1 descending
    } cases[] = {
        {"B descending turns B's key around", true, b, 0, &TMURTableCommands::SortColDescendingAction, B + ":2", "", true, -1},
        {"C ascending replaces B's key", true, c, 0, &TMURTableCommands::SortColAscendingAction, C + ":1", "", false, 1},
        {"C descending replaces B's key", true, c, 0, &TMURTableCommands::SortColDescendingAction, C + ":2", "", false, -1},
        {"adding C keeps B", true, c, 0, &TMURTableCommands::SortAddColDescendingAction, B + ":1," + C + ":2", "", false, -1},
        {"B without keys", false, b, 0, &TMURTableCommands::SortColDescendingAction, B + ":2", "", false, -1},
        {"a row", false, 0, r, &TMURTableCommands::SortRowAscendingAction, "", R + ":1", false, 1},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        table.SortBy(0, 0, 0);
        if (k.KeyOnB)
            AddKey(table, MURSortOrientRows, b, MURSortAscending);
        pane.RefreshGrid();
        // Remembers the key object itself and not just its content, so that turning a key's
        // direction around can be told from putting a new key in its place.
        const TQORObject* before = k.KeyOnB ? table.SortParams().ColKeys->First() : nullptr;
        // The menu is requested before the action is triggered because this is what tells the
        // commands which line was clicked. Triggering without it would sort by whatever cell was
        // recorded last.
        std::unique_ptr<QMenu> menu(cmd.PopupMenuAt(k.Col, k.Row));
        ASSERT_NE(menu, nullptr);
        QAction* action = cmd.*k.Action;
        ASSERT_TRUE(menu->actions().contains(action)) << Items(menu.get());
        action->trigger();
        EXPECT_EQ(Keys(*table.SortParams().ColKeys), k.ColKeys);
        EXPECT_EQ(Keys(*table.SortParams().RowKeys), k.RowKeys);
        // Only the kept key is compared by address. For a replaced key a differing address cannot
        // be demanded, since the new object may be given the memory of the deleted one.
        if (k.SameKey) {
            EXPECT_EQ(table.SortParams().ColKeys->First(), before);
        }
        // The grid shows the picture of the clicked line's key.
        const TMURTableModel& model = pane.GridPane->Model();
        // A column's picture lies on its letter in row 0, a row's picture on its number in column
        // 0. The codes differ from the directions inside the keys: a descending key has direction
        // 2 but shows -1. A column key moves rows only and a row key moves columns only, so the
        // clicked label is still at the same place after sorting.
        const QModelIndex label = k.Col > 0 ? model.index(0, k.Col) : model.index(k.Row, 0);
        EXPECT_EQ(model.data(label, QORGridSortRole).toInt(), k.Picture);
    }
}

// A case starts with one key of either kind and switches off one kind or both. Besides the counts
// it checks the order of the lines, because removing a key without sorting again would leave the
// old order on the screen.
TEST_F(TableCommandsTest, SortingOffDropsTheKeysOfItsKind)
{
    TMURRepWindow_Form* window = OpenDemo();
    TMURRepElemTable& table = TableOf(*window, 1);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    const struct {
        QAction* TMURTableCommands::*Action;
        int ColKeys, RowKeys;
    } cases[] = {
        {&TMURTableCommands::SortColOffAction, 0, 1},
        {&TMURTableCommands::SortRowOffAction, 1, 0},
        {&TMURTableCommands::SortOffAction, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE((pane.Commands->*k.Action)->objectName().toStdString());
        table.SortBy(0, 0, 0);
        AddKey(table, MURSortOrientRows, table.FirstDataCol(), MURSortDescending);
        // The column key from the line above has already reordered the rows, so the first result
        // row is looked up anew in the sorted table.
        AddKey(table, MURSortOrientCols, FirstResultRow(table, table.FirstDataCol()), MURSortDescending);
        pane.RefreshGrid();
        (pane.Commands->*k.Action)->trigger();
        EXPECT_EQ(table.SortParams().ColKeys->Count(), k.ColKeys);
        EXPECT_EQ(table.SortParams().RowKeys->Count(), k.RowKeys);
        const TMURTableModel& model = pane.GridPane->Model();
        // The column key sits on the first data column and is descending, so the picture is -1
        // while the key lives and 0 once it has gone. A row key that remains puts no picture on
        // the column letter.
        EXPECT_EQ(model.data(model.index(0, table.FirstDataCol()), QORGridSortRole).toInt(), k.ColKeys ? -1 : 0);
        // Lines without keys are back in their stored order.
        std::string rows, cols, stored;
        // The stored numbers are written out in the order shown. A table that is not sorted gives
        // "0 1 2 ...", which is the text that "stored" builds for the comparison.
        for (int r = 0; r < table.GetVisibleRowCount(); ++r)
            rows += std::to_string(table.GetDataRow(r)) + " ";
        for (int c = 0; c < table.GetVisibleColCount(); ++c)
            cols += std::to_string(table.GetDataCol(c)) + " ";
        for (int r = 0; r < table.GetVisibleRowCount(); ++r)
            stored += std::to_string(r) + " ";
        if (!k.ColKeys) {
            EXPECT_EQ(rows, stored);
        } else {
            // This side relies on the demo data: a descending sort by the first data column really
            // has to move rows, or a lost key would go unnoticed. For the columns only the
            // unsorted state is checked.
            EXPECT_NE(rows, stored);
        }
        std::string storedCols;
        for (int c = 0; c < table.GetVisibleColCount(); ++c)
            storedCols += std::to_string(c) + " ";
        if (!k.RowKeys) {
            EXPECT_EQ(cols, storedCols);
        }
    }
}

TEST_F(TableCommandsTest, SortEditResortsOnlyAfterOK)
{
    TMURRepWindow_Form* window = OpenDemo();
    TMURRepElemTable& table = TableOf(*window, 1);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    // The cancelled run comes first. Both runs begin without keys, so the second one does not
    // depend on what the first left in the list.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        table.SortBy(0, 0, 0);
        pane.RefreshGrid();
        SetMURSortDialogRunner([&](QWidget* owner, TMURRepElemTable& sorted) {
            EXPECT_EQ(owner, &pane);
            EXPECT_EQ(&sorted, &table);
            // The dialog edits the keys only.
            sorted.SortParams().ColKeys->Add(
                sorted.CreateSortKey(MURSortOrientRows, sorted.GetDataCol(sorted.FirstDataCol()), MURSortDescending));
            return ok;
        });
        pane.Commands->SortEditAction->trigger();
        const TMURTableModel& model = pane.GridPane->Model();
        EXPECT_EQ(model.data(model.index(0, table.FirstDataCol()), QORGridSortRole).toInt(), ok ? -1 : 0);
    }
}

// Under the calculation lock a new layout is built but not sorted: a key keeps its place in the
// list, but no line of the new grid is its line until the keys are applied again. Before, the
// stored column the key had in the old layout got its marker and its menu in the new one.
TEST_F(TableCommandsTest, ALayoutBuiltUnderTheLockShowsNoKeyUntilTheKeysAreApplied)
{
    struct TCase {
        const char* Name;
        std::function<void(TMURRepElemTable&, TMURRepPaneTable_Frame&)> Change;
    } cases[] = {
        {"sex moved into the rows",
         [](TMURRepElemTable& table, TMURRepPaneTable_Frame& pane) {
             // The pointer is taken before the list entry is deleted and used again afterwards.
             // That works because the table's lists only refer to parameters that the analysis
             // holds, so Delete drops the reference and not the parameter.
             TMURPar* sex = table.ColParams().GetPar(0);
             table.ColParams().Delete(0);
             table.AddRowParam(sex, false);
             pane.Recalculate(true);
         }},
        {"the table flipped",
         [](TMURRepElemTable&, TMURRepPaneTable_Frame& pane) { pane.Commands->TableFlip_ActionExecute(); }},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TMURRepWindow_Form* window = OpenDemo();
        TMURRepElemTable& table = TableOf(*window, 1);
        TMURRepPaneTable_Frame& pane = Pane(*window, table);
        TMURTableCommands& cmd = *pane.Commands;
        // Sex and the count in the columns: male in B, female in C.
        const int c = table.FirstDataCol() + 1;
        // Pins the starting layout, with row 2 carrying the names of the sexes. The same check is
        // repeated at the end to prove that the first layout was really restored before the key is
        // judged.
        ASSERT_EQ(table.GetCellText(c, 2), "female");
        // Asked for only to record column c as the clicked one; the descending action below sorts
        // by that column.
        std::unique_ptr<QMenu> menu(cmd.PopupMenuAt(c, 0));
        cmd.SortColDescendingAction->trigger();
        ASSERT_EQ(Keys(*table.SortParams().ColKeys), std::to_string(table.GetDataCol(c)) + ":2");
        // The lock goes on after the first sort. Set earlier, it would have kept that sort from
        // being applied and there would be no matched key to lose.
        window->Report().CalcLocked = true;

        k.Change(table, pane);

        EXPECT_FALSE(table.Calculated);
        const TMURTableModel& model = pane.GridPane->Model();
        // Starts at 1 to leave out the corner cell. Both label lines are searched, because
        // flipping turns a column key into a row key and its marker could then show up on a row.
        for (int col = 1; col < model.columnCount(); ++col)
            EXPECT_EQ(model.data(model.index(0, col), QORGridSortRole).toInt(), 0) << "column " << col;
        for (int row = 1; row < model.rowCount(); ++row)
            EXPECT_EQ(model.data(model.index(row, 0), QORGridSortRole).toInt(), 0) << "row " << row;
        // The key is kept: every data column offers both directions and adding to it.
        const TMURTableSortParams& sort = table.SortParams();
        // The sum is checked because the key may be in either list: moving sex into the rows
        // leaves it in ColKeys, flipping the table moves it to RowKeys.
        EXPECT_EQ(sort.ColKeys->Count() + sort.RowKeys->Count(), 1);
        for (int col = table.FirstDataCol(); col < table.GetVisibleColCount(); ++col) {
            menu.reset(cmd.PopupMenuAt(col, 0));
            const std::string items = Items(menu.get());
            // The two directions stand next to each other only for a column that is not the key's
            // own. A column matching a descending key would offer "Sort ascending" alone, so
            // finding the pair shows that no column is taken for the key's.
            EXPECT_NE(items.find("Sort ascending|Sort descending"), std::string::npos) << items;
        }

        // Calculated again with the first layout, the key sorts its own column.
        window->Report().CalcLocked = false;
        // Tells the two changes apart by where the key ended up. After the flip a second flip
        // restores the layout; otherwise sex has to be moved back into the columns by hand.
        if (sort.RowKeys->Count())
            cmd.TableFlip_ActionExecute();
        else {
            // The three pointers are fetched before the lists are cleared, since afterwards they
            // could no longer be reached through the table. Sex is then added ahead of the
            // statistics, because the order of the column parameters decides the header rows and
            // the column numbers.
            TMURPar* age = table.RowParams().GetPar(0);
            TMURPar* sex = table.RowParams().GetPar(1);
            TMURPar* stats = table.ColParams().GetPar(0);
            table.RowParams().Clear();
            table.ColParams().Clear();
            table.AddRowParam(age, false);
            table.AddColParam(sex, false);
            table.AddColParam(stats, false);
            pane.Recalculate(true);
        }
        ASSERT_EQ(table.GetCellText(c, 2), "female");
        EXPECT_EQ(Keys(*table.SortParams().ColKeys), std::to_string(table.GetDataCol(c)) + ":2");
        EXPECT_EQ(model.data(model.index(0, c), QORGridSortRole).toInt(), -1);
    }
}

// ---- selecting and copying ----------------------------------------------------------------

TEST_F(TableCommandsTest, SelectAllAnchorsAtTheBottomRightFromTheFirstDataCell)
{
    TMURRepWindow_Form* window = OpenDemo();
    // Left and Top are asserted against the table before they are used, so a change in the demo
    // layout shows up as such and not as a selection error. The first case takes the second table
    // of analysis 0, which OpenDemo leaves without the extra column parameter, so its data begins
    // at row 3 instead of 4.
    struct TCase {
        const char* Name;
        int Analysis, Table;
        int Left, Top; // the first data cell
    } cases[] = {
        // The label column and one header column; the label row and two header rows.
        {"one row and one column parameter", 0, 1, 2, 3},
        {"two column parameters", 1, 0, 2, 4},
    };
    for (const TCase& k : cases)
        for (const char* how : {"action", "Ctrl+A"}) {
            SCOPED_TRACE(std::string(k.Name) + ", " + how);
            auto& table = static_cast<TMURRepElemTable&>(*Analysis(*window, k.Analysis).GetChild(k.Table));
            TMURRepPaneTable_Frame& pane = Pane(*window, table);
            ASSERT_EQ(table.FirstDataCol(), k.Left);
            ASSERT_EQ(table.FirstDataRow(), k.Top);
            TQORGrid& grid = pane.GridPane->Grid();
            const int lastCol = grid.model()->columnCount() - 1, lastRow = grid.model()->rowCount() - 1;
            // Begins with label cells selected. The single rectangle expected later then also
            // proves that the old selection was replaced and not extended.
            Select(*pane.GridPane, 0, 0, 1, 1);
            if (std::string(how) == "action")
                pane.Commands->SelectAll_Action->trigger();
            else
                QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
            // One rectangle (rows that only head others hold no selectable cell).
            const QItemSelection selection = grid.selectionModel()->selection();
            ASSERT_EQ(selection.size(), 1);
            EXPECT_EQ(selection.front().left(), k.Left);
            EXPECT_EQ(selection.front().top(), k.Top);
            EXPECT_EQ(selection.front().right(), lastCol);
            EXPECT_EQ(selection.front().bottom(), lastRow);
            // The current cell is the last one while the rectangle starts at the first data cell,
            // so the label column and the header rows stay out of the selection.
            EXPECT_EQ(grid.currentIndex(), grid.model()->index(lastRow, lastCol));
        }
}

TEST_F(TableCommandsTest, CopyTakesTheSelectionOrAllAfterTheOptionsDialog)
{
    TMURRepWindow_Form* window = OpenDemo();
    TMURRepElemTable& table = TableOf(*window, 1);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    TQORGrid& grid = pane.GridPane->Grid();
    const int b = table.FirstDataCol(), r = FirstResultRow(table, b);
    const int lastCol = grid.model()->columnCount() - 1, lastRow = grid.model()->rowCount() - 1;
    // The selected cell alone, with the options of the run.
    table.CopySelectionToClipboard({b, r, b, r}, MURCopyOptions());
    // The reference text comes from the table's own copy function with default options, so the
    // test compares the command with that function and needs no fixed text of figures.
    const std::string one = MURMemoryClipboardText();
    // The whole table: its last row with its label and last value, the last column's header.
    const auto cellText = [&](int col, int row) { // without the blanks kept for marks
        // Trailing blanks are cut off because the expected fragments are searched for in the
        // copied text, where a blank before a tab or line end would prevent a match.
        std::string text = table.GetCellText(col, row);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    };
    // Column b - 1 is the label column next to the data. The fragment is label, tab, first value,
    // tab; the one below it is tab, last value, line end. Together they pin both ends of the last
    // line without repeating the whole table.
    const std::string lastLine = cellText(b - 1, lastRow) + "\t" + cellText(b, lastRow) + "\t";
    const std::string lastValue = "\t" + cellText(lastCol, lastRow) + "\r\n";
    // Three fragments have to be present: the start of the last line, its end, and the header of
    // the last column in row 2. A copy that lost rows at the bottom or columns at the right would
    // miss at least one.
    const auto isAll = [&](const std::string& text) {
        return text.find(lastLine) != std::string::npos && text.find(lastValue) != std::string::npos &&
               text.find(cellText(lastCol, 2)) != std::string::npos;
    };
    // Makes sure the check can fail. If the text of a single cell already passed as the whole
    // table, the "all" cases would prove nothing.
    ASSERT_FALSE(isAll(one));
    // The first cell after the header columns and rows, where the grid starts before any cell
    // was chosen.
    table.CopySelectionToClipboard({b, table.FirstDataRow(), b, table.FirstDataRow()},
                                   MURCopyOptions());
    const std::string first = MURMemoryClipboardText();
    struct TCase {
        const char* Name;
        bool Ok;
        std::function<void()> Run;
        const char* Expected; // "one", "all", "first" or "untouched"
        bool NoCell = false;  // nothing selected and no current cell
    } cases[] = {
        {"copy selection", true, [&] { pane.Commands->CopySel_Action->trigger(); }, "one"},
        {"copy all", true, [&] { pane.Commands->CopyAll_Action->trigger(); }, "all"},
        {"Ctrl+C", true, [&] { QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier); }, "one"},
        {"Ctrl+Shift+C", true,
         [&] { QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); },
         "all"},
        {"cancelled", false, [&] { pane.Commands->CopyAll_Action->trigger(); }, "untouched"},
        {"nothing chosen yet", true, [&] { pane.Commands->CopySel_Action->trigger(); }, "first",
         true},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        // A known text lets the cancelled case show that the clipboard was not written at all. In
        // the other cases it rules out a text left over from the run before.
        MURClipboard().SetText("untouched");
        Select(*pane.GridPane, b, r, b, r);
        grid.setCurrentIndex(grid.model()->index(r, b));
        if (k.NoCell) {
            // The selection model's clear drops the current cell along with the selection, unlike
            // clearSelection, which would keep it. The copy then has to fall back to the first
            // data cell.
            grid.selectionModel()->clear();
            ASSERT_FALSE(grid.currentIndex().isValid());
        }
        // The copy options dialog: OK or Cancel.
        TModalScript dialogs({[&](QWidget* dialog) {
            auto* form = qobject_cast<TQORDialogForm*>(dialog);
            ASSERT_NE(form, nullptr);
            (k.Ok ? form->AcceptAction : form->CancelAction)->trigger();
        }});
        k.Run();
        EXPECT_TRUE(dialogs.Done());
        const std::string text = MURMemoryClipboardText();
        if (std::string(k.Expected) == "one")
            EXPECT_EQ(text, one);
        else if (std::string(k.Expected) == "first")
            EXPECT_EQ(text, first);
        else if (std::string(k.Expected) == "all")
            EXPECT_TRUE(isAll(text)) << text;
        else
            EXPECT_EQ(text, "untouched");
    }
}

// ---- flipping and recalculating -----------------------------------------------------------

TEST_F(TableCommandsTest, FlipSwapsParametersKeysChartsAndTheOnlyTablesStatistics)
{
    // The statistics parameter belongs to the analysis, so swapping its margins is expected only
    // when the flipped table is the only one there. With a second table the margins must stay as
    // they were.
    struct TCase {
        const char* Name;
        int Analysis;
        bool OnlyTable;
    } cases[] = {
        {"two tables and a chart", 0, false},
        {"the analysis's only table", 1, true},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TMURRepWindow_Form* window = OpenDemo();
        TMURRepElemTable& table = TableOf(*window, k.Analysis);
        TMURRepPaneTable_Frame& pane = Pane(*window, table);
        TMURParStats& stats = *table.GetStatsPar();
        // The two margins start out different so that a swap can be seen. For the only table they
        // end as columns true and rows false; for the other case they remain rows true and columns
        // false.
        stats.RowMargins = true;
        stats.ColMargins = false;
        AddKey(table, MURSortOrientRows, table.FirstDataCol(), MURSortDescending);
        const auto names = [](const TMURParList& list) {
            std::string s;
            for (int i = 0; i < list.Count(); ++i)
                s += (i ? "," : "") + list.GetPar(i)->ClassType().Name;
            return s;
        };
        // Two column parameters against one row parameter make the exchange visible. The
        // comparison goes by class names, which also covers the order inside each list.
        ASSERT_EQ(table.ColParams().Count(), 2);
        ASSERT_EQ(table.RowParams().Count(), 1);
        const std::string cols = names(table.ColParams()), rows = names(table.RowParams());
        // Keeps the parameter's address, to show that flipping moves the same object and does not
        // put a copy with an equal class name in its place.
        TMURPar* formerRow = table.RowParams().GetPar(0);
        // A table without children, or whose first child is something else, simply has no chart to
        // check, and the chart's part is then skipped below.
        TMURRepElemChart* chart = table.ChildCount() ? dynamic_cast<TMURRepElemChart*>(table.GetChild(0)) : nullptr;
        const int seriesIn = chart ? chart->SeriesIn : 0;
        const int calculations = pane.Calculations;
        window->SetModified(false);

        pane.Commands->TableFlip_Action->trigger();

        EXPECT_EQ(names(table.ColParams()), rows);
        EXPECT_EQ(names(table.RowParams()), cols);
        EXPECT_EQ(table.ColParams().GetPar(0), formerRow);
        EXPECT_EQ(table.SortParams().ColKeys->Count(), 0);
        if (k.OnlyTable) {
            // The column key has turned into a row key. For the table that shares its analysis
            // only the loss of the column key is checked.
            EXPECT_EQ(table.SortParams().RowKeys->Count(), 1);
        }
        EXPECT_EQ(stats.ColMargins, k.OnlyTable);
        EXPECT_EQ(stats.RowMargins, !k.OnlyTable);
        if (chart) {
            // SeriesIn is 0 or 1 and says whether the series run along rows or columns. A flip
            // must turn it over, so 0 becomes 1 and 1 becomes 0, or the chart would suddenly plot
            // the figures the other way round.
            EXPECT_EQ(chart->SeriesIn, 1 - seriesIn);
        }
        // Exactly one recalculation is allowed, although parameters, keys, margins and charts all
        // change in the one command.
        EXPECT_EQ(pane.Calculations, calculations + 1);
        EXPECT_TRUE(table.Calculated);
        EXPECT_TRUE(window->GetModified());
        // The grid follows the flipped table.
        EXPECT_EQ(pane.GridPane->Model().rowCount(), table.GetVisibleRowCount());
        EXPECT_EQ(pane.GridPane->Model().columnCount(), table.GetVisibleColCount());
    }
}

TEST_F(TableCommandsTest, RecalculateComputesUnlessInPivotModeAndFollowsTheLock)
{
    TMURRepWindow_Form* window = OpenDemo();
    TMURRepElemTable& table = TableOf(*window, 1);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    struct TCase {
        const char* Name;
        bool Pivot, Locked;
        bool Enabled;
        bool Runs;       // the pane recalculates
        bool Calculated; // afterwards
    } cases[] = {
        {"plain", false, false, true, true, true},
        // Closing the toolbox calculates the analysis's tables instead.
        {"pivot edit mode", true, false, true, false, true},
        {"calculation lock", false, true, false, true, false},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        Analysis(*window, 1).PivotMode = k.Pivot;
        window->Report().CalcLocked = k.Locked;
        // Both flags are set to true so that any change afterwards is the command's doing. In
        // pivot edit mode they stay true because nothing runs. Under the lock the pane does go
        // through its recalculation, which clears the values, but no figures are computed, so
        // Calculated ends as false.
        table.ValuesLoaded = true;
        table.Calculated = true;
        pane.Commands->UpdateActions();
        EXPECT_EQ(pane.Commands->TableRecalc_Action->isEnabled(), k.Enabled);
        const int calculations = pane.Calculations;
        // Called directly and not through the action, because a disabled QAction ignores trigger.
        // The locked case would otherwise never reach the command.
        pane.Commands->TableRecalc_ActionExecute();
        EXPECT_EQ(pane.Calculations, calculations + (k.Runs ? 1 : 0));
        EXPECT_EQ(table.ValuesLoaded, !k.Runs);
        EXPECT_EQ(table.Calculated, k.Calculated);
    }
    Analysis(*window, 1).PivotMode = false;
    window->Report().CalcLocked = false;
}

// The table's actions follow what changes around them: the window's calculation lock and its
// idle step, which brings the shown table's actions up to date as the toolbar shows them.
TEST_F(TableCommandsTest, RecalculateStateFollowsTheWindowsCalculationLock)
{
    TMURRepWindow_Form* window = OpenDemo();
    TMURRepElemTable& table = TableOf(*window, 1);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    const std::string figures =
        table.GetCellText(table.FirstDataCol(), FirstResultRow(table, table.FirstDataCol()));
    ASSERT_TRUE(pane.Commands->TableRecalc_Action->isEnabled());
    // The order of the cases matters: the first two toggle the same action, and the last two build
    // on the unlocked state those leave behind.
    const struct {
        const char* Name;
        std::function<void()> Change;
        bool Enabled;
    } cases[] = {
        {"lock switched on", [&] { window->RepCalcLockAction->trigger(); }, false},
        {"lock switched off", [&] { window->RepCalcLockAction->trigger(); }, true},
        {"locked, then idle",
         [&] {
             window->Report().CalcLocked = true;
             // Setting the report's flag directly tells no action about it. The idle step has to
             // pick it up, while the lock action in the cases above must update the button by
             // itself.
             window->UpdateChildActions();
         },
         false},
        {"unlocked, then idle",
         [&] {
             window->Report().CalcLocked = false;
             window->UpdateChildActions();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        EXPECT_EQ(pane.Commands->TableRecalc_Action->isEnabled(), c.Enabled);
        // A disabled command cannot wipe the figures of a locked report.
        pane.Commands->TableRecalc_Action->trigger();
        EXPECT_EQ(
            table.GetCellText(table.FirstDataCol(), FirstResultRow(table, table.FirstDataCol())),
            figures);
    }
}

// ---- a chart from the selection -----------------------------------------------------------

TEST_F(TableCommandsTest, NewChartIsAppendedSelectedAndMarksTheReport)
{
    struct TCase {
        const char* Name;
        bool Ok;
        bool TitleChanged;
        const char* Caption; // of the new chart; null: none made
        int SeriesIn;
    } cases[] = {
        {"default title", true, false, "Chart 2", 1},
        {"own title", true, true, "Sales >> costs", 0},
        {"cancelled", false, false, nullptr, 0},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TMURRepWindow_Form* window = OpenDemo();
        TMURRepElemTable& table = TableOf(*window, 0); // holds "Chart 1"
        TMURRepPaneTable_Frame& pane = Pane(*window, table);
        const int b = table.FirstDataCol(), r = FirstResultRow(table, b);
        // Checks the far corner of the 2 by 2 block, so the selection is known to contain at least
        // two results and the chart action can be enabled.
        ASSERT_TRUE(dynamic_cast<TMURRes*>(table.GetCellObject(b + 1, r + 1)));
        Select(*pane.GridPane, b, r, b + 1, r + 1);
        window->SetModified(false);
        const int children = table.ChildCount();
        std::string proposed;
        // Stands in for the chart dialog. It notes the proposed title and fills in the choice
        // completely even when it reports Cancel, so the cancelled case shows that the command
        // goes by the return value and not by the presence of a chart.
        SetMURChartDialogRunner([&](QWidget* owner, TMURSurvey* survey, const std::string& title, TMURNewChartChoice& choice) {
            EXPECT_EQ(owner, &pane);
            EXPECT_EQ(survey, table.Survey());
            proposed = title;
            choice.TitleChanged = k.TitleChanged;
            choice.Title = k.TitleChanged ? k.Caption : title;
            choice.SeriesIn = k.SeriesIn;
            choice.Chart = std::make_unique<TQORChart>();
            // The title contains ">>" on purpose, to see how the command escapes it in the
            // template text.
            choice.Chart->Title.Text = {"a >> b"};
            return k.Ok;
        });
        // The selection was made through the selection model, so the action's state is brought up
        // to date here first. Triggering it while still disabled would do nothing.
        pane.Commands->UpdateActions();
        ASSERT_TRUE(pane.Commands->AddChart_Action->isEnabled());
        pane.Commands->AddChart_Action->trigger();
        // The table already holds "Chart 1", so the next number is proposed.
        EXPECT_EQ(proposed, "Chart 2");
        if (!k.Caption) {
            EXPECT_EQ(table.ChildCount(), children);
            EXPECT_FALSE(window->GetModified());
            continue;
        }
        ASSERT_EQ(table.ChildCount(), children + 1);
        auto* chart = dynamic_cast<TMURRepElemChart*>(table.GetChild(children));
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->GetCaption(), k.Caption);
        // A default title is not stored: the chart's own title stays empty and the caption "Chart
        // 2" is still shown. Only a title the user changed is written into the element.
        EXPECT_EQ(chart->Title().empty(), !k.TitleChanged);
        EXPECT_EQ(chart->SeriesIn, k.SeriesIn);
        EXPECT_EQ(window->GetCurrentElement(), chart);
        EXPECT_TRUE(window->GetModified());
        // The template text: every line indented by four blanks, ">>" doubled once.
        const std::string& text = chart->ChartText();
        EXPECT_EQ(text.rfind("    ", 0), 0u);
        // "a >> b" has to become "a >>>> b" in the text. Six signs in a row would mean that the
        // doubling ran over text that was already escaped.
        EXPECT_NE(text.find("a >>>> b"), std::string::npos) << text;
        EXPECT_EQ(text.find("a >>>>>> b"), std::string::npos) << text;
        EXPECT_FALSE(chart->ChartTextDamaged());
        // The chart plots the selected two columns and two rows.
        std::vector<bool> cols, rows;
        ASSERT_TRUE(chart->GetPlottedColsAndRows(cols, rows));
        EXPECT_EQ(std::count(cols.begin(), cols.end(), true), 2);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), true), 2);
    }
}

// The chart dialog itself behind the command: a line chart with pointers and labels, flat, a
// series per selected row and a title of the user's own. The chart shows the selected cells'
// figures in that look and opens again so from the report file.
TEST_F(TableCommandsTest, NewChartTakesTheDialogsChoicesAndReadsBack)
{
    // The dialog remembers its last layout between calls. Resetting it keeps choices made in an
    // earlier test from becoming the starting point of this one.
    MURChartLastDlgLayout() = {};
    TMURRepWindow_Form* window = OpenDemo();
    TMURRepElemTable& table = TableOf(*window, 1);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    const int b = table.FirstDataCol(), r = FirstResultRow(table, b);
    Select(*pane.GridPane, b, r, b + 1, r + 2);
    {
        // Operates the real dialog's controls. The checks below tie them to the outcome: the two
        // gallery positions give a line chart with visible pointers, the labels box gives visible
        // marks, and entry 0 of the series box gives SeriesIn 0, one series per selected row.
        TModalScript script({[](QWidget* w) {
            auto* dialog = qobject_cast<TMURChartDialogForm*>(w);
            ASSERT_TRUE(dialog);
            dialog->ChartGalleryPanel->SetSelectedIndex(2);
            dialog->ChartSubGalleryPanel->SetSelectedIndex(1);
            dialog->ChartLabelsCheckBox->setChecked(true);
            dialog->Chart3DCheckBox->setChecked(false);
            dialog->SeriesInComboBox->setCurrentIndex(0);
            dialog->ChartTitleEdit->setText("Lines by age");
            dialog->done(QDialog::Accepted);
        }});
        pane.Commands->UpdateActions();
        pane.Commands->AddChart_Action->trigger();
        ASSERT_TRUE(script.Done());
    }
    // Series name, then "label=figure" per point: the selected rows and columns' cells.
    std::vector<std::string> expected;
    // Three rows by two columns give three texts, built from the table's own cells. A row
    // captioned X with figures 1 and 2 under columns A and B reads "X: A=1 B=2". The figures go
    // through GetChartValue because the chart plots that value and not the cell's raw one.
    for (int row = r; row <= r + 2; ++row) {
        std::string line = table.GetRowCaption(row) + ":";
        for (int col = b; col <= b + 1; ++col) {
            auto* cell = dynamic_cast<TMURRes*>(table.GetCellObject(col, row));
            ASSERT_TRUE(cell);
            line += " " + table.GetColCaption(col) + "=" + FloatToStr(cell->GetChartValue(table.GetCellValue(col, row)));
        }
        expected.push_back(line);
    }
    // Used for the chart just made and for the one read back, so both are held to the same
    // expectations. A failed ASSERT inside it leaves only the lambda, and the test goes on after
    // the call.
    const auto check = [&](TMURRepWindow_Form& w, TMURRepElemTable& t, const char* when) {
        SCOPED_TRACE(when);
        // A new chart is appended behind the table's other children, so it is the last one.
        auto* chart = dynamic_cast<TMURRepElemChart*>(t.GetChild(t.ChildCount() - 1));
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->GetCaption(), "Lines by age");
        EXPECT_EQ(chart->SeriesIn, 0);
        // The chart's pane is fetched only after the element has been selected, in the same way as
        // the helper for table panes does it.
        w.SelectElement(chart);
        auto* chartPane = dynamic_cast<TMURRepPaneChart_Frame*>(chart->Pane);
        ASSERT_TRUE(chartPane);
        const TQORChart& shown = chartPane->Chart();
        EXPECT_FALSE(shown.View3D.View3D);
        std::vector<std::string> lines;
        for (const auto& s : shown.Series) {
            auto* lineSeries = dynamic_cast<const TLineSeries*>(s.get());
            ASSERT_TRUE(lineSeries) << s->ClassName();
            EXPECT_TRUE(lineSeries->Pointer.Visible) << s->Title;
            EXPECT_TRUE(s->Marks.Visible) << s->Title;
            std::string line = s->Title + ":";
            for (const auto& p : s->Points)
                line += " " + p.Label + "=" + FloatToStr(p.Value);
            lines.push_back(line);
        }
        // Comparing the whole lists covers the number and order of the series as well as their
        // names, labels and figures.
        EXPECT_EQ(lines, expected);
    };
    check(*window, table, "made");
    const std::string file = Folder.File("new-chart.wrp");
    window->Report().SaveToFile(file);
    // A fresh report is loaded from the file on the same survey, so nothing of the chart in memory
    // can leak into the second check. Any message during loading counts as a failure.
    auto read = std::make_unique<TMURRep>(&DemoReportSurvey());
    TQORMsgList messages(100, 100);
    read->LoadFromFile(file, messages);
    EXPECT_EQ(messages.Count(), 0);
    TMURRepWindow_Form* reopened = Open(std::move(read));
    check(*reopened, TableOf(*reopened, 1), "read back");
}

TEST_F(TableCommandsTest, NewChartNeedsTwoResultsInTheSelection)
{
    TMURRepWindow_Form* window = OpenDemo();
    TMURRepElemTable& table = TableOf(*window, 1);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    const int b = table.FirstDataCol(), r = FirstResultRow(table, b);
    ASSERT_TRUE(dynamic_cast<TMURRes*>(table.GetCellObject(b + 1, r)));
    ASSERT_TRUE(dynamic_cast<TMURRes*>(table.GetCellObject(b, r + 1)));
    // The action counts results in the selection, not cells. Row r is the first with a result in
    // column b, so the rectangle from the corner down to it holds many cells but one result, and
    // adding row r + 1 gives the second. Pivot edit mode disables the action even with two
    // results.
    struct TCase {
        const char* Name;
        int Left, Top, Right, Bottom;
        bool Pivot;
        bool Enabled;
    } cases[] = {
        {"one result", b, r, b, r, false, false},
        {"two results", b, r, b + 1, r, false, true},
        {"headers and one result", 0, 0, b, r, false, false},
        {"headers and two results", 0, r, b, r + 1, false, true},
        {"two results in pivot edit mode", b, r, b + 1, r, true, false},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        Analysis(*window, 1).PivotMode = k.Pivot;
        Select(*pane.GridPane, k.Left, k.Top, k.Right, k.Bottom);
        pane.Commands->UpdateActions();
        EXPECT_EQ(pane.Commands->AddChart_Action->isEnabled(), k.Enabled);
    }
    Analysis(*window, 1).PivotMode = false;
}

// ---- base ---------------------------------------------------------------------------------

TEST_F(TableCommandsTest, BaseSwitchAddsOrDeletesTheBaseParameter)
{
    TMURRepWindow_Form* window = OpenDemo();
    TMURRepElemTable& table = TableOf(*window, 1);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    TMURParList& list = Analysis(*window, 1).ParList();
    // Looks into the list anew on each call, so it follows the deletions and additions made
    // between the checks.
    const auto hasBase = [&] { return list.IndexOfClass(TMURParDefBase::MetaClass()) >= 0; };
    pane.Commands->UpdateActions();
    ASSERT_TRUE(hasBase());
    EXPECT_TRUE(pane.Commands->BaseAction->isChecked());
    // Deleting asks first: No keeps it, Yes deletes it.
    Prompt.Answer(QORIdNo, "Would you like to delete parameter");
    // The answer must be queued before the trigger, because the question is asked while the action
    // runs. The first answer is No and has to leave the parameter in the analysis.
    pane.Commands->BaseAction->trigger();
    EXPECT_TRUE(hasBase());
    Prompt.Answer(QORIdYes, "Would you like to delete parameter");
    pane.Commands->BaseAction->trigger();
    EXPECT_FALSE(hasBase());
    // No UpdateActions call precedes this, so the command itself has to bring the check mark in
    // line with the parameter list.
    EXPECT_FALSE(pane.Commands->BaseAction->isChecked());
    // Adding runs the parameter's dialog and its placement.
    int dialogs = 0;
    SetMURObjectDialog([&](TMURPar&, const std::string&, bool, bool, TMURWiz*) {
        ++dialogs;
        return MURModalOK;
    });
    // The asker returns its answer in two ways: the chosen placement through the reference and the
    // button through the return value.
    SetMURPlacementAsker([](TMURRepElemTable&, int& choice) {
        choice = 3;
        return MURModalYesToAll;
    });
    pane.Commands->BaseAction->trigger();
    EXPECT_TRUE(hasBase());
    EXPECT_TRUE(pane.Commands->BaseAction->isChecked());
    EXPECT_EQ(Prompt.Remaining(), 0u);
}

// ---- the optimiser ------------------------------------------------------------------------

// One table with the sex question in its rows, on the survey's first record-set choice.
class TPlainWizard : public IMURRepWizard {
public:
    // Fills the parameter list completely in the constructor, so the wizard can be handed over
    // without running any steps. The question is looked up in the survey given here, so that
    // survey has to contain one named "sex".
    explicit TPlainWizard(TMURSurvey& survey) : List(&survey, true)
    {
        auto sex = std::make_unique<TMURParDefQuestions>(&survey);
        sex->Questions = {survey.Data()->FindQuestion("sex", false)};
        List.AddPar(std::move(sex));
        List.DataBasedOn = survey.DataBasedOnList().Item(0);
    }
    TMURParList& ParList() override { return List; }
    // Takes the parameter from the analysis's list and not from the wizard's own. The wizard is a
    // local object that is destroyed once the report is built, and a table referring to its
    // parameters would be left with dangling pointers.
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override
    {
        auto table = std::make_unique<TMURRepElemTable>(&analysis, analysis.Survey());
        table->Number = 1;
        table->AddRowParam(analysis.ParList().GetPar(0), false);
        analysis.AddChild(std::move(table));
    }
    TMURParList List;
};

// The optimiser's action is offered only on a survey with press data.
TEST_F(TableCommandsTest, TheOptimiserIsHiddenWithoutPressData)
{
    TTempFolder folder;
    WriteSurveyFile(folder.File("plain.wsv"), SmallSurveyData(false));
    TQORMsgList messages(100, 100);
    std::unique_ptr<TMURSurvey> plain = OpenSurvey(folder.File("plain.wsv"), messages);
    ASSERT_TRUE(plain->AfterOpen());
    // The precondition of both cases: the small survey has no press data and the demo survey does.
    // Without these checks a changed test survey could turn the comparison into an accident.
    ASSERT_EQ(plain->Press(), nullptr);
    ASSERT_NE(DemoReportSurvey().Press(), nullptr);
    const auto plainReport = [&] {
        auto report = std::make_unique<TMURRep>(plain.get());
        TPlainWizard wizard(*plain);
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&report->Root(), plain.get());
        analysis->BuildFromWizard(wizard);
        analysis->Number = 1;
        // The analysis is moved into the tree, so the local pointer is empty afterwards. The
        // returned pointer is used to attach the report's tree.
        auto* added = static_cast<TMURRepElemAnalysis*>(report->Root().AddChild(std::move(analysis)));
        added->SetTree(&report->Tree());
        return report;
    };
    const struct {
        const char* Name;
        std::function<std::unique_ptr<TMURRep>()> Report;
        bool Visible;
    } cases[] = {
        {"the demo survey", [&] { return DemoReport(); }, true},
        {"a survey without press data", plainReport, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURRepWindow_Form* window = Open(c.Report());
        TMURRepPaneTable_Frame& pane = Pane(*window, TableOf(*window, 0));
        pane.Commands->UpdateActions();
        EXPECT_EQ(pane.Commands->OptimizeAction->isVisible(), c.Visible);
        delete window; // before the survey it shows
    }
}

// A press media-plan optimisation analysis on the demo survey, built by its wizard; its
// table holds the optimisation parameter in its columns.
class TableOptimizerTest : public TableCommandsTest {
protected:
    void SetUp() override
    {
        TableCommandsTest::SetUp();
        // The reports are registered before the survey's wizards are needed. The demo survey is
        // shared by the tests, so AfterOpen runs only if its wizard list does not exist yet.
        RegisterReports();
        if (!DemoReportSurvey().WizList()) {
            ASSERT_TRUE(DemoReportSurvey().AfterOpen());
        }
    }

    // minReach < 0: no limits.
    TMURRepWindow_Form* OpenOptimisation(double minReach)
    {
        // Takes the survey's optimisation wizard, runs its steps with prepared answers and builds
        // a report with one analysis from it. A missing wizard or a refused analysis throws, so
        // callers get a usable window or a failed test. With minReach 40 the Limit cell for the
        // reach later reads ">= 40".
        TMURWiz* wizard = nullptr;
        TMURWizList& wizards = *DemoReportSurvey().WizList();
        for (int i = 0; i < wizards.Count(); ++i)
            if (&wizards.GetItem(i)->WizClass() == &TMURWizPressMediaPlanOpt::MetaClass())
                wizard = wizards.GetItem(i);
        if (!wizard)
            throw std::runtime_error("no optimisation wizard");
        wizard->DataBasedOn = DemoReportSurvey().DataBasedOnList().Item(0);
        wizard->Weight = DemoReportSurvey().WeightList()->FindByID("wpop");
        // Called for the last step's parameter. A value of -1 means no limit, so the budget is
        // left open here in all cases and only the reach follows the argument.
        const auto targets = [minReach](TMURPar& par) {
            static_cast<TMURParDefOpt&>(par).PresetMinReach = minReach;
            static_cast<TMURParDefOpt&>(par).PresetMaxBudget = -1;
        };
        // One entry per wizard step, in the order of the steps. An empty entry accepts what the
        // step proposes, and the last one carries no text but the callback that sets the presets.
        TMURScriptedWizSteps steps({{"def subpar list = w1; end;"}, {}, {"def subpar list = gaz, tyg, dom; end;"}, {}, {}, {"", targets}});
        const int outcome = steps.RunWizardSteps(*wizard, false);
        auto report = std::make_unique<TMURRep>(&DemoReportSurvey());
        if (!NewAnalysisFromWizard(*report, *wizard, outcome, 1))
            throw std::runtime_error("no optimisation analysis");
        return Open(std::move(report));
    }

    static TMURParDefOpt& Opt(TMURRepWindow_Form& window)
    {
        // The result of the search is dereferenced without a check, so this may be used only on a
        // window made by OpenOptimisation, whose analysis holds such a parameter.
        return static_cast<TMURParDefOpt&>(
            *Analysis(window, 0).ParList().FindNthOfClass(TMURParDefOpt::MetaClass(), true, 0));
    }
    // The Limit cells the user may type into, as (column, row).
    static std::vector<std::pair<int, int>> EditableLimitCells(const TMURRepElemTable& table)
    {
        // Goes column by column, so the pairs come in that order and AddMaxLimit takes the topmost
        // free cell of the leftmost column. Being editable is not enough: the cell must also
        // belong to the Limit item.
        std::vector<std::pair<int, int>> cells;
        for (int col = table.FirstDataCol(); col < table.GetVisibleColCount(); ++col)
            for (int row = table.FirstDataRow(); row < table.GetVisibleRowCount(); ++row)
                if (auto* cell = dynamic_cast<TMURRes*>(table.GetCellObject(col, row)))
                    if (cell->IsEditable() && cell->IsOptLimitItem())
                        cells.emplace_back(col, row);
        return cells;
    }
    // The limit of an editable Limit cell other than those the wizard preset becomes "max".
    static void AddMaxLimit(TMURRepWindow_Form& window, TMURRepElemTable& table)
    {
        TMURParDefOpt& opt = Opt(window);
        for (const auto& [col, row] : EditableLimitCells(table)) {
            auto* cell = static_cast<TMURRes*>(table.GetCellObject(col, row));
            // Cells that already carry a limit are left alone, so the reach constraint from the
            // wizard survives and the new "max" is added to it.
            if (opt.FindLimit(cell->ColElems(), cell->RowElems()))
                continue;
            std::string text = "max";
            if (!opt.SetLimit(text, cell->ColElems(), cell->RowElems()))
                throw std::runtime_error("max refused");
            // Stops after the first cell, so exactly one goal is added. The optimiser needs a min
            // or max in a cell the user can edit; a constraint alone does not let it start.
            return;
        }
        throw std::runtime_error("no editable Limit cell without a limit");
    }
    static int Inserts(const TMURParList& list)
    {
        // Counts by the general insertions class, which takes in the press kind that the optimiser
        // command creates.
        return list.CountOfClass(TMURParInserts::MetaClass(), false);
    }
};

TEST_F(TableOptimizerTest, WithoutMinOrMaxLimitShowsTheErrorAndChangesNothing)
{
    struct TCase {
        const char* Name;
        double MinReach; // -1: no limits
    } cases[] = {
        {"no limits", -1},
        // The cost's "min" lies in a cell the user may not edit (the survey has no prices);
        // the reach's limit is a constraint.
        {"a constraint and a min the user cannot edit", 40},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TMURRepWindow_Form* window = OpenOptimisation(k.MinReach);
        TMURRepElemTable& table = TableOf(*window, 0);
        TMURRepPaneTable_Frame& pane = Pane(*window, table);
        // Shows that there are Limit cells the user could fill in. The error expected below is
        // thus due to the missing goal and not to a table without such cells.
        ASSERT_FALSE(EditableLimitCells(table).empty());
        TMURParList& list = Analysis(*window, 0).ParList();
        const int pars = list.Count(), layers = table.LayerParams().Count();
        int dialogs = 0;
        // The generic lambda accepts whatever arguments the runner is given and only counts. A
        // count of 0 afterwards means the check came before the dialog.
        SetMUROptimizerRunner([&](auto&&...) { ++dialogs; });
        window->SetModified(false);
        Prompt.Answer(QORIdOK, "Cannot run optimizer - no min or max limit defined.");
        pane.Commands->OptimizeAction->trigger();
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(dialogs, 0);
        // The insertions parameter is normally added before the dialog opens, so a failed check
        // has to come earlier still: analysis, layers and the modified mark must be unchanged.
        EXPECT_EQ(list.Count(), pars);
        EXPECT_EQ(table.LayerParams().Count(), layers);
        EXPECT_FALSE(window->GetModified());
    }
}

TEST_F(TableOptimizerTest, AddsThePressInsertionsParameterToTheAnalysisAndLayersFirst)
{
    TMURRepWindow_Form* window = OpenOptimisation(40);
    TMURRepElemTable& table = TableOf(*window, 0);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    TMURParList& list = Analysis(*window, 0).ParList();
    AddMaxLimit(*window, table);
    ASSERT_EQ(Inserts(list), 0);
    pane.Commands->UpdateActions();
    ASSERT_TRUE(pane.Commands->OptimizeAction->isVisible());
    ASSERT_TRUE(pane.Commands->OptimizeAction->isEnabled());
    // Remembered so that the runner can check, at the moment the dialog would open, that one layer
    // header and one recalculation were added.
    const int headers = static_cast<int>(pane.LayerHeaders().size());
    const int calculations = pane.Calculations;
    TMURPar* inserts = nullptr;
    int dialogs = 0;
    std::vector<std::string> limitTexts;
    // Runs where the dialog would, and most checks sit inside it because they concern the state at
    // that moment. The limits and the cells are parallel lists: entry i of one belongs to entry i
    // of the other, which is why their sizes are asserted before the loop.
    SetMUROptimizerRunner([&](QWidget* owner, const std::vector<TMUROptElem*>& limits,
                              const std::vector<std::unique_ptr<TMURRes>>& cells, TMURParList& parList,
                              TMURRepPaneTable_Frame& from) {
        ++dialogs;
        EXPECT_EQ(owner, &pane);
        EXPECT_EQ(&from, &pane);
        EXPECT_EQ(&parList, &list);
        ASSERT_EQ(limits.size(), cells.size());
        for (std::size_t i = 0; i < limits.size(); ++i) {
            limitTexts.push_back(limits[i]->GetText());
            // A copy of the limit's own cell.
            EXPECT_EQ(Opt(*window).FindLimit(cells[i]->ColElems(), cells[i]->RowElems()), limits[i]);
            EXPECT_TRUE(cells[i]->IsOptLimitItem());
        }
        // The insertions parameter is in place before the dialog opens.
        inserts = list.FindNthOfClass(TMURParInsertsPress::MetaClass(), true, 0);
        ASSERT_NE(inserts, nullptr);
        EXPECT_GE(table.LayerParams().IndexOf(inserts), 0);
        EXPECT_EQ(static_cast<int>(pane.LayerHeaders().size()), headers + 1);
        EXPECT_EQ(pane.Calculations, calculations + 1);
    });
    pane.Commands->OptimizeAction->trigger();
    EXPECT_EQ(dialogs, 1);
    // Sorted because the order of the limits is not what is being tested. The reach constraint and
    // the added goal are expected, and ">= 40" sorts before "max" since '>' has the smaller
    // character code.
    std::sort(limitTexts.begin(), limitTexts.end());
    EXPECT_EQ(limitTexts, (std::vector<std::string>{">= 40", "max"}));
    EXPECT_EQ(Inserts(list), 1);
    // Its place: behind the parameters of its kind, or last.
    EXPECT_EQ(list.IndexOf(inserts), list.Count() - 1);
    // A second start finds it: nothing more is added.
    pane.Commands->OptimizeAction->trigger();
    // The runner's own checks ran a second time as well. They still ask for one more header and
    // one more calculation than at the beginning, so the second start neither added a layer nor
    // recalculated before the dialog.
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(Inserts(list), 1);
    EXPECT_EQ(table.LayerParams().IndexOf(inserts), table.LayerParams().Count() - 1);
}

TEST_F(TableOptimizerTest, DiscreteLimitOnAContinuousIndicatorStopsTheStart)
{
    TMURRepWindow_Form* window = OpenOptimisation(40);
    TMURRepElemTable& table = TableOf(*window, 0);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    // The goal has to be there, or the start would already fail with the message about a missing
    // min or max limit and the check for discrete limits would not be reached.
    AddMaxLimit(*window, table);
    // The reach limit becomes a list of discrete codes.
    TMURParDefOpt& opt = Opt(*window);
    TMUROptElem* reach = nullptr;
    for (int i = 0; i < opt.Criteria().Count(); ++i)
        if (opt.Criteria().GetOptElem(i)->IsConstraint())
            reach = opt.Criteria().GetOptElem(i);
    ASSERT_NE(reach, nullptr);
    // These checks make sure that the limit found belongs to a continuous press indicator, the
    // only situation in which the message is expected.
    ASSERT_NE(reach->Selector->GetPressIndicator(), nullptr);
    ASSERT_TRUE(reach->Selector->GetPressIndicator()->IsContinuous());
    // A bare "40" is read as a list with the single code 40, which is discrete, while ">= 40"
    // describes a range.
    std::string text = "40";
    auto parsed = TMUROptElem::Create(opt.Survey(), nullptr, nullptr, text);
    ASSERT_TRUE(parsed && parsed->Codes && CodeListIsDiscrete(*parsed->Codes));
    // Only the codes are moved into the existing limit. Its selector stays, so it still refers to
    // the same cell and indicator and just the form of the condition has changed.
    reach->Codes = std::move(parsed->Codes);
    int dialogs = 0;
    SetMUROptimizerRunner([&](auto&&...) { ++dialogs; });
    Prompt.Answer(QORIdOK, "Discrete limits are invalid for continuous indicators.");
    pane.Commands->OptimizeAction->trigger();
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_EQ(dialogs, 0);
}

TEST_F(TableOptimizerTest, OptimiserStateFollowsTheParameterAndItsLayerItem)
{
    TMURRepWindow_Form* window = OpenOptimisation(40);
    TMURRepElemTable& table = TableOf(*window, 0);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    TMURParDefOpt& opt = Opt(*window);
    TMURTableCommands& cmd = *pane.Commands;
    ASSERT_GE(table.ColParams().IndexOf(&opt), 0);
    cmd.UpdateActions();
    EXPECT_TRUE(cmd.OptimizeAction->isVisible());
    EXPECT_TRUE(cmd.OptimizeAction->isEnabled());
    Analysis(*window, 0).PivotMode = true;
    cmd.UpdateActions();
    EXPECT_FALSE(cmd.OptimizeAction->isEnabled());
    Analysis(*window, 0).PivotMode = false;
    // In the layers: enabled exactly on the Limit item.
    table.ColParams().Remove(&opt);
    // The layers take a reference only; the parameter still belongs to the analysis, which is why
    // it can be removed from the columns first without being lost.
    table.LayerParams().AddRef(&opt);
    // In the layers only one item is shown at a time. Item 1 is the Limit item, so selecting item
    // 0 has to switch the action off although the parameter is in the table.
    for (const int item : {0, 1}) {
        table.Selections().SetSelected(opt, item);
        cmd.UpdateActions();
        EXPECT_EQ(cmd.OptimizeAction->isEnabled(), item == 1) << item;
    }
    // Out of the table.
    table.LayerParams().Remove(&opt);
    cmd.UpdateActions();
    EXPECT_FALSE(cmd.OptimizeAction->isEnabled());
}

// The plan the insertions parameter was created with goes when the optimiser added plans;
// the layer's selection keeps showing the same plan.
TEST_F(TableOptimizerTest, CreatedInsertionsParameterDropsItsFirstPlanAfterPlansWereAdded)
{
    struct TCase {
        const char* Name;
        int Added; // plans the optimiser adds
    } cases[] = {
        {"none added", 0},
        {"two added", 2},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TMURRepWindow_Form* window = OpenOptimisation(40);
        TMURRepElemTable& table = TableOf(*window, 0);
        TMURRepPaneTable_Frame& pane = Pane(*window, table);
        AddMaxLimit(*window, table);
        TMURParList& list = Analysis(*window, 0).ParList();
        TMURParInserts* inserts = nullptr;
        int before = 0;
        // Plays the optimiser: it appends copies of the first plan to the new insertions parameter
        // and selects the last plan. A failed ASSERT in here leaves only the runner, so the
        // pointer is checked again after the trigger.
        SetMUROptimizerRunner([&](auto&&...) {
            inserts = static_cast<TMURParInserts*>(list.FindNthOfClass(TMURParInserts::MetaClass(), false, 0));
            ASSERT_NE(inserts, nullptr);
            before = inserts->SubPars().Count();
            ASSERT_EQ(before, 1);
            for (int i = 0; i < k.Added; ++i)
                inserts->SubPars().Add(inserts->SubPars().GetSubPar(0)->CreateCopy());
            table.Selections().SetSelected(*inserts, before + k.Added - 1);
            ASSERT_EQ(table.Selections().GetSelected(*inserts), before + k.Added - 1);
        });
        pane.Commands->OptimizeAction->trigger();
        ASSERT_NE(inserts, nullptr);
        const int plans = before + k.Added;
        // The first plan goes only if others were added. With none added there is 1 plan, it is
        // kept, and item 0 stays selected. With two added there are 3 plans and item 2 is
        // selected; dropping the first leaves 2, and the same plan is now item 1, which is kept -
        // 1.
        const int kept = plans > 1 ? plans - 1 : plans;
        EXPECT_EQ(inserts->SubPars().Count(), kept);
        EXPECT_EQ(table.Selections().GetSelected(*inserts), kept - 1);
    }
}

// Without a runner of its own the command opens the optimiser dialog on the criteria.
TEST_F(TableOptimizerTest, OpensTheOptimiserDialog)
{
    TMURRepWindow_Form* window = OpenOptimisation(40);
    TMURRepElemTable& table = TableOf(*window, 0);
    TMURRepPaneTable_Frame& pane = Pane(*window, table);
    AddMaxLimit(*window, table);
    QPointer<QWidget> shown;
    // No runner is installed in this test, so the command has to open its own modal dialog. The
    // script rejects it, since the trigger would otherwise not return, and checks that the table's
    // pane is its parent.
    TModalScript dialogs({[&](QWidget* dialog) {
        shown = dialog;
        EXPECT_EQ(dialog->parentWidget(), &pane);
        qobject_cast<QDialog*>(dialog)->reject();
    }});
    pane.Commands->OptimizeAction->trigger();
    EXPECT_TRUE(dialogs.Done());
}

// The press indicators of the optimisation analysis edited (the object dialog writes an edited
// copy back) or deleted: the cells of every table showing them were made from their old
// content, so no pane may show those cells again. The current table is shown anew and the
// other tables get their panes on recalculation; all are built from what is left.
TEST_F(TableOptimizerTest, EditingOrDeletingTheIndicatorsBuildsEveryTableAnew)
{
    const struct {
        const char* Name;
        bool Delete;
    } cases[] = {{"the first indicator taken out", false}, {"the parameter deleted", true}};
    // Joins the text of all visible cells, headers included, so that one search tells whether a
    // caption still appears anywhere in the table.
    const auto texts = [](const TMURRepElemTable& table) {
        std::string all;
        for (int row = 0; row < table.GetVisibleRowCount(); ++row)
            for (int col = 0; col < table.GetVisibleColCount(); ++col)
                all += table.GetCellText(col, row) + "|";
        return all;
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        TMURRepWindow_Form* window = OpenOptimisation(40);
        TMURRepElemAnalysis& analysis = Analysis(*window, 0);
        TMURRepElemTable& table = TableOf(*window, 0);
        TMURRepPaneTable_Frame& pane = Pane(*window, table);
        // At least two tables are needed, because the test is also about those that are not on the
        // screen when the parameter changes. The next check makes sure that the text searched for
        // later is there to begin with.
        ASSERT_GT(analysis.ChildCount(), 1);
        ASSERT_NE(texts(table).find("Number of insertions"), std::string::npos);
        TMURPar* inds = analysis.ParList().FindNthOfClass(TMURParPressInds::MetaClass(), false, 0);
        ASSERT_NE(inds, nullptr);
        if (k.Delete) {
            pane.DeletePar(*inds, false);
            ASSERT_EQ(analysis.ParList().FindNthOfClass(TMURParPressInds::MetaClass(), false, 0), nullptr);
        } else {
            // Imitates the object dialog: it works on a copy and writes the content back into the
            // same parameter object. The parameter's address therefore stays the same while its
            // parts are replaced, and cells made from the old parts must not be used again.
            SetMURObjectDialog([](TMURPar& par, const std::string&, bool, bool, TMURWiz*) {
                const std::unique_ptr<TQORObject> copy = par.CreateCopy();
                TMURSubPar& selection = *static_cast<TMURParMulti&>(*copy).SubPars().GetSubPar(0);
                selection.Elems().Delete(0); // the number of insertions
                par.AssignContent(static_cast<const TMURPar&>(*copy));
                return MURModalOK;
            });
            pane.EditPar(*inds);
            // The reach limit stays with its cell.
            EXPECT_NE(texts(table).find(">= 40"), std::string::npos);
        }
        for (int i = 0; i < analysis.ChildCount(); ++i) {
            const auto& each = static_cast<const TMURRepElemTable&>(*analysis.GetChild(i));
            SCOPED_TRACE(each.GetCaption());
            // Guards the search below. A table that had lost its results would not contain the old
            // caption either, and would pass without having been built anew.
            bool cells = false;
            for (int col = each.FirstDataCol(); col < each.GetVisibleColCount(); ++col)
                for (int row = each.FirstDataRow(); row < each.GetVisibleRowCount(); ++row)
                    cells = cells || dynamic_cast<TMURRes*>(each.GetCellObject(col, row));
            EXPECT_TRUE(cells);
            EXPECT_EQ(texts(each).find("Number of insertions"), std::string::npos);
        }
        EXPECT_EQ(Prompt.Remaining(), 0u);
    }
}

} // namespace
