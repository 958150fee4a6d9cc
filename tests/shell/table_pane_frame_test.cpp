// The table pane in a report window: a table read with its values, the calculation lock, a
// refresh under a significance test, and the docks of the pivot edit mode kept out of sight.
#include "rep_window_fixture.h"

#include "framework/gui/grid.h"
#include "results/res_sort.h"
#include "results/selectors.h"
#include "shell/report/pivot.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_model.h"
#include "shell/report/table_pane.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

namespace {

class TablePaneFrame : public RepWindowTest {
protected:
    // The first table of the first analysis shown in its window; rows sorted descending by the
    // first data column before the report is saved.
    TMURRepPaneTable_Frame* OpenTable(const std::function<void(TMURRep&)>& adjust = {})
    {
        Window = Open(DemoReport([&](TMURRep& r) {
            auto* t = static_cast<TMURRepElemTable*>(r.Root().GetChild(0)->GetChild(0));
            t->SortParams().ColKeys->Add(t->CreateSortKey(MURSortOrientRows, t->FirstDataCol(), MURSortDescending));
            t->ApplySortKeys();
            if (adjust)
                adjust(r);
        }));
        Table = static_cast<TMURRepElemTable*>(Window->Report().Root().GetChild(0)->GetChild(0));
        Window->SelectElement(Table);
        return dynamic_cast<TMURRepPaneTable_Frame*>(Table->Pane);
    }
    TMURParStats& Stats() const
    {
        return *static_cast<TMURParStats*>(Table->GetAnalysis()->ParList().FindNthOfClass(TMURParStats::MetaClass(), true, 0));
    }

    TMURRepWindow_Form* Window = nullptr;
    TMURRepElemTable* Table = nullptr;
};

TEST_F(TablePaneFrame, ATableReadWithItsValuesShowsThemSortedWithoutComputing)
{
    TMURRepPaneTable_Frame* pane = OpenTable();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Calculations, 0);
    EXPECT_TRUE(Table->Calculated);
    EXPECT_TRUE(Table->ValuesLoaded);
    const TMURTableModel& model = pane->GridPane->Model();
    const int key = Table->FirstDataCol();
    double last = 0;
    for (int row = Table->FirstDataRow() + Table->MarginRowCount(); row < model.rowCount(); ++row) {
        EXPECT_EQ(model.index(row, key).data().toString().toStdString(), Table->GetCellText(key, row));
        if (row > Table->FirstDataRow() + Table->MarginRowCount()) {
            EXPECT_LE(Table->GetCellValue(key, row), last) << row;
        }
        last = Table->GetCellValue(key, row);
    }
    EXPECT_EQ(model.index(0, key).data(QORGridSortRole).toInt(), -1);
    EXPECT_FALSE(pane->ColsDock_Panel->isVisible());
    EXPECT_FALSE(pane->RowsDock_Panel->isVisible());
}

// A refresh (as after sorting) recalculates the table only while a significance test is on,
// and then shows it no more often than the recalculation alone does.
TEST_F(TablePaneFrame, ARefreshRecalculatesUnderASignificanceTest)
{
    struct TCase {
        const char* Name;
        bool SigMeans;
        bool SigPct;
        int Calculations;
    } cases[] = {
        {"no test", false, false, 0},
        {"means test", true, false, 1},
        {"percentages test", false, true, 1},
    };
    TMURRepPaneTable_Frame* pane = OpenTable();
    ASSERT_NE(pane, nullptr);
    QSignalSpy resets(&pane->GridPane->Model(), &QAbstractItemModel::modelReset);
    pane->Recalculate(true);
    const qsizetype recalculationResets = resets.count();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Stats().SigMeans = c.SigMeans;
        Stats().SigPct = c.SigPct;
        const int before = pane->Calculations;
        resets.clear();
        pane->RefreshGrid();
        EXPECT_EQ(pane->Calculations - before, c.Calculations);
        EXPECT_EQ(resets.count(), c.Calculations ? recalculationResets : 1);
        EXPECT_TRUE(Table->Calculated);
    }
}

// A language switch shows the table once, or under a significance test as often as one
// recalculation does; the grid shows the table's texts of the new language.
TEST_F(TablePaneFrame, ALanguageSwitchShowsTheTableOnce)
{
    const struct {
        const char* Name;
        bool SigMeans;
        int Calculations;
    } cases[] = {{"no test", false, 0}, {"means test", true, 1}};
    TMURRepPaneTable_Frame* pane = OpenTable();
    ASSERT_NE(pane, nullptr);
    const TMURTableModel& model = pane->GridPane->Model();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    pane->Recalculate(true);
    const qsizetype recalculationResets = resets.count();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Stats().SigMeans = c.SigMeans;
        ScopedLanguage polish("plk");
        const int before = pane->Calculations;
        resets.clear();
        pane->LanguageChanged();
        EXPECT_EQ(pane->Calculations - before, c.Calculations);
        EXPECT_EQ(resets.count(), c.Calculations ? recalculationResets : 1);
        const int col = Table->FirstDataCol(), row = Table->FirstDataRow() + Table->MarginRowCount();
        EXPECT_EQ(model.index(row, col).data().toString().toStdString(), Table->GetCellText(col, row));
    }
}

// A recalculation refills the layer headers' lists once, at its end, whether the table is
// computed or left uncalculated under the lock.
TEST_F(TablePaneFrame, ARecalculationRefillsTheLayerListsOnce)
{
    TMURRepPaneTable_Frame* pane = OpenTable([](TMURRep& r) {
        auto* analysis = static_cast<TMURRepElemAnalysis*>(r.Root().GetChild(0));
        auto* table = static_cast<TMURRepElemTable*>(analysis->GetChild(0));
        table->LayerParams().AddRef(analysis->ParList().GetPar(2));
        table->BuildGrid(true);
        MURCalculateTable(*table);
    });
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->LayerHeaders().size(), 1u);
    const TMURPivotHeaderPanel& header = *pane->LayerHeaders()[0];
    QSignalSpy refills(header.Selection_ComboBox->model(), &QAbstractItemModel::rowsRemoved);
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "computed");
        Window->Report().CalcLocked = locked;
        refills.clear();
        pane->Recalculate(true);
        EXPECT_EQ(Table->Calculated, !locked);
        EXPECT_EQ(refills.count(), 1);
        EXPECT_EQ(header.Selection_ComboBox->count(), header.Par().GetCount());
    }
}

TEST_F(TablePaneFrame, UnderTheCalculationLockATableStaysUncalculated)
{
    TMURRepPaneTable_Frame* pane = OpenTable();
    ASSERT_NE(pane, nullptr);
    Window->Report().CalcLocked = true;
    Stats().SigMeans = true; // a refresh would recalculate
    pane->Recalculate(true);
    EXPECT_FALSE(Table->Calculated);
    EXPECT_EQ(pane->LayerN_Label->text(), "");
    pane->RefreshGrid();
    EXPECT_FALSE(Table->Calculated);
}

} // namespace
