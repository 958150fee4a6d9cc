/*
 * Builds small calculated reports, sends them through a file and opens windows on them.
 * AddTestAnalysis lets the wizard lay out the tables and the chart and then calculates the tables;
 * DemoReport saves such a report and loads it into a second object, so that a window works on
 * loaded data. Open takes over a report and returns a window that counts as unmodified. From SetUp
 * to TearDown questions go to a scripted prompt, and TearDown deletes the windows that a test left
 * open. Contents and Model render the tree widget and the element tree as text in one notation, so
 * the two can be compared.
 */
#pragma once
// Fixtures of the report-window tests: a report on the demo survey with two analyses (the
// first with two tables, its first table holding a chart; the second with one table), read
// back from its file, and report windows made on it outside a main window.
#include "framework/prompt.h"
#include "framework/gui/form.h"
#include "parameters/base_par.h"
#include "parameters/question_par.h"
#include "parameters/stats_par.h"
#include "reports/rep_analysis.h"
#include "reports/rep_chart.h"
#include "reports/rep_file.h"
#include "reports/rep_fixture.h"
#include "reports/rep_table.h"
#include "reports/rep_table_calc.h"
#include "shell/report/rep_window.h"
#include "support/lang_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Places sex and age group in each table; the tables alternate rows and columns.
class TWinTestWizard : public IMURRepWizard {
public:
    TWinTestWizard(TMURSurvey& survey, int tables, bool chart) : List(&survey, true), Tables(tables), Chart(chart)
    {
        // The order matters: the two questions must be parameters 0 and 1, because BuildAnalysis
        // picks them by these positions. Statistics and base follow them.
        for (const char* id : {"sex", "agegrp"}) {
            auto par = std::make_unique<TMURParDefQuestions>(&survey);
            par->Questions = {survey.Data()->FindQuestion(id, false)};
            List.AddPar(std::move(par));
        }
        auto stats = std::make_unique<TMURParStats>(&survey);
        stats->Stats.AddRef(survey.Info()->StatList().GetItem(0));
        List.AddPar(std::move(stats));
        List.AddPar(std::make_unique<TMURParDefBase>(&survey));
        List.DataBasedOn = survey.DataBasedOnList().Item(0);
        List.Weight = survey.WeightList()->FindByID("wpop");
    }
    TMURParList& ParList() override { return List; }
    void BuildAnalysis(TMURRepElemAnalysis& analysis) override
    {
        for (int t = 1; t <= Tables; ++t) {
            auto table = std::make_unique<TMURRepElemTable>(&analysis, analysis.Survey());
            table->Number = t;
            // Table 1 gets parameter 1 (agegrp) in its rows and parameter 0 (sex) in its columns;
            // table 2 gets them the other way round.
            table->AddRowParam(analysis.ParList().GetPar(t % 2), false);
            table->AddColParam(analysis.ParList().GetPar((t + 1) % 2), false);
            // The table is moved into the analysis here, so the chart takes its parent from the
            // returned pointer and not from the emptied unique_ptr.
            auto* added = static_cast<TMURRepElem*>(analysis.AddChild(std::move(table)));
            if (t == 1 && Chart) {
                auto chart = std::make_unique<TMURRepElemChart>(added, analysis.Survey());
                chart->Number = 1;
                added->AddChild(std::move(chart));
            }
        }
    }
    TMURParList List;
    int Tables;
    bool Chart;
};

// Appends a calculated analysis with the tables to the report.
inline TMURRepElemAnalysis& AddTestAnalysis(TMURRep& report, int number, int tables, bool chart)
{
    TWinTestWizard wizard(*report.Survey(), tables, chart);
    auto analysis = std::make_unique<TMURRepElemAnalysis>(&report.Root(), report.Survey());
    analysis->BuildFromWizard(wizard);
    analysis->Number = number;
    auto* added = static_cast<TMURRepElemAnalysis*>(report.Root().AddChild(std::move(analysis)));
    added->SetTree(&report.Tree());
    for (int i = 0; i < added->ChildCount(); ++i) {
        // The cast holds because the wizard puts nothing but tables directly under an analysis;
        // the chart sits one level lower. The grid is built before the table is calculated.
        auto* table = static_cast<TMURRepElemTable*>(added->GetChild(i));
        table->BuildGrid(true);
        MURCalculateTable(*table);
        table->SetExpanded(true);
    }
    added->SetExpanded(true);
    return *added;
}

class RepWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestParameters();
        DemoReportSurvey().DataSignature = 1.0;
        Saved_ = SetUserPrompt(&Prompt);
    }
    void TearDown() override
    {
        // A window deleted by its test has already set its QPointer to null, and deleting null
        // does nothing, so tests may delete their windows or leave them. The scripted prompt is
        // still installed while the rest are deleted.
        for (auto& w : Windows_)
            delete w.data();
        SetUserPrompt(Saved_);
    }

    // The demo report written to its file and read back.
    std::unique_ptr<TMURRep> DemoReport(const std::function<void(TMURRep&)>& adjust = {})
    {
        auto report = std::make_unique<TMURRep>(&DemoReportSurvey());
        AddTestAnalysis(*report, 1, 2, true);
        AddTestAnalysis(*report, 2, 1, false);
        if (adjust)
            adjust(*report);
        // The counter gives each report of a test its own file: demo1.wrp, demo2.wrp and so on.
        const std::string file = Folder.File("demo" + std::to_string(++Files_) + ".wrp");
        report->SaveToFile(file);
        auto read = std::make_unique<TMURRep>(&DemoReportSurvey());
        TQORMsgList messages(100, 100);
        read->LoadFromFile(file, messages);
        EXPECT_EQ(messages.Count(), 0);
        return read;
    }

    // Takes ownership of the report. Pending events and idle work run before the modified flag is
    // cleared, so that a flag found set later comes from what the test did and not from opening.
    TMURRepWindow_Form* Open(std::unique_ptr<TMURRep> report, const std::string& fileName = {})
    {
        auto* window = CreateChildForm<TMURRepWindow_Form>(nullptr, fileName, std::move(report));
        window->resize(900, 700);
        Windows_.push_back(window);
        QApplication::processEvents();
        TQORIdleHub::Get().RunIdle();
        window->SetModified(false);
        return window;
    }

    // The contents as "caption[children],...", the current node marked with "*".
    static std::string Contents(const TMURRepWindow_Form& window)
    {
        // A std::function rather than auto, because the lambda calls itself for the children.
        std::function<std::string(QTreeWidgetItem*)> node = [&](QTreeWidgetItem* item) {
            std::string s = item->text(0).toStdString();
            if (item == window.TOC_TreeView->currentItem())
                s += "*";
            if (item->childCount()) {
                s += "[";
                for (int i = 0; i < item->childCount(); ++i)
                    s += (i ? "," : "") + node(item->child(i));
                s += "]";
            }
            return s;
        };
        std::string s;
        for (int i = 0; i < window.TOC_TreeView->topLevelItemCount(); ++i)
            s += (i ? "," : "") + node(window.TOC_TreeView->topLevelItem(i));
        return s;
    }

    // The report's element tree in the same form (no current mark).
    static std::string Model(const TMURRepElem& elem)
    {
        // Starts below the element given, so the root passed in adds no caption of its own.
        std::string s;
        for (int i = 0; i < elem.ChildCount(); ++i) {
            const TMURRepElem* child = elem.GetChild(i);
            s += (i ? "," : "") + child->GetCaption();
            if (child->ChildCount())
                s += "[" + Model(*child) + "]";
        }
        return s;
    }

    static void SelectNodes(TMURRepWindow_Form& window, const std::vector<TMURRepElem*>& elems)
    {
        // The list must not be empty. Its first element becomes the current one, and the others
        // are then added to the selection.
        window.SelectElement(elems.front());
        for (TMURRepElem* e : elems)
            window.FindNode(e)->setSelected(true);
    }

    // The captions and questions that the tests expect are English, whatever language was set
    // before.
    ScopedLanguage English{"enu"};
    TTempFolder Folder;
    TQORScriptedPrompt Prompt;

private:
    IQORUserPrompt* Saved_ = nullptr;
    std::vector<QPointer<TMURRepWindow_Form>> Windows_;
    int Files_ = 0;
};
