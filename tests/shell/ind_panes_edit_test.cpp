// The indicator parameters of analyses made by the press, radio and television wizards on the
// demo survey, edited in their panes from a report window: what the pane chooses is what the
// tables calculate (checked against a direct pass over the survey's columns), the choice
// survives saving and reading back, the pane shows it again, Cancel leaves everything as it
// was, and the report is marked changed only by an accepted edit.
#include "modal_script.h"
#include "win_wiz_fixture.h"
#include "wiz_step_script.h"

#include "datakit/media/press_inds.h"
#include "datakit/media/quarter_hours.h"
#include "datakit/storage/recsets.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "framework/gui/form.h"
#include "framework/prompt.h"
#include "panes/media/ind_dialogs.h"
#include "panes/media/inds_panes.h"
#include "panes/object_dialogs.h"
#include "panes/pane_class.h"
#include "panes/win_survey.h"
#include "parameters/press_pars.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"
#include "reports/wiz_press.h"
#include "reports/wiz_radio.h"
#include "reports/wiz_tv.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/report/rep_panes.h"
#include "shell/report/rep_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::string List(const std::string& items) { return "def subpar list = " + items + "; end;"; }
const std::string Wave1 = List("w1");

class IndPanesEdit : public TWinWizWindowTest {
protected:
    // Edits the parameter in its dialog from the analysis pane: the script works the dialog's
    // indicator pane, then the button closes the dialog.
    void Edit(TMURPar& par, const std::function<void(TMURParPaneMediaInds_Pane&)>& work,
              const char* button = "AcceptButton")
    {
        TModalScript script({[&](QWidget* d) {
            auto* form = qobject_cast<TMURRWObjectDialog_Form*>(d);
            ASSERT_NE(form, nullptr) << d->objectName().toStdString();
            auto* pane = dynamic_cast<TMURParPaneMediaInds_Pane*>(form->Pane());
            ASSERT_NE(pane, nullptr);
            TQORIdleHub::Get().RunIdle();
            work(*pane);
            TQORIdleHub::Get().RunIdle();
            wiz_steps::Click(d, button);
        }});
        EditInPane(par);
        EXPECT_TRUE(script.Done());
    }

    // The captions of the Selected tree's element nodes, in order.
    static std::vector<std::string> Shown(const TMURParPaneMediaInds_Pane& pane)
    {
        std::vector<std::string> captions;
        for (QTreeWidgetItemIterator it(pane.SubPar_TreeView); *it; ++it)
            if ((*it)->parent())
                captions.push_back((*it)->text(0).toStdString());
        return captions;
    }
    static void ShowTab(TMURParPaneMediaInds_Pane& pane, const QString& caption)
    {
        for (int i = 0; i < pane.Available_TabControl->count(); ++i)
            if (pane.Available_TabControl->tabText(i) == caption)
                pane.Available_TabControl->setCurrentIndex(i);
    }
    // Selects the listed indicators with these captions and adds them.
    static void Add(TMURParPaneMediaInds_Pane& pane, const QStringList& captions)
    {
        pane.All_ListView->clearSelection();
        int found = 0;
        for (int i = 0; i < pane.All_ListView->count(); ++i)
            if (captions.contains(pane.All_ListView->item(i)->text())) {
                pane.All_ListView->item(i)->setSelected(true);
                ++found;
            }
        ASSERT_EQ(found, captions.size()) << captions.join(", ").toStdString();
        ASSERT_TRUE(pane.CanAdd());
        pane.AddSelected();
    }
    // Adds the indicator that takes values: the range dialog is answered with the text and
    // the button (merge or separate).
    static void AddWithValues(TMURParPaneMediaInds_Pane& pane, const QString& caption, const QString& text,
                              const char* button)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TMURWinSelRangeExForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            shown = true;
            form->SelectedNumValsEdit->setText(text);
            form->findChild<QPushButton*>(button)->click();
        });
        Add(pane, {caption});
        EXPECT_TRUE(shown) << caption.toStdString();
    }
    // Adds the indicator that takes responses: the response dialog is answered with the
    // responses at these rows and the button (merge or separate).
    static void AddWithResponses(TMURParPaneMediaInds_Pane& pane, const QString& caption, const std::vector<int>& rows,
                                 const char* button)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TMURWinSelResponseForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            shown = true;
            form->ResponseVirtualTreeView->clearSelection();
            for (int row : rows)
                form->ResponseVirtualTreeView->topLevelItem(row)->setSelected(true);
            form->findChild<QPushButton*>(button)->click();
        });
        Add(pane, {caption});
        EXPECT_TRUE(shown) << caption.toStdString();
    }
    // Deletes the elements of the Selected tree with these captions.
    static void Remove(TMURParPaneMediaInds_Pane& pane, const std::set<std::string>& captions)
    {
        pane.SubPar_TreeView->clearSelection();
        for (QTreeWidgetItemIterator it(pane.SubPar_TreeView); *it; ++it)
            if ((*it)->parent() && captions.count((*it)->text(0).toStdString()))
                (*it)->setSelected(true);
        pane.DeleteSelected();
    }
    static std::vector<std::string> Labels(const TMURPar& par)
    {
        std::vector<std::string> labels;
        for (const std::string& label : par.GetItemLabels())
            labels.push_back(label);
        return labels;
    }

    // The table's result cells as "row / column" -> value ("none" without one).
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

    // Checks every result cell of the table: want(row label, column label) gives its figure.
    static void ExpectFigures(const TMURRepElemTable& t,
                              const std::function<double(const std::string&, const std::string&)>& want)
    {
        int cells = 0;
        for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
            for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r)
                if (const TMURRes* res = t.StoredResult(c, r)) {
                    const std::string row = t.StoredCell(t.FirstDataCol() - 1, r).Text;
                    const std::string col = t.StoredCell(c, t.FirstDataRow() - 1).Text;
                    SCOPED_TRACE(row + " / " + col);
                    ++cells;
                    ASSERT_TRUE(res->HasValue()) << DumpTable(t);
                    const double w = want(row, col);
                    EXPECT_NEAR(res->Value, w, 1e-9 * std::max(1.0, std::fabs(w)));
                }
        EXPECT_GT(cells, 0) << DumpTable(t);
    }

    TDynDoubleArr Column(TMUBRecset* rs, const std::string& name) const
    {
        TDynDoubleArr v(static_cast<std::size_t>(rs->GetRecCount()));
        rs->ReadColumn(name, v);
        return v;
    }
    // The wave (from 1) of each record of the respondents' record set.
    std::vector<int> Waves() const
    {
        TMUBRecset* rs = Survey->RecsetList()[0];
        std::vector<int> waves;
        int wave = 0;
        std::int32_t left = Survey->WaveList()->GetItem(0)->RecCount(rs);
        for (std::int32_t i = 0; i < rs->GetRecCount(); ++i) {
            while (left == 0)
                left = Survey->WaveList()->GetItem(++wave)->RecCount(rs);
            --left;
            waves.push_back(wave + 1);
        }
        return waves;
    }

};

// A title-day of a media plan: the column of the reading probability of its issue and the
// number of insertions in it.
struct TPlanUnit {
    const char* Column;
    int Insertions;
};
// The contacts of one respondent with a media plan, given (probability, insertions) per
// title-day: each insertion is read with the probability of its title-day, independently.
// Answers P(exactly k contacts) for k = 0 .. all insertions.
std::vector<double> ContactDistribution(const std::vector<std::pair<double, int>>& units)
{
    std::vector<double> dist{1.0};
    for (const auto& [p, a] : units)
        for (int i = 0; i < a; ++i) {
            std::vector<double> next(dist.size() + 1, 0.0);
            for (std::size_t k = 0; k < dist.size(); ++k) {
                next[k] += dist[k] * (1 - p);
                next[k + 1] += dist[k] * p;
            }
            dist = next;
        }
    return dist;
}

// Press: reach, average frequency, the contact distribution for separated and merged values
// and the contacts from a threshold, chosen in the pane of a media plan's indicators.
TEST_F(IndPanesEdit, PressPlanIndicatorsChosenInThePane)
{
    const std::vector<TPlanUnit> plan = {{"ard_mon_gaz", 2}, {"ard_mon_tyg", 1}, {"ard_thu_dom", 1}};
    ASSERT_NE(Build(TMURWizPressMediaPlan::MetaClass(),
                    {{Wave1},
                     {},
                     {List("gaz, tyg, dom")},
                     {},
                     {"def subpar def inserts objectID = gaz; noi = 2; day = mon; end; def inserts objectID = tyg; "
                      "noi = 1; end; def inserts objectID = dom; noi = 1; day = thu; end; end;"},
                     {}}),
              nullptr);
    OpenWindow("inds.wrp");
    TMURParPressInds& inds = Par<TMURParPressInds>();
    const std::vector<std::string> before = Labels(inds);

    // Cancel after changes: nothing changes, and the report is not marked.
    Edit(
        inds,
        [](TMURParPaneMediaInds_Pane& pane) {
            ShowTab(pane, "Media-plan");
            AddWithValues(pane, "Contact distribution...", "1", "AcceptButton");
            pane.ClearSelection();
        },
        "CancelButton");
    EXPECT_EQ(Labels(Par<TMURParPressInds>()), before);
    EXPECT_FALSE(Window->GetModified());

    std::vector<std::string> shownBefore;
    Edit(inds, [&](TMURParPaneMediaInds_Pane& pane) {
        shownBefore = Shown(pane);
        Prompt.Answer(QORIdYes, "Clear current choice?");
        wiz_steps::Click(pane.window(), "Clear_Button");
        ShowTab(pane, "Media-plan");
        AddWithValues(pane, "Contact distribution...", "1 : 2", "SeparateButton");
        AddWithValues(pane, "Contacts (at least)...", "2 : 3", "AcceptButton");
        AddWithValues(pane, "Contact distribution...", "0, 3", "AcceptButton");
        Add(pane, {"Average frequency", "Reach"});
        // One of the separated values taken out again.
        Remove(pane, {Shown(pane)[1]});
    });
    EXPECT_EQ(shownBefore, before);
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_TRUE(Window->GetModified());
    TMURParPressInds& chosen = Par<TMURParPressInds>();
    ASSERT_EQ(chosen.SubPars().Count(), 1);
    std::vector<std::string> elems;
    const TMURSubPar* sub = chosen.SubPars()[0];
    for (int i = 0; i < sub->Elems().Count(); ++i) {
        const auto* e = static_cast<const TMURSubElemPressInd*>(sub->Elems().GetElem(i));
        elems.push_back(e->Ind->ID + "(" + e->GetParamsText() + ")");
    }
    EXPECT_EQ(elems, (std::vector<std::string>{"fd(1)", "fdplus(2)", "fd(0, 3)", "reach(1)", "af()"}));
    const std::vector<std::string> labels = Labels(chosen);
    ASSERT_EQ(labels.size(), 5u);

    // The sub-total of the indicators table against the contacts computed per respondent.
    TMUBRecset* rs = Survey->RecsetList()[0];
    const TDynDoubleArr w = Column(rs, "weight");
    std::vector<TDynDoubleArr> p;
    for (const TPlanUnit& u : plan)
        p.push_back(Column(rs, u.Column));
    const std::vector<int> waves = Waves();
    double all = 0, fd1 = 0, fdplus2 = 0, fd03 = 0, reach = 0, reachedN = 0, contactsN = 0;
    for (std::size_t i = 0; i < waves.size(); ++i) {
        if (waves[i] != 1)
            continue;
        std::vector<std::pair<double, int>> units;
        double expected = 0;
        for (std::size_t u = 0; u < plan.size(); ++u) {
            const double pr = IsDefinedValue(p[u][i]) && p[u][i] > 0 ? p[u][i] : 0;
            units.emplace_back(pr, plan[u].Insertions);
            expected += pr * plan[u].Insertions;
        }
        const std::vector<double> d = ContactDistribution(units);
        const double wi = IsDefinedValue(w[i]) ? w[i] : 0;
        all += wi;
        fd1 += wi * d[1];
        fdplus2 += wi * (d[2] + d[3] + d[4]);
        fd03 += wi * (d[0] + d[3]);
        reach += wi * (1 - d[0]);
        reachedN += 1 - d[0];
        contactsN += expected;
    }
    const double want[] = {fd1 / all, fdplus2 / all, fd03 / all, reach / all, contactsN / reachedN};
    const TMURRepElemTable& t = Table(2);
    for (std::size_t k = 0; k < labels.size(); ++k) {
        SCOPED_TRACE(labels[k]);
        EXPECT_NEAR(CellValue(t, "Sub-total", labels[k]), want[k], 1e-6);
    }
    const std::map<std::string, std::string> edited = Cells(t);

    // Saved and read back: the same choice, shown again by the pane, the same figures.
    Reopen();
    EXPECT_EQ(Labels(Par<TMURParPressInds>()), labels);
    EXPECT_EQ(Cells(Table(2)), edited);
    Edit(Par<TMURParPressInds>(), [&](TMURParPaneMediaInds_Pane& pane) { EXPECT_EQ(Shown(pane), labels); },
         "CancelButton");
    EXPECT_FALSE(Window->GetModified());
    EXPECT_EQ(Cells(Table(2)), edited);
}

// Press readership: reading by weekday with its responses merged and separated, with the
// sub-total of the titles; a respondent counts for a title when he read it on one of the chosen
// days, and for the sub-total when he counts for any title.
TEST_F(IndPanesEdit, PressResponsesChosenInThePane)
{
    ASSERT_NE(Build(TMURWizPressReadership::MetaClass(),
                    {{Wave1}, {}, {"subTotal = 1; " + List("gaz, tyg")}, {List("spo")}}),
              nullptr);
    OpenWindow("inds.wrp");
    Edit(Par<TMURParPressInds>(), [](TMURParPaneMediaInds_Pane& pane) {
        ShowTab(pane, "Main");
        // Monday and Saturday; then Saturday alone, and Monday again (already there).
        AddWithResponses(pane, "Reading by weekday...", {0, 5}, "AcceptButton");
        AddWithResponses(pane, "Reading by weekday...", {0, 5}, "SeparateButton");
        Remove(pane, {"Spontaneous awareness"});
    });
    TMURParPressInds& inds = Par<TMURParPressInds>();
    ASSERT_EQ(inds.SubPars().Count(), 1);
    std::vector<std::string> elems;
    const TMURSubPar* sub = inds.SubPars()[0];
    for (int i = 0; i < sub->Elems().Count(); ++i) {
        const auto* e = static_cast<const TMURSubElemPressInd*>(sub->Elems().GetElem(i));
        elems.push_back(e->Ind->ID + "(" + e->GetParamsText() + ")");
    }
    EXPECT_EQ(elems, (std::vector<std::string>{"rdw(Mon, Sat)", "rdw(Mon)", "rdw(Sat)"}));
    const std::vector<std::string> labels = Labels(inds);
    ASSERT_EQ(labels.size(), 3u);

    TMUBRecset* rs = Survey->RecsetList()[0];
    const TDynDoubleArr w = Column(rs, "weight");
    const std::vector<int> waves = Waves();
    // The rows: a title on all its days, a title on one weekday (only that day's reading
    // counts), and the sub-total of the titles.
    const std::map<std::string, std::string> titles{{"Daily Gazette", "gaz"}, {"Opinion Weekly", "tyg"}};
    const std::map<std::string, std::string> days{{"Mon", "mon"}, {"Tue", "tue"}, {"Wed", "wed"},
                                                  {"Thu", "thu"}, {"Fri", "fri"}, {"Sat", "sat"}};
    // Per indicator: the days whose reading counts.
    const std::vector<std::set<std::string>> chosen{{"mon", "sat"}, {"mon"}, {"sat"}};
    ExpectFigures(Table(0), [&](const std::string& row, const std::string& col) {
        const auto at = std::find(labels.begin(), labels.end(), col);
        EXPECT_NE(at, labels.end()) << col;
        const std::set<std::string>& read = chosen.at(static_cast<std::size_t>(at - labels.begin()));
        std::vector<std::string> columns;
        for (const auto& [name, id] : titles)
            for (const auto& [caption, day] : days)
                if (read.count(day) && (row == "Sub-total" || row == name || row == name + " (" + caption + ")"))
                    columns.push_back("rdw_" + day + "_" + id);
        // A column of a day without an issue reads as nothing.
        std::vector<bool> any(waves.size(), false);
        for (const std::string& name : columns) {
            const TDynDoubleArr v = Column(rs, name);
            for (std::size_t i = 0; i < any.size(); ++i)
                any[i] = any[i] || v[i] == 1;
        }
        double all = 0, in = 0;
        for (std::size_t i = 0; i < waves.size(); ++i)
            if (waves[i] == 1) {
                all += w[i];
                in += any[i] ? w[i] : 0;
            }
        return in / all;
    });

    const std::map<std::string, std::string> calculated = Cells(Table(0));
    Reopen();
    EXPECT_EQ(Labels(Par<TMURParPressInds>()), labels);
    EXPECT_EQ(Cells(Table(0)), calculated);
}

// Radio: indicators of both kinds chosen, one taken out and added again at the end; the
// counting ones are the share of the wave's respondents who said so of the station, the share
// of listening the station's part of every quarter-hour listened.
TEST_F(IndPanesEdit, RadioIndicatorsChosenInThePane)
{
    ASSERT_NE(Build(TMURWizRadioAudience::MetaClass(), {{Wave1}, {}, {List("r01, r02")}, {List("week")}}), nullptr);
    OpenWindow("inds.wrp");
    Edit(Par<TMURParRadioInds>(), [](TMURParPaneMediaInds_Pane& pane) {
        EXPECT_EQ(Shown(pane), std::vector<std::string>{"Listened last week"});
        // Every radio indicator is of one group: a single tab.
        EXPECT_EQ(pane.Available_TabControl->count(), 1);
        Add(pane, {"Share of listening"});
        Add(pane, {"Listened yesterday", "Spontaneous awareness"});
        // Added again: nothing changes.
        Add(pane, {"Share of listening"});
        Remove(pane, {"Share of listening", "Listened last week"});
        Add(pane, {"Share of listening"});
    });
    EXPECT_TRUE(Window->GetModified());
    const std::vector<std::string> labels = Labels(Par<TMURParRadioInds>());
    EXPECT_EQ(labels, (std::vector<std::string>{"Spontaneous awareness", "Listened yesterday", "Share of listening"}));

    TMUBRecset* rs = Survey->RecsetList()[0];
    const TDynDoubleArr w = Column(rs, "weight");
    const std::vector<int> waves = Waves();
    std::vector<TDynDoubleArr> count;
    for (int q = 1; q <= MUZQuarterCount; ++q)
        count.push_back(Column(rs, "RNN__" + FormatQuarterCode(q)));
    const std::map<std::string, std::string> suffix{{"Radio One", "01"}, {"Radio Wave", "02"}};
    const std::map<std::string, std::string> summary{{"Spontaneous awareness", "SPO"}, {"Listened yesterday", "DAY"}};
    ExpectFigures(Table(0), [&](const std::string& row, const std::string& col) {
        const std::string st = suffix.at(row);
        double all = 0, own = 0;
        if (col != "Share of listening") {
            const TDynDoubleArr said = Column(rs, "R" + st + "__" + summary.at(col));
            for (std::size_t i = 0; i < waves.size(); ++i)
                if (waves[i] == 1) {
                    all += w[i];
                    own += said[i] == 1 ? w[i] : 0;
                }
            return own / all;
        }
        // Each quarter-hour listened is shared among the stations listened to in it.
        for (int q = 1; q <= MUZQuarterCount; ++q) {
            const TDynDoubleArr listened = Column(rs, "R" + st + "__" + FormatQuarterCode(q));
            const TDynDoubleArr& n = count[static_cast<std::size_t>(q - 1)];
            for (std::size_t i = 0; i < waves.size(); ++i)
                if (waves[i] == 1 && n[i] > 0) {
                    all += w[i];
                    own += listened[i] == 1 ? w[i] / n[i] : 0;
                }
        }
        return own / all;
    });

    // Read back, the pane opens on what is stored; Cancel leaves it and the report unmarked.
    const std::map<std::string, std::string> calculated = Cells(Table(0));
    Reopen();
    EXPECT_EQ(Cells(Table(0)), calculated);
    Edit(
        Par<TMURParRadioInds>(),
        [&](TMURParPaneMediaInds_Pane& pane) {
            EXPECT_EQ(Shown(pane), labels);
            Remove(pane, {"Listened yesterday"});
        },
        "CancelButton");
    EXPECT_EQ(Labels(Par<TMURParRadioInds>()), labels);
    EXPECT_FALSE(Window->GetModified());
}

// Television: every indicator chosen at once, then two taken out; reach is the share of the
// wave's respondents with a viewing record of the channel, the share of viewing the channel's
// minutes of all minutes viewed.
TEST_F(IndPanesEdit, TelevisionIndicatorsChosenInThePane)
{
    ASSERT_NE(Build(TMURWizTVAudience::MetaClass(), {{Wave1}, {}, {List("tv1, tv2")}, {List("amr")}}), nullptr);
    OpenWindow("inds.wrp");
    Edit(Par<TMURParTVInds>(), [](TMURParPaneMediaInds_Pane& pane) {
        EXPECT_EQ(Shown(pane), std::vector<std::string>{"AMR"});
        pane.All_ListView->selectAll();
        ASSERT_TRUE(pane.CanAdd());
        pane.AddSelected();
        EXPECT_EQ(Shown(pane), (std::vector<std::string>{"AMR", "Average time viewed", "Share of viewing", "Reach"}));
        Remove(pane, {"AMR", "Average time viewed"});
    });
    const std::vector<std::string> labels = Labels(Par<TMURParTVInds>());
    EXPECT_EQ(labels, (std::vector<std::string>{"Share of viewing", "Reach"}));

    TMUBRecset* resp = Survey->RecsetList()[0];
    TMUBRecset* panel = Survey->RecsetList()[1];
    const TDynDoubleArr ids = Column(resp, "respid"), w = Column(resp, "weight");
    const TDynDoubleArr pid = Column(panel, "respid"), st = Column(panel, "tvst"), min = Column(panel, "tvmin");
    const std::vector<int> waves = Waves();
    std::set<double> wave1;
    for (std::size_t i = 0; i < waves.size(); ++i)
        if (waves[i] == 1)
            wave1.insert(ids[i]);
    const std::map<std::string, int> code{{"Channel One", 1}, {"Channel Two", 2}};
    ExpectFigures(Table(0), [&](const std::string& row, const std::string& col) {
        const int channel = code.at(row);
        if (col == "Reach") {
            std::set<double> viewers;
            for (std::size_t k = 0; k < pid.size(); ++k)
                if (st[k] == channel)
                    viewers.insert(pid[k]);
            double all = 0, in = 0;
            for (std::size_t i = 0; i < waves.size(); ++i)
                if (waves[i] == 1) {
                    all += w[i];
                    in += viewers.count(ids[i]) ? w[i] : 0;
                }
            return in / all;
        }
        double all = 0, own = 0;
        for (std::size_t k = 0; k < pid.size(); ++k)
            if (wave1.count(pid[k])) {
                all += min[k];
                own += st[k] == channel ? min[k] : 0;
            }
        return own / all;
    });
}

} // namespace
