// Questions chosen in the questions pane on the demo survey, single and numeric questions of
// the All page and a user definition of the User page whose answers hold open code ranges,
// put into a table: every cell against a direct pass over the decoded columns, before and
// after the report and the definitions file are written and read back.
#include "panes/general/questions_pane.h"

#include "datakit/question_tree.h"
#include "datakit/stat_kinds.h"
#include "datakit/survey_info.h"
#include "datakit/weights.h"
#include "deflang/def_scanner.h"
#include "framework/gui/form.h"
#include "panes/general/user_defs_pane.h"
#include "panes/object_dialogs.h"
#include "framework/prompt.h"
#include "parameters/demo_survey_suite.h"
#include "parameters/par_list.h"
#include "parameters/question_par.h"
#include "parameters/rw_object_files.h"
#include "parameters/stats_par.h"
#include "parameters/user_def.h"
#include "reports/demo_pass.h"
#include "reports/rep_analysis.h"
#include "reports/rep_elems.h"
#include "reports/rep_file.h"
#include "reports/rep_register.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "results/gen_elems.h"
#include "results/res_cell.h"
#include "results/res_elems.h"
#include "support/lang_fixture.h"
#include "tree_path.h"
#include "support/msg_dump.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

class QuestionsFiguresTest : public TDemoSurveySuite<40, 30> {
protected:
    void SetUp() override
    {
        TDemoSurveySuite<40, 30>::SetUp();
        RegisterResultElements();
        RegisterRWObjectClasses();
        RegisterReports();
    }
    void TearDown() override { Survey->UserDefFiles().Clear(); }

    TMURLastLayoutsGuard Layouts;
    ScopedLanguage English{"enu"};
};

// The pane in a shown window, loaded as the parameter dialog loads it.
struct TPaneHost {
    explicit TPaneHost(TMURParDefQuestions& par)
    {
        Host = std::make_unique<QWidget>();
        Host->resize(700, 450);
        auto* layout = new QVBoxLayout(Host.get());
        Pane = static_cast<TMURParPaneQuestionsPane*>(TMURParPaneQuestionsPane::PaneClass().Create(Host.get(), par));
        layout->addWidget(Pane);
        Host->show();
        QApplication::processEvents();
        Pane->RestoreLastLayout();
        Pane->LoadFromObject();
        TQORIdleHub::Get().RunIdle();
    }
    std::unique_ptr<QWidget> Host;
    TMURParPaneQuestionsPane* Pane = nullptr;
};

// The answers of the definition "TV use", typed with open ends.
constexpr const char* TVUseDefinition =
    "name = \"TV use\";\n"
    "def subpar name = \"Light\"; expr = tvhours = hours in [min : 1]; end;\n"
    "def subpar name = \"Heavy\"; expr = tvhours = hours in [4 : max]; end;\n"
    "def subpar name = \"Middle women\"; expr = tvhours = hours in [2, 3] and sex = female; end;\n"
    "end;\n";

// The demo survey with the definition "TV use" in a named definitions file of the survey's
// list, read back from disk; a report with one analysis whose table crosses the questions of
// Rows (weighted counts and column percents) with the regions.
class QuestionsTableTest : public QuestionsFiguresTest {
protected:
    void SetUp() override
    {
        QuestionsFiguresTest::SetUp();
        DefsName = Folder.File("mine.wqt");
        {
            TMURRWObjectFile file(Survey, MURRWObjectFileKind_Parameters);
            TQORMsgList msgs;
            auto scanner = TQORScanner::CreateFromText<TMUVScanner>(TVUseDefinition, &msgs);
            scanner->NextToken();
            auto def = std::make_unique<TMURUserDef>(Survey);
            def->ReadBody(*scanner, Survey);
            ASSERT_EQ(msgs.Count(), 0) << DumpMsgs(msgs);
            file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(def)));
            file.SaveToFile(DefsName);
        }
        auto file = std::make_unique<TMURRWObjectFile>(Survey, MURRWObjectFileKind_Parameters);
        file->LoadFromFile(DefsName, &TMURUserDef::MetaClass());
        Survey->UserDefFiles().AddNew(std::move(file));

        Columns = std::make_unique<TDemoColumns>(*Survey);
        Report = std::make_unique<TMURRep>(Survey);
        auto analysis = std::make_unique<TMURRepElemAnalysis>(&Report->Root(), Survey);
        Analysis = analysis.get();
        Report->Root().AddChild(std::move(analysis));
        auto table = std::make_unique<TMURRepElemTable>(Analysis, Survey);
        Table = table.get();
        Analysis->AddChild(std::move(table));
        TMURParList& list = Analysis->ParList();
        list.DataBasedOn = Survey->DataBasedOnList().Item(0);
        list.Weight = Survey->WeightList()->FindByID("wpop");
        Rows = static_cast<TMURParDefQuestions*>(list.AddPar(std::make_unique<TMURParDefQuestions>(Survey)));
        Cols = static_cast<TMURParDefQuestions*>(list.AddPar(std::make_unique<TMURParDefQuestions>(Survey)));
        Stats = static_cast<TMURParStats*>(list.AddPar(std::make_unique<TMURParStats>(Survey)));
        Stats->Stats.Clear();
        Stats->Stats.AddRef(Survey->Info()->StatList().FindByClass(TMUZStatCntW::Class()));
        Stats->Stats.AddRef(Survey->Info()->StatList().FindByClass(TMUZStatPctCol::Class()));
        Stats->SigPct = false;
        Stats->SigMeans = false;
        Stats->ExcludeSysMis = true;
    }

    // The node of the definition on the User page, selected alone, the page active.
    static void SelectDefinition(TMURParPaneQuestionsPane& pane, const std::string& name)
    {
        pane.Available_PageControl->setCurrentWidget(pane.UserDefsTabSheet);
        QTreeWidget* defs = pane.UserDefs()->TreeView;
        defs->clearSelection();
        FindPath(defs, defs->topLevelItem(0)->text(0).toStdString() + "/" + name)->setSelected(true);
    }

    // The lines of the definition "TV use" with the first answer up to the hours given.
    void TVUseLines(double lightUpTo)
    {
        const TDynDoubleArr& tv = D().Cols.at("tvhours");
        const TDynDoubleArr& sex = D().Cols.at("sex");
        Lines["Light"] = {[&tv, lightUpTo](std::size_t i) { return IsDefinedValue(tv[i]) && tv[i] <= lightUpTo; },
                          "tvhours"};
        Lines["Heavy"] = {[&tv](std::size_t i) { return IsDefinedValue(tv[i]) && tv[i] >= 4; }, "tvhours"};
        Lines["Middle women"] = {
            [&tv, &sex](std::size_t i) { return IsDefinedValue(tv[i]) && (tv[i] == 2 || tv[i] == 3) && sex[i] == 2; },
            "tvhours"};
    }

    // Calculates the table and checks every cell, its line given by its row label, its region
    // by its column element: the weighted count and the column percent of the line among
    // the region's records that answered the line's question. Answers the row labels.
    std::vector<std::string> CalculateAndCheck(TMURRepElemTable& table)
    {
        table.BuildGrid(true);
        EXPECT_EQ(MURCalculateTable(table), TMURTableCalcResult::Calculated);
        std::vector<std::string> labels;
        for (int r = table.FirstDataRow(); r < table.GetRowCount(); ++r)
            labels.push_back(table.StoredCell(table.FirstDataCol() - 1, r).Text);
        std::string dump;
        for (const std::string& label : labels)
            dump += label + " | ";
        SCOPED_TRACE(dump);
        TExpectedTable expected{D(), [](std::size_t) { return true; }, Lines, {}, {}, {}, true};
        int checked = 0;
        for (int c = table.FirstDataCol(); c < table.GetColCount(); ++c)
            for (int r = table.FirstDataRow(); r < table.GetRowCount(); ++r) {
                const TMURRes* res = table.StoredResult(c, r);
                if (!res)
                    continue;
                const std::string rowLabel = table.StoredCell(table.FirstDataCol() - 1, r).Text;
                double region = 0;
                for (const TMURResElemList* list : {&res->RowElems(), &res->ColElems()})
                    for (int e = 0; e < list->Count(); ++e)
                        if (auto* elem = dynamic_cast<TMURResVarVal*>(GetTargetAt(*list, e));
                            elem && elem->Question->GetID() == "region")
                            region = elem->Question->Responses().IndexOf(elem->Response) + 1;
                const auto line = Lines.find(rowLabel);
                if (line == Lines.end() || region == 0) {
                    ADD_FAILURE() << "cell " << c << ", " << r << " of line " << rowLabel;
                    continue;
                }
                const TShow show = res->Stat->InheritsFrom(TMUZStatCntW::Class()) ? TShow::CntW : TShow::PctCol;
                const double want = expected.Expected(line->second, D().Code("region", region), show);
                EXPECT_NEAR(res->Value, want, 1e-9 * std::max(1.0, want)) << rowLabel << " / " << region;
                ++checked;
            }
        EXPECT_EQ(checked, static_cast<int>(Lines.size()) * 5 * 2);
        return labels;
    }

    // The report written and read back: the same cells, calculated again.
    void ExpectTheReportReadsBackTheSame()
    {
        std::string saved;
        Report->SaveToStream(saved);
        auto messages = MURCreateReportMsgList();
        TMURRep back(Survey);
        back.LoadFromStream(saved, *messages);
        EXPECT_EQ(messages->Count(), 0) << DumpMsgs(*messages);
        auto& read = *static_cast<TMURRepElemTable*>(back.Root().GetChild(0)->GetChild(0));
        read.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(read), TMURTableCalcResult::Calculated);
        ASSERT_EQ(read.GetRowCount(), Table->GetRowCount());
        ASSERT_EQ(read.GetColCount(), Table->GetColCount());
        for (int c = 0; c < Table->GetColCount(); ++c)
            for (int r = 0; r < Table->GetRowCount(); ++r) {
                EXPECT_EQ(read.StoredCell(c, r).Text, Table->StoredCell(c, r).Text) << c << "," << r;
                EXPECT_EQ(read.StoredCell(c, r).Value, Table->StoredCell(c, r).Value) << c << "," << r;
            }
    }

    TTempFolder Folder;
    std::string DefsName;
    std::unique_ptr<TMURRep> Report;
    TMURRepElemAnalysis* Analysis = nullptr;
    TMURRepElemTable* Table = nullptr;
    TMURParDefQuestions* Rows = nullptr;
    TMURParDefQuestions* Cols = nullptr;
    TMURParStats* Stats = nullptr;
    std::unique_ptr<TDemoColumns> Columns;
    const TDemoColumns& D() const { return *Columns; }
    std::map<std::string, TLine> Lines;
};

TEST_F(QuestionsTableTest, ChosenQuestionsAndAUserDefinitionGiveTheFiguresOfADirectPass)
{
    {
        TPaneHost host(*Rows);
        TMURParPaneQuestionsPane& pane = *host.Pane;
        for (const char* path : {"Demography/Age", "TV viewing (hours a day)", "Demography/Sex", "Brand rating"}) {
            pane.AllQuestionsTreeView->clearSelection();
            FindPath(pane.AllQuestionsTreeView, path)->setSelected(true);
            pane.AddSelected();
        }
        SelectDefinition(pane, "TV use");
        pane.AddSelected();
        // Sex moved to the top.
        for (int index : {2, 1}) {
            pane.SelQuestionsTreeView->clearSelection();
            pane.SelQuestionsTreeView->topLevelItem(index)->setSelected(true);
            pane.MoveUp();
        }
        pane.SaveToObject();
    }
    {
        TPaneHost host(*Cols);
        host.Pane->AllQuestionsTreeView->clearSelection();
        FindPath(host.Pane->AllQuestionsTreeView, "Demography/Region")->setSelected(true);
        host.Pane->AddSelected();
        host.Pane->SaveToObject();
    }
    ASSERT_EQ(Cols->Questions.size(), 1u);
    EXPECT_EQ(Cols->Questions[0]->GetID(), "region");
    ASSERT_EQ(Rows->Questions.size(), 5u);
    EXPECT_EQ(Rows->Questions[0]->GetID(), "sex");
    EXPECT_EQ(Rows->Questions[1]->GetID(), "agegrp");
    EXPECT_EQ(Rows->Questions[2]->GetID(), "tvhours");
    EXPECT_EQ(Rows->Questions[3]->GetID(), "brands");
    EXPECT_EQ(Rows->Questions[4]->GetName(), "TV use");
    Table->AddRowParam(Rows, false);
    Table->AddColParam(Cols, false);
    Table->AddColParam(Stats, false);

    Lines["male"] = D().Code("sex", 1);
    Lines["female"] = D().Code("sex", 2);
    const std::pair<double, double> ages[] = {{15, 24}, {25, 34}, {35, 44}, {45, 59}, {60, 1e300}};
    const char* ageNames[] = {"15-24", "25-34", "35-44", "45-59", "60+"};
    for (int k = 0; k < 5; ++k)
        Lines[ageNames[k]] = D().Range("age", ages[k].first, ages[k].second);
    // The numeric question: one line per value the column holds, in ascending order.
    std::set<double> hours;
    for (double h : D().Cols.at("tvhours"))
        if (IsDefinedValue(h) && h >= 0 && h <= 24)
            hours.insert(h);
    ASSERT_GT(hours.size(), 3u);
    std::vector<std::string> hourLabels;
    for (double h : hours) {
        hourLabels.push_back("hours [" + Format("%g", {h}) + "]");
        Lines[hourLabels.back()] = D().Code("tvhours", h);
    }
    // The grid: a line per brand and rating, over the brand's column.
    std::vector<std::string> gridLabels;
    const char* ratings[] = {"1 - very poor", "2", "3", "4", "5 - very good"};
    for (const char* brand : {"Alfa", "Beta", "Gamma"})
        for (int r = 0; r < 5; ++r) {
            gridLabels.push_back(std::string(brand) + " - " + ratings[r]);
            Lines[gridLabels.back()] = D().Code("rate_" + AnsiLowerCase(brand), r + 1);
        }
    TVUseLines(1);
    const std::vector<std::string> labels = CalculateAndCheck(*Table);
    std::vector<std::string> order = {"Sex", "male", "female", "Age"};
    order.insert(order.end(), std::begin(ageNames), std::end(ageNames));
    order.push_back("TV viewing (hours a day)");
    order.insert(order.end(), hourLabels.begin(), hourLabels.end());
    order.push_back("Brand rating");
    order.insert(order.end(), gridLabels.begin(), gridLabels.end());
    order.insert(order.end(), {"TV use", "Light", "Heavy", "Middle women"});
    EXPECT_EQ(labels, order);
    ExpectTheReportReadsBackTheSame();
}

// The definition renamed and its first answer widened in the user-definitions window while a
// table uses it: the table keeps the question it was given, also through the report file;
// the definitions file holds the change; chosen again in the question parameter's dialog,
// the changed definition gives the table its new name and figures; deleted from its file, it
// leaves the table as it is.
TEST_F(QuestionsTableTest, ADefinitionChangedOrDeletedInTheWindowWhileATableUsesIt)
{
    {
        TPaneHost host(*Rows);
        SelectDefinition(*host.Pane, "TV use");
        host.Pane->AddSelected();
        host.Pane->SaveToObject();
    }
    Cols->Questions.push_back(Survey->Data()->FindQuestion("region", false));
    Table->AddRowParam(Rows, false);
    Table->AddColParam(Cols, false);
    Table->AddColParam(Stats, false);
    TVUseLines(1);
    EXPECT_EQ(CalculateAndCheck(*Table), (std::vector<std::string>{"TV use", "Light", "Heavy", "Middle women"}));

    TQORScriptedPrompt prompt;
    TQORScopedPrompt promptGuard(prompt);
    auto window = CreateForm<TMURWinUserDefsPane>(nullptr, Survey->UserDefFiles());
    window->resize(300, 400);
    window->show();
    QTreeWidget* tree = window->TreeView;
    QTreeWidgetItem* defNode = tree->topLevelItem(0)->child(0);
    tree->editItem(defNode);
    ASSERT_TRUE(window->IsEditingCaption());
    tree->findChild<QLineEdit*>()->setText("  TV use \"new\"  ");
    window->EndCaptionEdit(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The edit dialog's OK: the first answer reaches up to two hours, and the files are written.
    auto* def = static_cast<TMURUserDef*>(Survey->UserDefFiles().GetFile(0)->Elems().Item(0)->Object());
    EXPECT_EQ(def->GetName(), "TV use \"new\"");
    {
        TQORMsgList msgs;
        auto scanner = TQORScanner::CreateFromText<TMUVScanner>("expr = tvhours = hours in [min : 2];", &msgs);
        scanner->NextToken();
        ASSERT_TRUE(static_cast<TMURGroup*>(def->SubPars().GetSubPar(0))->Expr().ReadExprStatement(*scanner));
    }
    Survey->UserDefFiles().SaveAll();
    window->RefreshTree(nullptr);

    // The table keeps its question.
    EXPECT_EQ(CalculateAndCheck(*Table), (std::vector<std::string>{"TV use", "Light", "Heavy", "Middle women"}));
    ExpectTheReportReadsBackTheSame();
    {
        // The file on disk holds the change.
        TMURRWObjectFile disk(Survey, MURRWObjectFileKind_Parameters);
        disk.LoadFromFile(DefsName, &TMURUserDef::MetaClass());
        ASSERT_EQ(disk.Elems().Count(), 1);
        auto* read = static_cast<TMURUserDef*>(disk.Elems().Item(0)->Object());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetName(), "TV use \"new\"");
        EXPECT_EQ(read->DefGuid, def->DefGuid);
        // The answers as written; a definitions file keeps no answer GUIDs.
        const auto answers = [](const TMURUserDef& d) {
            std::vector<std::string> texts;
            for (int i = 0; i < d.SubPars().Count(); ++i) {
                auto* group = static_cast<TMURGroup*>(d.SubPars().GetSubPar(i));
                texts.push_back(group->GetName() + ": " + group->Expr().GetExprText());
            }
            return texts;
        };
        EXPECT_EQ(answers(*read), answers(*def));
        EXPECT_EQ(answers(*read)[0], "Light: tvhours = hours in [<= 2]");
    }

    // Chosen again in the dialog: the old question out, the changed definition in.
    {
        std::unique_ptr<TMURRWObject> copy = CopyObject(*Rows);
        auto& working = static_cast<TMURParDefQuestions&>(*copy);
        TPaneHost host(working);
        TMURParPaneQuestionsPane& pane = *host.Pane;
        pane.SelQuestionsTreeView->clearSelection();
        pane.SelQuestionsTreeView->topLevelItem(0)->setSelected(true);
        pane.DeleteSelected();
        SelectDefinition(pane, "TV use \"new\"");
        pane.AddSelected();
        pane.SaveToObject();
        MURAssignContentKeepingName(*Rows, working);
        Rows->ContentChanged();
    }
    ASSERT_EQ(Rows->Questions.size(), 1u);
    TVUseLines(2);
    EXPECT_EQ(CalculateAndCheck(*Table),
              (std::vector<std::string>{"TV use \"new\"", "Light", "Heavy", "Middle women"}));

    // Deleted from its file, the definition leaves the table as it is.
    window->RefreshTree(nullptr);
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    prompt.Answer(QORIdYes, "\"TV use \"new\"\"?");
    window->DeleteQuestion();
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_EQ(Survey->UserDefFiles().GetFile(0)->Elems().Count(), 0);
    EXPECT_EQ(CalculateAndCheck(*Table),
              (std::vector<std::string>{"TV use \"new\"", "Light", "Heavy", "Middle women"}));
    ExpectTheReportReadsBackTheSame();
}

} // namespace
