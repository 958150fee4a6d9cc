// Tables calculated in report windows on the demo survey: under the calculation lock and
// without it, stopped with Esc and answered Yes or No, one window or report after another, and
// with the analysis's parameters changed between calculations. After each calculation the cells
// must equal those of a fresh window on the same report, calculated from nothing.
#include "rep_window_fixture.h"

#include "datakit/stat_kinds.h"
#include "framework/gui/form.h"
#include "results/res_cell.h"
#include "shell/report/pivot.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_commands.h"
#include "shell/report/table_pane.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Region and TV hours in the rows and columns, sex in the layers; the weighted count and the
// column percentage.
class TLayeredWizard : public IMURRepWizard {
public:
    explicit TLayeredWizard(TMURSurvey& survey) : List(&survey, true)
    {
        for (const char* id : {"region", "tvhours", "sex"}) {
            auto par = std::make_unique<TMURParDefQuestions>(&survey);
            par->Questions = {survey.Data()->FindQuestion(id, false)};
            List.AddPar(std::move(par));
        }
        auto stats = std::make_unique<TMURParStats>(&survey);
        stats->Stats.Clear();
        for (const TMUZStatClass* kind : {&TMUZStatCntW::Class(), &TMUZStatPctCol::Class()})
            stats->Stats.AddRef(survey.Info()->StatList().FindByClass(*kind));
        stats->RowMargins = true;
        stats->ColMargins = true;
        List.AddPar(std::move(stats));
        List.DataBasedOn = survey.DataBasedOnList().Item(0);
        List.Weight = survey.WeightList()->FindByID("wpop");
    }
    TMURParList& ParList() override { return List; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override
    {
        auto table = std::make_unique<TMURRepElemTable>(&analysis, analysis.Survey());
        table->Number = 1;
        TMURParList& pars = analysis.ParList();
        table->AddRowParam(pars.GetPar(0), false);
        table->AddColParam(pars.GetPar(1), false);
        table->AddColParam(pars.GetPar(3), false);
        table->AddLayerParam(pars.GetPar(2), false);
        analysis.AddChild(std::move(table));
    }
    TMURParList List;
};

TMURRepElemTable& TableAt(TMURRep& report, int analysis, int table)
{
    return static_cast<TMURRepElemTable&>(*report.Root().GetChild(analysis)->GetChild(table));
}

// Every visible cell's text and, for result cells, value, row by row.
std::vector<std::string> Cells(const TMURRepElemTable& table)
{
    std::vector<std::string> cells;
    for (int row = 0; row < table.GetVisibleRowCount(); ++row)
        for (int col = 0; col < table.GetVisibleColCount(); ++col) {
            std::string cell = std::to_string(col) + "," + std::to_string(row) + ": " + table.GetCellText(col, row);
            if (dynamic_cast<TMURRes*>(table.GetCellObject(col, row)))
            {
                char value[40];
                std::snprintf(value, sizeof value, " = %.17g", table.GetCellValue(col, row));
                cell += value;
            }
            cells.push_back(cell);
        }
    return cells;
}

// Posts itself again a given number of times, then the event made to the target: the event comes
// in the middle of a calculation, after that many rounds of its Esc check.
class TPostAfter : public QObject {
public:
    TPostAfter(QObject* target, int rounds, std::function<QEvent*()> make)
        : Target_(target), Rounds_(rounds), Make_(std::move(make))
    {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++Delivered;
        if (Rounds_-- > 0)
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        else if (Target_)
            QCoreApplication::postEvent(Target_, Make_());
        return true;
    }
    int Delivered = 0;

private:
    QObject* Target_;
    int Rounds_;
    std::function<QEvent*()> Make_;
};

QEvent* EscPress() { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); }

class TableCalcWindowTest : public RepWindowTest {
protected:
    // The demo report with a third analysis whose table has sex in its layers.
    std::unique_ptr<TMURRep> LayeredReport()
    {
        return DemoReport([](TMURRep& report) {
            TLayeredWizard wizard(*report.Survey());
            auto analysis = std::make_unique<TMURRepElemAnalysis>(&report.Root(), report.Survey());
            analysis->BuildFromWizard(wizard);
            analysis->Number = 3;
            auto* added = static_cast<TMURRepElemAnalysis*>(report.Root().AddChild(std::move(analysis)));
            added->SetTree(&report.Tree());
            auto& table = static_cast<TMURRepElemTable&>(*added->GetChild(0));
            table.BuildGrid(true);
            MURCalculateTable(table);
        });
    }

    // The window's report as it stands, written and read back, opened in a new window that
    // calculates every table from nothing; the cells of the table at the path.
    std::vector<std::string> Fresh(TMURRepWindow_Form& window, int analysis, int table)
    {
        const std::string file = Folder.File("fresh" + std::to_string(++Fresh_) + ".wrp");
        window.Report().SaveToFile(file);
        auto read = std::make_unique<TMURRep>(&DemoReportSurvey());
        TQORMsgList messages(100, 100);
        read->LoadFromFile(file, messages);
        EXPECT_EQ(messages.Count(), 0);
        read->CalcLocked = false;
        for (int i = 0; i < read->Root().ChildCount(); ++i)
            static_cast<TMURRepElemAnalysis*>(read->Root().GetChild(i))->NeedsRecalc = true;
        TMURRepWindow_Form* fresh = Open(std::move(read));
        TMURRepElemTable& t = TableAt(fresh->Report(), analysis, table);
        EXPECT_TRUE(t.Calculated);
        EXPECT_FALSE(t.ValuesLoaded);
        std::vector<std::string> cells = Cells(t);
        delete fresh;
        return cells;
    }

    static TMURRepPaneTable_Frame& PaneOf(TMURRepWindow_Form& window, TMURRepElemTable& table)
    {
        if (!table.Pane)
            window.ShowElementPane(table, window.Analysis_Panel, false);
        return *dynamic_cast<TMURRepPaneTable_Frame*>(table.Pane);
    }

    // The number of rounds of the Esc check that a calculation of the table takes.
    int Rounds(TMURRepWindow_Form& window, TMURRepElemTable& table)
    {
        TPostAfter counter(nullptr, 1000000, [] { return nullptr; });
        window.CalculateTableElem(table);
        return counter.Delivered;
    }

private:
    int Fresh_ = 0;
};

TEST_F(TableCalcWindowTest, TheLockKeepsTablesUncalculatedAndUnlockedTheyEqualAFreshCalculation)
{
    TMURRepWindow_Form* w = Open(LayeredReport());
    TMURRepElemTable& table = TableAt(w->Report(), 2, 0);
    TMURRepPaneTable_Frame& pane = PaneOf(*w, table);
    w->RepCalcLockAction->trigger();
    ASSERT_TRUE(w->Report().CalcLocked);
    w->SetModified(false);
    EXPECT_EQ(w->CalculateTableElem(table), TMURTableCalcResult::Skipped);
    EXPECT_FALSE(table.Calculated);
    EXPECT_EQ(pane.LayerN_Label->text().toStdString(), "");
    w->UpdateChildActions();
    EXPECT_FALSE(w->RepCalcAction->isEnabled());
    EXPECT_FALSE(pane.Commands->TableRecalc_Action->isEnabled());

    w->RepCalcLockAction->trigger();
    ASSERT_FALSE(w->Report().CalcLocked);
    w->UpdateChildActions();
    ASSERT_TRUE(w->RepCalcAction->isEnabled());
    w->SetModified(false);
    w->RepCalcAction->trigger();
    EXPECT_TRUE(table.Calculated);
    EXPECT_TRUE(w->GetModified());
    EXPECT_NE(pane.LayerN_Label->text().toStdString(), "");
    EXPECT_EQ(Cells(table), Fresh(*w, 2, 0));
}

TEST_F(TableCalcWindowTest, EscAnsweredNoGoesOnToTheFiguresOfAnUninterruptedCalculation)
{
    TMURRepWindow_Form* w = Open(LayeredReport());
    TMURRepElemTable& table = TableAt(w->Report(), 2, 0);
    const int rounds = Rounds(*w, table);
    ASSERT_GT(rounds, 4);
    const std::vector<std::string> fresh = Fresh(*w, 2, 0);
    for (int at : {0, rounds / 3, rounds / 2, rounds - 2}) {
        SCOPED_TRACE("Esc after " + std::to_string(at) + " of " + std::to_string(rounds) + " rounds");
        TQORScriptedPrompt prompt;
        prompt.Answer(QORIdNo, "Cancel current calculations?");
        TQORScopedPrompt scoped(prompt);
        TPostAfter esc(w, at, EscPress);
        w->SetModified(false);
        EXPECT_EQ(w->CalculateTableElem(table), TMURTableCalcResult::Calculated);
        EXPECT_EQ(prompt.Remaining(), 0u);
        EXPECT_TRUE(table.Calculated);
        EXPECT_TRUE(w->GetModified());
        EXPECT_EQ(Cells(table), fresh);
    }
}

TEST_F(TableCalcWindowTest, EscAnsweredYesLeavesNoHalfFiguresAndTheNextCalculationIsWhole)
{
    TMURRepWindow_Form* w = Open(LayeredReport());
    TMURRepElemTable& table = TableAt(w->Report(), 2, 0);
    auto& analysis = static_cast<TMURRepElemAnalysis&>(*w->Report().Root().GetChild(2));
    const int rounds = Rounds(*w, table);
    const std::vector<std::string> fresh = Fresh(*w, 2, 0);
    for (int at : {0, rounds / 2, rounds - 2}) {
        SCOPED_TRACE("Esc after " + std::to_string(at) + " of " + std::to_string(rounds) + " rounds");
        {
            TQORScriptedPrompt prompt;
            prompt.Answer(QORIdYes, "Cancel current calculations?");
            TQORScopedPrompt scoped(prompt);
            TPostAfter esc(w, at, EscPress);
            analysis.NeedsRecalc = true;
            w->SetModified(false);
            EXPECT_EQ(w->CalculateTableElem(table), TMURTableCalcResult::Cancelled);
            EXPECT_EQ(prompt.Remaining(), 0u);
        }
        EXPECT_TRUE(table.Calculated);
        EXPECT_FALSE(analysis.NeedsRecalc);
        EXPECT_TRUE(w->GetModified());
        // Every cell that needs the data is blank; the others are as calculated in full.
        int results = 0;
        for (int row = 0; row < table.GetVisibleRowCount(); ++row)
            for (int col = 0; col < table.GetVisibleColCount(); ++col)
                if (auto* res = dynamic_cast<TMURRes*>(table.GetCellObject(col, row))) {
                    SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
                    ++results;
                    if (!res->IsDataIndependent()) {
                        EXPECT_EQ(table.GetCellText(col, row).find_first_not_of(' '), std::string::npos)
                            << table.GetCellText(col, row);
                    }
                }
        EXPECT_GT(results, 20);
        // Recalculated, the table is whole again.
        PaneOf(*w, table).Commands->TableRecalc_Action->trigger();
        EXPECT_EQ(Cells(table), fresh);
    }
}

// The analysis's weight, record set and layer selection changed between calculations, and the
// table flipped: each time the cells equal those of a fresh window on the changed report.
TEST_F(TableCalcWindowTest, ChangedParametersGiveTheFiguresOfAFreshCalculation)
{
    TMURRepWindow_Form* w = Open(LayeredReport());
    TMURRepElemTable& table = TableAt(w->Report(), 2, 0);
    w->SelectElement(&table);
    TMURRepPaneTable_Frame& pane = PaneOf(*w, table);
    ASSERT_EQ(pane.LayerHeaders().size(), 1u);
    struct TStep {
        const char* Name;
        std::function<void()> Change;
    };
    const TStep steps[] = {
        {"the second layer", [&] {
             QComboBox* combo = pane.LayerHeaders()[0]->Selection_ComboBox;
             ASSERT_GT(combo->count(), 1);
             combo->setCurrentIndex(1);
             emit combo->activated(1);
         }},
        {"no weight", [&] {
             ASSERT_GT(pane.Weight_ComboBox->count(), 1);
             const int other = pane.Weight_ComboBox->currentIndex() == 0 ? 1 : 0;
             pane.Weight_ComboBox->setCurrentIndex(other);
             emit pane.Weight_ComboBox->activated(other);
         }},
        {"flipped", [&] { pane.Commands->TableFlip_Action->trigger(); }},
        {"another record set", [&] {
             ASSERT_GT(pane.DataBasedOn_ComboBox->count(), 1);
             pane.DataBasedOn_ComboBox->setCurrentIndex(1);
             emit pane.DataBasedOn_ComboBox->activated(1);
         }},
        {"the first layer", [&] {
             QComboBox* combo = pane.LayerHeaders()[0]->Selection_ComboBox;
             combo->setCurrentIndex(0);
             emit combo->activated(0);
         }},
    };
    std::vector<std::string> before = Cells(table);
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        w->SetModified(false);
        step.Change();
        EXPECT_TRUE(table.Calculated);
        EXPECT_TRUE(w->GetModified());
        const std::vector<std::string> now = Cells(table);
        EXPECT_NE(now, before);
        EXPECT_EQ(now, Fresh(*w, 2, 0));
        before = now;
    }
}

// Two windows of one report and two reports calculate one after another; each table ends with
// the figures of a fresh calculation, unchanged by the other's.
TEST_F(TableCalcWindowTest, WindowsCalculatingOneAfterAnotherKeepTheirOwnFigures)
{
    TMURRepWindow_Form* first = Open(LayeredReport());
    TMURRepWindow_Form* second = Open(LayeredReport());
    TMURRepWindow_Form* other = Open(DemoReport());
    TMURRepElemTable& a = TableAt(first->Report(), 2, 0);
    TMURRepElemTable& b = TableAt(second->Report(), 2, 0);
    TMURRepElemTable& c = TableAt(other->Report(), 0, 1);
    // The second window's table on its other layer.
    TMURRepPaneTable_Frame& paneB = PaneOf(*second, b);
    ASSERT_EQ(paneB.LayerHeaders().size(), 1u);
    b.Selections().SetSelected(paneB.LayerHeaders()[0]->Par(), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (auto [window, table] : {std::pair{first, &a}, std::pair{second, &b}, std::pair{other, &c}})
            EXPECT_EQ(window->CalculateTableElem(*table), TMURTableCalcResult::Calculated);
        EXPECT_EQ(Cells(a), Fresh(*first, 2, 0));
        EXPECT_EQ(Cells(b), Fresh(*second, 2, 0));
        EXPECT_EQ(Cells(c), Fresh(*other, 0, 1));
        EXPECT_NE(Cells(a), Cells(b));
    }
}

// Text typed through an input method while a table calculates reaches no window, as typed
// keys do not: the contents keep their selection and the title its text, and the table ends
// with the figures of a fresh calculation.
TEST_F(TableCalcWindowTest, TextOfAnInputMethodTypedWhileATableCalculatesIsLost)
{
    TMURRepWindow_Form* w = Open(DemoReport());
    w->show();
    TMURRepElemTable& table = TableAt(w->Report(), 0, 0);
    w->SelectElement(&table);
    QApplication::processEvents();
    const int rounds = Rounds(*w, table);
    const std::string title = w->Title_Edit->text().toStdString();
    const std::vector<std::string> fresh = Fresh(*w, 0, 0);
    struct TCase {
        const char* Name;
        QWidget* Target;
        const char* Text;
    };
    const TCase cases[] = {
        {"the contents, searching the chart", w->TOC_TreeView, "C"},
        {"the contents, searching the analysis", w->TOC_TreeView, "A"},
        {"the title", w->Title_Edit, "x"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        w->SelectElement(&table);
        c.Target->setFocus();
        QApplication::processEvents();
        TPostAfter typed(c.Target, rounds / 2, [&c] {
            auto* e = new QInputMethodEvent();
            e->setCommitString(c.Text);
            return e;
        });
        EXPECT_EQ(w->CalculateTableElem(table), TMURTableCalcResult::Calculated);
        QApplication::processEvents();
        EXPECT_EQ(w->GetCurrentElement(), &table);
        EXPECT_EQ(w->Title_Edit->text().toStdString(), title);
        EXPECT_EQ(Cells(table), fresh);
    }
}

} // namespace

namespace {

// Answers the calculation's question as the program's message box does: a modal dialog runs
// its own event loop (painting the windows, their idle steps) before the answer is given.
class TModalQuestion : public IQORUserPrompt {
public:
    explicit TModalQuestion(int answer) : Answer_(answer) {}
    int ShowMsgBox(const std::string& text, const std::string&, unsigned) override
    {
        EXPECT_NE(text.find("Cancel current calculations?"), std::string::npos) << text;
        ++Asked;
        QDialog box;
        box.setModal(true);
        box.show();
        QTimer::singleShot(200, &box, &QDialog::reject);
        box.exec();
        return Answer_;
    }
    int Asked = 0;

private:
    int Answer_;
};

TEST_F(TableCalcWindowTest, TheQuestionsEventLoopLeavesTheFiguresOfAFreshCalculation)
{
    TMURRepWindow_Form* w = Open(LayeredReport());
    w->show();
    TMURRepElemTable& table = TableAt(w->Report(), 2, 0);
    w->SelectElement(&table);
    QApplication::processEvents();
    const int rounds = Rounds(*w, table);
    const std::vector<std::string> fresh = Fresh(*w, 2, 0);
    for (int answer : {QORIdNo, QORIdYes}) {
        SCOPED_TRACE(answer == QORIdNo ? "No" : "Yes");
        TModalQuestion question(answer);
        TQORScopedPrompt scoped(question);
        TPostAfter esc(w, rounds / 2, EscPress);
        EXPECT_EQ(w->CalculateTableElem(table),
                  answer == QORIdNo ? TMURTableCalcResult::Calculated : TMURTableCalcResult::Cancelled);
        EXPECT_EQ(question.Asked, 1);
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        if (answer == QORIdNo) {
            EXPECT_EQ(Cells(table), fresh);
        }
    }
    PaneOf(*w, table).Commands->TableRecalc_Action->trigger();
    EXPECT_EQ(Cells(table), fresh);
}

} // namespace

// A report read from its file shows each table's base N beside the layer parameters, vertically
// centred in the layer panel and as tall as its text, like a table calculated in the window.
TEST_F(TableCalcWindowTest, TheLayerNTextOfAReadReportIsCentredInTheLayerPanel)
{
    TMURRepWindow_Form* w = Open(LayeredReport());
    w->show();
    QApplication::processEvents();
    TMURRepElemTable& table = TableAt(w->Report(), 2, 0);
    TMURRepPaneTable_Frame& pane = PaneOf(*w, table);
    QApplication::processEvents();
    ASSERT_NE(pane.LayerN_Label->text().toStdString(), "");
    const QRect label = pane.LayerN_Label->geometry();
    EXPECT_EQ(label.height(), pane.LayerN_Label->sizeHint().height());
    EXPECT_LE(std::abs(label.top() + label.height() / 2 - pane.Layer_Panel->height() / 2), 1)
        << "label top " << label.top() << ", height " << label.height() << ", panel height "
        << pane.Layer_Panel->height();
}
