// A chart of chosen age groups on the demo report's table while the table changes under it, with
// the chart's pane shown, with the table's pane shown instead, and before the chart was ever
// shown: the chart's series are the lines its selectors name, each series carries the figures
// of its own line, and the report saves, reads back and exports with the chart; a template
// applied afterwards changes the series' look only.
#include "rep_window_fixture.h"
#include "modal_script.h"

#include "datakit/environ.h"
#include "datakit/stat_kinds.h"
#include "datakit/survey_info.h"
#include "datakit/undefined_values.h"
#include "framework/chart.h"
#include "framework/prompt.h"
#include "reports/rep_export.h"
#include "results/res_cell.h"
#include "results/selectors.h"
#include "shell/analysis/wiz_runner.h"
#include "framework/gui/chart_gallery.h"
#include "shell/report/chart_dialog.h"
#include "shell/report/chart_options.h"
#include "shell/report/chart_pane.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_commands.h"
#include "support/zip_parts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <pugixml.hpp>

namespace {

// Fixture shared by both groups of tests in the document: OpenChart builds the report and sets the
// pointers, TablePane and ChartPane reach the two panes, and CheckSeries compares a chart with the
// table it was drawn from.
class ChartTableChanges : public RepWindowTest {
public:
    void SetUp() override
    {
        RepWindowTest::SetUp();
        // Parameter editing would open a modal dialog and wait for a user, so the call goes to
        // Dialog instead. With Dialog empty the answer is cancel, which means an edit has to set
        // Dialog first.
        SavedDialog_ = SetMURObjectDialog([this](TMURPar& par, const std::string&, bool, bool, TMURWiz*) {
            return Dialog ? Dialog(par) : MURModalCancel;
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so the earlier one is put back before the fixture
        // goes away.
        SetMURObjectDialog(SavedDialog_);
        RepWindowTest::TearDown();
    }

    // The demo report with the statistic in the layers and a chart of the second and third age
    // groups, a series per age group.
    void OpenChart(bool showChart = true)
    {
        // The callback works on the report before Open gets it, so the window starts with the
        // statistic in the layers and the chart's selection made.
        Window = Open(DemoReport([](TMURRep& r) {
            auto* analysis = static_cast<TMURRepElemAnalysis*>(r.Root().GetChild(0));
            auto* table = static_cast<TMURRepElemTable*>(analysis->GetChild(0));
            table->LayerParams().AddRef(analysis->ParList().GetPar(2));
            // The selection below is given in grid coordinates, so the grid is built with the new
            // layer, and the table calculated, before the chart takes its data.
            table->BuildGrid(true);
            MURCalculateTable(*table);
            auto* chart = static_cast<TMURRepElemChart*>(table->GetChild(0));
            // One past the first data row skips the first age group. If FirstDataRow() is 2, the
            // selection covers rows 3 and 4 over the columns from the first data column to the
            // last visible one.
            const int first = table->FirstDataRow() + 1;
            chart->SetDataFromSelection({table->FirstDataCol(), first, table->GetVisibleColCount() - 1, first + 1});
        }));
        Analysis = static_cast<TMURRepElemAnalysis*>(Window->Report().Root().GetChild(0));
        Elem = static_cast<TMURRepElemChart*>(Analysis->GetChild(0)->GetChild(0));
        ASSERT_EQ(Elem->RowSelectors().Count(), 2);
        // Selecting an element is what brings up its pane. With showChart false the chart is left
        // without one, which the test of a chart not yet shown relies on.
        Window->SelectElement(showChart ? static_cast<TMURRepElem*>(Elem) : Elem->GetTable());
        Window->SetModified(false);
    }
    TMURRepElemTable& Table() const { return *Elem->GetTable(); }
    // Selects the table only while it has no pane, so with a pane already there the window's
    // selection stays as it is. Commands can then be triggered on the table without a further
    // change of what is selected.
    TMURRepPaneTable_Frame& TablePane() const
    {
        if (!Table().Pane)
            Window->SelectElement(&Table());
        return *dynamic_cast<TMURRepPaneTable_Frame*>(Table().Pane);
    }
    // Selects the chart on every call, unlike TablePane, so calling this also changes what the
    // window shows. Tests use it to bring the chart back after a change of the table.
    TMURRepPaneChart_Frame& ChartPane() const
    {
        Window->SelectElement(Elem);
        return *dynamic_cast<TMURRepPaneChart_Frame*>(Elem->Pane);
    }

    // Each series is a visible line of the table by its title, and its points are that line's
    // figures; answers the series' titles.
    std::vector<std::string> CheckSeries(const TQORChart& chart) const
    {
        std::vector<std::string> titles;
        IMURChartTableSource& t = *Elem->TableSource();
        // With SeriesIn at 1 a series is a column and its points are rows; otherwise it is the
        // other way round. From here "line" runs along the series and "other" along the points, so
        // one loop serves both layouts.
        const bool perCol = Elem->SeriesIn == 1;
        const int lines = perCol ? t.VisibleColCount() : t.VisibleRowCount();
        const int others = perCol ? t.VisibleRowCount() : t.VisibleColCount();
        int firstCol = 0, firstRow = 0;
        // The searches start at the first result cell, which keeps the captions of the header rows
        // and columns from matching a title or a label.
        t.FindFirstResultCell(firstCol, firstRow);
        const int firstLine = perCol ? firstCol : firstRow;
        const int firstOther = perCol ? firstRow : firstCol;
        for (const auto& s : chart.Series) {
            titles.push_back(s->Title);
            int line = -1;
            // The loop goes on after a match so that a second line with the same title is
            // reported; the figures could not be tied to one line otherwise.
            for (int l = firstLine; l < lines; ++l)
                if ((perCol ? t.GetColCaption(l) : t.GetRowCaption(l)) == s->Title) {
                    EXPECT_EQ(line, -1) << "two lines titled " << s->Title;
                    line = l;
                }
            if (line < 0) {
                // A series without a line fails the test but does not stop it: its points are
                // skipped, its title stays in the answer, and the next series is still checked.
                ADD_FAILURE() << "no line titled " << s->Title;
                continue;
            }
            for (const TQORChartPoint& p : s->Points) {
                int other = -1;
                // The search for a point's line ends at the first match, so repeated labels are
                // not reported here as repeated titles are.
                for (int o = firstOther; o < others && other < 0; ++o)
                    if ((perCol ? t.GetRowCaption(o) : t.GetColCaption(o)) == p.Label)
                        other = o;
                if (other < 0) {
                    ADD_FAILURE() << "no line labelled " << p.Label;
                    continue;
                }
                const int col = perCol ? line : other;
                const int row = perCol ? other : line;
                auto* cell = dynamic_cast<TMURRes*>(t.GetCellObject(col, row));
                if (!cell) {
                    ADD_FAILURE() << "no result cell at " << s->Title << " / " << p.Label;
                    continue;
                }
                const double value = t.GetCellValue(col, row);
                // Checked in both directions: an undefined figure must be a null point, and a
                // defined one must not be.
                EXPECT_EQ(p.Null, !IsDefinedValue(value)) << s->Title << " / " << p.Label;
                if (!p.Null) {
                    // The point is compared with what the cell's GetChartValue makes of the
                    // figure, not with the raw figure of the table.
                    EXPECT_DOUBLE_EQ(p.Value, cell->GetChartValue(value)) << s->Title << " / " << p.Label;
                }
            }
        }
        // A line whose figures are all undefined in the series is left out.
        std::map<std::string, bool> defined;
        // The map starts a new label at false, and one defined point in any series turns it true
        // for good. A label that is null in the first series and defined in the second passes.
        for (const auto& s : chart.Series)
            for (const TQORChartPoint& p : s->Points)
                defined[p.Label] = defined[p.Label] || !p.Null;
        for (const auto& [label, any] : defined)
            EXPECT_TRUE(any) << "the points labelled " << label << " are all null";
        return titles;
    }
    // The report exported to a workbook: the chart's sheet holds a series per series shown,
    // and a chart with nothing to plot is left out.
    void Exported(std::size_t series)
    {
        std::vector<TMURRepElem*> elems{&Table()};
        if (Elem->CanExportTo(1))
            elems.push_back(Elem);
        // Two elements in the list mean that the chart agreed to be exported. That must be so
        // exactly when it shows at least one series.
        EXPECT_EQ(elems.size() == 2, series > 0);
        const std::string file = Folder.File("export.xlsx");
        ExportReportToExcel(file, Window->Report(), elems, true, false);
        // Without series only the table was exported, so there is no chart part to look for in the
        // workbook.
        if (series == 0)
            return;
        pugi::xml_document doc;
        const std::string xml = ReadZipPart(file, "xl/charts/chart1.xml");
        ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size()));
        // The prefix is part of the element's name for pugixml, so the query has to spell it as
        // the part does. One c:ser element is expected per series on screen.
        EXPECT_EQ(doc.select_nodes("//c:ser").size(), series);
    }
    // The report saved and read back: its chart keeps the series and the selectors.
    void SavedAndReadBack()
    {
        std::string saved;
        Window->Report().SaveToStream(saved);
        auto messages = MURCreateReportMsgList();
        TMURRep back(Window->Report().Survey());
        back.LoadFromStream(saved, *messages);
        EXPECT_EQ(messages->Count(), 0);
        std::string again;
        back.SaveToStream(again);
        // Saving the report that was read back must give the same text as the first save, so a
        // setting dropped or altered on the way in shows up without being named here.
        EXPECT_EQ(again, saved);
    }

    // Has to come before the command that raises the question, since the answer must be waiting
    // when the prompt opens.
    void Ask(int answer, const std::string& question) { Prompt.Answer(answer, question); }

    // Window, Analysis and Elem are set by OpenChart and point into the open report without owning
    // it. The changes below delete at most the analysis's second child, so the table and its chart
    // under the first child remain.
    TMURRepWindow_Form* Window = nullptr;
    TMURRepElemAnalysis* Analysis = nullptr;
    TMURRepElemChart* Elem = nullptr;
    // Plays the user in the parameter dialog: it may alter the parameter and returns the modal
    // result. Empty means cancel.
    std::function<int(TMURPar&)> Dialog;

private:
    TMURObjectDialogFunc SavedDialog_;
};

// Same and Nothing add a check of the titles. Any adds none, but CheckSeries, the save, the export
// and the template steps still run for it.
enum class TExpect { Same, Nothing, Any };

// A change of the table and what the chart then shows: the same lines, nothing, or any lines
// (each still its own line's figures).
struct TChange {
    // Shown in the trace of a failure. The test's own name is made from the entry's index, so this
    // text is free to hold spaces and commas.
    const char* Name;
    std::function<void(ChartTableChanges&)> Change;
    TExpect Expect;
};

// Built on the first call and shared by the instantiation and the test bodies, which pick an entry
// by its index. Inserting an entry in the middle therefore renames the tests of the entries after
// it.
const std::vector<TChange>& Changes()
{
    // Looks the parameter up when the change runs: 0 is sex, 1 age and 2 the statistic. The
    // entries capture this helper by value because the static list outlives the local variable.
    auto par = [](ChartTableChanges& t, int i) { return t.Analysis->ParList().GetPar(i); };
    // Makes a dialog handler that adds a question to those the parameter already has. The entries
    // that replace the questions assign the whole list instead.
    auto question = [](const char* id) {
        return [id](TMURPar& p) {
            auto& q = static_cast<TMURParDefQuestions&>(p);
            q.Questions.push_back(q.Survey()->Data()->FindQuestion(id, false));
            return MURModalOK;
        };
    };
    static const std::vector<TChange> cases = {
        {"recalculated", [](ChartTableChanges& t) { t.TablePane().Commands->TableRecalc_Action->trigger(); },
         TExpect::Same},
        {"rows sorted by the first column, descending",
         [](ChartTableChanges& t) {
             TMURTableCommands& cmd = *t.TablePane().Commands;
             // The sort action is given no column, so the menu is first asked for at the header
             // cell, row 0, of the column to sort by. The menu itself is not opened.
             std::unique_ptr<QMenu> menu(cmd.PopupMenuAt(t.Table().FirstDataCol(), 0));
             ASSERT_TRUE(menu);
             cmd.SortColDescendingAction->trigger();
         },
         TExpect::Same},
        {"flipped", [](ChartTableChanges& t) { t.TablePane().Commands->TableFlip_Action->trigger(); },
         TExpect::Same},
        {"flipped twice",
         [](ChartTableChanges& t) {
             t.TablePane().Commands->TableFlip_Action->trigger();
             t.TablePane().Commands->TableFlip_Action->trigger();
         },
         TExpect::Same},
        {"flipped as the analysis's only table",
         [](ChartTableChanges& t) {
             // Deleting the second child leaves the chart's table alone in its analysis, which is
             // the condition this entry is about.
             t.Window->DeleteElement(t.Analysis->GetChild(1));
             ASSERT_EQ(t.Analysis->ChildCount(), 1);
             t.TablePane().Commands->TableFlip_Action->trigger();
         },
         TExpect::Same},
        {"flipped as the only table, then sorted",
         [](ChartTableChanges& t) {
             t.Window->DeleteElement(t.Analysis->GetChild(1));
             t.TablePane().Commands->TableFlip_Action->trigger();
             TMURTableCommands& cmd = *t.TablePane().Commands;
             // After the flip the former columns are rows, so the line to sort by is named by its
             // row header: column 0 at the first data row.
             std::unique_ptr<QMenu> menu(cmd.PopupMenuAt(0, t.Table().FirstDataRow()));
             ASSERT_TRUE(menu);
             cmd.SortRowAscendingAction->trigger();
             // The second flip brings back the first layout, with the sort made in between.
             t.TablePane().Commands->TableFlip_Action->trigger();
         },
         TExpect::Same},
        {"flipped, then sorted",
         [](ChartTableChanges& t) {
             t.TablePane().Commands->TableFlip_Action->trigger();
             TMURTableCommands& cmd = *t.TablePane().Commands;
             std::unique_ptr<QMenu> menu(cmd.PopupMenuAt(0, t.Table().FirstDataRow()));
             ASSERT_TRUE(menu);
             cmd.SortRowDescendingAction->trigger();
         },
         TExpect::Same},
        {"age edited to hold the regions too",
         [question](ChartTableChanges& t) {
             t.Dialog = question("region");
             t.TablePane().EditPar(*t.Analysis->ParList().GetPar(1));
         },
         TExpect::Any},
        {"age edited to hold the regions alone",
         [](ChartTableChanges& t) {
             t.Dialog = [](TMURPar& p) {
                 auto& q = static_cast<TMURParDefQuestions&>(p);
                 // Assigning the list drops the age question, so the chart's selectors no longer
                 // name a line of the table and nothing is left to plot.
                 q.Questions = {q.Survey()->Data()->FindQuestion("region", false)};
                 return MURModalOK;
             };
             t.TablePane().EditPar(*t.Analysis->ParList().GetPar(1));
         },
         TExpect::Nothing},
        {"sex edited to hold education alone",
         [](ChartTableChanges& t) {
             t.Dialog = [](TMURPar& p) {
                 auto& q = static_cast<TMURParDefQuestions&>(p);
                 // Sex stands in the columns while the series are rows. Replacing its question
                 // changes the points under each series and leaves the series' titles alone.
                 q.Questions = {q.Survey()->Data()->FindQuestion("educ", false)};
                 return MURModalOK;
             };
             t.TablePane().EditPar(*t.Analysis->ParList().GetPar(0));
         },
         TExpect::Same},
        {"sex edited to hold education too",
         [question](ChartTableChanges& t) {
             t.Dialog = question("educ");
             t.TablePane().EditPar(*t.Analysis->ParList().GetPar(0));
         },
         TExpect::Same},
        {"age deleted",
         [par](ChartTableChanges& t) {
             t.Ask(QORIdYes, "Would you like to delete parameter");
             t.TablePane().DeletePar(*par(t, 1), true);
         },
         TExpect::Nothing},
        {"sex deleted",
         [par](ChartTableChanges& t) {
             t.Ask(QORIdYes, "Would you like to delete parameter");
             t.TablePane().DeletePar(*par(t, 0), true);
         },
         TExpect::Same},
        {"age moved to the layers",
         [par](ChartTableChanges& t) {
             // The analysis's parameter list keeps the parameter while the table's lists change,
             // so it can be looked up again after Remove. The lists are edited directly, and the
             // pane is told through SelectionChanged once both are in their final state.
             t.Table().RowParams().Remove(par(t, 1));
             t.Table().LayerParams().AddRef(par(t, 1));
             t.TablePane().SelectionChanged();
         },
         TExpect::Any},
        {"sex moved to the rows, inside age",
         [par](ChartTableChanges& t) {
             t.Table().ColParams().Remove(par(t, 0));
             t.Table().RowParams().AddRef(par(t, 0));
             t.TablePane().SelectionChanged();
         },
         TExpect::Any},
        {"sex moved to the rows, outside age",
         [par](ChartTableChanges& t) {
             t.Table().ColParams().Remove(par(t, 0));
             // Inserting at 0 puts sex before age and so outside it; AddRef in the entry above
             // puts it after age, inside it.
             t.Table().RowParams().InsertRef(0, par(t, 0));
             t.TablePane().SelectionChanged();
         },
         TExpect::Any},
        {"age moved to the columns",
         [par](ChartTableChanges& t) {
             t.Table().RowParams().Remove(par(t, 1));
             t.Table().ColParams().AddRef(par(t, 1));
             t.TablePane().SelectionChanged();
         },
         TExpect::Any},
        {"statistic moved to the rows, inside age",
         [par](ChartTableChanges& t) {
             t.Table().LayerParams().Remove(par(t, 2));
             t.Table().RowParams().AddRef(par(t, 2));
             t.TablePane().SelectionChanged();
         },
         TExpect::Any},
        {"statistic deleted",
         [par](ChartTableChanges& t) {
             t.Ask(QORIdYes, "Would you like to delete parameter");
             t.TablePane().DeletePar(*par(t, 2), true);
         },
         TExpect::Any},
        // Nine hours of television a day: no man, some women.
        {"percentages of a layer without men",
         [par](ChartTableChanges& t) {
             TMURSurvey& survey = *t.Window->Report().Survey();
             auto& stats = static_cast<TMURParStats&>(*par(t, 2));
             stats.Stats.Clear();
             // Column percentages become the single statistic, so a column without respondents in
             // the chosen layer has no base. If that leaves its figures undefined in both age
             // series, CheckSeries requires its label to be gone from the points, while the two
             // series stay.
             stats.Stats.AddRef(survey.Info()->StatList().FindByClass(TMUZStatPctCol::Class()));
             auto hours = std::make_unique<TMURParDefQuestions>(&survey);
             hours->Questions = {survey.Data()->FindQuestion("tvhours", false)};
             // The analysis's list takes ownership, and the returned pointer is what the table's
             // layers and selection refer to.
             TMURPar* added = t.Analysis->ParList().AddPar(std::move(hours));
             t.Table().LayerParams().AddRef(added);
             t.Table().Selections().SetSelected(*added, 9);
             // The new layer needs its header before the recalculation, which runs last so that it
             // uses the selection made above.
             t.TablePane().BuildLayerHeaders();
             t.TablePane().Commands->TableRecalc_Action->trigger();
         },
         TExpect::Same},
        {"everything moved to the layers",
         [par](ChartTableChanges& t) {
             t.Table().RowParams().Remove(par(t, 1));
             t.Table().ColParams().Remove(par(t, 0));
             t.Table().LayerParams().AddRef(par(t, 0));
             // With age and sex joining the statistic in the layers, neither rows nor columns hold
             // a parameter, so the chart has no lines to name.
             t.Table().LayerParams().AddRef(par(t, 1));
             t.TablePane().SelectionChanged();
         },
         TExpect::Nothing},
        {"survey language switched",
         [](ChartTableChanges& t) {
             t.Window->Report().Survey()->Environ().LangManager().SetLanguage("plk");
             t.Window->LanguageChanged();
         },
         TExpect::Same},
        {"statistic without values",
         [par](ChartTableChanges& t) {
             auto& stats = static_cast<TMURParStats&>(*par(t, 2));
             stats.Stats.Clear();
             stats.Stats.AddRef(t.Window->Report().Survey()->Info()->StatList().FindByClass(TMUZStatMediaIndCol::Class()));
             t.TablePane().Commands->TableRecalc_Action->trigger();
         },
         TExpect::Any},
    };
    return cases;
}

// Where the user is while the table changes: on the chart, on the table after the chart was
// shown, or on the table with the chart never shown.
enum class TShown { Chart, TableAfterChart, TableOnly };

// The parameter pairs an index into Changes() with the place where the user is during the change.
class ChartTableChangesWhile : public ChartTableChanges,
                               public ::testing::WithParamInterface<std::tuple<std::size_t, TShown>> {};

// Notes the series' titles, makes the change, then compares the chart with the changed table. The
// save, export, template and recalculation steps that follow all start from the titles found after
// the change.
TEST_P(ChartTableChangesWhile, SeriesFollowTheirLines)
{
    const TChange& c = Changes()[std::get<0>(GetParam())];
    const TShown shown = std::get<1>(GetParam());
    SCOPED_TRACE(c.Name);
    // One entry switches the survey's language, so each test sets its own at the start and does
    // not depend on what ran before.
    ScopedLanguage surveyLanguage(DemoReportSurvey().Environ().LangManager(), "enu");
    OpenChart(shown != TShown::TableOnly);
    std::vector<std::string> before;
    if (shown == TShown::TableOnly) {
        // Asking for the chart's pane here would create it and spoil the case. The chart is filled
        // into a local object instead, which gives the titles to compare with.
        ASSERT_EQ(Elem->Pane, nullptr);
        TQORChart chart;
        TMURRepElemChart::SetDefaultLook(chart);
        Elem->FillChart(chart, false);
        before = CheckSeries(chart);
    } else {
        before = CheckSeries(ChartPane().Chart());
    }
    ASSERT_EQ(before.size(), 2u);
    if (shown == TShown::TableAfterChart)
        Window->SelectElement(&Table());
    c.Change(*this);
    Dialog = nullptr;
    // For a chart not shown before, this is the call that first creates its pane, so it must come
    // after the change.
    TMURRepPaneChart_Frame* pane = &ChartPane();
    const std::vector<std::string> titles = CheckSeries(pane->Chart());
    if (c.Expect == TExpect::Same) {
        // A flipped table names its columns with the question's header too.
        std::vector<std::string> lines;
        // Keeps what follows the last ": ". In "Age: 25-34" the separator is found at 3 and the
        // text from 5 on is "25-34"; a title without a separator is kept whole.
        for (const std::string& title : titles)
            lines.push_back(title.substr(title.rfind(": ") == std::string::npos ? 0 : title.rfind(": ") + 2));
        // The vectors are compared element by element, so the order of the series must hold as
        // well as their titles.
        EXPECT_EQ(lines, before);
    }
    if (c.Expect == TExpect::Nothing) {
        EXPECT_TRUE(titles.empty());
        // isVisibleTo asks whether the label would show if the pane did, so the answer does not
        // depend on the window being on screen.
        EXPECT_TRUE(pane->NoData_Label->isVisibleTo(pane));
    }
    SavedAndReadBack();
    Exported(titles.size());
    // A template from the gallery, cancelled and then taken, changes the series' kind
    // and nothing of what they show.
    EXPECT_EQ(pane->ChartTemplateApply_Action->isEnabled(), !titles.empty());
    // The cancelled pass comes first because it expects series that are not yet lines; after an
    // accepted pass they would be.
    for (const bool ok : {false, true}) {
        if (titles.empty())
            break;
        // The remembered dialog layout is shared between calls, so it is reset to keep the
        // previous pass or test from deciding how this dialog opens.
        MURChartLastDlgLayout() = {};
        // Set up before the trigger, since a modal dialog holds trigger() until it is closed.
        TModalScript script({[ok](QWidget* w) {
            auto* dialog = qobject_cast<TMURChartDialogForm*>(w);
            ASSERT_TRUE(dialog);
            dialog->ChartGalleryPanel->SetSelectedIndex(2);
            dialog->done(ok ? QDialog::Accepted : QDialog::Rejected);
        }});
        pane->ChartTemplateApply_Action->trigger();
        // Shows that the dialog did open; without this a command that did nothing would pass as a
        // cancelled one.
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(CheckSeries(pane->Chart()), titles);
        for (const auto& s : pane->Chart().Series)
            EXPECT_EQ(std::string(s->ClassName()) == "TLineSeries", ok);
    }
    // Calculated again, the chart is the same.
    TablePane().Commands->TableRecalc_Action->trigger();
    EXPECT_EQ(CheckSeries(ChartPane().Chart()), titles);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChartTableChangesWhile,
    ::testing::Combine(::testing::Range<std::size_t>(0, Changes().size()),
                       ::testing::Values(TShown::Chart, TShown::TableAfterChart, TShown::TableOnly)),
    [](const ::testing::TestParamInfo<std::tuple<std::size_t, TShown>>& info) {
        // Test names may hold only letters, digits and underscores and must be unique, so they
        // join the index and the place: index 2 with the table after the chart gives
        // "Change2TableShownAfterTheChart".
        const TShown shown = std::get<1>(info.param);
        return "Change" + std::to_string(std::get<0>(info.param)) +
               (shown == TShown::Chart             ? "ChartShown"
                : shown == TShown::TableAfterChart ? "TableShownAfterTheChart"
                                                   : "ChartNeverShown");
    });

} // namespace


namespace {

// A series recoloured in the chart's settings keeps its colour on its own line when the table's
// rows are sorted so that the two series change places, and when the table is flipped and
// flipped back.
// The demo chart with its second series recoloured fuchsia in the chart's settings.
class ChartSeriesLooks : public ChartTableChanges {
public:
    void SetUp() override
    {
        ChartTableChanges::SetUp();
        OpenChart();
        TMURRepPaneChart_Frame& pane = ChartPane();
        ASSERT_EQ(pane.Chart().Series.size(), 2u);
        TModalScript script({[](QWidget* w) {
            auto* dialog = qobject_cast<TMURChartOptionsDialog*>(w);
            ASSERT_TRUE(dialog);
            // The list's current row decides which series gets the colour, so it is chosen before
            // SetSeriesColor.
            dialog->Series_ListBox->setCurrentRow(1);
            dialog->SetSeriesColor(clFuchsia);
            dialog->done(QDialog::Accepted);
        }});
        pane.ChartOptions_Action->trigger();
        ASSERT_TRUE(script.Done());
        First = pane.Chart().Series[0]->Title;
        Second = pane.Chart().Series[1]->Title;
        FirstColour = pane.Chart().Series[0]->SeriesColor;
        // If the first series were fuchsia too, a colour that moved to the wrong line could not be
        // told from one that stayed.
        ASSERT_NE(FirstColour, clFuchsia);
    }
    // The colour of the series of the line in the chart shown (clNone without one).
    static TColor ColourOf(const TQORChart& chart, const std::string& title)
    {
        // Accepts the bare title or one with a header in front, so "25-34" also finds "Age: 25-34"
        // in a flipped table.
        for (const auto& s : chart.Series)
            if (s->Title == title || s->Title.ends_with(": " + title))
                return s->SeriesColor;
        return clNone;
    }
    TColor ColourOf(const std::string& title) const { return ColourOf(ChartPane().Chart(), title); }
    // Ascending by the women's column puts 25-34 before 15-24.
    void SortSecondFirst()
    {
        TMURTableCommands& cmd = *TablePane().Commands;
        std::unique_ptr<QMenu> menu(cmd.PopupMenuAt(Table().FirstDataCol() + 1, 0));
        ASSERT_TRUE(menu);
        cmd.SortColAscendingAction->trigger();
        // Proves that the two series did change places; without that the colour checks after it
        // would say nothing about following a line.
        ASSERT_EQ(CheckSeries(ChartPane().Chart()), (std::vector<std::string>{Second, First}));
    }

    // Constructed with the fixture, so the language is set before SetUp opens the report and stays
    // in force until after TearDown.
    ScopedLanguage SurveyLanguage{DemoReportSurvey().Environ().LangManager(), "enu"};
    std::string First, Second;
    TColor FirstColour = clNone;
};

TEST_F(ChartSeriesLooks, FollowTheirLinesThroughSortsAndFlips)
{
    SortSecondFirst();
    EXPECT_EQ(ColourOf(Second), clFuchsia);
    EXPECT_EQ(ColourOf(First), FirstColour);
    TMURTableCommands& cmd = *TablePane().Commands;
    for (int flips = 1; flips <= 2; ++flips) {
        SCOPED_TRACE(flips);
        cmd.TableFlip_Action->trigger();
        // Checks the count and not the titles, because after the first flip they can carry the
        // question's header. CheckSeries still matches every figure.
        EXPECT_EQ(CheckSeries(ChartPane().Chart()).size(), 2u);
        EXPECT_EQ(ColourOf(Second), clFuchsia);
        EXPECT_EQ(ColourOf(First), FirstColour);
    }
}

// Saving writes the chart as it is: the looks stay on their lines in the window and in the
// report read back, whatever order the lines stand in when it is saved.
TEST_F(ChartSeriesLooks, StayOnTheirLinesWhenSavedInAnotherOrder)
{
    SortSecondFirst();
    std::string saved;
    Window->Report().SaveToStream(saved);
    // Fills the chart anew after the save, which would show looks that saving had tied to another
    // line.
    TablePane().Commands->TableRecalc_Action->trigger();
    EXPECT_EQ(ColourOf(Second), clFuchsia);
    EXPECT_EQ(ColourOf(First), FirstColour);
    // Built from the element and not taken from the pane, so this checks the looks kept outside
    // the window.
    const std::unique_ptr<TQORChart> printed = Elem->BuildPrintChart();
    EXPECT_EQ(ColourOf(*printed, Second), clFuchsia);
    EXPECT_EQ(ColourOf(*printed, First), FirstColour);

    auto messages = MURCreateReportMsgList();
    auto back = std::make_unique<TMURRep>(Window->Report().Survey());
    back->LoadFromStream(saved, *messages);
    EXPECT_EQ(messages->Count(), 0);
    TMURRepWindow_Form* reopened = Open(std::move(back));
    auto* chart = static_cast<TMURRepElemChart*>(reopened->Report().Root().GetChild(0)->GetChild(0)->GetChild(0));
    // The chart of the reopened report has a pane once it is selected, so this has to come before
    // the pane is read.
    reopened->SelectElement(chart);
    const TQORChart& shown = dynamic_cast<TMURRepPaneChart_Frame*>(chart->Pane)->Chart();
    EXPECT_EQ(ColourOf(shown, Second), clFuchsia);
    EXPECT_EQ(ColourOf(shown, First), FirstColour);
}

// A chart that plots nothing for a while (its lines' question in the layers) keeps its series'
// looks through a save, a language switch and the 3D switch of that while.
TEST_F(ChartSeriesLooks, SurviveAWhileWithNothingPlotted)
{
    TMURPar* age = Analysis->ParList().GetPar(1);
    Table().RowParams().Remove(age);
    Table().LayerParams().AddRef(age);
    TablePane().SelectionChanged();
    // The premise of the test: with age in the layers there is no series on the chart to hold the
    // colours.
    ASSERT_TRUE(ChartPane().Chart().Series.empty());
    // This text is not read back. The save is made for what it might do to the looks kept by the
    // live chart.
    std::string saved;
    Window->Report().SaveToStream(saved);
    {
        ScopedLanguage polish(DemoReportSurvey().Environ().LangManager(), "plk");
        Window->LanguageChanged();
        // Called for its effect alone: the chart is brought up while the survey is in the other
        // language and nothing is plotted.
        ChartPane();
    }
    // Comes after the block, where the guard has put the first language back, so the window takes
    // up that language again.
    Window->LanguageChanged();
    // 3D on and off again.
    TMURRepPaneChart_Frame& pane = ChartPane();
    ASSERT_TRUE(pane.ChartDimChange_Action->isEnabled());
    pane.ChartDimChange_Action->trigger();
    pane.ChartDimChange_Action->trigger();
    // Undoes the move of age, after which both series must return in their first order and with
    // their colours.
    Table().LayerParams().Remove(age);
    Table().RowParams().AddRef(age);
    TablePane().SelectionChanged();
    EXPECT_EQ(CheckSeries(ChartPane().Chart()), (std::vector<std::string>{First, Second}));
    EXPECT_EQ(ColourOf(Second), clFuchsia);
    EXPECT_EQ(ColourOf(First), FirstColour);
    // Printing and the export draw the chart from its template.
    const std::unique_ptr<TQORChart> printed = Elem->BuildPrintChart();
    EXPECT_EQ(ColourOf(*printed, Second), clFuchsia);
    EXPECT_EQ(ColourOf(*printed, First), FirstColour);
}

} // namespace
