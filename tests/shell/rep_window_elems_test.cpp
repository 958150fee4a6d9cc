// Elements of the report window taken away, copied or moved while panes of them, of their
// children or of other elements are made and shown: the window then walks all its elements,
// saves, and closes without touching a freed pane or element.
#include "rep_window_fixture.h"

#include "framework/gui/grid.h"
#include "reports/gui/copy_move_dialog.h"
#include "results/res_cell.h"
#include "shell/report/table_pane.h"
#include "shell/report/chart_pane.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QTest>
#include <QTreeWidget>

namespace {

TMURRepElem* At(TMURRep& report, const std::vector<int>& path)
{
    TMURRepElem* elem = &report.Root();
    for (int i : path)
        elem = elem->GetChild(i);
    return elem;
}

class RepWindowElemsTest : public RepWindowTest {
protected:
    // Every element shown in turn, the window idle after each, so that every pane is made.
    void WalkAll(TMURRepWindow_Form& window)
    {
        for (TMURRepElem* elem : window.CollectElements(false)) {
            window.SelectElement(elem);
            QApplication::processEvents();
            TQORIdleHub::Get().RunIdle();
        }
    }

    // The window switched to the other language and back, printed, saved, its file read back,
    // and closed.
    void SaveAndClose(TMURRepWindow_Form* window, const std::string& expected)
    {
        {
            ScopedLanguage polish("plk");
            window->LanguageChanged();
        }
        window->LanguageChanged();
        if (!expected.empty()) {
            QPrinter printer;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(Folder.File("print" + std::to_string(Saved_) + ".pdf")));
            EXPECT_TRUE(window->PrintToPrinter(printer, false));
        }
        const std::string file = Folder.File("after" + std::to_string(++Saved_) + ".wrp");
        window->SaveToFile(file);
        TMURRep read(&DemoReportSurvey());
        TQORMsgList messages(100, 100);
        read.LoadFromFile(file, messages);
        EXPECT_EQ(messages.Count(), 0);
        EXPECT_EQ(Model(read.Root()), expected);
        window->SetModified(false);
        EXPECT_TRUE(window->CloseWindow());
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
    }

    int Saved_ = 0;
};

// Which element is shown, whether all panes were made before, what is selected for the
// deletion, and what is left.
TEST_F(RepWindowElemsTest, DeletingElementsWhosePanesAreMadeOrShown)
{
    const struct {
        const char* Name;
        bool WalkFirst;
        std::vector<std::vector<int>> Shown; // shown in this order before the deletion
        std::vector<std::vector<int>> Deleted; // selected, the first current
        bool ByKey;
        const char* Left;
        bool CurrentStays = false; // the last shown element stays current, unselected
    } cases[] = {
        {"the shown chart", false, {{0, 0, 0}}, {{0, 0, 0}}, false, "Analysis 1[Table 1,Table 2],Analysis 2[Table 1]"},
        {"the shown table with its chart", false, {{0, 0}}, {{0, 0}}, false, "Analysis 1[Table 2],Analysis 2[Table 1]"},
        {"a table whose chart was shown", false, {{0, 0, 0}}, {{0, 0}}, false,
         "Analysis 1[Table 2],Analysis 2[Table 1]"},
        {"an analysis whose chart was shown", false, {{0, 0, 0}}, {{0}}, false, "Analysis 2[Table 1]"},
        {"an analysis after all panes", true, {{0, 0, 0}}, {{0}}, true, "Analysis 2[Table 1]"},
        {"a table after all panes", true, {{0, 1}}, {{0, 0}}, true, "Analysis 1[Table 2],Analysis 2[Table 1]"},
        {"the only table of an analysis", true, {{0, 0, 0}}, {{1, 0}}, true, "Analysis 1[Table 1[Chart 1],Table 2]"},
        {"a chart and its table together", true, {{0, 0, 0}}, {{0, 0, 0}, {0, 0}}, false,
         "Analysis 1[Table 2],Analysis 2[Table 1]"},
        {"a chart and its analysis together", true, {{0, 0}}, {{0, 0, 0}, {0}}, false, "Analysis 2[Table 1]"},
        {"everything", true, {{0, 0, 0}}, {{0}, {0, 0}, {0, 0, 0}, {0, 1}, {1}, {1, 0}}, false, ""},
        {"the other analysis while a chart is shown", true, {{0, 0, 0}}, {{1}}, true,
         "Analysis 1[Table 1[Chart 1],Table 2]"},
        {"the table of the current chart", true, {{0, 0, 0}}, {{0, 0}}, false,
         "Analysis 1[Table 2],Analysis 2[Table 1]", true},
        {"the analysis of the current chart", false, {{0, 0, 0}}, {{0}}, true, "Analysis 2[Table 1]", true},
        {"the analysis of the current table, by key", true, {{1, 0}}, {{1}}, true,
         "Analysis 1[Table 1[Chart 1],Table 2]", true},
        {"the chart and the analysis of the current table", true, {{0, 1}}, {{0, 0, 0}, {0}}, false,
         "Analysis 2[Table 1]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* w = Open(DemoReport());
        if (c.WalkFirst)
            WalkAll(*w);
        for (const auto& path : c.Shown) {
            w->SelectElement(At(w->Report(), path));
            QApplication::processEvents();
            TQORIdleHub::Get().RunIdle();
        }
        std::vector<TMURRepElem*> selected;
        for (const auto& path : c.Deleted)
            selected.push_back(At(w->Report(), path));
        if (c.CurrentStays) {
            w->TOC_TreeView->clearSelection();
            for (TMURRepElem* e : selected)
                w->FindNode(e)->setSelected(true);
        } else {
            SelectNodes(*w, selected);
        }
        Prompt.Answer(QORIdYes, "Delete");
        if (c.ByKey) {
            w->TOC_TreeView->setFocus();
            QTest::keyClick(w->TOC_TreeView, Qt::Key_Delete);
        } else {
            w->RepElemDel_Action->trigger();
        }
        EXPECT_EQ(Prompt.Remaining(), 0u);
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        EXPECT_EQ(Model(w->Report().Root()), c.Left);
        WalkAll(*w);
        SaveAndClose(w, c.Left);
    }
}

// Copies and moves within the window while the chart or its table is shown, then the
// original taken away and the copies shown.
TEST_F(RepWindowElemsTest, CopiesAndMovesWhilePanesAreShown)
{
    auto* w = Open(DemoReport());
    w->SelectElement(At(w->Report(), {0, 0, 0}));
    w->RepElemCopy_Action->trigger(); // the chart
    w->SelectElement(At(w->Report(), {0, 0}));
    w->RepElemCopy_Action->trigger(); // the table with both charts
    EXPECT_EQ(Model(w->Report().Root()),
              "Analysis 1[Table 1[Chart 1,Chart 1],Table 2,Table 1[Chart 1,Chart 1]],Analysis 2[Table 1]");
    WalkAll(*w);
    w->SelectElement(At(w->Report(), {0, 0, 1}));
    w->RepElem_MoveUp_Action->trigger();
    w->SelectElement(At(w->Report(), {0, 0}));
    w->RepElem_MoveDown_Action->trigger();
    EXPECT_EQ(Model(w->Report().Root()),
              "Analysis 1[Table 2,Table 1[Chart 1,Chart 1],Table 1[Chart 1,Chart 1]],Analysis 2[Table 1]");
    w->SelectElement(At(w->Report(), {0, 1, 0}));
    Prompt.Answer(QORIdYes, "Delete");
    SelectNodes(*w, {At(w->Report(), {0, 1})});
    w->RepElemDel_Action->trigger();
    EXPECT_EQ(Model(w->Report().Root()), "Analysis 1[Table 2,Table 1[Chart 1,Chart 1]],Analysis 2[Table 1]");
    WalkAll(*w);

    // The analysis moved to the end within the window, its chart shown.
    auto previous = TMURRepWindow_Form::SetCopyMoveDialogRunner([](TMURCopyMoveDialog_Form& dialog) {
        dialog.Analysis_ListBox->setCurrentRow(dialog.Analysis_ListBox->count() - 1);
        dialog.Copy_CheckBox->setChecked(false);
        return true;
    });
    w->SelectElement(At(w->Report(), {0, 1, 0}));
    w->SelectElement(At(w->Report(), {0}));
    w->RepElemCopy_Action->trigger();
    TMURRepWindow_Form::SetCopyMoveDialogRunner(previous);
    EXPECT_EQ(Model(w->Report().Root()), "Analysis 2[Table 1],Analysis 1[Table 2,Table 1[Chart 1,Chart 1]]");
    WalkAll(*w);
    SaveAndClose(w, "Analysis 2[Table 1],Analysis 1[Table 2,Table 1[Chart 1,Chart 1]]");
}

// An analysis moved into a second window while the panes of its elements are made, the chart
// shown: the source shows what is left, the target the moved analysis; both save and close.
TEST_F(RepWindowElemsTest, AnAnalysisMovedAwayWithItsPanes)
{
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        auto* source = Open(DemoReport());
        auto target = std::make_unique<TMURRep>(&DemoReportSurvey());
        AddTestAnalysis(*target, 2, 1, false);
        const std::string name = std::string("target_") + (copy ? "copy" : "move");
        auto* second = Open(std::move(target), Folder.File(name + ".wrp"));
        WalkAll(*source);
        WalkAll(*second);
        source->SelectElement(At(source->Report(), {0, 0, 0}));
        source->SelectElement(At(source->Report(), {0}));
        auto previous = TMURRepWindow_Form::SetCopyMoveDialogRunner([&](TMURCopyMoveDialog_Form& dialog) {
            dialog.Report_ComboBox->setCurrentIndex(dialog.Report_ComboBox->findText(QString::fromStdString(name), Qt::MatchContains));
            dialog.Analysis_ListBox->setCurrentRow(0);
            dialog.Copy_CheckBox->setChecked(copy);
            return true;
        });
        source->RepElemCopy_Action->trigger();
        TMURRepWindow_Form::SetCopyMoveDialogRunner(previous);
        const std::string left = copy ? "Analysis 1[Table 1[Chart 1],Table 2],Analysis 2[Table 1]" : "Analysis 2[Table 1]";
        EXPECT_EQ(Model(source->Report().Root()), left);
        EXPECT_EQ(Model(second->Report().Root()), "Analysis 1[Table 1[Chart 1],Table 2],Analysis 2[Table 1]");
        WalkAll(*source);
        WalkAll(*second);
        SaveAndClose(source, left);
        SaveAndClose(second, "Analysis 1[Table 1[Chart 1],Table 2],Analysis 2[Table 1]");
    }
}

// A table taken away in the pivot edit mode of its pane, and an analysis taken away while the
// mode is on in one of its tables.
TEST_F(RepWindowElemsTest, DeletingInThePivotEditMode)
{
    for (const std::vector<int>& deleted : {std::vector<int>{0, 0}, std::vector<int>{0}, std::vector<int>{0, 0, 0}}) {
        SCOPED_TRACE(deleted.size());
        auto* w = Open(DemoReport());
        WalkAll(*w);
        auto* table = static_cast<TMURRepElemTable*>(At(w->Report(), {0, 0}));
        w->SelectElement(table);
        auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table->Pane);
        ASSERT_NE(pane, nullptr);
        pane->ToolBox_ToolButtonClick();
        ASSERT_TRUE(pane->InPivotMode());
        SelectNodes(*w, {At(w->Report(), deleted)});
        Prompt.Answer(QORIdYes, "Delete");
        w->RepElemDel_Action->trigger();
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        WalkAll(*w);
        const std::string left = Model(w->Report().Root());
        SaveAndClose(w, left);
    }
}

} // namespace

namespace {

// The pivot edit mode left on in a table whose pane is then left for another element: that
// table, its sibling or its analysis taken away, or the window closed.
TEST_F(RepWindowElemsTest, ThePivotEditModeOfAHiddenPane)
{
    const struct {
        const char* Name;
        std::vector<int> Shown;
        std::vector<int> Deleted; // none: the window closes
        const char* Left;
    } cases[] = {
        {"its table", {1}, {0, 0}, "Analysis 1[Table 2],Analysis 2[Table 1]"},
        {"its analysis", {1, 0}, {0}, "Analysis 2[Table 1]"},
        {"the sibling table", {0, 1}, {0, 1}, "Analysis 1[Table 1[Chart 1]],Analysis 2[Table 1]"},
        {"the chart", {0, 1}, {0, 0, 0}, "Analysis 1[Table 1,Table 2],Analysis 2[Table 1]"},
        {"nothing, the window closes", {1}, {}, "Analysis 1[Table 1[Chart 1],Table 2],Analysis 2[Table 1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* w = Open(DemoReport());
        w->show();
        auto* table = At(w->Report(), {0, 0});
        w->SelectElement(table);
        auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table->Pane);
        ASSERT_NE(pane, nullptr);
        pane->ToolBox_ToolButtonClick();
        ASSERT_TRUE(pane->InPivotMode());
        w->SelectElement(At(w->Report(), c.Shown));
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        if (!c.Deleted.empty()) {
            SelectNodes(*w, {At(w->Report(), c.Deleted)});
            Prompt.Answer(QORIdYes, "Delete");
            w->RepElemDel_Action->trigger();
            QApplication::processEvents();
            TQORIdleHub::Get().RunIdle();
            EXPECT_EQ(Model(w->Report().Root()), c.Left);
            WalkAll(*w);
        }
        SaveAndClose(w, c.Left);
    }
}

// A caption being typed in the contents of an element or of its parent: deleting and copying
// wait until it is no longer being typed (the toolbar's buttons leave the edit open), and the
// caption typed is kept.
TEST_F(RepWindowElemsTest, DeletingWhileACaptionIsTyped)
{
    for (const std::vector<int>& deleted : {std::vector<int>{0, 0, 0}, std::vector<int>{0, 0}, std::vector<int>{0}}) {
        SCOPED_TRACE(deleted.size());
        auto* w = Open(DemoReport());
        w->show();
        WalkAll(*w);
        w->SelectElement(At(w->Report(), deleted));
        w->TOC_TreeView->setFocus();
        w->TOC_TreeView->editItem(w->TOC_TreeView->currentItem());
        QApplication::processEvents();
        auto* edit = w->TOC_TreeView->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText("Renamed");
        EXPECT_FALSE(w->RepElemDel_Action->isEnabled());
        EXPECT_FALSE(w->RepElemCopy_Action->isEnabled());
        w->RepElemDel_Action->trigger();
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        WalkAll(*w);
        EXPECT_TRUE(w->RepElemDel_Action->isEnabled());
        const std::string left = Model(w->Report().Root());
        EXPECT_NE(left.find("Renamed"), std::string::npos) << left;
        SaveAndClose(w, left);
    }
}

// A chart made by the table's command while the table is shown, then it or its table taken
// away.
TEST_F(RepWindowElemsTest, ANewChartTakenAway)
{
    for (bool table : {false, true}) {
        SCOPED_TRACE(table ? "its table" : "the chart");
        auto* w = Open(DemoReport());
        auto* elem = At(w->Report(), {1, 0});
        w->SelectElement(elem);
        auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(elem->Pane);
        ASSERT_NE(pane, nullptr);
        auto previous = SetMURChartDialogRunner(
            [](QWidget*, TMURSurvey*, const std::string&, TMURNewChartChoice&) { return true; });
        auto* tableElem = static_cast<TMURRepElemTable*>(elem);
        int row = tableElem->FirstDataRow();
        const int col = tableElem->FirstDataCol();
        while (row < tableElem->GetVisibleRowCount() && !dynamic_cast<TMURRes*>(tableElem->GetCellObject(col, row)))
            ++row;
        QAbstractItemModel* model = pane->GridPane->Grid().model();
        pane->GridPane->Grid().selectionModel()->select(
            QItemSelection(model->index(row, col), model->index(row + 1, col + 1)), QItemSelectionModel::ClearAndSelect);
        pane->Commands->UpdateActions();
        ASSERT_TRUE(pane->Commands->AddChart_Action->isEnabled());
        pane->Commands->AddChart_Action->trigger();
        SetMURChartDialogRunner(previous);
        ASSERT_EQ(Model(w->Report().Root()), "Analysis 1[Table 1[Chart 1],Table 2],Analysis 2[Table 1[Chart 1]]");
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        SelectNodes(*w, {At(w->Report(), table ? std::vector<int>{1, 0} : std::vector<int>{1, 0, 0})});
        Prompt.Answer(QORIdYes, "Delete");
        w->RepElemDel_Action->trigger();
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        const std::string left = table ? "Analysis 1[Table 1[Chart 1],Table 2]"
                                       : "Analysis 1[Table 1[Chart 1],Table 2],Analysis 2[Table 1]";
        EXPECT_EQ(Model(w->Report().Root()), left);
        WalkAll(*w);
        SaveAndClose(w, left);
    }
}

} // namespace

namespace {

// Every cell of the table as "text=value" lines, row by row (without the grid's own
// column letters and row numbers, which a pane fills in).
std::string Cells(const TMURRepElemTable& t)
{
    std::string s;
    for (int row = 1; row < t.GetRowCount(); ++row) {
        for (int col = 1; col < t.GetColCount(); ++col)
            s += t.StoredCell(col, row).Text + "=" + std::to_string(t.StoredCell(col, row).Value) + "|";
        s += "\n";
    }
    return s;
}

// Copies of an analysis pasted into a second report twice, that window closed, a table
// duplicated, then the analysis moved into a third report and what stays of the source taken
// away: every copied table, calculated in its new window, saved and read back, shows the cells
// of the table it came from.
TEST_F(RepWindowElemsTest, PastedCopiesShowTheFiguresOfTheirSources)
{
    // The statistic (the count) placed in the layers of the first analysis's tables, so that
    // their cells hold figures.
    auto* source = Open(DemoReport([](TMURRep& report) {
        auto* analysis = static_cast<TMURRepElemAnalysis*>(report.Root().GetChild(0));
        for (int i = 0; i < analysis->ChildCount(); ++i) {
            auto* table = static_cast<TMURRepElemTable*>(analysis->GetChild(i));
            table->AddLayerParam(analysis->ParList().GetPar(2), false);
            table->BuildGrid(true);
            MURCalculateTable(*table);
        }
    }));
    const auto tableAt = [](TMURRepWindow_Form& w, const std::vector<int>& path) {
        return static_cast<TMURRepElemTable*>(At(w.Report(), path));
    };
    const std::string first = Cells(*tableAt(*source, {0, 0}));
    const std::string second = Cells(*tableAt(*source, {0, 1}));
    ASSERT_NE(first, second);
    ASSERT_EQ(first.find("!DEF"), std::string::npos) << first;
    const auto target = [&](const std::string& name) {
        auto report = std::make_unique<TMURRep>(&DemoReportSurvey());
        AddTestAnalysis(*report, 1, 1, false);
        return Open(std::move(report), Folder.File(name + ".wrp"));
    };
    const auto copyInto = [&](const std::string& name, int row, bool copy) {
        auto previous = TMURRepWindow_Form::SetCopyMoveDialogRunner([&](TMURCopyMoveDialog_Form& dialog) {
            dialog.Report_ComboBox->setCurrentIndex(
                dialog.Report_ComboBox->findText(QString::fromStdString(name), Qt::MatchContains));
            dialog.Analysis_ListBox->setCurrentRow(row < 0 ? dialog.Analysis_ListBox->count() - 1 : row);
            dialog.Copy_CheckBox->setChecked(copy);
            return true;
        });
        source->SelectElement(At(source->Report(), {0}));
        source->RepElemCopy_Action->trigger();
        TMURRepWindow_Form::SetCopyMoveDialogRunner(previous);
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
    };
    // Each copied table calculated in its window, then its file read back.
    const auto expectFigures = [&](TMURRepWindow_Form& w, int analysis, const std::vector<std::string>& cells) {
        TMURRepElem* a = At(w.Report(), {analysis});
        ASSERT_EQ(a->ChildCount(), static_cast<int>(cells.size()));
        for (int i = 0; i < a->ChildCount(); ++i) {
            SCOPED_TRACE("table " + std::to_string(i + 1));
            auto* t = static_cast<TMURRepElemTable*>(a->GetChild(i));
            w.CalculateTableElem(*t);
            EXPECT_TRUE(t->Calculated);
            EXPECT_EQ(Cells(*t), cells[static_cast<std::size_t>(i)]);
        }
        const std::string file = Folder.File("figures" + std::to_string(++Saved_) + ".wrp");
        w.SaveToFile(file);
        TMURRep read(&DemoReportSurvey());
        TQORMsgList messages(100, 100);
        read.LoadFromFile(file, messages);
        EXPECT_EQ(messages.Count(), 0);
        for (int i = 0; i < a->ChildCount(); ++i)
            EXPECT_EQ(Cells(*static_cast<TMURRepElemTable*>(read.Root().GetChild(analysis)->GetChild(i))),
                      cells[static_cast<std::size_t>(i)]);
    };

    auto* pasted = target("pasted");
    WalkAll(*source);
    copyInto("pasted", -1, true);
    copyInto("pasted", 0, true);
    EXPECT_EQ(Model(pasted->Report().Root()),
              "Analysis 1[Table 1[Chart 1],Table 2],Analysis 1[Table 1],Analysis 1[Table 1[Chart 1],Table 2]");
    WalkAll(*pasted);
    expectFigures(*pasted, 0, {first, second});
    expectFigures(*pasted, 2, {first, second});
    pasted->SetModified(false);
    EXPECT_TRUE(pasted->CloseWindow());
    QApplication::processEvents();
    TQORIdleHub::Get().RunIdle();

    // The source's first table duplicated and calculated.
    source->SelectElement(At(source->Report(), {0, 0}));
    source->RepElemCopy_Action->trigger();
    expectFigures(*source, 0, {first, second, first});

    auto* moved = target("moved");
    WalkAll(*source);
    copyInto("moved", 0, false);
    EXPECT_EQ(Model(source->Report().Root()), "Analysis 2[Table 1]");
    Prompt.Answer(QORIdYes, "Delete");
    SelectNodes(*source, {At(source->Report(), {0})});
    source->RepElemDel_Action->trigger();
    EXPECT_EQ(Model(source->Report().Root()), "");
    WalkAll(*source);
    WalkAll(*moved);
    expectFigures(*moved, 0, {first, second, first});
    SaveAndClose(moved, "Analysis 1[Table 1[Chart 1],Table 2,Table 1[Chart 1]],Analysis 1[Table 1]");
    SaveAndClose(source, "");
}

} // namespace
