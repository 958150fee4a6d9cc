// Everything that points into the open survey (report windows with their panes, the survey
// manager's pages, the recent lists) when the survey is closed, replaced by another one or
// opened again.
#include "main_form_fixture.h"
#include "rep_window_fixture.h"

#include "framework/gui/master_detail.h"
#include "framework/gui/app_gui.h"
#include "framework/dialogs.h"
#include "framework/prompt.h"
#include "framework/recents.h"
#include "parameters/rw_object_files.h"
#include "parameters/user_def.h"
#include "panes/grids/global_prices_pane.h"
#include "panes/grids/prices_frame.h"
#include "shell/manager/survey_manager.h"
#include "shell/report/pivot.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_commands.h"
#include "results/res_sort.h"
#include "results/selectors.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The fixture's tables with the statistic (the actual count) as their layer.
class TCountWizard : public TWinTestWizard {
public:
    using TWinTestWizard::TWinTestWizard;
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override
    {
        TWinTestWizard::BuildAnalysis(analysis);
        for (int i = 0; i < analysis.ChildCount(); ++i)
            if (auto* table = dynamic_cast<TMURRepElemTable*>(analysis.GetChild(i)))
                table->AddLayerParam(analysis.ParList().GetPar(2), false);
    }
};

// A report of one analysis of one table, age group against sex counted, calculated.
std::unique_ptr<TMURRep> CountReport(TMURSurvey& survey)
{
    auto report = std::make_unique<TMURRep>(&survey);
    TCountWizard wizard(survey, 1, false);
    auto analysis = std::make_unique<TMURRepElemAnalysis>(&report->Root(), &survey);
    analysis->BuildFromWizard(wizard);
    auto* added = static_cast<TMURRepElemAnalysis*>(report->Root().AddChild(std::move(analysis)));
    added->SetTree(&report->Tree());
    auto& table = *static_cast<TMURRepElemTable*>(added->GetChild(0));
    table.BuildGrid(true);
    MURCalculateTable(table);
    return report;
}

// Answers the question about a changed report from a list, in turn, and declines the file
// association that the first start offers; any other box is noted and answered OK or Cancel.
class TChangesPrompt : public IQORUserPrompt {
public:
    std::deque<int> Changes;
    std::vector<std::string> Asked;  // the reports whose change was asked about
    std::vector<std::string> Others; // every other box
    int ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        if (text.find(".wsv are not associated") != std::string::npos)
            return QORIdNo;
        if (text.find("Changes in file not saved") != std::string::npos && !Changes.empty()) {
            Asked.push_back(fs::path(text.substr(text.find('"') + 1, text.rfind('"') - text.find('"') - 1))
                                .filename()
                                .string());
            const int answer = Changes.front();
            Changes.pop_front();
            return answer;
        }
        Others.push_back(caption + ": " + text);
        return (flags & QORMB_ButtonMask) == QORMB_OK ? QORIdOK : QORIdCancel;
    }
};

class SurveySwitchTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        Other_ = Root_ / "other.wsv";
        // Another data set of the same survey, processed later: other respondents, another
        // data signature.
        TSurveyFileData other = DemoSurveyData(50, 25);
        other.Date += 30;
        WriteSurveyFile(Other_.string(), other);
    }
    fs::path Other_;
    // The manager's pages of either survey.
    const std::string OpenPages = "Reports;Data;Survey information;About;User definitions;Price lists;";
};

// Selects every element of the report in turn, so that each gets its pane (tables, charts).
void ShowAll(TMURRepWindow_Form& w)
{
    std::function<void(TMURRepElem&)> visit = [&](TMURRepElem& e) {
        w.SelectElement(&e);
        TQORIdleHub::Get().RunIdle();
        for (int i = 0; i < e.ChildCount(); ++i)
            visit(*static_cast<TMURRepElem*>(e.GetChild(i)));
    };
    for (int i = 0; i < w.Report().Root().ChildCount(); ++i)
        visit(*static_cast<TMURRepElem*>(w.Report().Root().GetChild(i)));
}

// Shows the survey manager and activates each of its pages; on the price lists the first
// title's prices are shown.
std::string VisitManager(TMURAppForm& main)
{
    main.ShowProjectManager();
    auto* manager = dynamic_cast<TMURSurveyManagerForm*>(main.ProjectManager());
    if (!manager)
        return "(no manager)";
    std::string pages;
    for (int i = 0; i < manager->Master->GetDetailCount(); ++i) {
        manager->Master->SetActiveIndex(i);
        TQORIdleHub::Get().RunIdle();
        QApplication::processEvents();
        if (auto* prices = dynamic_cast<TMURDetailPricesPane*>(manager->Master->GetDetail(i)); prices && prices->Prices) {
            QTreeWidget* tree = prices->Prices->Titles_TreeView;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->childCount() == 0) {
                    tree->setCurrentItem(*it);
                    break;
                }
            EXPECT_TRUE(prices->Prices->PricesFrame->isVisibleTo(prices));
        }
        pages += manager->Master->GetDetail(i)->GetPageCaption() + ";";
    }
    return pages;
}

// How many analyses the report file holds.
int AnalysesInFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    int count = 0;
    for (std::size_t at = text.find("def analysis"); at != std::string::npos; at = text.find("def analysis", at + 1))
        ++count;
    return count;
}

// A report of two analyses (the first with two tables and a chart) saved to the file and
// opened in a window; every element shown, a sort key on the first table, and a third
// analysis added, so that the window holds a change. With pivot, the first table is shown
// last, in the pivot mode with its toolbox open.
TMURRepWindow_Form* OpenChangedReport(TMURAppForm& main, const fs::path& file, bool pivot = false)
{
    {
        TMURRep report(main.Survey());
        AddTestAnalysis(report, 1, 2, true);
        AddTestAnalysis(report, 2, 1, false);
        report.SaveToFile(file.string());
    }
    bool abort = false;
    TMURRepWindow_Form* w = main.OpenReport(file.string(), abort);
    if (!w)
        return nullptr;
    ShowAll(*w);
    auto& table = *static_cast<TMURRepElemTable*>(w->Report().Root().GetChild(0)->GetChild(0));
    table.SortParams().ColKeys->AddNew(
        table.CreateSortKey(MURSortOrientRows, table.FirstDataCol(), MURSortDescending));
    table.ApplySortKeys();
    w->RefreshTableElem(table);
    TWinTestWizard wizard(*main.Survey(), 1, false);
    auto analysis = std::make_unique<TMURRepElemAnalysis>(&w->Report().Root(), main.Survey());
    analysis->BuildFromWizard(wizard);
    analysis->Number = 3;
    w->InsertElement(nullptr, std::move(analysis), -1, nullptr);
    ShowAll(*w);
    if (pivot) {
        w->SelectElement(&table);
        TQORIdleHub::Get().RunIdle();
        auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table.Pane);
        if (!pane)
            return nullptr;
        pane->Commands->ToolBox_Action->trigger();
        QApplication::processEvents();
        if (!pane->InPivotMode())
            return nullptr;
    }
    return w;
}

// The pivot toolboxes open now.
int Toolboxes()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TMURPivotToolboxForm*>(w) && w->isVisible())
            ++count;
    return count;
}

// A changed report when the survey is closed, or replaced by another survey: Yes saves it and
// No drops the change, and either way the survey goes with its windows and the manager shows
// the next state; Cancel keeps the survey, the window and its change, and the window still
// works (its panes are shown again in the other language).
TEST_F(SurveySwitchTest, AChangedReportDecidesWhetherTheSurveyCloses)
{
    const struct {
        const char* Name;
        bool Replace; // another survey is opened in place of this one
        int Answer;
        const char* State; // what is open afterwards
        int Analyses;      // in the report file afterwards
    } cases[] = {
        {"close, yes", false, QORIdYes, "none, 0 windows", 3},
        {"close, no", false, QORIdNo, "none, 0 windows", 2},
        {"close, cancel", false, QORIdCancel, "demo.wsv, 1 windows", 2},
        {"replace, yes", true, QORIdYes, "other.wsv, 0 windows", 3},
        {"replace, no", true, QORIdNo, "other.wsv, 0 windows", 2},
        {"replace, cancel", true, QORIdCancel, "demo.wsv, 1 windows", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
        TChangesPrompt prompt;
        TQORScopedPrompt installed(prompt);
        const fs::path file = Root_ / "changed.wrp";
        std::string state, pages;
        bool modified = false, sameSurvey = false;
        int toolboxes = -1;
        Run(
            [&](TMURAppForm& main) {
                TMURSurvey* before = main.Survey();
                // The manager first: a window coming to the front ends the pivot mode of another.
                EXPECT_EQ(VisitManager(main), OpenPages);
                TMURRepWindow_Form* w = OpenChangedReport(main, file, true);
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(Toolboxes(), 1);
                prompt.Changes = {c.Answer};
                if (c.Replace)
                    main.OpenProject(Other_.string());
                else
                    main.findChild<QAction*>("ProjectCloseAction")->trigger();
                toolboxes = Toolboxes();
                TQORIdleHub::Get().RunIdle();
                main.SetLanguages("plk", "plk");
                main.SetLanguages("enu", "enu");
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const auto windows = ReportWindows(main);
                state = (main.Survey() ? fs::path(main.ProjectFileName()).filename().string() : std::string("none")) +
                        ", " + std::to_string(windows.size()) + " windows";
                sameSurvey = main.Survey() == before;
                pages = VisitManager(main);
                if (!windows.empty()) {
                    modified = windows.front()->GetModified();
                    main.SetLanguages("plk", "plk");
                    ShowAll(*windows.front());
                    main.SetLanguages("enu", "enu");
                    // The close at the end of the run lets the change go.
                    prompt.Changes = {QORIdNo};
                }
            },
            true);
        EXPECT_EQ(state, c.State);
        EXPECT_EQ(sameSurvey, c.Answer == QORIdCancel);
        EXPECT_EQ(modified, c.Answer == QORIdCancel);
        // The toolbox goes with its window.
        EXPECT_EQ(toolboxes, c.Answer == QORIdCancel ? 1 : 0);
        EXPECT_EQ(AnalysesInFile(file), c.Analyses);
        EXPECT_EQ(pages, c.Replace || c.Answer == QORIdCancel ? OpenPages : "Welcome;");
        EXPECT_TRUE(prompt.Changes.empty());
        EXPECT_EQ(prompt.Others, std::vector<std::string>{});
        FreeApp();
    }
}

// Quitting the program with two changed reports: each report's answer is its own, Yes saves
// it and No lets its change go; Cancel for either keeps the program, the survey and both
// windows open, a report answered No still changed and one answered Yes saved.
TEST_F(SurveySwitchTest, QuittingAsksForEveryChangedReportAndCancelLosesNothing)
{
    const struct {
        const char* Name;
        std::map<std::string, int> Answers; // by report; a report not listed is not asked
        bool Quits;
        int AnalysesA, AnalysesB; // in the report files afterwards
        bool ChangedA, ChangedB;  // the windows' change kept, when the program stays
    } cases[] = {
        {"yes, yes", {{"a.wrp", QORIdYes}, {"b.wrp", QORIdYes}}, true, 3, 3, false, false},
        {"no, no", {{"a.wrp", QORIdNo}, {"b.wrp", QORIdNo}}, true, 2, 2, false, false},
        {"yes, no", {{"a.wrp", QORIdYes}, {"b.wrp", QORIdNo}}, true, 3, 2, false, false},
        {"cancel first", {{"a.wrp", QORIdCancel}}, false, 2, 2, true, true},
        {"yes, cancel", {{"a.wrp", QORIdYes}, {"b.wrp", QORIdCancel}}, false, 3, 2, false, true},
        {"no, cancel", {{"a.wrp", QORIdNo}, {"b.wrp", QORIdCancel}}, false, 2, 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
        // Answers the question of each report by the report's name.
        struct TByNamePrompt : IQORUserPrompt {
            std::map<std::string, int> Answers;
            std::vector<std::string> Asked, Others;
            int ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags) override
            {
                if (text.find(".wsv are not associated") != std::string::npos)
                    return QORIdNo;
                if (text.find("Changes in file not saved") != std::string::npos) {
                    const std::string name =
                        fs::path(text.substr(text.find('"') + 1, text.rfind('"') - text.find('"') - 1))
                            .filename()
                            .string();
                    Asked.push_back(name);
                    const auto it = Answers.find(name);
                    return it == Answers.end() ? QORIdNo : it->second;
                }
                Others.push_back(caption + ": " + text);
                return (flags & QORMB_ButtonMask) == QORMB_OK ? QORIdOK : QORIdCancel;
            }
        } prompt;
        prompt.Answers = c.Answers;
        TQORScopedPrompt installed(prompt);
        const fs::path a = Root_ / "a.wrp", b = Root_ / "b.wrp";
        bool quit = false, surveyOpen = false;
        std::vector<bool> changed;
        std::vector<std::string> asked;
        Run(
            [&](TMURAppForm& main) {
                ASSERT_NE(OpenChangedReport(main, a), nullptr);
                ASSERT_NE(OpenChangedReport(main, b), nullptr);
                quit = main.close();
                asked = prompt.Asked;
                if (quit)
                    return;
                surveyOpen = main.ProjectState() == QORProject_Open;
                for (TMURRepWindow_Form* w : ReportWindows(main))
                    changed.push_back(w->GetModified());
                // The close at the end of the run lets the changes go.
                prompt.Answers.clear();
            },
            true);
        std::vector<std::string> expectedAsked;
        for (const auto& [name, answer] : c.Answers)
            expectedAsked.push_back(name);
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, expectedAsked);
        EXPECT_EQ(quit, c.Quits);
        if (!c.Quits) {
            EXPECT_TRUE(surveyOpen);
            EXPECT_EQ(changed, (std::vector<bool>{c.ChangedA, c.ChangedB}));
        }
        EXPECT_EQ(AnalysesInFile(a), c.AnalysesA);
        EXPECT_EQ(AnalysesInFile(b), c.AnalysesB);
        EXPECT_EQ(prompt.Others, std::vector<std::string>{});
        FreeApp();
    }
}

// The menu that fills the recent-files menu when it opens: the drop-downs fill themselves, the
// Recent submenus are filled by their Survey and Report menus.
QMenu* Filler(QMenu* menu)
{
    auto* main = dynamic_cast<TMURAppForm*>(FindTopLevel("TMURAppForm"));
    if (main && menu == main->SurveyRecentsMenu)
        return main->SurveyMenu;
    if (main && menu == main->ReportRecentsMenu)
        return main->ReportMenu;
    return menu;
}

// The enabled entries of a recent-files menu as it fills when it opens, by file name.
std::vector<std::string> MenuFiles(QMenu* menu)
{
    emit Filler(menu)->aboutToShow();
    std::vector<std::string> files;
    for (QAction* a : menu->actions())
        if (a->isEnabled() && a->text().contains('/'))
            files.push_back(fs::path(a->text().trimmed().toStdString()).filename().string());
    return files;
}

double Sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

void ClickRecent(QMenu* menu, const std::string& name)
{
    emit Filler(menu)->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->text().trimmed().endsWith(QString::fromStdString("/" + name))) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no recent entry " << name;
}

// The values of the first table of the report's first analysis.
std::vector<double> FirstTable(const TMURRep& report)
{
    auto& table = *static_cast<TMURRepElemTable*>(report.Root().GetChild(0)->GetChild(0));
    std::vector<double> values;
    for (int row = table.FirstDataRow(); row < table.GetRowCount(); ++row)
        for (int col = table.FirstDataCol(); col < table.GetColCount(); ++col)
            values.push_back(table.StoredCell(col, row).Value);
    return values;
}

// Surveys replaced through the recent menus, with a language switch between: each survey
// lists its own reports, the open one is not offered again, a report reopens with the figures
// it was saved with, and one saved over another data set of the survey is recalculated.
TEST_F(SurveySwitchTest, TheRecentMenusFollowTheSurveyOpenNow)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TChangesPrompt prompt;
    TQORScopedPrompt installed(prompt);
    std::vector<std::string> seen;
    auto note = [&](const std::string& what, const std::vector<std::string>& items) {
        std::string line = what + ":";
        for (const auto& i : items)
            line += " " + i;
        seen.push_back(line);
    };
    Run(
        [&](TMURAppForm& main) {
            const fs::path first = Root_ / "first.wrp", second = Root_ / "second.wrp";
            std::vector<double> saved;
            {
                auto report = CountReport(*main.Survey());
                report->SaveToFile(first.string());
                saved = FirstTable(*report);
            }
            bool abort = false;
            TMURRepWindow_Form* w = main.OpenReport(first.string(), abort);
            ASSERT_NE(w, nullptr);
            ShowAll(*w);
            VisitManager(main);

            main.OpenProject(Other_.string());
            note("other open", {fs::path(main.ProjectFileName()).filename().string(),
                                std::to_string(ReportWindows(main).size())});
            note("other's reports", MenuFiles(main.ReportRecentsMenu));
            note("other's surveys", MenuFiles(main.SurveyRecentsMenu));
            EXPECT_EQ(VisitManager(main), OpenPages);
            {
                auto report = CountReport(*main.Survey());
                report->SaveToFile(second.string());
                // Each respondent is counted once, in the cell of its sex and age group.
                EXPECT_EQ(Sum(FirstTable(*report)), 75);
            }
            w = main.OpenReport(second.string(), abort);
            ASSERT_NE(w, nullptr);
            ShowAll(*w);
            main.SetLanguages("plk", "plk");
            VisitManager(main);
            main.SetLanguages("enu", "enu");

            ClickRecent(main.SurveyRecentsMenu, "demo.wsv");
            note("demo again", {fs::path(main.ProjectFileName()).filename().string(),
                                std::to_string(ReportWindows(main).size())});
            note("demo's reports", MenuFiles(main.ReportRecentsMenu));
            note("demo's surveys", MenuFiles(main.SurveyRecentsPopupMenu));
            ClickRecent(main.ReportRecentsPopupMenu, "first.wrp");
            ASSERT_EQ(ReportWindows(main).size(), 1u);
            w = ReportWindows(main).front();
            ShowAll(*w);
            EXPECT_EQ(FirstTable(w->Report()), saved);
            EXPECT_EQ(Sum(saved), 60);
            EXPECT_FALSE(w->GetModified());

            // The report saved over the other data set is recalculated here (the box says so):
            // it shows this data set's figures.
            w = main.OpenReport(second.string(), abort);
            ASSERT_NE(w, nullptr);
            ShowAll(*w);
            EXPECT_EQ(FirstTable(w->Report()), saved);
            w->SetModified(false);

            main.OpenProject(Demo_.string());
            note("same survey", {std::to_string(ReportWindows(main).size())});
            main.findChild<QAction*>("ProjectCloseAction")->trigger();
            note("closed", {std::to_string(int(main.ProjectState())), std::to_string(ReportWindows(main).size())});
            note("no survey's reports", MenuFiles(main.ReportRecentsMenu));
            EXPECT_EQ(VisitManager(main), "Welcome;");
            ClickRecent(main.SurveyRecentsMenu, "demo.wsv");
            note("reopened's reports", MenuFiles(main.ReportRecentsMenu));
            EXPECT_EQ(VisitManager(main), OpenPages);
        },
        true);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "other open: other.wsv 0",
                        "other's reports:",
                        "other's surveys: demo.wsv",
                        "demo again: demo.wsv 0",
                        "demo's reports: first.wrp",
                        "demo's surveys: other.wsv",
                        "same survey: 2",
                        "closed: 0 0",
                        "no survey's reports:",
                        "reopened's reports: first.wrp second.wrp",
                    }));
    EXPECT_EQ(prompt.Others,
              (std::vector<std::string>{"Information: In the report being opened there are analyses, which should be "
                                        "recalculated.\r\nRecalculation will begin after the report is opened.",
                                        "Information: Survey already opened."}));
}

// Two changed reports: the last window is asked first; Cancel on the other keeps the survey
// with that window, and the one answered No is gone. An untitled report whose save is
// cancelled keeps the survey and itself. A survey that cannot be read, opened in place of this one,
// leaves no survey, no window and the welcome page.
TEST_F(SurveySwitchTest, OneKeptWindowKeepsTheSurveyAndAFailedReplacementLeavesNone)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TChangesPrompt prompt;
    TQORScopedPrompt installed(prompt);
    TQORScriptedFileDialog files;
    TQORScopedFileDialogService useFiles(files);
    const fs::path broken = Root_ / "broken.wsv";
    std::ofstream(broken, std::ios::binary) << "not a survey";
    std::vector<std::string> seen;
    Run(
        [&](TMURAppForm& main) {
            TMURSurvey* survey = main.Survey();
            TMURRepWindow_Form* a = OpenChangedReport(main, Root_ / "a.wrp");
            TMURRepWindow_Form* b = OpenChangedReport(main, Root_ / "b.wrp");
            ASSERT_TRUE(a && b);
            VisitManager(main);
            prompt.Changes = {QORIdNo, QORIdCancel};
            main.findChild<QAction*>("ProjectCloseAction")->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            TQORIdleHub::Get().RunIdle();
            std::string left;
            for (TMURRepWindow_Form* w : ReportWindows(main))
                left += fs::path(w->GetFileName()).filename().string() + (w->GetModified() ? "*" : "") + " ";
            seen.push_back("kept: " + left + std::to_string(main.Survey() == survey));
            ASSERT_EQ(ReportWindows(main).size(), 1u);
            ShowAll(*ReportWindows(main).front());
            EXPECT_EQ(VisitManager(main), OpenPages);

            // The remaining window let go; a new report, whose save is cancelled.
            ReportWindows(main).front()->SetModified(false);
            {
                auto report = std::make_unique<TMURRep>(main.Survey());
                AddTestAnalysis(*report, 1, 1, true);
                auto* fresh = CreateChildForm<TMURRepWindow_Form>(nullptr, std::string(), std::move(report));
                fresh->MakeUntitled(main.NextUntitledNumber());
                fresh->SetModified(true);
                ShowAll(*fresh);
            }
            prompt.Changes = {QORIdYes};
            files.Cancel(TQORFileDialogRequest::Save);
            main.OpenProject(Other_.string());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            TQORIdleHub::Get().RunIdle();
            left.clear();
            for (TMURRepWindow_Form* w : ReportWindows(main))
                left += w->GetFileName() + (w->GetModified() ? "*" : "") + " ";
            seen.push_back("unsaved: " + left + fs::path(main.ProjectFileName()).filename().string() + " " +
                           std::to_string(main.Survey() == survey));

            for (TMURRepWindow_Form* w : ReportWindows(main))
                w->SetModified(false);
            prompt.Others.clear();
            main.OpenProject(broken.string());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            TQORIdleHub::Get().RunIdle();
            seen.push_back("broken: " + std::to_string(ReportWindows(main).size()) + " " +
                           std::to_string(int(main.ProjectState())) + " " + std::to_string(main.Survey() != nullptr) +
                           " " + std::to_string(prompt.Others.size()));
            main.SetLanguages("plk", "plk");
            VisitManager(main);
            main.SetLanguages("enu", "enu");
            EXPECT_EQ(VisitManager(main), "Welcome;");
            prompt.Others.clear();
        },
        true);
    EXPECT_EQ(seen, (std::vector<std::string>{"kept: a.wrp* 1", "unsaved: NoName 1* demo.wsv 1", "broken: 0 0 0 1"}));
    EXPECT_EQ(prompt.Asked[0], "b.wrp");
    EXPECT_EQ(prompt.Asked[1], "a.wrp");
    EXPECT_EQ(prompt.Others, std::vector<std::string>{});
}

// A survey file that cannot be read, opened in place of the open survey, is refused with a box
// that names the cause; the survey before is closed, the manager welcomes, the refused file
// gets no recent entry, and the recent surveys and the survey to reopen at the next start are
// those of before.
TEST_F(SurveySwitchTest, AnUnreadableSurveyIsRefusedByItsCauseAndLosesNoRecentEntry)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TChangesPrompt prompt;
    TQORScopedPrompt installed(prompt);
    std::string bytes;
    {
        std::ifstream in(Other_, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const struct {
        const char* Name;
        std::function<void(const fs::path&)> Make;
        std::string Cause;
    } cases[] = {
        {"missing.wsv", [](const fs::path&) {}, "Cannot open file \"" + (Root_ / "missing.wsv").string() + "\"."},
        {"folder.wsv", [](const fs::path& p) { fs::create_directories(p / "inside"); },
         "Cannot open file \"" + (Root_ / "folder.wsv").string() + "\"."},
        {"empty.wsv", [](const fs::path& p) { std::ofstream(p, std::ios::binary); }, "Stream read error"},
        {"text.wsv", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string(5000, 'x'); },
         "Error in file / stream signature."},
        {"cut.wsv", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << bytes.substr(0, bytes.size() / 2); },
         "Damaged survey file"},
    };
    std::vector<std::string> seen;
    Run(
        [&](TMURAppForm& main) {
            main.OpenProject(Other_.string());
            for (const auto& c : cases) {
                SCOPED_TRACE(c.Name);
                main.OpenProject(Demo_.string());
                const fs::path file = Root_ / c.Name;
                c.Make(file);
                prompt.Others.clear();
                main.OpenProject(file.string());
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                TQORIdleHub::Get().RunIdle();
                ASSERT_EQ(prompt.Others.size(), 1u);
                EXPECT_EQ(prompt.Others[0].rfind("Error: Project open error.\n\n" + c.Cause, 0), 0u) << prompt.Others[0];
                std::string state = std::to_string(int(main.ProjectState())) + " " +
                                    std::to_string(main.Survey() != nullptr) + " " + VisitManager(main) + " " +
                                    fs::path(main.ProjectPrefs().LastName).filename().string() + ":";
                for (const std::string& entry : main.Recents()->FillStrings(0))
                    state += " " + fs::path(entry).filename().string();
                seen.push_back(state);
            }
            prompt.Others.clear();
        },
        true);
    EXPECT_EQ(seen, std::vector<std::string>(std::size(cases), "0 0 Welcome; demo.wsv: demo.wsv other.wsv"));
}

// What the survey keeps in the settings comes back with it: closed in the other text language
// with a file of user definitions, it reopens in that language with the file, and no window
// of its last opening is left over.
TEST_F(SurveySwitchTest, AReopenedSurveyComesBackWithItsLanguageAndUserDefinitions)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TChangesPrompt prompt;
    TQORScopedPrompt installed(prompt);
    const fs::path defs = Root_ / "mine.wqt";
    std::vector<std::string> seen;
    auto state = [](TMURAppForm& main) {
        TMURSurvey* survey = main.Survey();
        if (!survey)
            return std::string("none");
        std::string text = survey->Environ().LangManager().Language() + ",";
        for (int i = 0; i < survey->UserDefFiles().Count(); ++i)
            text += " " + fs::path(survey->UserDefFiles().Item(i)->FileName()).filename().string();
        return text + ", " + std::to_string(ReportWindows(main).size()) + " windows";
    };
    Run(
        [&](TMURAppForm& main) {
            OpenChangedReport(main, Root_ / "r.wrp")->SetModified(false);
            auto file = std::make_unique<TMURRWObjectFile>(main.Survey(), MURRWObjectFileKind_Parameters);
            file->Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::make_unique<TMURUserDef>(main.Survey())));
            file->SaveToFile(defs.string());
            main.Survey()->UserDefFiles().AddNew(std::move(file));
            main.SetLanguages("enu", "plk");
            seen.push_back(state(main));
            main.findChild<QAction*>("ProjectCloseAction")->trigger();
            seen.push_back(state(main));
            main.OpenProject(Demo_.string());
            seen.push_back(state(main));
            // The survey's own page is named in the survey's language.
            EXPECT_EQ(VisitManager(main), "Reports;Data;Survey information;O badaniu;User definitions;Price lists;");
            main.SetLanguages("enu", "enu");
            main.OpenProject(Other_.string());
            seen.push_back(state(main));
        },
        true);
    EXPECT_EQ(seen, (std::vector<std::string>{"plk, mine.wqt, 1 windows", "none", "plk, mine.wqt, 0 windows",
                                              "enu, mine.wqt, 0 windows"}));
    EXPECT_EQ(prompt.Others, std::vector<std::string>{});
}

// A changed report that cannot be saved when the survey closes (Yes) is not lost: the error is
// shown, and the survey stays open with the window and its change.
TEST_F(SurveySwitchTest, AReportThatCannotBeSavedKeepsTheSurveyOpen)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TChangesPrompt prompt;
    TQORScopedPrompt installed(prompt);
    const fs::path file = Root_ / "blocked.wrp";
    std::string state;
    Run(
        [&](TMURAppForm& main) {
            TMURSurvey* survey = main.Survey();
            ASSERT_NE(OpenChangedReport(main, file), nullptr);
            // A folder now stands where the file was: nothing can be written there.
            fs::remove(file);
            fs::create_directories(file / "inside");
            prompt.Changes = {QORIdYes};
            main.OpenProject(Other_.string());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const auto windows = ReportWindows(main);
            state = fs::path(main.ProjectFileName()).filename().string() + " " + std::to_string(main.Survey() == survey) +
                    " " + std::to_string(windows.size()) + " " +
                    std::to_string(!windows.empty() && windows.front()->GetModified() &&
                                   windows.front()->Report().Root().ChildCount() == 3);
            for (TMURRepWindow_Form* w : windows)
                w->SetModified(false);
        },
        true);
    EXPECT_EQ(state, "demo.wsv 1 1 1");
    ASSERT_EQ(prompt.Others.size(), 1u);
    EXPECT_NE(prompt.Others[0].find("Error saving file"), std::string::npos) << prompt.Others[0];
}

// The welcome page's link, and a double click on its recent surveys, open a survey, which
// rebuilds the manager's pages under the page that asked.
TEST_F(SurveySwitchTest, TheWelcomePageOpensASurveyInPlaceOfItself)
{
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    TChangesPrompt prompt;
    TQORScopedPrompt installed(prompt);
    TQORScriptedFileDialog files;
    TQORScopedFileDialogService useFiles(files);
    std::string pages;
    Run(
        [&](TMURAppForm& main) {
            main.findChild<QAction*>("ProjectCloseAction")->trigger();
            ASSERT_EQ(VisitManager(main), "Welcome;");
            auto* manager = dynamic_cast<TMURSurveyManagerForm*>(main.ProjectManager());
            auto* welcome = dynamic_cast<TQORDetailWelcomePane*>(manager->Master->GetDetail(0));
            ASSERT_NE(welcome, nullptr);
            QLabel* link = welcome->ProjectOpenLinkLabel;
            ASSERT_TRUE(link->isVisible());
            files.Choose(TQORFileDialogRequest::Open, {Other_.string()});
            const QPoint at(link->fontMetrics().horizontalAdvance("Op"), link->height() / 2);
            QTest::mouseClick(link, Qt::LeftButton, {}, at);
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            pages = fs::path(main.ProjectFileName()).filename().string() + ": " + VisitManager(main);

            main.findChild<QAction*>("ProjectCloseAction")->trigger();
            ASSERT_EQ(VisitManager(main), "Welcome;");
            welcome = dynamic_cast<TQORDetailWelcomePane*>(manager->Master->GetDetail(0));
            ASSERT_NE(welcome, nullptr);
            QListWidget* list = welcome->ProjectRecentListBox;
            QListWidgetItem* demo = nullptr;
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text().contains("demo.wsv"))
                    demo = list->item(i);
            ASSERT_NE(demo, nullptr);
            list->setCurrentItem(demo);
            demo->setSelected(true);
            const QPoint row = list->visualItemRect(demo).center();
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            pages += " | " + fs::path(main.ProjectFileName()).filename().string() + ": " + VisitManager(main);
        },
        true);
    EXPECT_EQ(pages, "other.wsv: " + OpenPages + " | demo.wsv: " + OpenPages);
    EXPECT_EQ(files.Remaining(), 0u);
    EXPECT_EQ(prompt.Others, std::vector<std::string>{});
}

} // namespace
