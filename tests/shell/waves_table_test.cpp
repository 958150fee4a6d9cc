// The waves parameter of a report on the demo survey edited in the waves pane of its parameter
// dialog: one wave, both, the last wave and a moving average chosen in the simple form, and
// several selections built in the complex form, are what the table calculates with the waves in
// its columns, its rows or its layers (every cell against a direct pass over the records of the
// item's waves); the choice survives saving and reading back; with no wave chosen OK stays
// disabled, and Cancel leaves the parameter, the table and the report as they were.
#include "modal_script.h"
#include "rep_window_demo.h"
#include "wiz_step_script.h"

#include "datakit/survey_info.h"
#include "demo_survey/demo_survey.h"
#include "panes/media/waves_pane.h"
#include "panes/object_dialogs.h"
#include "panes/win_survey.h"
#include "parameters/par_list.h"
#include "parameters/waves_par.h"
#include "reports/demo_pass.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/mur_register.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_pane.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace wiz_steps;
using TPane = TMURParPaneWaves_Pane;

const std::string W1 = "Wave 1 (Jan-Jun 2024)";
const std::string W2 = "Wave 2 (Jul-Dec 2024)";
const std::string W12 = W1 + ", " + W2; // the window of a moving average by 2

// The waves (1-based) each item label of the waves parameter stands for.
const std::map<std::string, std::set<int>>& WavesOfLabel()
{
    static const std::map<std::string, std::set<int>> waves{
        {W1, {1}},
        {W2, {2}},
        {W12, {1, 2}},
        {"All waves", {1, 2}},
        {"All waves (moving average by 2)", {1, 2}},
        {"Last waves (1)", {2}},
        {"Other waves: " + W1, {1}},
        {"Other waves: " + W2, {2}},
        {"Other waves: " + W2 + " .. " + W1, {1, 2}}};
    return waves;
}

void Idle()
{
    QApplication::processEvents();
    TQORIdleHub::Get().RunIdle();
}

// Adds the list items of the captions to the current choice.
void AddWaves(QWidget* d, TPane& p, std::initializer_list<std::string> captions)
{
    for (const std::string& caption : captions) {
        p.List_ListView->clearSelection();
        QTreeWidgetItem* node = Node(p.List_ListView, QString::fromStdString(caption));
        ASSERT_NE(node, nullptr);
        node->setSelected(true);
        Idle();
        Click(d, "AddDel_Button");
        Idle();
    }
}

struct TPlace {
    const char* Name;
    bool Cols, Rows, Layers;
};

struct TWavesStep {
    const char* Name;
    std::function<void(QWidget*, TPane&)> Change;
    // The wave items of the table's columns or rows, in order.
    std::vector<std::string> Items;
};

class WavesTable : public TRepWindowDemoTest {
protected:
    // A report of one analysis whose table has education in the rows and the weighted count
    // and the column percent in the columns, with all waves placed as the case says.
    TMURRepWindow_Form* OpenReport(const std::string& file, const TPlace& place)
    {
        auto report = std::make_unique<TMURRep>(Demo.get());
        Analysis = static_cast<TMURRepElemAnalysis*>(report->Root().AddChild(
            std::make_unique<TMURRepElemAnalysis>(&report->Root(), Demo.get())));
        Analysis->Number = 1;
        Analysis->SetTree(&report->Tree());
        TMURParList& list = Analysis->ParList();
        list.DataBasedOn = Demo->DataBasedOnList().Item(0);
        list.Weight = Demo->WeightList()->FindByID("wpop");
        auto waves = std::make_unique<TMURParWaves>(Demo.get());
        auto all = std::make_unique<TMURSubParWaves>(Demo.get(), waves.get());
        all->UpdateElems();
        waves->SubPars().AddNew(std::move(all));
        Waves = static_cast<TMURParWaves*>(list.AddPar(std::move(waves)));
        auto educ = std::make_unique<TMURParDefQuestions>(Demo.get());
        educ->Questions = {Demo->Data()->FindQuestion("educ", false)};
        TMURPar* rows = list.AddPar(std::move(educ));
        auto stats = std::make_unique<TMURParStats>(Demo.get());
        for (const char* id : {"cntW", "pctCol"})
            stats->Stats.AddRef(Demo->Info()->StatList().FindByID(id));
        stats->ExcludeSysMis = false;
        TMURPar* kinds = list.AddPar(std::move(stats));
        list.AddPar(std::make_unique<TMURParDefBase>(Demo.get()));
        auto table = std::make_unique<TMURRepElemTable>(Analysis, Demo.get());
        table->Number = 1;
        if (place.Layers)
            table->AddLayerParam(Waves, false);
        if (place.Rows)
            table->AddRowParam(Waves, false);
        table->AddRowParam(rows, false);
        if (place.Cols)
            table->AddColParam(Waves, false);
        table->AddColParam(kinds, false);
        Table = static_cast<TMURRepElemTable*>(Analysis->AddChild(std::move(table)));
        TMURRepWindow_Form* window = Open(std::move(report), file);
        window->SelectElement(Table);
        Pane = dynamic_cast<TMURRepPaneTable_Frame*>(Table->Pane);
        if (Pane)
            Pane->Recalculate(true);
        window->SetModified(false);
        return window;
    }

    // The label of the wave item a cell lies under: the nearest non-empty header text to the
    // left in the columns' wave header row, or above in the rows' wave header column.
    std::string WaveLabel(int c, int r, const TPlace& place) const
    {
        std::string label;
        if (place.Cols)
            for (int cc = c; cc >= Table->FirstDataCol() && label.empty(); --cc)
                label = Table->StoredCell(cc, Table->FirstDataRow() - 2).Text;
        if (place.Rows)
            for (int rr = r; rr >= Table->FirstDataRow() - 1 && label.empty(); --rr)
                label = Table->StoredCell(Table->FirstDataCol() - 2, rr).Text;
        return label;
    }

    // Every result cell against the records of its item's waves: the weighted count of the
    // records of education e, and its share of all the records of those waves (missing data
    // included). Answers the wave items met, in order.
    std::vector<std::string> CheckCells(const TDemoColumns& d, const TPlace& place,
                                        const std::string& layerLabel)
    {
        const char* educs[] = {"primary", "vocational", "secondary", "higher"};
        std::vector<std::string> items;
        int checked = 0;
        for (int r = Table->FirstDataRow(); r < Table->GetRowCount(); ++r)
            for (int c = Table->FirstDataCol(); c < Table->GetColCount(); ++c) {
                auto* res = dynamic_cast<TMURRes*>(Table->GetCellObject(c, r));
                if (!res || !res->Stat)
                    continue;
                const std::string rowLabel = Table->StoredCell(Table->FirstDataCol() - 1, r).Text;
                const std::string label = place.Layers ? layerLabel : WaveLabel(c, r, place);
                const auto waves = WavesOfLabel().find(label);
                int e = 0;
                for (int k = 0; k < 4; ++k)
                    e = rowLabel == educs[k] ? k + 1 : e;
                if (waves == WavesOfLabel().end() || e == 0) {
                    ADD_FAILURE() << "a cell under " << label << " / " << rowLabel;
                    continue;
                }
                if (std::find(items.begin(), items.end(), label) == items.end())
                    items.push_back(label);
                const auto inWaves = [&](std::size_t i) {
                    return waves->second.count(d.Wave[i]) > 0;
                };
                const double cell =
                    d.Sum([&](std::size_t i) { return inWaves(i) && d.Cols.at("educ")[i] == e; });
                const std::string id = res->Stat->GetID();
                const double expected = id == "cntW" ? cell : cell / d.Sum(inWaves);
                EXPECT_NEAR(Table->StoredCell(c, r).Value, expected, 1e-9 * std::max(1.0, expected))
                    << label << " / " << rowLabel << " / " << id;
                ++checked;
            }
        EXPECT_GT(checked, 0);
        return items;
    }

    // Every cell of the table; with the waves in the layers, each layer item in turn.
    void CheckTable(const TDemoColumns& d, const TPlace& place,
                    const std::vector<std::string>& items)
    {
        if (!place.Layers) {
            EXPECT_EQ(CheckCells(d, place, {}), items);
            return;
        }
        for (int i = 0; i < Waves->GetCount(); ++i) {
            const std::string label = Waves->GetItemLabelAt(i);
            SCOPED_TRACE("layer " + label);
            Table->Selections().SetSelected(*Waves, i);
            Pane->Recalculate(true);
            CheckCells(d, place, label);
        }
        Table->Selections().SetSelected(*Waves, 0);
        Pane->Recalculate(true);
    }

    TMURRepElemAnalysis* Analysis = nullptr;
    TMURParWaves* Waves = nullptr;
    TMURRepElemTable* Table = nullptr;
    TMURRepPaneTable_Frame* Pane = nullptr;
};

std::string Body(const TMURPar& par)
{
    std::string body;
    par.WriteBody(body, 0);
    return body;
}

// Every stored text of the table's cells, row by row (without the grid's own letters and
// numbers).
std::string Texts(const TMURRepElemTable& t)
{
    std::string s;
    for (int r = 1; r < t.GetRowCount(); ++r) {
        for (int c = 1; c < t.GetColCount(); ++c)
            s += t.StoredCell(c, r).Text + "|";
        s += "\n";
    }
    return s;
}

TEST_F(WavesTable, TheChosenWavesAreWhatTheTableCountsWhereverItLies)
{
    const std::vector<TWavesStep> steps = {
        {"one wave",
         [](QWidget* d, TPane& p) {
             p.Sel_RadioButton->click();
             Idle();
             AddWaves(d, p, {W1});
         },
         {W1}},
        {"both waves",
         [](QWidget*, TPane& p) {
             p.All_RadioButton->click();
             Idle();
         },
         {W2, W1}},
        {"the last wave",
         [](QWidget*, TPane& p) {
             p.LastWaves_RadioButton->click();
             p.LastWaves_Edit->setText("1");
             Idle();
         },
         {W2}},
        {"moving average by 2",
         [](QWidget*, TPane& p) {
             p.All_RadioButton->click();
             p.Rolled_Edit->setText("2");
             Idle();
         },
         {W12}},
        {"several selections in the complex form",
         [this](QWidget* d, TPane&) {
             Click(d, "SimpleComplexButton");
             Idle();
             auto* p = d->findChild<TPane*>();
             ASSERT_NE(p, nullptr);
             ASSERT_FALSE(p->IsSimpleForm());
             Prompt.Answer(QORIdYes, "Clear");
             Click(d, "Clear_Button");
             Idle();
             p->Rolled_Edit->setText("1");
             p->Sel_RadioButton->click();
             Idle();
             AddWaves(d, *p, {W2, W1});
             p->All_RadioButton->click();
             p->Rolled_Edit->setText("2");
             Idle();
             Click(d, "AddDel_Button");
             Idle();
         },
         {W2, W1, W12}},
    };
    const TPlace places[] = {{"columns", true, false, false},
                             {"rows", false, true, false},
                             {"layers", false, false, true}};
    for (const TPlace& place : places) {
        SCOPED_TRACE(place.Name);
        const std::string file = Folder.File(std::string(place.Name) + ".wrp");
        TMURRepWindow_Form* w = OpenReport(file, place);
        ASSERT_NE(Pane, nullptr);
        TDemoColumns d(*Demo);
        for (const TWavesStep& step : steps) {
            SCOPED_TRACE(step.Name);
            {
                TModalScript script({[&](QWidget* dialog) {
                    auto* pane = dialog->findChild<TPane*>();
                    ASSERT_NE(pane, nullptr);
                    step.Change(dialog, *pane);
                    Click(dialog, "AcceptButton");
                }});
                Pane->EditPar(*Waves);
                ASSERT_TRUE(script.Done());
            }
            EXPECT_TRUE(w->GetModified());
            CheckTable(d, place, step.Items);

            ASSERT_TRUE(w->Save());
            TMURRep read(Demo.get());
            TQORMsgList messages(100, 100);
            read.LoadFromFile(file, messages);
            EXPECT_EQ(messages.Count(), 0);
            auto* readAnalysis = static_cast<TMURRepElemAnalysis*>(read.Root().GetChild(0));
            EXPECT_EQ(Body(*readAnalysis->ParList().GetPar(0)), Body(*Waves));
            EXPECT_EQ(Texts(*static_cast<TMURRepElemTable*>(readAnalysis->GetChild(0))),
                      Texts(*Table));

            // No wave chosen: OK stays disabled; Cancel then keeps everything.
            const std::string body = Body(*Waves), texts = Texts(*Table);
            {
                TModalScript script({[&](QWidget* dialog) {
                    auto* pane = dialog->findChild<TPane*>();
                    ASSERT_NE(pane, nullptr);
                    // Emptied: in the simple form by choosing other waves (after all waves, as a
                    // click on the choice already made changes nothing), in the complex form by
                    // clearing the selections.
                    if (pane->IsSimpleForm()) {
                        pane->All_RadioButton->click();
                        pane->Rolled_Edit->setText("1");
                        pane->Sel_RadioButton->click();
                    } else {
                        Prompt.Answer(QORIdYes, "Clear");
                        Click(dialog, "Clear_Button");
                        pane->Rolled_Edit->setText("1");
                        pane->Sel_RadioButton->click();
                    }
                    Idle();
                    EXPECT_EQ(pane->SubPar_TreeView->topLevelItemCount(), 0);
                    EXPECT_FALSE(Named<QPushButton>(dialog, "AcceptButton")->isEnabled());
                    AddWaves(dialog, *pane, {W2});
                    EXPECT_TRUE(Named<QPushButton>(dialog, "AcceptButton")->isEnabled());
                    Click(dialog, "CancelButton");
                }});
                Pane->EditPar(*Waves);
                ASSERT_TRUE(script.Done());
            }
            EXPECT_EQ(Body(*Waves), body);
            EXPECT_EQ(Texts(*Table), texts);
            EXPECT_FALSE(w->GetModified());
        }
        EXPECT_EQ(Prompt.Remaining(), 0u);
    }
}

} // namespace
