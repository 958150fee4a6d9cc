// The insertions of a media plan made by the press wizard on the demo survey, edited in the
// insertions pane from a report window: the counts typed, a plan added and renamed reach the
// plan's tables (checked against the reading probabilities of the survey's columns), survive
// saving and reading back, and Cancel leaves the plan, the tables and the report as they were.
#include "modal_script.h"
#include "win_wiz_fixture.h"
#include "wiz_step_script.h"

#include "datakit/undefined_values.h"
#include "framework/gui/form.h"
#include "framework/gui/grid.h"
#include "panes/grids/inserts_pane.h"
#include "panes/object_dialogs.h"
#include "parameters/press_pars.h"
#include "reports/wiz_press.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

std::string List(const std::string& items) { return "def subpar list = " + items + "; end;"; }

class InsertsEdit : public TWinWizWindowTest {
protected:
    void Edit(TMURPar& par, const std::function<void(TMURParPaneInserts_Pane&)>& work,
              const char* button = "AcceptButton")
    {
        TModalScript script({[&](QWidget* d) {
            auto* form = qobject_cast<TMURRWObjectDialog_Form*>(d);
            ASSERT_NE(form, nullptr) << d->objectName().toStdString();
            auto* pane = dynamic_cast<TMURParPaneInserts_Pane*>(form->Pane());
            ASSERT_NE(pane, nullptr);
            TQORIdleHub::Get().RunIdle();
            work(*pane);
            TQORIdleHub::Get().RunIdle();
            wiz_steps::Click(d, button);
        }});
        EditInPane(par);
        EXPECT_TRUE(script.Done());
    }
    static std::vector<std::string> Texts(const TMURGridCells& cells, int col)
    {
        std::vector<std::string> texts;
        for (int r = 0; r < cells.rowCount(); ++r)
            texts.push_back(cells.index(r, col).data().toString().toStdString());
        return texts;
    }
    static std::map<std::string, std::string> Cells(const TMURRepElemTable& t)
    {
        std::map<std::string, std::string> cells;
        for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
            for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r)
                if (const TMURRes* res = t.StoredResult(c, r)) {
                    char value[32] = "none";
                    if (res->HasValue())
                        std::snprintf(value, sizeof value, "%.15g", res->Value);
                    cells[t.StoredCell(t.FirstDataCol() - 1, r).Text + " / " +
                          t.StoredCell(c, t.FirstDataRow() - 1).Text] = value;
                }
        return cells;
    }
};

// The plan's insertions per title-day: (reading-probability column, count).
using TPlan = std::vector<std::pair<std::string, int>>;

TEST_F(InsertsEdit, CountsAndPlansTypedInThePaneReachTheTables)
{
    ASSERT_NE(Build(TMURWizPressMediaPlan::MetaClass(),
                    {{List("w1")},
                     {},
                     {List("gaz, tyg")},
                     {},
                     {"def subpar def inserts objectID = gaz; noi = 2; day = mon; end; def inserts objectID = tyg; "
                      "noi = 1; end; end;"},
                     {}}),
              nullptr);
    OpenWindow("plan.wrp");
    const auto counts = [this] {
        std::vector<std::string> all;
        TMURParInsertsPress& par = Par<TMURParInsertsPress>();
        for (int s = 0; s < par.SubPars().Count(); ++s) {
            std::string plan = par.SubPars().GetSubPar(s)->GetName() + ":";
            for (int e = 0; e < par.SubPars().GetSubPar(s)->Elems().Count(); ++e) {
                const auto* elem = static_cast<const TMURSubElemInsertsPress*>(
                    par.SubPars().GetSubPar(s)->Elems().GetElem(e));
                if (elem->GetCount() > 0)
                    plan += " " + elem->GetTitle()->GetID() + "/" + std::to_string(elem->Day) + "=" +
                            std::to_string(elem->GetCount());
            }
            all.push_back(plan);
        }
        return all;
    };
    const std::vector<std::string> before = counts();
    ASSERT_EQ(before, (std::vector<std::string>{"Insertions: gaz/0=2 tyg/0=1"}));
    std::vector<std::map<std::string, std::string>> cellsBefore;
    for (int k = 0; k < Analysis()->ChildCount(); ++k)
        cellsBefore.push_back(Cells(Table(k)));

    // Rows: the daily's heading, its six days, the weekly on Monday; a count typed in a row of
    // the column, a name in the header.
    const auto type = [](TMURParPaneInserts_Pane& pane, int row, int col, const QString& text) {
        TQORGrid* grid = pane.SubParListGrid;
        grid->setFocus();
        grid->setCurrentIndex(pane.Cells().index(row, col));
        for (const QChar k : text) {
            QWidget* target = grid->CellEditor() ? grid->CellEditor() : static_cast<QWidget*>(grid);
            QTest::keyClick(target, k.toLatin1());
        }
        QTest::keyClick(grid->CellEditor() ? grid->CellEditor() : static_cast<QWidget*>(grid), Qt::Key_Return);
        QApplication::processEvents();
    };
    const auto edit = [&](TMURParPaneInserts_Pane& pane) {
        ASSERT_EQ(Texts(pane.Cells(), 0),
                  (std::vector<std::string>{"", "Daily Gazette", "  Monday", "  Tuesday", "  Wednesday", "  Thursday",
                                            "  Friday", "  Saturday", "Opinion Weekly [Mon]"}));
        type(pane, 2, 1, "0");
        type(pane, 7, 1, "3");
        type(pane, 8, 1, "250");
        pane.SubParNewAction->trigger();
        ASSERT_EQ(pane.Cells().columnCount(), 3);
        type(pane, 8, 2, "2");
        type(pane, 0, 2, "Plan B");
        EXPECT_EQ(Texts(pane.Cells(), 1), (std::vector<std::string>{"Insertions", "", "0", "0", "0", "0", "0", "3", "100"}));
        EXPECT_EQ(Texts(pane.Cells(), 2), (std::vector<std::string>{"Plan B", "", "0", "0", "0", "0", "0", "0", "2"}));
    };

    // Cancel: the plan, the tables and the report as they were.
    Edit(Par<TMURParInsertsPress>(), edit, "CancelButton");
    EXPECT_EQ(counts(), before);
    EXPECT_FALSE(Window->GetModified());
    for (int k = 0; k < Analysis()->ChildCount(); ++k)
        EXPECT_EQ(Cells(Table(k)), cellsBefore[static_cast<std::size_t>(k)]) << k;

    Edit(Par<TMURParInsertsPress>(), edit);
    EXPECT_TRUE(Window->GetModified());
    const std::vector<std::string> after{"Insertions: gaz/5=3 tyg/0=100", "Plan B: tyg/0=2"};
    EXPECT_EQ(counts(), after);

    // Reach: the weighted share of the wave's respondents reading at least one insertion, each
    // read with the probability of its title-day; the number of insertions their sum.
    TMUBRecset* rs = Survey->RecsetList()[0];
    const auto column = [rs](const std::string& name) {
        TDynDoubleArr v(static_cast<std::size_t>(rs->GetRecCount()));
        rs->ReadColumn(name, v);
        return v;
    };
    const TDynDoubleArr w = column("weight");
    const std::int32_t wave1 = Survey->WaveList()->GetItem(0)->RecCount(rs);
    const auto reach = [&](const TPlan& plan) {
        std::vector<TDynDoubleArr> p;
        for (const auto& unit : plan)
            p.push_back(column(unit.first));
        double all = 0, reached = 0;
        for (std::int32_t i = 0; i < wave1; ++i) {
            const double wi = IsDefinedValue(w[i]) ? w[i] : 0;
            double none = 1;
            for (std::size_t u = 0; u < plan.size(); ++u) {
                const double pr = IsDefinedValue(p[u][i]) && p[u][i] > 0 ? p[u][i] : 0;
                none *= std::pow(1 - pr, plan[u].second);
            }
            all += wi;
            reached += wi * (1 - none);
        }
        return reached / all;
    };
    const TPlan first{{"ard_sat_gaz", 3}, {"ard_mon_tyg", 100}}, second{{"ard_mon_tyg", 2}};
    const auto expectPlans = [&] {
        // The press passes keep the reading probabilities in single precision.
        // The comparison: indicators by plans, for the sub-total of the titles.
        const TMURRepElemTable& comparison = Table(1);
        EXPECT_NEAR(CellValue(comparison, "Reach", "Insertions"), reach(first), 1e-6) << DumpTable(comparison);
        EXPECT_NEAR(CellValue(comparison, "Reach", "Plan B"), reach(second), 1e-6);
        EXPECT_EQ(CellValue(comparison, "Number of insertions", "Insertions"), 103);
        EXPECT_EQ(CellValue(comparison, "Number of insertions", "Plan B"), 2);
        // The indicators of the first plan per title and day.
        const TMURRepElemTable& inds = Table(2);
        EXPECT_NEAR(CellValue(inds, "Daily Gazette (Sat)", "Reach"), reach({first[0]}), 1e-6) << DumpTable(inds);
        EXPECT_EQ(CellValue(inds, "Daily Gazette (Mon)", "Reach"), 0);
        EXPECT_NEAR(CellValue(inds, "Opinion Weekly (Mon)", "Reach"), reach({first[1]}), 1e-6);
        EXPECT_NEAR(CellValue(inds, "Sub-total", "Reach"), reach(first), 1e-6);
    };
    expectPlans();
    std::vector<std::map<std::string, std::string>> edited;
    for (int k = 0; k < Analysis()->ChildCount(); ++k)
        edited.push_back(Cells(Table(k)));

    // Saved and read back: the same plans, shown again by the pane, the same figures.
    Reopen();
    EXPECT_EQ(counts(), after);
    expectPlans();
    for (int k = 0; k < Analysis()->ChildCount(); ++k)
        EXPECT_EQ(Cells(Table(k)), edited[static_cast<std::size_t>(k)]) << k;
    Edit(
        Par<TMURParInsertsPress>(),
        [&](TMURParPaneInserts_Pane& pane) {
            EXPECT_EQ(Texts(pane.Cells(), 1), (std::vector<std::string>{"Insertions", "", "0", "0", "0", "0", "0", "3", "100"}));
            EXPECT_EQ(Texts(pane.Cells(), 2), (std::vector<std::string>{"Plan B", "", "0", "0", "0", "0", "0", "0", "2"}));
        },
        "CancelButton");
    EXPECT_FALSE(Window->GetModified());
}

// A plan shown in a table's layers deleted in the pane: the layer shows a plan that is left; a
// plan moved left heads the comparison.
TEST_F(InsertsEdit, DeletingAndMovingPlans)
{
    ASSERT_NE(Build(TMURWizPressMediaPlan::MetaClass(),
                    {{List("w1")},
                     {},
                     {List("tyg")},
                     {},
                     {"def subpar name = \"A\"; def inserts objectID = tyg; noi = 1; end; end;"
                      "def subpar name = \"B\"; def inserts objectID = tyg; noi = 2; end; end;"
                      "def subpar name = \"C\"; def inserts objectID = tyg; noi = 3; end; end;"},
                     {}}),
              nullptr);
    OpenWindow("plans.wrp");
    TMURRepElemTable& inds = Table(2);
    TMURPar& inserts = Par<TMURParInsertsPress>();
    inds.Selections().SetSelected(inserts, 2);
    Window->CalculateTableElem(inds);
    EXPECT_EQ(CellValue(inds, "Sub-total", "Number of insertions"), 3) << DumpTable(inds);

    Prompt.Answer(QORIdYes, "Delete element \"C\"?");
    Edit(inserts, [&](TMURParPaneInserts_Pane& pane) {
        pane.SubParListGrid->setCurrentIndex(pane.Cells().index(1, 3));
        pane.SubParDelAction->trigger();
        ASSERT_EQ(pane.Cells().columnCount(), 3);
        pane.SubParListGrid->setCurrentIndex(pane.Cells().index(1, 2));
        pane.SubParMoveUpAction->trigger();
        EXPECT_EQ(Texts(pane.Cells(), 1)[0], "B");
    });
    EXPECT_EQ(Prompt.Remaining(), 0u);
    const auto expectPlans = [&] {
        const TMURRepElemTable& comparison = Table(1);
        EXPECT_EQ(comparison.StoredCell(comparison.FirstDataCol(), comparison.FirstDataRow() - 1).Text, "B");
        EXPECT_EQ(CellValue(comparison, "Number of insertions", "B"), 2) << DumpTable(comparison);
        EXPECT_EQ(CellValue(comparison, "Number of insertions", "A"), 1);
        ASSERT_EQ(comparison.GetColCount(), comparison.FirstDataCol() + 2) << DumpTable(comparison);
        // The layer shows a plan that is left, with its own figures.
        TMURPar& plans = Par<TMURParInsertsPress>();
        const int shown = Table(2).Selections().GetSelected(plans);
        ASSERT_GE(shown, 0);
        ASSERT_LT(shown, 2);
        EXPECT_EQ(CellValue(Table(2), "Sub-total", "Number of insertions"), shown == 0 ? 2 : 1)
            << plans.GetItemLabelAt(shown);
    };
    expectPlans();
    Reopen();
    expectPlans();
}

} // namespace
