// The statistics options chosen in the statistics panel of a report window: after OK the table
// shows the figures of a direct pass over the demo survey's columns, with the chosen kinds in
// the chosen order, decimals, percent signs, missing data and significance marks; the report is
// marked changed, keeps the choice through saving and reading back, and restoring the old
// choice brings the old table back.
#include "modal_script.h"
#include "rep_window_demo.h"

#include "datakit/survey_info.h"
#include "datakit/undefined_values.h"
#include "demo_survey/demo_survey.h"
#include "framework/gui/controls.h"
#include "framework/statistics.h"
#include "panes/general/stats_panel.h"
#include "panes/object_dialogs.h"
#include "panes/win_survey.h"
#include "parameters/par_list.h"
#include "reports/demo_pass.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/mur_register.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_model.h"
#include "shell/report/table_pane.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using TPanel = TMURParPanelStatsSimple_Frame;

// The chosen kinds of the panel selected by position.
void SelectChosen(TPanel& p, std::initializer_list<int> rows)
{
    // The page with the chosen kinds is brought to the front first, as a user would have it when
    // selecting there.
    p.Selected_PageControl->setCurrentWidget(p.Selected_TabSheet);
    p.SelStatsListView->clearSelection();
    for (int row : rows) {
        // NoUpdate moves the current item without touching the selection; the default would select
        // just this row and drop those picked before it.
        p.SelStatsListView->setCurrentItem(p.SelStatsListView->topLevelItem(row), 0, QItemSelectionModel::NoUpdate);
        p.SelStatsListView->topLevelItem(row)->setSelected(true);
    }
    // Idle work is run by hand, since the caller goes straight on to the next action without
    // returning to the event loop.
    TQORIdleHub::Get().RunIdle();
}

// Appends the standard kinds of the identifiers, one at a time, in this order.
void AddKinds(TPanel& p, std::initializer_list<const char*> ids)
{
    p.Available_PageControl->setCurrentIndex(0);
    // The outer loop runs over the identifiers, so the kinds are appended in the caller's order,
    // not in that of the list. An identifier without a match adds nothing.
    for (const char* id : ids)
        for (int i = 0; i < p.StdStatsListView->topLevelItemCount(); ++i)
            if (auto* kind = dynamic_cast<TMUZStat*>(ItemObject(p.StdStatsListView->topLevelItem(i)));
                kind && kind->GetID() == id) {
                // AddSelected works on the whole selection, so the previous kind is deselected
                // first to add one kind at a time.
                p.StdStatsListView->clearSelection();
                p.StdStatsListView->topLevelItem(i)->setSelected(true);
                p.AddSelected();
            }
}

// One step of the scenario: a change made in the panel and the full state expected after it. The
// steps run on the same table, so each row repeats whatever earlier steps left in force.
struct TOptionsStep {
    const char* Name;
    std::function<void(TPanel&)> Change;
    const char* Kinds; // the kinds of the table's columns under each sex, in order
    bool Exclude;      // missing data left out
    int Decimals;      // of the percentages
    bool Sign;         // "%" after the percentages
    double Level;      // of the test of fractions; 0: not tested
};

// OpenReport must run first, as it fills the pointers the test works with. They do not own
// anything: the objects belong to the report handed to the window.
class StatsTable : public TRepWindowDemoTest {
protected:
    TMURPar* Question(const char* id)
    {
        // The parameter is added to the list of Analysis, which must therefore be set already; the
        // returned pointer refers to the object the list now owns.
        auto par = std::make_unique<TMURParDefQuestions>(Demo.get());
        par->Questions = {Demo->Data()->FindQuestion(id, false)};
        return Analysis->ParList().AddPar(std::move(par));
    }
    // A report of one analysis whose table has education in the rows and sex in the columns,
    // each sex split by the statistics.
    TMURRepWindow_Form* OpenReport(const std::string& file)
    {
        auto report = std::make_unique<TMURRep>(Demo.get());
        Analysis = static_cast<TMURRepElemAnalysis*>(
            report->Root().AddChild(std::make_unique<TMURRepElemAnalysis>(&report->Root(), Demo.get())));
        Analysis->Number = 1;
        Analysis->SetTree(&report->Tree());
        TMURParList& list = Analysis->ParList();
        list.DataBasedOn = Demo->DataBasedOnList().Item(0);
        list.Weight = Demo->WeightList()->FindByID("wpop");
        // The order of adding fixes the positions in the parameter list: sex 0, education 1,
        // statistics 2. The check after reading the file back relies on position 2.
        TMURPar* sex = Question("sex");
        TMURPar* educ = Question("educ");
        auto stats = std::make_unique<TMURParStats>(Demo.get());
        // The order of these identifiers is the order of the table's columns under each sex, and
        // the last step of the test returns to it.
        for (const char* id : {"cntA", "cntW", "pctCol", "pctRow", "pctLayer"})
            stats->Stats.AddRef(Demo->Info()->StatList().FindByID(id));
        stats->ExcludeSysMis = false;
        stats->ShowPctSign = 0;
        stats->DecPlacesPct = 1;
        Stats = static_cast<TMURParStats*>(list.AddPar(std::move(stats)));
        list.AddPar(std::make_unique<TMURParDefBase>(Demo.get()));
        auto table = std::make_unique<TMURRepElemTable>(Analysis, Demo.get());
        table->Number = 1;
        table->AddRowParam(educ, false);
        // Sex is added before the statistics, which makes it the outer heading with the statistics
        // repeated beneath each sex.
        table->AddColParam(sex, false);
        table->AddColParam(Stats, false);
        Table = static_cast<TMURRepElemTable*>(Analysis->AddChild(std::move(table)));
        // Ownership of the report passes to the window here, but the objects themselves stay where
        // they are, so Table and Stats remain usable.
        TMURRepWindow_Form* window = Open(std::move(report), file);
        window->SelectElement(Table);
        // A pane of another class leaves Pane null, which the test asserts against before using
        // it.
        Pane = dynamic_cast<TMURRepPaneTable_Frame*>(Table->Pane);
        if (Pane)
            Pane->Recalculate(true);
        // Building and calculating may have marked the report changed; clearing the mark lets the
        // test prove that the edit sets it.
        window->SetModified(false);
        return window;
    }

    TMURRepElemAnalysis* Analysis = nullptr;
    TMURParStats* Stats = nullptr;
    TMURRepElemTable* Table = nullptr;
    TMURRepPaneTable_Frame* Pane = nullptr;
};

// "kind,kind,..." of the male block of the first row with results (the female block repeats
// it, else the answer says so).
std::string KindsUnderEachSex(const TMURRepElemTable& t)
{
    // Rows without any result, such as headings, are skipped, and the first one with results
    // decides.
    for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r) {
        std::vector<std::string> ids;
        for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
            if (auto* res = dynamic_cast<TMURRes*>(t.GetCellObject(c, r)); res && res->Stat)
                ids.push_back(res->Stat->GetID());
        if (ids.empty())
            continue;
        std::string male;
        // The first half of the identifiers is the male block: "cntA,cntW,cntA,cntW" gives
        // "cntA,cntW". The second half is compared with it, and a difference is added to the
        // answer, so the caller's comparison fails.
        for (std::size_t k = 0; k < ids.size() / 2; ++k)
            male += (k ? "," : "") + ids[k];
        return male + (std::equal(ids.begin(), ids.begin() + ids.size() / 2, ids.begin() + ids.size() / 2)
                           ? ""
                           : " (the female block differs)");
    }
    // A table without results gives an empty string, which matches no step.
    return {};
}

// Every stored text of the table's cells, row by row (without the grid's own letters and
// numbers).
std::string Texts(const TMURRepElemTable& t)
{
    // The bar after each cell and the line break after each row keep empty cells visible, so a
    // text that moved to a neighbouring cell changes the result.
    std::string s;
    for (int r = 1; r < t.GetRowCount(); ++r) {
        for (int c = 1; c < t.GetColCount(); ++c)
            s += t.StoredCell(c, r).Text + "|";
        s += "\n";
    }
    return s;
}

// The parameter in the form in which it is saved serves as one comparable string for all its
// options.
std::string Body(const TMURParStats& stats)
{
    std::string body;
    stats.WriteBody(body, 0);
    return body;
}

TEST_F(StatsTable, TheChosenOptionsShowInTheTableAndAreKeptBySaving)
{
    const std::string file = Folder.File("options.wrp");
    TMURRepWindow_Form* w = OpenReport(file);
    ASSERT_NE(Pane, nullptr);
    // Both snapshots are taken before the first change; the last step has to lead back to exactly
    // these.
    const std::string initialTexts = Texts(*Table);
    const std::string initialBody = Body(*Stats);
    TDemoColumns d(*Demo);
    // The position in the array plus one is the code in the records, so "primary" is 1 and
    // "higher" is 4; the lookup below depends on this order.
    const char* educs[] = {"primary", "vocational", "secondary", "higher"};
    const char* sexes[] = {"male", "female"};

    const TOptionsStep steps[] = {
        {"decimals and sign",
         [](TPanel& p) {
             p.DecPlacesPctEdit->setText("3");
             p.ShowPctSignCheckBox->setCheckState(Qt::Checked);
         },
         "cntA,cntW,pctCol,pctRow,pctLayer", false, 3, true, 0},
        {"missing data excluded", [](TPanel& p) { p.SysMisCheckBox->setChecked(true); },
         "cntA,cntW,pctCol,pctRow,pctLayer", true, 3, true, 0},
        {"fractions tested",
         [](TPanel& p) {
             p.SigPctCheckBox->setChecked(true);
             p.SigLevelUserEdit->setText("0.2");
             p.DecPlacesPctEdit->setText("0");
             p.ShowPctSignCheckBox->setCheckState(Qt::Unchecked);
         },
         "cntA,cntW,pctCol,pctRow,pctLayer", true, 0, false, 0.2},
        {"reordered and one removed",
         [](TPanel& p) {
             // Row 4 is pctLayer, and four moves up bring it to row 0, giving pctLayer, cntA,
             // cntW, pctCol, pctRow.
             SelectChosen(p, {4});
             for (int i = 0; i < 4; ++i) {
                 // Idle work runs before each move because a disabled QAction ignores trigger.
                 TQORIdleHub::Get().RunIdle();
                 p.MoveUpAction->trigger();
             }
             // After the moves row 2 holds cntW, so deleting it leaves pctLayer, cntA, pctCol,
             // pctRow.
             SelectChosen(p, {2});
             p.DeleteSelected();
         },
         "pctLayer,cntA,pctCol,pctRow", true, 0, false, 0.2},
        {"flipped",
         [](TPanel& p) {
             // Rows 2 and 3 are now pctCol and pctRow, which the flip exchanges.
             SelectChosen(p, {2, 3});
             p.FlipAction->trigger();
         },
         "pctLayer,cntA,pctRow,pctCol", true, 0, false, 0.2},
        {"the old choice again",
         [](TPanel& p) {
             // The list is emptied and filled again, because the earlier steps changed both its
             // order and its content.
             p.ClearSelection();
             AddKinds(p, {"cntA", "cntW", "pctCol", "pctRow", "pctLayer"});
             p.SysMisCheckBox->setChecked(false);
             p.SigPctCheckBox->setChecked(false);
             p.SigLevelUserEdit->setText("0.05");
             p.DecPlacesPctEdit->setText("1");
         },
         "cntA,cntW,pctCol,pctRow,pctLayer", false, 1, false, 0},
    };
    for (const TOptionsStep& step : steps) {
        SCOPED_TRACE(step.Name);
        // The script is set up before EditPar, which shows a modal dialog and returns only after
        // the script has accepted it.
        TModalScript script({[&](QWidget* dialog) {
            auto* panel = dialog->findChild<TPanel*>();
            ASSERT_NE(panel, nullptr);
            step.Change(*panel);
            TQORIdleHub::Get().RunIdle();
            QTest::mouseClick(dialog->findChild<QPushButton*>("AcceptButton"), Qt::LeftButton);
        }});
        Pane->EditPar(*Stats);
        // Shows that the script really ran; otherwise the checks below would look at the table of
        // the previous step.
        ASSERT_TRUE(script.Done());
        EXPECT_TRUE(w->GetModified());
        EXPECT_EQ(KindsUnderEachSex(*Table), step.Kinds);

        // Every cell against the records: a cell of education e and sex s counts the records
        // of both; with missing data excluded the records without an education leave its
        // column and layer bases (the row base is education e's own).
        const bool exclude = step.Exclude;
        // The counters keep the loops from passing without having compared anything.
        int checked = 0, marked = 0;
        for (int r = Table->FirstDataRow(); r < Table->GetRowCount(); ++r)
            for (int c = Table->FirstDataCol(); c < Table->GetColCount(); ++c) {
                auto* res = dynamic_cast<TMURRes*>(Table->GetCellObject(c, r));
                if (!res || !res->Stat)
                    continue;
                const std::string rowLabel = Table->StoredCell(Table->FirstDataCol() - 1, r).Text;
                std::string sexLabel;
                // The sex is stored only in the first cell of its block, two rows above the data,
                // so the search walks left to the nearest text. From the third column of the
                // female block it takes two steps.
                for (int cc = c; cc >= Table->FirstDataCol() && sexLabel.empty(); --cc)
                    sexLabel = Table->StoredCell(cc, Table->FirstDataRow() - 2).Text;
                int e = 0, s = 0;
                // 0 means that no label matched, which the assertion below turns into a failure
                // naming both labels.
                for (int k = 0; k < 4; ++k)
                    e = rowLabel == educs[k] ? k + 1 : e;
                for (int k = 0; k < 2; ++k)
                    s = sexLabel == sexes[k] ? k + 1 : s;
                ASSERT_TRUE(e && s) << rowLabel << " / " << sexLabel;
                const auto inRow = [&](std::size_t i) { return d.Cols.at("educ")[i] == e; };
                const auto inCol = [&](std::size_t i) { return d.Cols.at("sex")[i] == s; };
                const auto kept = [&](std::size_t i) { return !exclude || IsDefinedValue(d.Cols.at("educ")[i]); };
                const auto cell = [&](std::size_t i) { return inRow(i) && inCol(i); };
                const auto col = [&](std::size_t i) { return inCol(i) && kept(i); };
                const double layerW = d.Sum(kept);
                const std::string id = res->Stat->GetID();
                // cntA counts records while the other kinds use sums of weights. A weighted cell
                // of 12 in a column of 48 gives a pctCol of 0.25; percentages are stored as
                // fractions and multiplied by 100 only for the text.
                const double expected = id == "cntA"     ? d.Count(cell)
                                        : id == "cntW"   ? d.Sum(cell)
                                        : id == "pctCol" ? d.Sum(cell) / d.Sum(col)
                                        : id == "pctRow" ? d.Sum(cell) / d.Sum(inRow)
                                                         : d.Sum(cell) / layerW;
                const std::string where = rowLabel + " / " + sexLabel + " / " + id;
                // The tolerance grows with the value: 1e-9 up to 1, and 5e-7 for a count of 500.
                EXPECT_NEAR(Table->StoredCell(c, r).Value, expected, 1e-9 * std::max(1.0, expected)) << where;
                if (res->Stat->IsPct()) {
                    char text[64];
                    // The number of decimals is passed as an argument: 0.12345 with 3 decimals
                    // gives "12.345", followed by "%" when the sign is on.
                    std::snprintf(text, sizeof text, "%.*f", step.Decimals, expected * 100);
                    EXPECT_EQ(Table->StoredCell(c, r).Text, std::string(text) + (step.Sign ? "%" : ""))
                        << where;
                }
                // The actual count is tested on case counts: z of the cell against the count
                // its row and column bases lead to expect.
                if (id == "cntA") {
                    int mark = 0;
                    // With level 0 the expected mark stays 0, so the steps without a test also
                    // prove that no old mark is left behind.
                    if (step.Level > 0) {
                        const double total = d.Count(kept), rows = d.Count(inRow), cols = d.Count(col);
                        const double x = d.Count(cell), ex = rows * cols / total;
                        // The difference from the expected count is divided by its standard error.
                        // With 100 cases, 40 in the row and 50 in the column, 20 are expected; a
                        // cell of 26 gives 6 / sqrt(20 * 0.6 * 0.5), about 2.45.
                        const double z = (x - ex) / std::sqrt(ex * (1 - rows / total) * (1 - cols / total));
                        double lower = 0, upper = 0;
                        // The function takes the confidence, not the level, so a level of 0.2 is
                        // passed as 0.8. A z exactly on a bound already counts as marked.
                        GetZBounds(lower, upper, 1 - step.Level);
                        mark = z >= upper ? 1 : z <= lower ? -1 : 0;
                    }
                    EXPECT_EQ(res->SigMark, mark) << where;
                    // The mark is checked twice, in the result and as the sign the grid's model
                    // gives to the view.
                    EXPECT_EQ(Pane->GridPane->Model().CellMark(c, r).toStdString(),
                              mark > 0 ? "+" : mark < 0 ? "-" : "")
                        << where;
                    marked += mark != 0;
                }
                ++checked;
            }
        // The commas plus one give the number of kinds: five kinds make 40 cells, four make 32.
        const long kinds = std::count(step.Kinds, step.Kinds + std::strlen(step.Kinds), ',') + 1;
        EXPECT_EQ(checked, 4 * 2 * kinds) << "four educations by two sexes by the kinds";
        if (step.Level > 0) {
            // Without at least one mark the comparison above would hold even if the test of
            // fractions did nothing.
            EXPECT_GT(marked, 0) << "the level leaves no count marked";
        }

        ASSERT_TRUE(w->Save());
        EXPECT_FALSE(w->GetModified());
        // A second report object reads the file, so the comparison is with what was written and
        // not with what the window still holds.
        TMURRep read(Demo.get());
        TQORMsgList messages(100, 100);
        read.LoadFromFile(file, messages);
        EXPECT_EQ(messages.Count(), 0);
        auto* readAnalysis = static_cast<TMURRepElemAnalysis*>(read.Root().GetChild(0));
        // Child 0 is the only analysis and parameter 2 the statistics, as OpenReport added them.
        EXPECT_EQ(Body(*static_cast<TMURParStats*>(readAnalysis->ParList().GetPar(2))), Body(*Stats));
        EXPECT_EQ(Texts(*static_cast<TMURRepElemTable*>(readAnalysis->GetChild(0))), Texts(*Table));
    }
    // Checked after all the steps: choosing the old options by hand must restore both the saved
    // form of the parameter and each text of the table.
    EXPECT_EQ(Body(*Stats), initialBody);
    EXPECT_EQ(Texts(*Table), initialTexts);
}

} // namespace
