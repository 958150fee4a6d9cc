// The way through a wizard's steps as a user takes it in the running program: steps left with
// Back and changed, the new-analysis dialog reached again and answered otherwise, Next again,
// then Finish; the analysis made must hold the last choices only, and its table the figures a
// direct pass over the demo survey gives for them.
#include "main_form_fixture.h"
#include "wiz_step_script.h"

#include "datakit/storage/recsets.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "framework/gui/form.h"
#include "framework/prompt.h"
#include "panes/object_dialogs.h"
#include "panes/general/groups_pane.h"
#include "panes/general/vars_vals_pane.h"
#include "panes/pane_frames.h"
#include "datakit/responses.h"
#include "parameters/app_survey.h"
#include "parameters/wizards.h"
#include "parameters/par_list.h"
#include "parameters/params.h"
#include "parameters/analysis_recsets.h"
#include "datakit/weights.h"
#include "reports/rep_analysis.h"
#include "reports/rep_elems.h"
#include "reports/rep_file.h"
#include "reports/demo_pass.h"
#include "reports/rep_table.h"
#include "reports/wiz_steps.h"
#include "results/res_cell.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace wiz_steps;

// Empties the step's choice with the Clear button (its question is answered Yes by the test).
void ClearChoice(QWidget* d)
{
    // Idle handlers run before the click so that the button has caught up with the present choice.
    // The step asks for confirmation, so a test must queue one Yes for each call.
    TQORIdleHub::Get().RunIdle();
    Click(d, "Clear_Button");
}

// Adds the node of the Available tree to the choice.
void AddFromTree(QWidget* d, const char* treeName, const QString& caption)
{
    auto* tree = Named<QTreeWidget>(d, treeName);
    ASSERT_NE(tree, nullptr);
    // The tree gets the focus and the pending events are handled before anything is selected. The
    // idle run before the click then lets the step take in the new selection, since AddDel_Button
    // acts on what is selected at that moment.
    tree->setFocus();
    QApplication::processEvents();
    tree->clearSelection();
    QTreeWidgetItem* node = Node(tree, caption);
    ASSERT_NE(node, nullptr);
    // Current and selected are separate states in Qt. Both are set, so the helper does not depend
    // on how the tree's selection mode links them.
    tree->setCurrentItem(node);
    node->setSelected(true);
    TQORIdleHub::Get().RunIdle();
    Click(d, "AddDel_Button");
}

// Adds the item of the Available list to the choice.
void AddFromList(QWidget* d, const char* listName, const QString& caption)
{
    auto* list = Named<QListWidget>(d, listName);
    ASSERT_NE(list, nullptr);
    list->setFocus();
    QApplication::processEvents();
    // Exactly one item may carry the caption. None or several fail here and leave the choice as it
    // was, though the step that called the helper still goes on to its button.
    const QList<QListWidgetItem*> items = list->findItems(caption, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << caption.toStdString();
    list->clearSelection();
    list->setCurrentItem(items.front());
    items.front()->setSelected(true);
    TQORIdleHub::Get().RunIdle();
    Click(d, "AddDel_Button");
}

// Picks single waves: the radio button is switched first, then the wave is added. List_ListView is
// looked up as a QTreeWidget despite its name. The wave joins those already chosen, so replacing
// one needs ClearChoice first.
void ChooseWave(QWidget* d, const QString& wave)
{
    auto* chosen = Named<QRadioButton>(d, "Sel_RadioButton");
    ASSERT_NE(chosen, nullptr);
    chosen->click();
    AddFromTree(d, "List_ListView", wave);
}

// Finish into the current report before the analysis of the row, with the title.
TModalStep FinishInto(int row, const QString& title)
{
    // The step runs later, when the finishing dialog opens, so row and title are captured by
    // value. A reference would point to arguments that are gone by then.
    return [=](QWidget* d) {
        ASSERT_EQ(d->objectName(), "WizFinDialog");
        auto* current = Named<QRadioButton>(d, "CurReportRadioButton");
        auto* list = Named<QListWidget>(d, "AnalysisListView");
        auto* edit = Named<QLineEdit>(d, "TitleEdit");
        ASSERT_TRUE(current && list && edit);
        // The current report is chosen before the row, as the list of its analyses belongs to that
        // option. Row 0 puts the new analysis ahead of the first one.
        current->click();
        list->setCurrentRow(row);
        edit->setText(title);
        Click(d, "AcceptButton");
    };
}

// The respondents of the demo survey with their wave, weight and the stations of their diary.
struct TViewers {
    // Reads the columns straight from the record sets, without the report's calculation, so that
    // the expected figures do not come from the code under test. It relies on the respondents
    // being the first record set and the diary the second.
    explicit TViewers(TMURSurvey& survey)
    {
        TMUBRecset* resp = survey.RecsetList()[0];
        TMUBRecset* panel = survey.RecsetList()[1];
        const auto read = [](TMUBRecset* rs, const char* name) {
            TDynDoubleArr v(static_cast<std::size_t>(rs->GetRecCount()));
            rs->ReadColumn(name, v);
            return v;
        };
        const TDynDoubleArr ids = read(resp, "respid"), w = read(resp, "weight");
        const TDynDoubleArr pid = read(panel, "respid"), st = read(panel, "tvst");
        // The diary has a record for each quarter-hour viewed, so a station can occur many times
        // for one respondent. The set keeps it once, as reach asks only whether it was viewed at
        // all.
        std::map<double, std::set<int>> stations;
        for (std::size_t k = 0; k < pid.size(); ++k)
            stations[pid[k]].insert(static_cast<int>(st[k]));
        // The wave follows from the position: records lie wave after wave, and left counts those
        // still to come in the current one. With waves of 2 and 3 records, records 0 and 1 get
        // wave 1; at record 2 left is 0, the next wave sets it to 3, and the record gets wave 2.
        int wave = 0;
        std::int32_t left = survey.WaveList()->GetItem(0)->RecCount(resp);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // A loop and not an if, so that waves without respondents are passed over. The wave
            // counts must add up to at least the number of respondents, or the index would run
            // past the last wave.
            while (left == 0)
                left = survey.WaveList()->GetItem(++wave)->RecCount(resp);
            --left;
            // Waves are stored counted from 1. An undefined weight counts as 0, and a respondent
            // without diary records gets an empty set, so they stay in the base of the reach.
            All.push_back({wave + 1, IsDefinedValue(w[i]) ? w[i] : 0, stations[ids[i]]});
        }
    }
    // The share of the wave's respondents (weighted or not) who viewed the station.
    double Reach(int wave, int station, bool weighted) const
    {
        // For three respondents of the wave with weights 1, 2 and 1, of whom only the second
        // viewed the station, the result is 1/3 unweighted and 2/4 = 0.5 weighted. A wave without
        // respondents gives 0/0, which is not a number.
        double all = 0, in = 0;
        for (const TResp& r : All)
            if (r.Wave == wave) {
                const double w = weighted ? r.W : 1;
                all += w;
                in += r.Stations.count(station) ? w : 0;
            }
        return in / all;
    }
    struct TResp {
        int Wave;
        double W;
        std::set<int> Stations;
    };
    std::vector<TResp> All;
};

// The report windows' tables with every result cell as "row / column = value".
std::map<std::string, double> Cells(const TMURRepElemTable& t)
{
    // Row labels come from the column just before the data and column labels from the row just
    // above it, giving keys such as "Channel One / Reach". Cells without a stored result are left
    // out, while a result without a value is kept as NaN and so fails any EXPECT_NEAR. Cells with
    // equal labels would overwrite each other, the last one staying.
    std::map<std::string, double> cells;
    for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
        for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r)
            if (const TMURRes* res = t.StoredResult(c, r))
                cells[t.StoredCell(t.FirstDataCol() - 1, r).Text + " / " + t.StoredCell(c, t.FirstDataRow() - 1).Text] =
                    res->HasValue() ? res->Value : std::nan("");
    return cells;
}

// The labels of the parameter's items, in order, joined by commas.
std::string Elements(const TMURPar* par)
{
    std::string s;
    for (const std::string& label : par->GetItemLabels())
        s += (s.empty() ? "" : ",") + label;
    return s;
}

// The tests run the real main window and answer its dialogs from a script. Each flow is a list of
// steps, one for each dialog in the order they appear, so a dialog that comes up unexpectedly
// meets the wrong step and fails on its name.
class WizFlowTest : public TMainFormTest {
protected:
    // Runs Ctrl+N with the dialogs answered by the steps; answers the analysis it made in the
    // active report window, or none.
    TMURRepElemAnalysis* RunFlow(TMURAppForm& main, std::vector<TModalStep> steps)
    {
        // Remembers the root elements of all open reports by address. The new analysis is later
        // the one not in this set, which also works when it was inserted ahead of older ones in
        // the same report.
        std::set<const TMURRepElem*> before;
        for (TMURRepWindow_Form* window : ReportWindows(main))
            for (int i = 0; i < window->Report().Root().ChildCount(); ++i)
                before.insert(window->Report().Root().GetChild(i));
        // Must exist before the action is triggered: trigger returns only after the modal dialogs
        // have closed, so the steps have to be ready to answer from within it.
        TModalScript script(std::move(steps));
        QAction* ctrlN = nullptr;
        for (QAction* action : main.findChildren<QAction*>())
            if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_N))
                ctrlN = action;
        // The function returns a pointer, so ASSERT cannot be used. The check is reported here and
        // the plain return below keeps a null action from being triggered.
        EXPECT_NE(ctrlN, nullptr);
        if (!ctrlN)
            return nullptr;
        ctrlN->trigger();
        // Fails when the flow ended early and left steps unused, for example because a wizard
        // skipped a step.
        EXPECT_TRUE(script.Done());
        // Null is a normal answer: a cancelled flow with no report open has no report window, and
        // the cancel test expects just that.
        auto* window = qobject_cast<TMURRepWindow_Form*>(main.ActiveChild());
        if (!window)
            return nullptr;
        for (int i = 0; i < window->Report().Root().ChildCount(); ++i)
            if (!before.count(window->Report().Root().GetChild(i)))
                return dynamic_cast<TMURRepElemAnalysis*>(window->Report().Root().GetChild(i));
        return nullptr;
    }
};

// The parameter of the list whose class name holds the text, as its item labels.
std::string ParOf(const TMURParList& pars, const char* kind)
{
    // Takes the first parameter that matches, so the text has to be specific enough. "(none)"
    // means the list has no such parameter, while an empty string means the parameter is there
    // with nothing chosen; the cancel test depends on the difference.
    for (int i = 0; i < pars.Count(); ++i)
        if (pars.GetPar(i)->ClassType().Name.find(kind) != std::string::npos)
            return Elements(pars.GetPar(i));
    return "(none)";
}

// Audience of television stations: every earlier step is left with Back and changed, the
// new-analysis dialog is reached again and the computations base and the weight changed there.
TEST_F(WizFlowTest, BackToEarlierStepsAndTheChoiceKeepsOnlyTheLastChoices)
{
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    // Answers are queued with a piece of the question they belong to. Every test ends by checking
    // that none remains, so a question that was not asked fails just like a wrong result.
    prompt.Answer(QORIdNo, ".wsv");
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    // The results are copied out as strings and numbers, because the window, survey and analysis
    // of the run are not to be used once Run has returned.
    std::map<std::string, double> cells;
    std::string basedOn, weight, waves, stations, inds;
    double channelTwo = 0, channelOne = 0;
    Run(
        [&](TMURAppForm& main) {
            // Two answers for the two ClearChoice calls below, one in the stations step and one in
            // the waves step.
            prompt.Answer(QORIdYes, "Clear current choice?");
            prompt.Answer(QORIdYes, "Clear current choice?");
            // The first pass goes forward to the indicators, then back step by step to the
            // new-analysis dialog. The second pass changes the base, the weight and the wave.
            // Channel Two and Reach are chosen only before the return to the dialog, so finding
            // them in the analysis shows that Back and a new base keep the choices of the steps.
            TMURRepElemAnalysis* analysis = RunFlow(
                main,
                {
                    ChooseWizard("TV audience analyses", "Audience", "TV viewing diary", "Population weight"),
                    Step("TMURParPaneWaves_Pane", [](QWidget* d) { ChooseWave(d, "Wave 1 (Jan-Jun 2024)"); }),
                    Step("TMURParPaneGroups_Pane"),
                    Step("TMURParPaneTVStationsPane",
                         [](QWidget* d) { AddFromTree(d, "AllTreeView", "Channel One"); }),
                    Step("TMURParPaneTVIndsPane", [](QWidget* d) { AddFromList(d, "All_ListView", "Reach"); },
                         "Back_Button"),
                    Step("TMURParPaneTVStationsPane",
                         [](QWidget* d) {
                             // Adding extends the choice. Without clearing it first the analysis
                             // would hold "Channel One,Channel Two" and a table of two cells.
                             ClearChoice(d);
                             AddFromTree(d, "AllTreeView", "Channel Two");
                         },
                         "Back_Button"),
                    Step("TMURParPaneGroups_Pane", {}, "Back_Button"),
                    Step("TMURParPaneWaves_Pane", {}, "Back_Button"),
                    ChooseWizard("TV audience analyses", "Audience", "Respondents", "no weight"),
                    Step("TMURParPaneWaves_Pane",
                         [](QWidget* d) {
                             ClearChoice(d);
                             ChooseWave(d, "Wave 2 (Jul-Dec 2024)");
                         }),
                    Step("TMURParPaneGroups_Pane"),
                    Step("TMURParPaneTVStationsPane"),
                    Step("TMURParPaneTVIndsPane"),
                    Finish(),
                });
            ASSERT_NE(analysis, nullptr);
            const TMURParList& pars = analysis->ParList();
            basedOn = pars.DataBasedOn ? pars.DataBasedOn->GetName() : "(none)";
            weight = pars.Weight ? pars.Weight->GetName() : "(none)";
            for (int i = 0; i < pars.Count(); ++i) {
                const std::string kind = pars.GetPar(i)->ClassType().Name;
                if (kind.find("Waves") != std::string::npos)
                    waves = Elements(pars.GetPar(i));
                else if (kind.find("TVStations") != std::string::npos)
                    stations = Elements(pars.GetPar(i));
                else if (kind.find("TVInds") != std::string::npos)
                    inds = Elements(pars.GetPar(i));
            }
            auto* table = dynamic_cast<TMURRepElemTable*>(analysis->GetChild(0));
            ASSERT_NE(table, nullptr);
            cells = Cells(*table);
            TViewers viewers(*main.Survey());
            // Wave 2, station 2 and no weighting are the last choices made in the flow. The figure
            // for Channel One serves only the failure message, where it helps to recognize a table
            // built from the dropped station.
            channelTwo = viewers.Reach(2, 2, false);
            channelOne = viewers.Reach(2, 1, false);
            // Queued last, since the question comes only when the program closes with the new
            // report unsaved.
            prompt.Answer(QORIdNo, "Save now?");
        },
        true);
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_EQ(basedOn, "Respondents");
    EXPECT_EQ(weight, "no weight");
    EXPECT_EQ(waves, "Other waves: Wave 2 (Jul-Dec 2024)");
    EXPECT_EQ(stations, "Channel Two");
    EXPECT_EQ(inds, "Reach");
    // One station by one indicator leaves a single cell. A leftover station or indicator would add
    // another, so the size is checked before the value.
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NEAR(cells.begin()->second, channelTwo, 1e-9) << cells.begin()->first << " (Channel One " << channelOne
                                                          << ")";
}

} // namespace

namespace {

// The same wizard twice in a row: the new-analysis dialog and every step start from the last
// choices; the second analysis, changed in one step and titled at length, goes before the
// first in its report, and the first keeps what it was built with.
TEST_F(WizFlowTest, TheSameWizardAgainStartsFromTheLastChoicesAndLeavesTheFirstAnalysisAlone)
{
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    // The piece has 31 characters, so the title has 4650. It holds quotes, semicolons and "end;",
    // which have a meaning in definition text, and ends in a space, so cutting, trimming or poor
    // quoting on the way to the file would show.
    const QString title = QString("Viewers \"of\"; Channel One end; ").repeated(150);
    std::string captions, chosen, firstStations, secondWaves, secondTitle, readBack;
    std::map<std::string, double> first, second;
    double one = 0, two = 0;
    Run(
        [&](TMURAppForm& main) {
            TMURRepElemAnalysis* a1 = RunFlow(
                main, {
                          ChooseWizard("TV audience analyses", "Audience", "Respondents", "no weight"),
                          Step("TMURParPaneWaves_Pane", [](QWidget* d) { ChooseWave(d, "Wave 2 (Jul-Dec 2024)"); }),
                          Step("TMURParPaneGroups_Pane"),
                          Step("TMURParPaneTVStationsPane",
                               [](QWidget* d) { AddFromTree(d, "AllTreeView", "Channel Two"); }),
                          Step("TMURParPaneTVIndsPane", [](QWidget* d) { AddFromList(d, "All_ListView", "Reach"); }),
                          Finish(),
                      });
            ASSERT_NE(a1, nullptr);
            // Waves and indicators are passed without a change and Channel One is added to the
            // remembered Channel Two, so the second table gets two rows. Going into the same
            // report, the run leaves a1 valid for the checks below.
            TMURRepElemAnalysis* a2 = RunFlow(
                main, {
                          [&](QWidget* d) {
                              // The dialog is only read and then accepted as it stands, so the
                              // whole second run rests on what was remembered. A list without a
                              // selection would give "-" in place of a name.
                              ASSERT_EQ(d->objectName(), "WizBegDialog");
                              for (const char* name : {"WizListView", "DataBasedOnListView", "WeightListView"}) {
                                  auto* list = Named<QListWidget>(d, name);
                                  ASSERT_NE(list, nullptr);
                                  const QList<QListWidgetItem*> items = list->selectedItems();
                                  chosen += (items.isEmpty() ? QString("-") : items.front()->text()).toStdString() + ";";
                              }
                              Click(d, "AcceptButton");
                          },
                          Step("TMURParPaneWaves_Pane"),
                          Step("TMURParPaneGroups_Pane"),
                          Step("TMURParPaneTVStationsPane",
                               [](QWidget* d) { AddFromTree(d, "AllTreeView", "Channel One"); }),
                          Step("TMURParPaneTVIndsPane"),
                          FinishInto(0, title),
                      });
            ASSERT_NE(a2, nullptr);
            auto* window = qobject_cast<TMURRepWindow_Form*>(main.ActiveChild());
            ASSERT_NE(window, nullptr);
            const TMURRep& report = window->Report();
            // The two analyses are told apart by address and not by title, so the order is checked
            // separately from the captions.
            for (int i = 0; i < report.Root().ChildCount(); ++i)
                captions += (i ? "," : "") + std::string(report.Root().GetChild(i) == a1 ? "first" : "second");
            // The wizard has since taken on a second station. The first analysis must still name
            // only Channel Two, which shows that it does not share its parameters with the wizard.
            firstStations = ParOf(a1->ParList(), "TVStations");
            secondWaves = ParOf(a2->ParList(), "Waves");
            secondTitle = a2->Title();
            first = Cells(*dynamic_cast<TMURRepElemTable*>(a1->GetChild(0)));
            second = Cells(*dynamic_cast<TMURRepElemTable*>(a2->GetChild(0)));
            TViewers viewers(*main.Survey());
            one = viewers.Reach(2, 1, false);
            two = viewers.Reach(2, 2, false);
            // The title survives the report file.
            std::string saved;
            // Written to a string and read into another report over the same survey, so the long
            // title passes through both the writer and the reader without a file.
            report.SaveToStream(saved);
            auto messages = MURCreateReportMsgList();
            TMURRep back(main.Survey());
            back.LoadFromStream(saved, *messages);
            EXPECT_EQ(messages->Count(), 0);
            // The child is read only when both analyses came back. Otherwise readBack stays empty
            // and the comparison after the run reports it. Child 0 is the second analysis, the one
            // with the long title.
            if (back.Root().ChildCount() == 2)
                readBack = back.Root().GetChild(0)->GetCaption();
            prompt.Answer(QORIdNo, "Save now?");
        },
        true);
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_EQ(chosen, "Audience;Respondents;no weight;");
    EXPECT_EQ(captions, "second,first");
    EXPECT_EQ(firstStations, "Channel Two");
    EXPECT_EQ(secondWaves, "Other waves: Wave 2 (Jul-Dec 2024)");
    EXPECT_EQ(secondTitle, title.toStdString());
    EXPECT_EQ(readBack, title.toStdString());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first.begin()->second, two, 1e-9);
    // Two stations by one indicator. The size is checked first because looking up a missing label
    // in the map would quietly add it with 0.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NEAR(second["Channel One / Reach"], one, 1e-9);
    EXPECT_NEAR(second["Channel Two / Reach"], two, 1e-9);
}

} // namespace

namespace {

// The classes of the parameters of the list, by the text behind their "TMURPar" prefix.
std::string Kinds(const TMURParList& list)
{
    // rfind with position 0 tests only the start of the name, and 7 is the length of the prefix:
    // "TMURParWaves" gives "Waves". Names without the prefix stay whole, and an empty list gives
    // an empty string.
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        std::string name = list.GetPar(i)->ClassType().Name;
        if (name.rfind("TMURPar", 0) == 0)
            name = name.substr(7);
        s += (i ? "," : "") + name;
    }
    return s;
}

// Cross-tabs: the rows step is emptied and left with Back; reached again with Next its Next
// is disabled, and Cancel answered Yes builds the analysis with what the steps hold.
TEST_F(WizFlowTest, AnEmptiedStepReachedAgainIsLeftWithCancelAndTheAnalysisBuiltAtOnce)
{
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    std::string cols, rows, layers, pars;
    // Both start as the opposite of what is expected, so a button that is not found fails the test
    // and does not pass unnoticed.
    bool nextEnabled = true, backEnabled = false;
    Run(
        [&](TMURAppForm& main) {
            prompt.Answer(QORIdYes, "Clear current choice?");
            prompt.Answer(QORIdYes, "Would you like to create report");
            // The two questions steps share one pane, so the script tells them apart by order
            // alone. Education goes into the first and Region into the second. Back from the
            // statistics reaches the second, which is emptied and left with Back; Next from the
            // first then opens it empty.
            TMURRepElemAnalysis* analysis = RunFlow(
                main,
                {
                    ChooseWizard("General analyses", "Cross-tabs", "Respondents", "Population weight"),
                    Step("TMURParPaneWaves_Pane", [](QWidget* d) { ChooseWave(d, "Wave 1 (Jan-Jun 2024)"); }),
                    Step("TMURParPaneGroups_Pane"),
                    Step("TMURParPaneQuestionsPane",
                         [](QWidget* d) { AddFromTree(d, "AllQuestionsTreeView", "Education"); }),
                    Step("TMURParPaneQuestionsPane",
                         [](QWidget* d) { AddFromTree(d, "AllQuestionsTreeView", "Region"); }),
                    Step("TMURParPanelStatsSimple_Frame", {}, "Back_Button"),
                    Step("TMURParPaneQuestionsPane", ClearChoice, "Back_Button"),
                    Step("TMURParPaneQuestionsPane"),
                    [&](QWidget* d) {
                        ASSERT_EQ(d->objectName(), "MURRWObjectDialog_Form");
                        // The enabled state of the buttons is brought up to date in idle time, so
                        // it is read only after an idle run.
                        TQORIdleHub::Get().RunIdle();
                        if (auto* next = Named<QPushButton>(d, "AcceptButton"))
                            nextEnabled = next->isEnabled();
                        if (auto* back = Named<QPushButton>(d, "Back_Button"))
                            backEnabled = back->isEnabled() && back->isVisible();
                        // The question about creating the report is answered Yes from the queue,
                        // so the flow goes on to the finishing dialog although this step is empty.
                        Click(d, "CancelButton");
                    },
                    Finish(),
                });
            ASSERT_NE(analysis, nullptr);
            pars = Kinds(analysis->ParList());
            auto* table = dynamic_cast<TMURRepElemTable*>(analysis->GetChild(0));
            ASSERT_NE(table, nullptr);
            // Shows where each parameter ended up: Education makes the columns, the emptied second
            // step leaves no row parameter, and the table must still have been calculated.
            cols = Kinds(table->ColParams());
            rows = Kinds(table->RowParams());
            layers = Kinds(table->LayerParams());
            EXPECT_TRUE(table->Calculated);
            prompt.Answer(QORIdNo, "Save now?");
        },
        true);
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_FALSE(nextEnabled);
    EXPECT_TRUE(backEnabled);
    EXPECT_EQ(pars, "Waves,DefQuestions,Stats"); // the empty ones deleted
    EXPECT_EQ(cols, "DefQuestions");
    EXPECT_EQ(rows, "");
    EXPECT_EQ(layers, "Waves,Stats");
}

} // namespace

namespace {

// A group of the responses of the question of the Demography folder added in the step.
void AddGroup(QWidget* d, const QString& question, const std::set<std::string>& responses)
{
    // The responses are selected through the pane object and not through a named widget, so the
    // dialog has to be the object dialog with a groups pane in it. Anything else leaves a null
    // pane and stops here.
    auto* form = qobject_cast<TMURRWObjectDialog_Form*>(d);
    auto* pane = form ? dynamic_cast<TMURParPaneGroups_Pane*>(form->Pane()) : nullptr;
    ASSERT_NE(pane, nullptr);
    QTreeWidget* vars = pane->VarsVals()->Vars_TreeView;
    QTreeWidgetItem* node = Node(vars, question);
    ASSERT_NE(node, nullptr);
    vars->setFocus();
    QApplication::processEvents();
    vars->setCurrentItem(node);
    // Responses are matched by ID and not by label, hence "a60p" for the age group. The predicate
    // may be handed a null response, which it passes over.
    pane->VarsVals()->SelectResponses([&](const TMUZResponse* r) { return r && responses.count(r->GetID()); });
    QApplication::processEvents();
    TQORIdleHub::Get().RunIdle();
    Click(d, "AddDel_Button");
}

// The column labels of the table's first data row's header, in order.
std::string ColLabels(const TMURRepElemTable& t)
{
    // Reads the header row just above the data and leaves out the label columns, so a table of two
    // groups gives "Total,Target group 1,Target group 2".
    std::string s;
    for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
        s += (s.empty() ? "" : ",") + t.StoredCell(c, t.FirstDataRow() - 1).Text;
    return s;
}

// Compare two target groups: the second group is changed after Back from later steps; the
// analysis holds the first and the changed second group, and the next run of the wizard
// starts from its two steps as they were left.
TEST_F(WizFlowTest, TwoTargetGroupsChangedAfterBackAndTheWizardRunAgain)
{
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    std::string first, second, firstPars, secondPars;
    std::map<std::string, double> want, got1, got2;
    Run(
        [&](TMURAppForm& main) {
            prompt.Answer(QORIdYes, "Clear current choice?");
            // Both groups steps show the same pane, so only their order says which group is meant.
            // Two Backs from the statistics lead to the second one, where women are replaced by
            // those of 60 and more. The first group, the men, is not visited again and must stay.
            TMURRepElemAnalysis* a1 = RunFlow(
                main,
                {
                    ChooseWizard("General analyses", "Compare two target groups", "Respondents", "Population weight"),
                    Step("TMURParPaneWaves_Pane", [](QWidget* d) { ChooseWave(d, "Wave 1 (Jan-Jun 2024)"); }),
                    Step("TMURParPaneGroups_Pane", [](QWidget* d) { AddGroup(d, "Sex", {"male"}); }),
                    Step("TMURParPaneGroups_Pane", [](QWidget* d) { AddGroup(d, "Sex", {"female"}); }),
                    Step("TMURParPaneQuestionsPane",
                         [](QWidget* d) { AddFromTree(d, "AllQuestionsTreeView", "Region"); }),
                    Step("TMURParPanelStatsSimple_Frame", {}, "Back_Button"),
                    Step("TMURParPaneQuestionsPane", {}, "Back_Button"),
                    Step("TMURParPaneGroups_Pane",
                         [](QWidget* d) {
                             ClearChoice(d);
                             AddGroup(d, "Age", {"a60p"});
                         }),
                    Step("TMURParPaneQuestionsPane"),
                    Step("TMURParPanelStatsSimple_Frame"),
                    Finish(),
                });
            ASSERT_NE(a1, nullptr);
            // Every dialog is accepted untouched. The second analysis can equal the first only if
            // the wizard kept both groups steps apart, with the changed second group.
            TMURRepElemAnalysis* a2 = RunFlow(main, {
                                                        [](QWidget* d) { Click(d, "AcceptButton"); },
                                                        Step("TMURParPaneWaves_Pane"),
                                                        Step("TMURParPaneGroups_Pane"),
                                                        Step("TMURParPaneGroups_Pane"),
                                                        Step("TMURParPaneQuestionsPane"),
                                                        Step("TMURParPanelStatsSimple_Frame"),
                                                        Finish(),
                                                    });
            ASSERT_NE(a2, nullptr);
            firstPars = Kinds(a1->ParList());
            secondPars = Kinds(a2->ParList());
            first = ColLabels(*dynamic_cast<TMURRepElemTable*>(a1->GetChild(0)));
            second = ColLabels(*dynamic_cast<TMURRepElemTable*>(a2->GetChild(0)));
            // The column percents of the regions in the men and in the respondents of 60 and
            // more, in the first wave.
            TDemoColumns d(*main.Survey());
            // The upper bound of 1e300 leaves the age range open at the top. The groups may
            // overlap: a man of 65 counts in both columns.
            const TLine men = d.Code("sex", 1), old = d.Range("age", 60, 1e300);
            const char* regions[] = {"North", "South", "East", "West", "Centre"};
            for (int k = 1; k <= 5; ++k) {
                const TLine region = d.Code("region", k);
                for (const auto& [group, label] : {std::pair{men, "Target group 1"}, std::pair{old, "Target group 2"}}) {
                    // The group is copied into the lambda under a new name, because a structured
                    // binding cannot be captured directly before C++20.
                    const auto in = [&, g = group](std::size_t i) { return d.Wave[i] == 1 && g.In(i); };
                    // The base takes only respondents whose region is defined, so the five shares
                    // of a group add up to one. With a base of 200 and 50 of them in the North,
                    // the stored value is 0.25 and not 25.
                    const double all = d.Sum([&](std::size_t i) { return in(i) && d.Defined("region", i); });
                    const double part = d.Sum([&](std::size_t i) { return in(i) && region.In(i); });
                    want[std::string(regions[k - 1]) + " / " + label] = part / all; // stored as a fraction of one
                }
            }
            // Keeps only the cells that were worked out above, which drops the Total column and
            // any other figures of the table.
            for (const auto& [key, value] : Cells(*dynamic_cast<TMURRepElemTable*>(a1->GetChild(0))))
                if (want.count(key))
                    got1[key] = value;
            for (const auto& [key, value] : Cells(*dynamic_cast<TMURRepElemTable*>(a2->GetChild(0))))
                if (want.count(key))
                    got2[key] = value;
            prompt.Answer(QORIdNo, "Save now?");
        },
        true);
    EXPECT_EQ(prompt.Remaining(), 0u);
    // Two groups steps were passed, yet the finished analysis lists a single Groups parameter; the
    // two groups appear as its two columns.
    EXPECT_EQ(firstPars, "Waves,Groups,DefQuestions,Stats");
    EXPECT_EQ(secondPars, firstPars);
    EXPECT_EQ(first, "Total,Target group 1,Target group 2");
    EXPECT_EQ(second, first);
    // Five regions by two groups. As the other two maps hold only keys of this one, equal sizes
    // mean equal keys, so the lookups in the loop cannot add missing cells.
    ASSERT_EQ(want.size(), 10u);
    ASSERT_EQ(got1.size(), want.size());
    ASSERT_EQ(got2.size(), want.size());
    for (const auto& [key, value] : want) {
        EXPECT_NEAR(got1[key], value, 1e-9) << key;
        EXPECT_NEAR(got2[key], value, 1e-9) << key;
    }
}

} // namespace

namespace {

// Television structure on the respondents with the questions restricted: a question chosen on
// the respondents is dropped when the base becomes the viewing diary (it has no data there),
// which leaves the questions step with Next disabled; back on the respondents another question
// is chosen, and Back in the finishing dialog reopens the indicators step for one more.
TEST_F(WizFlowTest, TheBaseChangedUnderChosenQuestionsAndBackFromTheFinishingDialog)
{
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    std::string basedOn, questions, inds, stations;
    // Each starts as the opposite of the expected value, so a step that does not run or a button
    // that is not found cannot pass.
    bool restricted = false, nextOnDiary = true;
    Run(
        [&](TMURAppForm& main) {
            const auto back = [](const char* pane) { return Step(pane, {}, "Back_Button"); };
            // The way goes to the indicators and back to the dialog three times over in part:
            // first on the respondents with Sex, then on the diary as far as the questions, then
            // on the respondents again with Education. Stations and wave are chosen once and must
            // last through all of it.
            TMURRepElemAnalysis* analysis = RunFlow(
                main,
                {
                    ChooseWizard("TV audience analyses", "Structure", "Respondents", "Population weight"),
                    Step("TMURParPaneWaves_Pane", [](QWidget* d) { ChooseWave(d, "Wave 1 (Jan-Jun 2024)"); }),
                    Step("TMURParPaneGroups_Pane"),
                    Step("TMURParPaneTVStationsPane",
                         [](QWidget* d) { AddFromTree(d, "AllTreeView", "Channel One"); }),
                    Step("TMURParPaneQuestionsPane",
                         [](QWidget* d) { AddFromTree(d, "AllQuestionsTreeView", "Sex"); }),
                    back("TMURParPaneTVIndsPane"),
                    back("TMURParPaneQuestionsPane"),
                    back("TMURParPaneTVStationsPane"),
                    back("TMURParPaneGroups_Pane"),
                    back("TMURParPaneWaves_Pane"),
                    [&](QWidget* d) {
                        auto* check = Named<QCheckBox>(d, "DataBasedOnCheckBox");
                        ASSERT_NE(check, nullptr);
                        // Read before anything is chosen in the dialog, since it is the
                        // restriction kept from the first pass that makes the diary drop the
                        // question. The step from ChooseWizard is then called at once on this same
                        // dialog.
                        restricted = check->isChecked();
                        ChooseWizard("TV audience analyses", "Structure", "TV viewing diary", "Population weight")(d);
                    },
                    Step("TMURParPaneWaves_Pane"),
                    Step("TMURParPaneGroups_Pane"),
                    Step("TMURParPaneTVStationsPane"),
                    [&](QWidget* d) {
                        // Sex was the only question chosen, so once it is dropped the step is
                        // empty and Next must be disabled. Back is the way out, and no Clear
                        // question is asked, as the test queues no answer for one.
                        TQORIdleHub::Get().RunIdle();
                        if (auto* next = Named<QPushButton>(d, "AcceptButton"))
                            nextOnDiary = next->isEnabled();
                        Click(d, "Back_Button");
                    },
                    back("TMURParPaneTVStationsPane"),
                    back("TMURParPaneGroups_Pane"),
                    back("TMURParPaneWaves_Pane"),
                    ChooseWizard("TV audience analyses", "Structure", "Respondents", "Population weight"),
                    Step("TMURParPaneWaves_Pane"),
                    Step("TMURParPaneGroups_Pane"),
                    Step("TMURParPaneTVStationsPane"),
                    Step("TMURParPaneQuestionsPane",
                         [](QWidget* d) { AddFromTree(d, "AllQuestionsTreeView", "Education"); }),
                    Step("TMURParPaneTVIndsPane", [](QWidget* d) { AddFromList(d, "All_ListView", "Reach"); }),
                    [](QWidget* d) {
                        // The finishing dialog names its button BackButton, without the underscore
                        // used in the steps. It leads to the indicators step, where AMR joins the
                        // Reach already chosen.
                        ASSERT_EQ(d->objectName(), "WizFinDialog");
                        Click(d, "BackButton");
                    },
                    Step("TMURParPaneTVIndsPane", [](QWidget* d) { AddFromList(d, "All_ListView", "AMR"); }),
                    Finish(),
                });
            ASSERT_NE(analysis, nullptr);
            const TMURParList& pars = analysis->ParList();
            basedOn = pars.DataBasedOn ? pars.DataBasedOn->GetName() : "(none)";
            questions = ParOf(pars, "DefQuestions");
            inds = ParOf(pars, "TVInds");
            stations = ParOf(pars, "TVStations");
            prompt.Answer(QORIdNo, "Save now?");
        },
        true);
    EXPECT_EQ(prompt.Remaining(), 0u);
    EXPECT_TRUE(restricted);
    EXPECT_FALSE(nextOnDiary);
    EXPECT_EQ(basedOn, "Respondents");
    EXPECT_EQ(stations, "Channel One");
    // Only the four responses of Education. Sex must not come back when the base returns to the
    // respondents, although it has data there.
    EXPECT_EQ(questions, "Education: primary,Education: vocational,Education: secondary,Education: higher");
    EXPECT_EQ(inds, "Reach,AMR");
}

} // namespace

namespace {

// Cancel in a step: answered No the flow ends with nothing built and the step's own edits
// dropped, the earlier steps keeping theirs; answered Cancel the step stays open; answered Yes
// the analysis is built from the steps as they are, after the finishing dialog, whose own
// Cancel answered No keeps it open.
TEST_F(WizFlowTest, CancelInEveryStep)
{
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    std::vector<std::string> held; // the wizard's waves, groups, stations and indicators after each run
    std::vector<std::size_t> windows;
    std::string built;
    Run(
        [&](TMURAppForm& main) {
            // The survey keeps one object for each wizard, and its parameters last from run to
            // run. The test looks at this object directly to see what a cancelled flow left in it.
            TMURWiz* wizard = nullptr;
            for (int i = 0; i < main.Survey()->WizList()->Count(); ++i)
                if (main.Survey()->WizList()->GetItem(i)->WizClass().Name == "TMURWizTVAudience")
                    wizard = main.Survey()->WizList()->GetItem(i);
            ASSERT_NE(wizard, nullptr);
            // Called once after each of the four runs, so entry n of both lists belongs to run n.
            // The report windows are counted to show that a cancelled run opens none.
            const auto note = [&] {
                const TMURParList& pars = wizard->ParList();
                held.push_back(ParOf(pars, "Waves") + "|" + ParOf(pars, "Groups") + "|" + ParOf(pars, "TVStations") +
                               "|" + ParOf(pars, "TVInds"));
                windows.push_back(ReportWindows(main).size());
            };
            const auto cancel = [](const char* pane, std::function<void(QWidget*)> edit) {
                return Step(pane, edit, "CancelButton");
            };
            const TModalStep choose =
                ChooseWizard("TV audience analyses", "Audience", "Respondents", "Population weight");
            prompt.Answer(QORIdNo, "Would you like to create report");
            // The first run is cancelled in the waves step. The wave was added there but not
            // confirmed with Next, so the wizard holds nothing afterwards and the first entry is
            // "|||".
            EXPECT_EQ(RunFlow(main, {choose, cancel("TMURParPaneWaves_Pane", [](QWidget* d) {
                                         ChooseWave(d, "Wave 1 (Jan-Jun 2024)");
                                     })}),
                      nullptr);
            note();
            prompt.Answer(QORIdNo, "Would you like to create report");
            // Here the wave is confirmed with Next and the group is cancelled, so the wave stays
            // and the group goes.
            EXPECT_EQ(RunFlow(main, {choose,
                                     Step("TMURParPaneWaves_Pane", [](QWidget* d) { ChooseWave(d, "Wave 1 (Jan-Jun 2024)"); }),
                                     cancel("TMURParPaneGroups_Pane", [](QWidget* d) { AddGroup(d, "Sex", {"male"}); })}),
                      nullptr);
            note();
            // Two answers to the same question, used in this order: the first Cancel click keeps
            // the step open, the second ends the flow.
            prompt.Answer(QORIdCancel, "Would you like to create report");
            prompt.Answer(QORIdNo, "Would you like to create report");
            // The wave is not chosen again, so the waves step has to open with the one kept from
            // the run before. Channel One is dropped with the cancelled step.
            EXPECT_EQ(RunFlow(main, {choose, Step("TMURParPaneWaves_Pane"), Step("TMURParPaneGroups_Pane"),
                                     [](QWidget* d) {
                                         AddFromTree(d, "AllTreeView", "Channel One");
                                         Click(d, "CancelButton"); // answered Cancel: the step stays
                                         TQORIdleHub::Get().RunIdle();
                                         EXPECT_TRUE(d->isVisible());
                                         Click(d, "CancelButton");
                                     }}),
                      nullptr);
            note();
            prompt.Answer(QORIdYes, "Would you like to create report");
            prompt.Answer(QORIdNo, "Would you like to cancel this report?");
            // Answered Yes, the cancelled step keeps its own edit: Reach is added in the very step
            // that is left with Cancel and must be in the analysis. Channel Two was confirmed with
            // Next.
            TMURRepElemAnalysis* analysis = RunFlow(
                main, {choose, Step("TMURParPaneWaves_Pane"), Step("TMURParPaneGroups_Pane"),
                       Step("TMURParPaneTVStationsPane", [](QWidget* d) { AddFromTree(d, "AllTreeView", "Channel Two"); }),
                       cancel("TMURParPaneTVIndsPane", [](QWidget* d) { AddFromList(d, "All_ListView", "Reach"); }),
                       [](QWidget* d) {
                           ASSERT_EQ(d->objectName(), "WizFinDialog");
                           // This Cancel asks a different question from that of the steps. After
                           // the No the same dialog is accepted, which shows it is still working
                           // and not merely visible.
                           Click(d, "CancelButton"); // answered No: the dialog stays
                           TQORIdleHub::Get().RunIdle();
                           EXPECT_TRUE(d->isVisible());
                           Click(d, "AcceptButton");
                       }});
            note();
            ASSERT_NE(analysis, nullptr);
            const TMURParList& pars = analysis->ParList();
            built = ParOf(pars, "Waves") + "|" + ParOf(pars, "TVStations") + "|" + ParOf(pars, "TVInds");
            prompt.Answer(QORIdNo, "Save now?");
        },
        true);
    EXPECT_EQ(prompt.Remaining(), 0u);
    const std::string wave1 = "Other waves: Wave 1 (Jan-Jun 2024)";
    // The fields are waves, groups, stations and indicators. An empty field is a parameter with
    // nothing chosen; a missing parameter would read "(none)". The groups stay empty to the end
    // because the only group was added in a cancelled step.
    EXPECT_EQ(held, (std::vector<std::string>{"|||", wave1 + "|||", wave1 + "|||", wave1 + "||Channel Two|Reach"}));
    EXPECT_EQ(windows, (std::vector<std::size_t>{0, 0, 0, 1}));
    EXPECT_EQ(built, wave1 + "|Channel Two|Reach");
}

} // namespace

namespace {

// Every step of every wizard of the demo survey has a pane to show.
TEST_F(WizFlowTest, EveryStepOfEveryWizardHasItsPane)
{
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    prompt.Answer(QORIdNo, ".wsv");
    SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
    std::vector<std::string> missing;
    int steps = 0;
    Run(
        [&](TMURAppForm& main) {
            // Serves only as the parent of the panes. Each pane is destroyed at the end of its
            // turn, before the host, and a destroyed Qt child leaves its parent's list, so nothing
            // is deleted twice.
            QWidget host;
            TMURWizList& wizards = *main.Survey()->WizList();
            for (int w = 0; w < wizards.Count(); ++w) {
                TMURParList& pars = wizards.GetItem(w)->ParList();
                for (int i = 0; i < pars.Count(); ++i) {
                    TMURPar& par = *pars.GetPar(i);
                    if (!MURParHasWizardStep(par))
                        continue;
                    ++steps;
                    std::unique_ptr<TMURRWObjectPanel_Frame> pane(CreateObjectPane(par, &host));
                    // Missing panes are collected and not asserted one by one, so a single run
                    // names them all with their wizard and parameter class.
                    if (!pane)
                        missing.push_back(wizards.GetItem(w)->WizClass().Name + ": " + par.ClassType().Name);
                }
            }
        },
        true);
    // No flow is run and no report made, so there is no question about saving to answer here,
    // unlike in the other tests.
    EXPECT_EQ(prompt.Remaining(), 0u);
    // Guards against an empty pass: with no wizards, or no parameters taken for steps, the list of
    // missing panes would be empty as well.
    EXPECT_GT(steps, 100);
    EXPECT_EQ(missing, std::vector<std::string>{});
}

} // namespace
