// The titles, stations and channels of analyses made by the press, radio and television
// wizards on the demo survey, edited in their panes from a report window: what the pane
// chooses (single titles, a whole module, weekdays of dailies, the sub-total) is what the
// tables calculate, checked against a direct pass over the survey's columns; the choice
// survives saving and reading back, Cancel leaves everything as it was, and the pane keeps its
// choice when the language changes while it is open.
#include "modal_script.h"
#include "win_wiz_fixture.h"
#include "support/lang_fixture.h"
#include "wiz_step_script.h"

#include "datakit/storage/recsets.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "framework/dialogs.h"
#include "framework/gui/form.h"
#include "framework/prompt.h"
#include "panes/media/day_sel.h"
#include "panes/media/ind_dialogs.h"
#include "panes/media/inds_panes.h"
#include "panes/media/media_panes.h"
#include "panes/general/load_save.h"
#include "panes/object_dialogs.h"
#include "parameters/rw_object_files.h"
#include "parameters/press_pars.h"
#include "reports/wiz_press.h"
#include "reports/wiz_radio.h"
#include "reports/wiz_tv.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

std::string List(const std::string& items) { return "def subpar list = " + items + "; end;"; }
const std::string Wave1 = List("w1");

class MediaPanesEdit : public TWinWizWindowTest {
protected:
    // Edits the parameter in its dialog from the analysis pane, the media panes in the complex
    // form; the script works the pane, then the button closes the dialog.
    template <class P = TMURParPaneMediaPane>
    void Edit(TMURPar& par, const std::function<void(std::type_identity_t<P>&, TMURParDialogForm&)>& work,
              const char* button = "AcceptButton")
    {
        TModalScript script({[&](QWidget* d) {
            auto* form = qobject_cast<TMURParDialogForm*>(d);
            ASSERT_NE(form, nullptr) << d->objectName().toStdString();
            QApplication::setActiveWindow(form);
            Idle();
            auto* pane = dynamic_cast<P*>(form->Pane());
            ASSERT_NE(pane, nullptr);
            if (std::is_base_of_v<TMURParPaneMediaPane, P> && !pane->IsComplexForm()) {
                ASSERT_TRUE(form->SimpleComplexButton->isEnabled());
                form->SimpleComplexButton->click();
                pane = dynamic_cast<P*>(form->Pane());
                ASSERT_NE(pane, nullptr);
                ASSERT_TRUE(pane->IsComplexForm());
            }
            Idle();
            work(*pane, *form);
            Idle();
            wiz_steps::Click(d, button);
        }});
        EditInPane(par);
        EXPECT_TRUE(script.Done());
    }
    static void Idle() { TQORIdleHub::Get().RunIdle(); }

    static QTreeWidgetItem* Node(QTreeWidget* tree, const QString& caption)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == caption)
                return *it;
        return nullptr;
    }
    // Selects the media with these captions and adds them as a new sub-parameter; when the
    // days dialog asks, it is answered with the days (none: All) or cancelled.
    static void AddNew(TMURParPaneMediaPane& pane, const QStringList& captions, const QStringList& days = {},
                       bool cancel = false, bool* asked = nullptr)
    {
        pane.AllTreeView->clearSelection();
        for (const QString& caption : captions) {
            QTreeWidgetItem* node = Node(pane.AllTreeView, caption);
            ASSERT_NE(node, nullptr) << caption.toStdString();
            node->setSelected(true);
        }
        pane.SubPar_TreeView->clearSelection();
        pane.SubPar_TreeView->setCurrentItem(nullptr);
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TMURDaySelDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            if (cancel) {
                dialog->reject();
                return;
            }
            if (days.isEmpty())
                dialog->AllRadioButton->setChecked(true);
            else
                for (int i = 0; i < dialog->SelListBox->count(); ++i)
                    dialog->SelListBox->item(i)->setSelected(days.contains(dialog->SelListBox->item(i)->text()));
            QApplication::processEvents();
            dialog->AcceptAction->trigger();
        });
        Idle();
        ASSERT_TRUE(pane.CanAdd());
        pane.AddToSubPar(2);
        QApplication::processEvents();
        if (asked)
            *asked = shown;
    }
    static void ClearAll(TMURParPaneMediaPane& pane, TQORScriptedPrompt& prompt)
    {
        prompt.Answer(QORIdYes, "Clear current choice?");
        wiz_steps::Click(pane.window(), "Clear_Button");
    }

    // The sub-parameters as "title,title[days]" in order.
    static std::vector<std::string> Choice(const TMURParPressTitles& par)
    {
        std::vector<std::string> subPars;
        for (int s = 0; s < par.SubPars().Count(); ++s) {
            const auto* sub = static_cast<const TMURSubParPressTitles*>(par.SubPars()[s]);
            std::string text;
            for (int i = 0; i < sub->Elems().Count(); ++i)
                text += (i ? "," : "") + sub->GetTitle(i)->ID;
            char days[8];
            std::snprintf(days, sizeof days, "%02x", sub->Days);
            subPars.push_back(text + "[" + days + "]");
        }
        return subPars;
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
    // The row labels of the table, in order.
    static std::vector<std::string> Rows(const TMURRepElemTable& t)
    {
        std::vector<std::string> rows;
        for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r)
            rows.push_back(t.StoredCell(t.FirstDataCol() - 1, r).Text);
        return rows;
    }

    TDynDoubleArr Column(const std::string& name) const
    {
        TMUBRecset* rs = Survey->RecsetList()[0];
        TDynDoubleArr v(static_cast<std::size_t>(rs->GetRecCount()));
        rs->ReadColumn(name, v);
        return v;
    }
    // The records of the first wave.
    std::size_t Wave1Count() const
    {
        return static_cast<std::size_t>(Survey->WaveList()->GetItem(0)->RecCount(Survey->RecsetList()[0]));
    }

    // Readership (probability) over title-days: per respondent of the first wave the mean of
    // his probabilities of reading the issues of those title-days; a respondent with a
    // probability missing or outside 0..1 for any of them is left out; the figure is the
    // weighted mean of these means.
    double Readership(const std::vector<std::string>& titleDays) const
    {
        const TDynDoubleArr w = Column("weight");
        std::vector<TDynDoubleArr> p;
        for (const std::string& td : titleDays)
            p.push_back(Column("ard_" + td));
        double sum = 0, weights = 0;
        for (std::size_t i = 0; i < Wave1Count(); ++i) {
            double s = 0;
            bool removed = false;
            for (const TDynDoubleArr& col : p) {
                if (!IsDefinedValue(col[i]) || col[i] < 0 || col[i] > 1)
                    removed = true;
                else
                    s += col[i];
            }
            if (removed)
                continue;
            sum += w[i] * s / static_cast<double>(p.size());
            weights += w[i];
        }
        return sum / weights;
    }
};

// Press readership (probability): a daily on two chosen weekdays, a whole module of weeklies,
// two dailies on Wednesday only, and the sub-total; after Cancel, after OK, after reading back.
TEST_F(MediaPanesEdit, PressTitlesAndWeekdaysChosenInThePane)
{
    ASSERT_NE(Build(TMURWizPressReadership::MetaClass(),
                    {{Wave1}, {}, {List("gaz, tyg")}, {List("ar")}}),
              nullptr);
    OpenWindow("titles.wrp");
    const std::vector<std::string> before = Choice(Par<TMURParPressTitles>());
    const std::map<std::string, std::string> cellsBefore = Cells(Table(0));

    // Cancel after changes: nothing changes and the report is not marked; the days dialog
    // cancelled adds nothing.
    Edit(
        Par<TMURParPressTitles>(),
        [&](TMURParPaneMediaPane& pane, TMURParDialogForm&) {
            ClearAll(pane, Prompt);
            bool asked = false;
            AddNew(pane, {"Dailies"}, {}, true, &asked);
            EXPECT_TRUE(asked);
            EXPECT_EQ(pane.SubPar_TreeView->topLevelItemCount(), 0);
            AddNew(pane, {"Weeklies"});
        },
        "CancelButton");
    EXPECT_EQ(Choice(Par<TMURParPressTitles>()), before);
    EXPECT_EQ(Cells(Table(0)), cellsBefore);
    EXPECT_FALSE(Window->GetModified());

    Edit(Par<TMURParPressTitles>(), [&](TMURParPaneMediaPane& pane, TMURParDialogForm&) {
        ClearAll(pane, Prompt);
        AddNew(pane, {"Daily Gazette"}, {"Monday", "Saturday"});
        AddNew(pane, {"Weeklies"});
        AddNew(pane, {"Southern Courier", "Sport Today"}, {"Wednesday"});
        Idle();
        if (!pane.SubTotalAction->isChecked())
            pane.SubTotalAction->trigger();
    });
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_TRUE(Window->GetModified());
    TMURParPressTitles& titles = Par<TMURParPressTitles>();
    const std::vector<std::string> chosen = Choice(titles);
    EXPECT_EQ(chosen, (std::vector<std::string>{"gaz[21]", "tyg,dom,tvt[00]", "kur,spt[04]"}));
    EXPECT_TRUE(titles.SubTotal);

    // Every line against the title-days it stands for: a whole daily on all its publication
    // days, a day line on its day, the sub-total on the chosen days of every title.
    const std::map<std::string, std::vector<std::string>> units{
        {"Daily Gazette", {"mon_gaz", "tue_gaz", "wed_gaz", "thu_gaz", "fri_gaz", "sat_gaz"}},
        {"Daily Gazette (Mon)", {"mon_gaz"}},
        {"Daily Gazette (Sat)", {"sat_gaz"}},
        {"Opinion Weekly (Mon)", {"mon_tyg"}},
        {"Home and Garden (Thu)", {"thu_dom"}},
        {"TV Week (Fri)", {"fri_tvt"}},
        {"Southern Courier (Wed)", {"wed_kur"}},
        {"Sport Today (Wed)", {"wed_spt"}},
        {"Sub-total", {"mon_gaz", "sat_gaz", "mon_tyg", "thu_dom", "fri_tvt", "wed_kur", "wed_spt"}}};
    auto expectFigures = [&](const TMURRepElemTable& table) {
        const std::vector<std::string> shown = Rows(table);
        const std::set<std::string> rows(shown.begin(), shown.end());
        std::set<std::string> want;
        for (const auto& [row, days] : units)
            want.insert(row);
        EXPECT_EQ(rows, want) << DumpTable(table);
        for (const auto& [row, days] : units) {
            SCOPED_TRACE(row);
            EXPECT_NEAR(CellValue(table, row, "Readership (probability)"), Readership(days), 1e-9);
        }
    };
    Window->CalculateTableElem(Table(0));
    expectFigures(Table(0));
    const std::map<std::string, std::string> edited = Cells(Table(0));

    // Saved and read back: the same choice, shown again by the pane, the same figures.
    Reopen();
    EXPECT_EQ(Choice(Par<TMURParPressTitles>()), chosen);
    EXPECT_TRUE(Par<TMURParPressTitles>().SubTotal);
    EXPECT_EQ(Cells(Table(0)), edited);
    expectFigures(Table(0));
    Edit(
        Par<TMURParPressTitles>(),
        [&](TMURParPaneMediaPane& pane, TMURParDialogForm&) {
            EXPECT_TRUE(pane.SubTotalAction->isChecked());
            EXPECT_EQ(pane.SubPar_TreeView->topLevelItemCount(), 3);
        },
        "CancelButton");
    EXPECT_FALSE(Window->GetModified());
    EXPECT_EQ(Cells(Table(0)), edited);
}

// One daily in two sub-parameters on other weekdays, the first one's weekdays changed afterwards
// with the days button: each line reads its own days, the sub-total every day chosen for a title.
TEST_F(MediaPanesEdit, ADailyChosenTwiceOnOtherWeekdays)
{
    ASSERT_NE(Build(TMURWizPressReadership::MetaClass(), {{Wave1}, {}, {List("gaz")}, {List("ar")}}), nullptr);
    OpenWindow("titles.wrp");
    Edit(Par<TMURParPressTitles>(), [&](TMURParPaneMediaPane& media, TMURParDialogForm&) {
        auto& pane = dynamic_cast<TMURParPanePressTitlesPane&>(media);
        ClearAll(pane, Prompt);
        AddNew(pane, {"Daily Gazette"}, {"Monday"});
        AddNew(pane, {"Daily Gazette", "Sport Today"}, {"Friday"});
        pane.SubPar_TreeView->clearSelection();
        pane.SubPar_TreeView->setCurrentItem(pane.SubPar_TreeView->topLevelItem(0));
        Idle();
        ASSERT_TRUE(pane.DaySetAction->isEnabled());
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TMURDaySelDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            for (int i = 0; i < dialog->SelListBox->count(); ++i) {
                QListWidgetItem* item = dialog->SelListBox->item(i);
                offered << item->text();
                item->setSelected(item->text() == "Tuesday" || item->text() == "Saturday");
            }
            QApplication::processEvents();
            dialog->AcceptAction->trigger();
        });
        pane.DaySetAction->trigger();
        QApplication::processEvents();
        EXPECT_EQ(offered, (QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
        if (!pane.SubTotalAction->isChecked())
            pane.SubTotalAction->trigger();
    });
    const std::vector<std::string> chosen = Choice(Par<TMURParPressTitles>());
    EXPECT_EQ(chosen, (std::vector<std::string>{"gaz[22]", "gaz,spt[10]"}));

    const std::map<std::string, std::vector<std::string>> units{
        {"Daily Gazette", {"mon_gaz", "tue_gaz", "wed_gaz", "thu_gaz", "fri_gaz", "sat_gaz"}},
        {"Daily Gazette (Tue)", {"tue_gaz"}},
        {"Daily Gazette (Sat)", {"sat_gaz"}},
        {"Daily Gazette (Fri)", {"fri_gaz"}},
        {"Sport Today (Fri)", {"fri_spt"}},
        {"Sub-total", {"tue_gaz", "fri_gaz", "sat_gaz", "fri_spt"}}};
    auto expectFigures = [&](const TMURRepElemTable& table) {
        const std::vector<std::string> shown = Rows(table);
        std::set<std::string> want;
        for (const auto& [row, days] : units)
            want.insert(row);
        EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), want) << DumpTable(table);
        for (const auto& [row, days] : units) {
            SCOPED_TRACE(row);
            EXPECT_NEAR(CellValue(table, row, "Readership (probability)"), Readership(days), 1e-9);
        }
    };
    Window->CalculateTableElem(Table(0));
    expectFigures(Table(0));
    const std::map<std::string, std::string> edited = Cells(Table(0));
    Reopen();
    EXPECT_EQ(Choice(Par<TMURParPressTitles>()), chosen);
    EXPECT_EQ(Cells(Table(0)), edited);
}

// Titles with a weekday and the sub-total saved to a definitions file from the dialog, then
// loaded into the parameter in another edit: the same choice and the same figures.
TEST_F(MediaPanesEdit, TitlesSavedAndLoadedInTheDialog)
{
    ASSERT_NE(Build(TMURWizPressReadership::MetaClass(), {{Wave1}, {}, {List("gaz")}, {List("ar")}}), nullptr);
    OpenWindow("titles.wrp");
    TQORScriptedFileDialog files;
    TQORScopedFileDialogService filesGuard{files};
    // The file the dialog remembers for the class is forgotten before and after.
    struct TForgetFile {
        TForgetFile() { SetRWObjectClassFileName(TMURParPressTitles::MetaClass(), ""); }
        ~TForgetFile() { SetRWObjectClassFileName(TMURParPressTitles::MetaClass(), ""); }
    } forget;
    const std::string defs = Folder.File("titles.wqt");
    auto whenDefsShown = [](std::function<void(TMURRWObjectLoadSaveDialog_Form&)> script) {
        QTimer::singleShot(0, [script] {
            auto* dialog = qobject_cast<TMURRWObjectLoadSaveDialog_Form*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no definitions dialog shows";
                return;
            }
            script(*dialog);
        });
    };

    files.Choose(TQORFileDialogRequest::Save, {defs});
    Edit(
        Par<TMURParPressTitles>(),
        [&](TMURParPaneMediaPane& pane, TMURParDialogForm& form) {
            ClearAll(pane, Prompt);
            AddNew(pane, {"Daily Gazette"}, {"Saturday"});
            AddNew(pane, {"Weeklies"});
            if (!pane.SubTotalAction->isChecked())
                pane.SubTotalAction->trigger();
            whenDefsShown([](TMURRWObjectLoadSaveDialog_Form& d) {
                d.Pane()->Name_Edit->setText("Saturday and the weeklies");
                d.done(QDialog::Accepted);
            });
            form.Save_Button->click();
        },
        "CancelButton");
    EXPECT_EQ(Choice(Par<TMURParPressTitles>()), std::vector<std::string>{"gaz[00]"});
    EXPECT_FALSE(Window->GetModified());

    files.Choose(TQORFileDialogRequest::Open, {defs});
    Edit(Par<TMURParPressTitles>(), [&](TMURParPaneMediaPane& pane, TMURParDialogForm& form) {
        whenDefsShown([](TMURRWObjectLoadSaveDialog_Form& d) {
            ASSERT_EQ(d.Pane()->TOC_TreeView->topLevelItemCount(), 1);
            d.Pane()->TOC_TreeView->setCurrentItem(d.Pane()->TOC_TreeView->topLevelItem(0));
            d.done(QDialog::Accepted);
        });
        form.Load_Button->click();
        Idle();
        EXPECT_TRUE(pane.SubTotalAction->isChecked());
        EXPECT_EQ(pane.SubPar_TreeView->topLevelItemCount(), 2);
    });
    EXPECT_EQ(Choice(Par<TMURParPressTitles>()), (std::vector<std::string>{"gaz[20]", "tyg,dom,tvt[00]"}));
    EXPECT_TRUE(Par<TMURParPressTitles>().SubTotal);
    Window->CalculateTableElem(Table(0));
    const std::map<std::string, std::vector<std::string>> units{
        {"Daily Gazette (Sat)", {"sat_gaz"}},
        {"Opinion Weekly (Mon)", {"mon_tyg"}},
        {"Home and Garden (Thu)", {"thu_dom"}},
        {"TV Week (Fri)", {"fri_tvt"}},
        {"Sub-total", {"sat_gaz", "mon_tyg", "thu_dom", "fri_tvt"}}};
    const std::vector<std::string> rows = Rows(Table(0));
    EXPECT_EQ(rows.size(), units.size()) << DumpTable(Table(0));
    for (const auto& [row, days] : units) {
        SCOPED_TRACE(row);
        EXPECT_NEAR(CellValue(Table(0), row, "Readership (probability)"), Readership(days), 1e-9);
    }
}

// Press readership indicators counting respondents, chosen in the indicators pane over the
// titles and their sub-total: top of mind (a title named first) and spontaneous awareness (the
// title's own column says so); Cancel leaves them.
TEST_F(MediaPanesEdit, PressReadershipIndicatorsChosenInThePane)
{
    ASSERT_NE(Build(TMURWizPressReadership::MetaClass(),
                    {{Wave1}, {}, {"subTotal = 1; " + List("gaz, tyg")}, {List("ar")}}),
              nullptr);
    OpenWindow("inds.wrp");
    auto choose = [&](TMURParPaneMediaInds_Pane& pane) {
        Prompt.Answer(QORIdYes, "Clear current choice?");
        wiz_steps::Click(pane.window(), "Clear_Button");
        for (int i = 0; i < pane.Available_TabControl->count(); ++i)
            if (pane.Available_TabControl->tabText(i) == "Main")
                pane.Available_TabControl->setCurrentIndex(i);
        pane.All_ListView->clearSelection();
        int found = 0;
        for (int i = 0; i < pane.All_ListView->count(); ++i)
            if (pane.All_ListView->item(i)->text() == "Top of mind" ||
                pane.All_ListView->item(i)->text() == "Spontaneous awareness") {
                pane.All_ListView->item(i)->setSelected(true);
                ++found;
            }
        ASSERT_EQ(found, 2);
        ASSERT_TRUE(pane.CanAdd());
        pane.AddSelected();
    };
    Edit<TMURParPaneMediaInds_Pane>(
        Par<TMURParPressInds>(), [&](TMURParPaneMediaInds_Pane& pane, TMURParDialogForm&) { choose(pane); },
        "CancelButton");
    EXPECT_FALSE(Window->GetModified());
    ASSERT_EQ(Par<TMURParPressInds>().GetItemLabels().size(), 1u);
    Edit<TMURParPaneMediaInds_Pane>(Par<TMURParPressInds>(),
                                    [&](TMURParPaneMediaInds_Pane& pane, TMURParDialogForm&) { choose(pane); });
    std::vector<std::string> labels;
    for (const std::string& label : Par<TMURParPressInds>().GetItemLabels())
        labels.push_back(label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Top of mind", "Spontaneous awareness"}));

    // Both read title codes: top of mind from its one column, spontaneous awareness from the
    // columns of the first, second and third title named.
    const TDynDoubleArr w = Column("weight");
    const std::map<std::string, std::vector<TDynDoubleArr>> columns{
        {"Top of mind", {Column("tom")}},
        {"Spontaneous awareness", {Column("spo_1"), Column("spo_2"), Column("spo_3")}}};
    const std::map<std::string, std::set<double>> lines{
        {"Daily Gazette", {1}}, {"Opinion Weekly", {4}}, {"Sub-total", {1, 4}}};
    auto share = [&](const std::string& row, const std::string& indicator) {
        double all = 0, in = 0;
        for (std::size_t i = 0; i < Wave1Count(); ++i) {
            all += w[i];
            bool hit = false;
            for (const TDynDoubleArr& col : columns.at(indicator))
                hit = hit || lines.at(row).count(col[i]);
            in += hit ? w[i] : 0;
        }
        return in / all;
    };
    Window->CalculateTableElem(Table(0));
    for (const auto& [row, titles] : lines)
        for (const std::string& indicator : labels) {
            SCOPED_TRACE(row + " / " + indicator);
            EXPECT_NEAR(CellValue(Table(0), row, indicator), share(row, indicator), 1e-9);
        }
}

// Radio, listened last week: one station, a module of local stations filtered by region, a
// group of two stations found by a search, and the sub-total. A respondent counts for a line
// when he said so of any of its stations.
TEST_F(MediaPanesEdit, RadioStationsGroupedAndFilteredInThePane)
{
    ASSERT_NE(Build(TMURWizRadioAudience::MetaClass(), {{Wave1}, {}, {List("r01")}, {List("week")}}), nullptr);
    OpenWindow("stations.wrp");
    const auto shown = [](const TMURParPaneMediaPane& pane) {
        std::vector<std::string> captions;
        for (QTreeWidgetItemIterator it(pane.AllTreeView); *it; ++it)
            captions.push_back((*it)->text(0).toStdString());
        return captions;
    };
    Edit(Par<TMURParRadioStations>(), [&](TMURParPaneMediaPane& pane, TMURParDialogForm&) {
        ClearAll(pane, Prompt);
        AddNew(pane, {"Music Radio"});
        // The module of local stations, shown for the north only: it brings only Radio North.
        pane.RegionsToolButton->click();
        pane.ElemTreeView->clearSelection();
        ASSERT_EQ(pane.ElemTreeView->topLevelItem(0)->text(0), "North");
        pane.ElemTreeView->topLevelItem(0)->setSelected(true);
        Idle();
        EXPECT_EQ(shown(pane), (std::vector<std::string>{"Radio One", "Radio Wave", "Music Radio",
                                                         "Local stations", "Radio North"}));
        AddNew(pane, {"Local stations"});
        pane.RegionsToolButton->click();
        // A search with a wildcard: the matching stations bring the rest of their module along.
        pane.ParSearchAction->setChecked(true);
        pane.SearchComboBox->setEditText("radio *e");
        Idle();
        EXPECT_EQ(shown(pane), (std::vector<std::string>{"Radio One", "Radio Wave", "Music Radio"}));
        AddNew(pane, {"Radio One", "Radio Wave"});
        pane.SubPar_TreeView->clearSelection();
        pane.SubPar_TreeView->setCurrentItem(pane.SubPar_TreeView->topLevelItem(2));
        Idle();
        ASSERT_TRUE(pane.Grouped_Action->isEnabled());
        pane.Grouped_Action->trigger();
        pane.SearchComboBox->setEditText("");
        if (!pane.SubTotalAction->isChecked())
            pane.SubTotalAction->trigger();
    });
    EXPECT_TRUE(Window->GetModified());

    // Each line's stations by the suffix of their columns.
    const std::map<std::string, std::vector<std::string>> lines{{"Music Radio", {"03"}},
                                                                {"Radio North", {"04"}},
                                                                {"Selected stations [2]", {"01", "02"}},
                                                                {"Sub-total", {"03", "04", "01", "02"}}};
    const TDynDoubleArr w = Column("weight");
    auto listened = [&](const std::vector<std::string>& suffixes) {
        std::vector<TDynDoubleArr> said;
        for (const std::string& suffix : suffixes)
            said.push_back(Column("R" + suffix + "__WEE"));
        double all = 0, in = 0;
        for (std::size_t i = 0; i < Wave1Count(); ++i) {
            all += w[i];
            bool any = false, missing = false;
            for (const TDynDoubleArr& col : said) {
                any = any || col[i] == 1;
                missing = missing || !IsDefinedValue(col[i]);
            }
            in += any && !missing ? w[i] : 0;
        }
        return in / all;
    };
    auto expectFigures = [&](const TMURRepElemTable& table) {
        const std::vector<std::string> rows = Rows(table);
        EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()),
                  (std::set<std::string>{"Music Radio", "Radio North", "Selected stations [2]", "Sub-total"}))
            << DumpTable(table);
        for (const auto& [row, suffixes] : lines) {
            SCOPED_TRACE(row);
            EXPECT_NEAR(CellValue(table, row, "Listened last week"), listened(suffixes), 1e-9);
        }
    };
    Window->CalculateTableElem(Table(0));
    expectFigures(Table(0));
    const std::map<std::string, std::string> edited = Cells(Table(0));

    Reopen();
    EXPECT_EQ(Cells(Table(0)), edited);
    expectFigures(Table(0));

    // The sub-total turned off and a station added, then Cancel: both stay as they were.
    Edit(
        Par<TMURParRadioStations>(),
        [&](TMURParPaneMediaPane& pane, TMURParDialogForm&) {
            EXPECT_EQ(pane.SubPar_TreeView->topLevelItemCount(), 3);
            ASSERT_TRUE(pane.SubTotalAction->isChecked());
            pane.SubTotalAction->trigger();
            AddNew(pane, {"Radio Wave"});
        },
        "CancelButton");
    EXPECT_TRUE(Par<TMURParRadioStations>().SubTotal);
    EXPECT_EQ(Par<TMURParRadioStations>().SubPars().Count(), 3);
    EXPECT_FALSE(Window->GetModified());
    EXPECT_EQ(Cells(Table(0)), edited);

    // A sub-parameter hidden leaves its line out; the sub-total still holds its station.
    Edit(Par<TMURParRadioStations>(), [&](TMURParPaneMediaPane& pane, TMURParDialogForm&) {
        pane.SubPar_TreeView->clearSelection();
        pane.SubPar_TreeView->setCurrentItem(pane.SubPar_TreeView->topLevelItem(0));
        Idle();
        ASSERT_TRUE(pane.Hidden_Action->isEnabled());
        pane.Hidden_Action->trigger();
    });
    Window->CalculateTableElem(Table(0));
    {
        const std::vector<std::string> rows = Rows(Table(0));
        EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()),
                  (std::set<std::string>{"Radio North", "Selected stations [2]", "Sub-total"}))
            << DumpTable(Table(0));
        EXPECT_NEAR(CellValue(Table(0), "Sub-total", "Listened last week"), listened(lines.at("Sub-total")), 1e-9);
    }
    EXPECT_TRUE(Window->GetModified());
    Window->SetModified(false);

    // In Polish a search in capitals finds a name with Polish letters in small ones; with the
    // folders button up the rest of its module comes along, and so do the stations at the top
    // level, which the match brings along as the children of the root module.
    {
        ScopedLanguage app("plk");
        ScopedLanguage survey(Survey->Environ().LangManager(), "plk");
        Edit(
            Par<TMURParRadioStations>(),
            [&](TMURParPaneMediaPane& pane, TMURParDialogForm&) {
                pane.ParSearchAction->setChecked(true);
                pane.SearchComboBox->setEditText("PÓŁNOC");
                Idle();
                EXPECT_EQ(shown(pane), (std::vector<std::string>{"Radio Jedynka", "Radio Fala", "Radio Muzyka",
                                                                 "Stacje lokalne", "Radio Północ", "Radio Południe"}));
                pane.FoldersToolButton->click();
                EXPECT_EQ(shown(pane), (std::vector<std::string>{"Stacje lokalne", "Radio Północ"}));
                pane.FoldersToolButton->click();
                pane.SearchComboBox->setEditText("");
            },
            "CancelButton");
    }
    EXPECT_FALSE(Window->GetModified());
}

// Television, reach and share of viewing: a module of two channels, a group of two channels and
// the sub-total; then the pane opened again in Polish shows the same choice in Polish.
TEST_F(MediaPanesEdit, TelevisionChannelsChosenInThePane)
{
    ASSERT_NE(Build(TMURWizTVAudience::MetaClass(), {{Wave1}, {}, {List("tv1")}, {List("rch, shr")}}), nullptr);
    OpenWindow("channels.wrp");
    Edit(Par<TMURParTVStations>(), [&](TMURParPaneMediaPane& pane, TMURParDialogForm&) {
        EXPECT_FALSE(pane.AvailablePanel->isVisible());
        ClearAll(pane, Prompt);
        AddNew(pane, {"Public"});
        AddNew(pane, {"Sport TV", "News 24"});
        pane.SubPar_TreeView->clearSelection();
        pane.SubPar_TreeView->setCurrentItem(pane.SubPar_TreeView->topLevelItem(1));
        Idle();
        ASSERT_TRUE(pane.Grouped_Action->isEnabled());
        pane.Grouped_Action->trigger();
        if (!pane.SubTotalAction->isChecked())
            pane.SubTotalAction->trigger();
    });
    EXPECT_TRUE(Window->GetModified());

    // The respondents of the first wave and their viewing records.
    const TDynDoubleArr ids = Column("respid"), w = Column("weight");
    TMUBRecset* panel = Survey->RecsetList()[1];
    auto panelColumn = [&](const std::string& name) {
        TDynDoubleArr v(static_cast<std::size_t>(panel->GetRecCount()));
        panel->ReadColumn(name, v);
        return v;
    };
    const TDynDoubleArr pid = panelColumn("respid"), st = panelColumn("tvst"), min = panelColumn("tvmin");
    std::map<double, double> wave1; // respondent -> weight
    for (std::size_t i = 0; i < Wave1Count(); ++i)
        wave1[ids[i]] = w[i];
    // Reach: the weighted share of the wave's respondents with a viewing record of one of the
    // channels; share: the channels' minutes of all minutes viewed by the wave's respondents.
    auto figure = [&](const std::set<int>& codes, const std::string& indicator) {
        if (indicator == "Reach") {
            std::set<double> viewers;
            for (std::size_t k = 0; k < pid.size(); ++k)
                if (codes.count(static_cast<int>(st[k])))
                    viewers.insert(pid[k]);
            double all = 0, in = 0;
            for (const auto& [id, weight] : wave1) {
                all += weight;
                in += viewers.count(id) ? weight : 0;
            }
            return in / all;
        }
        double all = 0, own = 0;
        for (std::size_t k = 0; k < pid.size(); ++k)
            if (wave1.count(pid[k])) {
                all += min[k];
                own += codes.count(static_cast<int>(st[k])) ? min[k] : 0;
            }
        return own / all;
    };
    const std::map<std::string, std::set<int>> lines{{"Channel One", {1}},
                                                     {"Channel Two", {2}},
                                                     {"Selected stations [2]", {5, 6}},
                                                     {"Sub-total", {1, 2, 5, 6}}};
    auto expectFigures = [&](const TMURRepElemTable& table) {
        const std::vector<std::string> rows = Rows(table);
        EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()),
                  (std::set<std::string>{"Channel One", "Channel Two", "Selected stations [2]", "Sub-total"}))
            << DumpTable(table);
        for (const auto& [row, codes] : lines)
            for (const char* indicator : {"Reach", "Share of viewing"}) {
                SCOPED_TRACE(row + " / " + indicator);
                EXPECT_NEAR(CellValue(table, row, indicator), figure(codes, indicator), 1e-9);
            }
    };
    Window->CalculateTableElem(Table(0));
    expectFigures(Table(0));
    const std::map<std::string, std::string> edited = Cells(Table(0));

    Reopen();
    EXPECT_EQ(Cells(Table(0)), edited);
    expectFigures(Table(0));

    // In Polish: the same choice under Polish names and texts; Cancel keeps it all.
    {
        ScopedLanguage app("plk");
        ScopedLanguage survey(Survey->Environ().LangManager(), "plk");
        Edit(
            Par<TMURParTVStations>(),
            [&](TMURParPaneMediaPane& pane, TMURParDialogForm&) {
                EXPECT_EQ(pane.SubTotalAction->text(), "Suma częściowa");
                EXPECT_TRUE(pane.SubTotalAction->isChecked());
                EXPECT_NE(Node(pane.AllTreeView, "Kanał Pierwszy"), nullptr);
                EXPECT_NE(Node(pane.SubPar_TreeView, "Kanał Drugi"), nullptr);
                EXPECT_NE(Node(pane.SubPar_TreeView, "Informacje 24"), nullptr);
                EXPECT_EQ(pane.SubPar_TreeView->topLevelItemCount(), 2);
            },
            "CancelButton");
    }
    EXPECT_FALSE(Window->GetModified());
    EXPECT_EQ(Cells(Table(0)), edited);
}

} // namespace
