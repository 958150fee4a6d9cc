// The whole program on the demo survey as a user goes through it: started with the survey on
// the command line, a cross-tab made with Ctrl+N through the step dialogs' own panes and saved
// with Ctrl+S; started again, the survey reopening by itself and the report reopened from the
// report recents showing the same cells without computing, then exported to a workbook that
// reads back as the grid shows it.
#include "main_form_fixture.h"
#include "wiz_step_script.h"

#include "framework/dialogs.h"
#include "framework/gui/form.h"
#include "framework/gui/master_detail.h"
#include "framework/prompt.h"
#include "framework/workbook_reader.h"
#include "panes/object_dialogs.h"
#include "panes/pane_frames.h"
#include "reports/demo_pass.h"
#include "reports/rep_elems.h"
#include "reports/rep_table.h"
#include "reports/rep_table_output.h"
#include "results/res_cell.h"
#include "shell/manager/survey_manager.h"
#include "shell/report/table_model.h"
#include "shell/report/table_pane.h"
#include "support/shown_number.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace wiz_steps;

// The questions step of the dialog's title qualifier: the question added from the survey's tree.
TModalStep ChooseQuestion(const char* qualifier, const QString& question)
{
    // The lambda copies its captures because it runs later, when the dialog is up. The qualifier
    // is copied only as a pointer, so it must outlive the script; string literals do. Two steps of
    // the same wizard use this pane name, and the title check is what tells the columns step from
    // the rows step.
    return Step("TMURParPaneQuestionsPane", [=](QWidget* d) {
        EXPECT_TRUE(d->windowTitle().contains(qualifier)) << d->windowTitle().toStdString();
        auto* all = Named<QTreeWidget>(d, "AllQuestionsTreeView");
        auto* selected = Named<QTreeWidget>(d, "SelQuestionsTreeView");
        ASSERT_TRUE(all && selected);
        // Focus goes to the tree and pending events are delivered before the selection is touched,
        // so that whatever reacts to the focus change has run and cannot disturb the selection
        // made below.
        all->setFocus();
        QApplication::processEvents();
        all->clearSelection();
        QTreeWidgetItem* node = Node(all, question);
        // A fatal assertion here leaves only this lambda, not the test. The test notices an
        // abandoned step through later checks, such as the count of cells.
        ASSERT_NE(node, nullptr);
        all->setCurrentItem(node);
        node->setSelected(true);
        // The idle pass comes between selecting and clicking, so that anything updated at idle
        // time sees the new selection before the button is pressed.
        TQORIdleHub::Get().RunIdle();
        Click(d, "AddDel_Button");
        // The comparison is with the whole list, so a question that was already selected before
        // this step would fail it just as a missing one would.
        EXPECT_EQ(Captions(selected), std::vector<std::string>{question.toStdString()});
    });
}

// The waves step choosing the one wave named.
TModalStep ChooseWave(const QString& wave)
{
    return Step("TMURParPaneWaves_Pane", [=](QWidget* d) {
        auto* chosen = Named<QRadioButton>(d, "Sel_RadioButton");
        auto* list = Named<QTreeWidget>(d, "List_ListView");
        ASSERT_TRUE(chosen && list);
        // The radio button is clicked before the list is used, since the step is to work on a
        // chosen wave; picking a row alone would not switch the mode.
        chosen->click();
        list->setFocus();
        QApplication::processEvents();
        list->clearSelection();
        QTreeWidgetItem* node = Node(list, wave);
        ASSERT_NE(node, nullptr);
        list->setCurrentItem(node);
        node->setSelected(true);
        TQORIdleHub::Get().RunIdle();
        Click(d, "AddDel_Button");
    });
}

// The statistics step keeping only the statistic named.
TModalStep KeepOnlyStatistic(const QString& statistic)
{
    return Step("TMURParPanelStatsSimple_Frame", [=](QWidget* d) {
        auto* chosen = Named<QTreeWidget>(d, "SelStatsListView");
        ASSERT_NE(chosen, nullptr);
        chosen->setFocus();
        QApplication::processEvents();
        chosen->clearSelection();
        // The selection is inverted: the rows to be removed are selected and the named one is left
        // out. With "Row percent" as the argument, the other statistics are selected, the button
        // moves them out, and the check below expects that single caption to remain.
        for (int i = 0; i < chosen->topLevelItemCount(); ++i)
            chosen->topLevelItem(i)->setSelected(chosen->topLevelItem(i)->text(0) != statistic);
        TQORIdleHub::Get().RunIdle();
        Click(d, "AddDel_Button");
        EXPECT_EQ(Captions(chosen), std::vector<std::string>{statistic.toStdString()});
    });
}

std::vector<TMURRepElemTable*> Tables(const TMURRep& report)
{
    // The walk covers exactly two levels, the root's children and their children, in tree order.
    // Elements of other types are skipped by the cast, and a table nested deeper would not be
    // found. The pointers refer into the report, so they must not be used after it is gone.
    std::vector<TMURRepElemTable*> tables;
    for (int a = 0; a < report.Root().ChildCount(); ++a) {
        const TMURRepElem& analysis = *report.Root().GetChild(a);
        for (int t = 0; t < analysis.ChildCount(); ++t)
            if (auto* table = dynamic_cast<TMURRepElemTable*>(analysis.GetChild(t)))
                tables.push_back(table);
    }
    return tables;
}

// "value|text" of every stored cell of every table of the report.
std::string TableCells(const TMURRep& report)
{
    // Cells are written row by row, though StoredCell takes the column first. The string serves
    // only for comparison between two runs, so nothing ever parses it and the separators need no
    // escaping.
    std::string out;
    for (const TMURRepElemTable* table : Tables(report))
        for (int row = 0; row < table->GetRowCount(); ++row)
            for (int col = 0; col < table->GetColCount(); ++col)
                out += std::to_string(table->StoredCell(col, row).Value) + "|" +
                       table->StoredCell(col, row).Text + ";";
    return out;
}

// The page captions of the survey manager in tree order, each sub-page behind ">" per level.
std::string ManagerPages(const TMURAppForm& main)
{
    auto* manager = dynamic_cast<TMURSurveyManagerForm*>(main.ProjectManager());
    if (!manager)
        return "(no manager)";
    // The marker text returned above makes a missing manager show up as a readable mismatch in the
    // caller's comparison.
    std::string text;
    for (QTreeWidgetItemIterator it(manager->Master->TOCTreeView); *it; ++it) {
        // One ">" is added per ancestor: a top-level page has none, while "About" under "Survey
        // information" comes out as ">About;".
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            text += ">";
        text += (*it)->text(0).toStdString() + ";";
    }
    return text;
}

using EndToEndTest = TMainFormTest;

// Two runs of the program follow one another. Results cross from one to the other, and to the
// checks after them, only as plain strings, numbers and vectors declared outside the lambdas, so
// no check depends on a window or report of a run that has ended.
TEST_F(EndToEndTest, ACrossTabMadeSavedReopenedAndExportedKeepsItsFigures)
{
    const fs::path report = Root_ / "report.wrp";
    const fs::path workbook = Root_ / "report.xlsx";
    // One scripted file dialog serves both runs. Each run queues a single save path, the report
    // first and the workbook later, and the final check that none remain shows that both were
    // asked for.
    TQORScriptedFileDialog dialogs;
    TQORScopedFileDialogService dialogsInstalled(dialogs);
    dialogs.Choose(TQORFileDialogRequest::Save, {report.string()});
    std::string made, title, pages;
    int checked = 0;
    {
        // The inner block limits the first run's prompt to that run, so it is uninstalled before
        // the second run installs its own.
        SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
        TQORScriptedPrompt prompt;
        TQORScopedPrompt installed(prompt);
        prompt.Answer(QORIdNo, ".wsv");
        Run(
            [&](TMURAppForm& main) {
                title = main.windowTitle().toStdString();
                pages = ManagerPages(main);
                // The script must exist before the action is triggered, because the dialogs are
                // worked through inside trigger() and Done() is checked as soon as it returns. The
                // steps stand in the order the wizard shows its panes; the groups pane is passed
                // without an action of its own.
                TModalScript steps({
                    ChooseWizard("General analyses", "Cross-tabs", "Respondents",
                                 "Population weight"),
                    ChooseWave("Wave 1 (Jan-Jun 2024)"),
                    Step("TMURParPaneGroups_Pane"),
                    ChooseQuestion("in columns", "Education"),
                    ChooseQuestion("in rows", "Region"),
                    KeepOnlyStatistic("Row percent"),
                    Finish(),
                });
                // The action is looked up by its key sequence, so the test also fails if Ctrl+N is
                // no longer bound to anything.
                QAction* ctrlN = nullptr;
                for (QAction* action : main.findChildren<QAction*>())
                    if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_N))
                        ctrlN = action;
                ASSERT_NE(ctrlN, nullptr);
                ctrlN->trigger();
                EXPECT_TRUE(steps.Done());
                auto* window = qobject_cast<TMURRepWindow_Form*>(main.ActiveChild());
                ASSERT_NE(window, nullptr);
                const std::vector<TMURRepElemTable*> tables = Tables(window->Report());
                ASSERT_EQ(tables.size(), 1u);
                const TMURRepElemTable& t = *tables.front();
                EXPECT_TRUE(t.Calculated);

                // Every cell against a direct weighted pass over the decoded columns of the
                // first wave: the row percents of education in each region, the margin column
                // the region's base.
                TDemoColumns d(*main.Survey());
                // The filter keeps respondents of wave 1 only, matching the wave picked in the
                // wizard. It holds the decoded columns by reference, so they must outlive the
                // expected table.
                TExpectedTable e{d, [&d](std::size_t i) { return d.Wave[i] == 1; }, {}, {}, {}};
                const char* regions[] = {"North", "South", "East", "West", "Centre"};
                // Codes count from 1 and the array from 0: code 1 is "North" and code 5 is
                // "Centre". The labels must equal those shown in the table, as they are the keys
                // of the expected rows.
                for (int k = 1; k <= 5; ++k)
                    e.Rows[regions[k - 1]] = d.Code("region", k);
                // The total row gets an empty entry, so no region code restricts it.
                e.Rows["Total"] = {};
                const char* educ[] = {"primary", "vocational", "secondary", "higher"};
                for (int k = 1; k <= 4; ++k)
                    e.Cols[educ[k - 1]] = d.Code("educ", k);
                e.Cols[""] = {}; // the margin column under its merged "N =" label
                // The column label alone decides what a cell should hold: "North" by "primary" is
                // a row percent, while "North" by the empty label is the row's base.
                e.Show = [](const std::string&, const std::string& col) {
                    return col.empty() ? TShow::RowN : TShow::PctRow;
                };
                checked = e.Check(t);
                // The cells are taken down before saving, as the reference for the reopened
                // report.
                made = TableCells(window->Report());

                // The idle pass lets the state of the actions catch up with the new report, since
                // the search below accepts only an enabled Ctrl+S action.
                TQORIdleHub::Get().RunIdle();
                QAction* ctrlS = nullptr;
                for (QAction* action : main.findChildren<QAction*>())
                    if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_S) &&
                        action->isEnabled())
                        ctrlS = action;
                ASSERT_NE(ctrlS, nullptr);
                ctrlS->trigger();
                EXPECT_FALSE(window->GetModified());
                // The next start opens the last survey by itself.
                main.ProjectPrefs().AutoOpen = 1;
            },
            true);
        EXPECT_EQ(prompt.Remaining(), 0u);
        FreeApp();
    }
    EXPECT_NE(title.find(" - Demo survey 2024"), std::string::npos) << title;
    EXPECT_EQ(pages, "Reports;Data;Survey information;>About;User definitions;Price lists;");
    // Five regions and the total make 6 rows; four education levels and the margin make 5 columns,
    // so 30 cells must have been compared. A lower count would mean that part of the table went
    // unchecked.
    EXPECT_EQ(checked, 6 * 5);
    ASSERT_TRUE(fs::exists(report));
    ASSERT_FALSE(made.empty());

    // The next start: no command line, the last survey opens by itself ("AutoOpen" 1).
    SetCommandLineArgs(std::vector<std::string>{});
    dialogs.Choose(TQORFileDialogRequest::Save, {workbook.string()});
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, "Open output file");
    std::string shown;
    // It starts as true so that a run that stops before reaching the tables fails the check at the
    // end instead of passing by default.
    bool computed = true;
    std::vector<std::vector<QString>> grid;
    // The kinds run parallel to the grid, with the same row and column indexes, because the shown
    // text alone does not tell a base from a percent or a label.
    enum class TCellKind { Label, Base, Percent };
    std::vector<std::vector<TCellKind>> kinds;
    Run(
        [&](TMURAppForm& main) {
            EXPECT_EQ(main.ProjectState(), QORProject_Open);
            EXPECT_EQ(main.ProjectFileName(), Demo_.string());
            // The signal stands in for the user opening the menu, and the recents entries are read
            // only after it.
            emit main.ReportMenu->aboutToShow();
            QAction* entry = nullptr;
            for (QAction* item : main.ReportRecentsMenu->actions())
                if (item->text().contains("report.wrp"))
                    entry = item;
            ASSERT_NE(entry, nullptr);
            entry->trigger();
            auto* window = qobject_cast<TMURRepWindow_Form*>(main.ActiveChild());
            ASSERT_NE(window, nullptr);
            shown = TableCells(window->Report());
            // From here one table without loaded values is enough to turn the flag back to true.
            computed = false;
            const std::vector<TMURRepElemTable*> tables = Tables(window->Report());
            ASSERT_EQ(tables.size(), 1u);
            for (const TMURRepElemTable* table : tables)
                computed = computed || !table->ValuesLoaded;

            // The grid as the table pane shows it.
            window->SelectElement(tables.front());
            TQORIdleHub::Get().RunIdle();
            auto* pane = window->findChild<TMURTableGridPane*>();
            ASSERT_NE(pane, nullptr);
            const TMURTableModel& model = pane->Model();
            // The model is addressed by row and column, GetCellObject by column and row. A cell
            // whose object is not a result counts as a label, and so does one with no object, as
            // the cast then gives null.
            for (int r = 0; r < model.rowCount(); ++r) {
                grid.emplace_back();
                kinds.emplace_back();
                for (int c = 0; c < model.columnCount(); ++c) {
                    grid.back().push_back(model.data(model.index(r, c)).toString());
                    auto* res = dynamic_cast<TMURRes*>(tables.front()->GetCellObject(c, r));
                    kinds.back().push_back(!res               ? TCellKind::Label
                                           : res->ShowsBase() ? TCellKind::Base
                                                              : TCellKind::Percent);
                }
            }

            TModalScript exporting({[](QWidget* d) {
                ASSERT_EQ(d->objectName(), "MURExportDialogForm");
                auto* kind = Named<QToolButton>(d, "ExportToXLSToolButton");
                ASSERT_NE(kind, nullptr);
                // The button is clicked only when it is not yet checked, since a click on a
                // checked one could switch it off.
                if (!kind->isChecked())
                    kind->click();
                // The file is picked before the dialog is accepted; this click takes the workbook
                // path queued above.
                Click(d, "ExportGetFileButton");
                Click(d, "AcceptButton");
            }});
            auto* exportAction = window->findChild<QAction*>("FileExportAction");
            ASSERT_NE(exportAction, nullptr);
            exportAction->trigger();
            EXPECT_TRUE(exporting.Done());
        },
        true);
    EXPECT_EQ(shown, made);
    EXPECT_FALSE(computed);
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_EQ(dialogs.Remaining(), 0u);

    // The table's worksheet: the caption in A1, a blank row, then the grid's cells; a figure
    // is a number that shows as the grid's text (a percent as a fraction of one).
    TQORWorkbookReader reader(workbook.string());
    // Sheets are numbered from 1, so 0 can mean that the name was not found.
    int sheet = 0;
    for (int s = 1; s <= reader.SheetCount(); ++s)
        if (reader.SheetName(s) == "A1_Table1")
            sheet = s;
    ASSERT_GT(sheet, 0);
    ASSERT_FALSE(grid.empty());
    int numbers = 0;
    // Row 0 and column 0 of the grid are left out of the comparison.
    for (std::size_t r = 1; r < grid.size(); ++r)
        for (std::size_t c = 1; c < grid[r].size(); ++c) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            // Grid row 1 is worksheet row 3, after the caption and the blank row, and grid column
            // 1 is column A; so grid cell (1, 1) is read from A3.
            const TQORCellValue& cell = reader.GetCell(sheet, int(c), int(r) + 2);
            const std::string text = MURFieldText(grid[r][c].toStdString());
            if (text.empty()) {
                EXPECT_EQ(cell.Kind, TQORCellValue::TKind::Empty) << cell.Text;
            } else if (kinds[r][c] != TCellKind::Label) {
                ASSERT_EQ(cell.Kind, TQORCellValue::TKind::Number) << text;
                // A base must match exactly. A percent is stored unrounded as a fraction, so it
                // may differ from the shown text by half of the last decimal: 0.2347 becomes
                // 23.47, which is within 0.05 of a shown 23.5. The extra 1e-9 absorbs
                // floating-point error at the boundary.
                if (kinds[r][c] == TCellKind::Base)
                    EXPECT_EQ(cell.Number, ShownNumber(text));
                else
                    EXPECT_NEAR(cell.Number * 100, ShownNumber(text), 0.05 + 1e-9);
                ++numbers;
            } else {
                EXPECT_EQ(cell.Kind, TQORCellValue::TKind::Text);
                EXPECT_EQ(cell.Text, text);
            }
        }
    // The count guards the loop itself: a figure that was blank or taken for a label would not be
    // counted, and the total would fall short of 30.
    EXPECT_EQ(numbers, 6 * 5);
}

} // namespace
