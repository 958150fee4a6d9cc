// The days, listening places and signal sources of radio analyses and the days of television
// analyses on the demo survey, edited in their multi-select panes from a report window:
// sub-parameters built with the radio choices, ranges and single items, appended to, replaced,
// copied, moved, renamed, grouped, hidden and trimmed are what the table calculates (each cell
// checked against a direct pass over the listening columns or the viewing panel, column by column
// in the parameter's order), they survive saving and reading back in their order and with their
// names, Cancel leaves the parameter, the table and the report as they were, and OK marks the
// report changed.
#include "modal_script.h"
#include "win_wiz_fixture.h"
#include "wiz_step_script.h"

#include "datakit/media/quarter_hours.h"
#include "datakit/storage/recsets.h"
#include "datakit/undefined_values.h"
#include "datakit/waves.h"
#include "framework/gui/form.h"
#include "framework/prompt.h"
#include "panes/media/multi_sel_panes.h"
#include "panes/object_dialogs.h"
#include "panes/pane_class.h"
#include "panes/win_survey.h"
#include "parameters/radio_pars.h"
#include "parameters/tv_pars.h"
#include "reports/wiz_radio.h"
#include "reports/wiz_tv.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/report/rep_panes.h"
#include "shell/report/rep_window.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>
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

constexpr int Quarters = MUZQuarterCount;

// A name longer than the tree is wide, with Polish letters and blanks around it.
const QString LongName =
    QString("  ") +
    QString::fromUtf8("Sobota i niedziela — źdźbło, żółć, gęś, jaźń; ").repeated(6) + "  ";

// The text with the long name, trimmed, written as "<long>", for short failure messages.
std::string Short(std::string text)
{
    const std::string name = LongName.trimmed().toStdString();
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
        text.replace(at, name.size(), "<long>");
    return text;
}

// One respondent of the first wave as decoded: weight, interview weekday (Monday 1), and per
// quarter-hour the listening of the two stations, the number of stations listened to, the
// place and the signal source.
struct TResp {
    double W = 0;
    int Day = 0;
    std::array<std::array<double, Quarters + 1>, 2> Listened{};
    std::array<double, Quarters + 1> Count{}, Place{}, Source{};
};

// What a column of the table keeps: the interview weekdays, the places and the sources (data
// codes); empty: any.
struct TCond {
    std::set<int> Days, Places, Sources;
};

class MultiSelEdit : public TWinWizWindowTest {
protected:
    void SetUp() override
    {
        TWinWizWindowTest::SetUp();

        TMUBRecset* rs = Survey->RecsetList()[0];
        const auto n = static_cast<std::size_t>(rs->GetRecCount());
        const auto read = [&](const std::string& name) {
            TDynDoubleArr v(n);
            rs->ReadColumn(name, v);
            return v;
        };
        const TDynDoubleArr w = read("weight"), day = read("iday");
        std::vector<std::array<TDynDoubleArr, 5>> perQ(Quarters + 1);
        for (int q = 1; q <= Quarters; ++q) {
            const std::string code = FormatQuarterCode(q);
            perQ[static_cast<std::size_t>(q)] = {read("R01__" + code), read("R02__" + code),
                                                 read("RNN__" + code), read("RPL__" + code),
                                                 read("RSO__" + code)};
        }
        const std::int32_t first = Survey->WaveList()->GetItem(0)->RecCount(rs);
        for (std::size_t i = 0; i < n && i < static_cast<std::size_t>(first); ++i) {
            TResp r;
            r.W = IsDefinedValue(w[i]) ? w[i] : 0;
            r.Day = static_cast<int>(day[i]);
            for (int q = 1; q <= Quarters; ++q) {
                const auto k = static_cast<std::size_t>(q);
                r.Listened[0][k] = perQ[k][0][i];
                r.Listened[1][k] = perQ[k][1][i];
                r.Count[k] = perQ[k][2][i];
                r.Place[k] = perQ[k][3][i];
                r.Source[k] = perQ[k][4][i];
            }
            Resp.push_back(r);
        }
    }

    // ---- the report window ----

    // Edits the parameter in its dialog from the analysis pane, in the complex form (switched
    // to by the dialog's button when it opens on the simple one); the script works the pane,
    // then the button closes the dialog.
    void Edit(TMURPar& par, const std::function<void(TMURParMultiSelPane_Pane&)>& work,
              const char* button = "AcceptButton", bool complex = true)
    {
        TModalScript script({[&](QWidget* d) {
            auto* form = qobject_cast<TMURParDialogForm*>(d);
            ASSERT_NE(form, nullptr) << d->objectName().toStdString();
            QApplication::setActiveWindow(form);
            TQORIdleHub::Get().RunIdle();
            auto* pane = dynamic_cast<TMURParMultiSelPane_Pane*>(form->Pane());
            ASSERT_NE(pane, nullptr);
            if (complex && !pane->IsComplexForm()) {
                ASSERT_TRUE(form->SimpleComplexButton->isEnabled());
                form->SimpleComplexButton->click();
                pane = dynamic_cast<TMURParMultiSelPane_Pane*>(form->Pane());
                ASSERT_NE(pane, nullptr);
                ASSERT_TRUE(pane->IsComplexForm());
            }
            TQORIdleHub::Get().RunIdle();
            work(*pane);
            TQORIdleHub::Get().RunIdle();
            wiz_steps::Click(d, button);
        }});
        EditInPane(par);
        EXPECT_TRUE(script.Done());
    }

    // ---- working the pane as the user does ----

    static void Idle() { TQORIdleHub::Get().RunIdle(); }
    // A click on the list item at the row, with the modifiers (Shift extends a range, Ctrl
    // toggles one item).
    static void ClickItem(TMURParMultiSelPane_Pane& pane, int row,
                          Qt::KeyboardModifiers modifiers = {})
    {
        QTreeWidget* list = pane.List_ListView;
        Idle();
        ASSERT_TRUE(pane.ListMain_Panel->isEnabled());
        QTreeWidgetItem* item = list->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(item).center());
        // The key is let go again: the application's modifier state would otherwise stay
        // pressed for the tree's selection commands that follow.
        if (modifiers & Qt::ShiftModifier)
            QTest::keyRelease(list, Qt::Key_Shift);
        if (modifiers & Qt::ControlModifier)
            QTest::keyRelease(list, Qt::Key_Control);
        Idle();
    }
    static void SelectNode(TMURParMultiSelPane_Pane& pane, int top, int child = -1)
    {
        QTreeWidget* tree = pane.SubPar_TreeView;
        QTreeWidgetItem* node = tree->topLevelItem(top);
        ASSERT_NE(node, nullptr);
        if (child >= 0)
            node = node->child(child);
        ASSERT_NE(node, nullptr);
        tree->clearSelection();
        tree->setCurrentItem(node);
        Idle();
    }
    // F2 on the sub-parameter's node, the text typed over its caption, Enter.
    static void Rename(TMURParMultiSelPane_Pane& pane, int top, const QString& text)
    {
        SelectNode(pane, top);
        QTreeWidget* tree = pane.SubPar_TreeView;
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(pane.IsEditingName());
    }
    static void Trigger(QAction* action)
    {
        Idle();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        Idle();
    }
    // A click by mouse on the radio button, which takes the focus to the Available side.
    static void Choose(QRadioButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        Idle();
    }
    // The central button while the Available side is active: Add.
    static void Add(TMURParMultiSelPane_Pane& pane)
    {
        Idle();
        ASSERT_FALSE(pane.SelectedSideActive());
        Press(pane.AddDel_Button);
    }
    // The Delete key on the Selected tree.
    static void DeleteKey(TMURParMultiSelPane_Pane& pane)
    {
        pane.SubPar_TreeView->setFocus();
        QTest::keyClick(pane.SubPar_TreeView, Qt::Key_Delete);
        Idle();
    }
    static void Press(QPushButton* button)
    {
        Idle();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        button->click();
        Idle();
    }
    // "caption[child,child] ..." of the Selected tree.
    static std::string Tree(const TMURParMultiSelPane_Pane& pane)
    {
        std::string out;
        const QTreeWidget* tree = pane.SubPar_TreeView;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* node = tree->topLevelItem(i);
            out += (i ? " " : "") + node->text(0).toStdString() + "[";
            for (int j = 0; j < node->childCount(); ++j)
                out += (j ? "," : "") + node->child(j)->text(0).toStdString();
            out += "]";
        }
        return Short(out);
    }

    // "name{g h}(keys) ..." of the parameter: g grouped, h hidden.
    static std::string Describe(const TMURParMulti& par)
    {
        std::string out;
        for (int i = 0; i < par.SubPars().Count(); ++i) {
            const TMURSubPar* sub = par.SubPars().GetSubPar(i);
            out += (i ? " | " : "") + sub->GetName() + (sub->Grouped ? " g" : "") +
                   (sub->Hidden ? " h" : "") + " (";
            for (int e = 0; e < sub->Elems().Count(); ++e)
                out += (e ? " " : "") + sub->Elems().GetElem(e)->GetKey();
            out += ")";
        }
        return Short(out);
    }

    // ---- the figures ----

    // The column labels of the table, left to right, and every cell as "row / column# = value".
    static std::vector<std::string> ColumnLabels(const TMURRepElemTable& t)
    {
        std::vector<std::string> labels;
        for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
            labels.push_back(Short(t.StoredCell(c, t.FirstDataRow() - 1).Text));
        return labels;
    }
    static std::vector<std::string> Cells(const TMURRepElemTable& t)
    {
        std::vector<std::string> cells;
        for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
            for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r)
                if (const TMURRes* res = t.StoredResult(c, r)) {
                    char value[40] = "none";
                    if (res->HasValue())
                        std::snprintf(value, sizeof value, "%.15g", res->Value);
                    cells.push_back(Short(
                        t.StoredCell(t.FirstDataCol() - 1, r).Text + " / " + std::to_string(c) +
                        " " + t.StoredCell(c, t.FirstDataRow() - 1).Text + " = " + value));
                }
        return cells;
    }

    bool Meets(const TResp& r, const TCond& c, int q) const
    {
        const auto k = static_cast<std::size_t>(q);
        return (c.Places.empty() || c.Places.count(static_cast<int>(r.Place[k])) > 0) &&
               (c.Sources.empty() || c.Sources.count(static_cast<int>(r.Source[k])) > 0);
    }
    bool InDays(const TResp& r, const TCond& c) const
    {
        return c.Days.empty() || c.Days.count(r.Day) > 0;
    }
    // Whether the record listened to the station in a quarter-hour the column keeps.
    bool Listens(const TResp& r, int station, const TCond& c) const
    {
        for (int q = 1; q <= Quarters; ++q)
            if (r.Listened[static_cast<std::size_t>(station)][static_cast<std::size_t>(q)] == 1 &&
                Meets(r, c, q))
                return true;
        return false;
    }
    // Listening by quarter-hours: the part of the station's listeners of the wave that listened
    // on the column's days, places and sources.
    double Reach(int station, const TCond& c) const
    {
        double in = 0, all = 0;
        for (const TResp& r : Resp) {
            if (Listens(r, station, {}))
                all += r.W;
            if (InDays(r, c) && Listens(r, station, c))
                in += r.W;
        }
        return in / all;
    }
    // Share of listening: the station's part (each quarter-hour shared among the stations
    // listened in it) of all quarter-hours listened, on the column's days.
    double Share(int station, const TCond& c) const
    {
        double own = 0, all = 0;
        for (const TResp& r : Resp) {
            if (!InDays(r, c))
                continue;
            for (int q = 1; q <= Quarters; ++q) {
                const auto k = static_cast<std::size_t>(q);
                all += r.Count[k] != 0 ? r.W : 0;
                if (r.Listened[static_cast<std::size_t>(station)][k] == 1 && r.Count[k] > 0 &&
                    Meets(r, c, q))
                    own += r.W / r.Count[k];
            }
        }
        return own / all;
    }

    // Shows the indicator's layer and calculates the table again.
    void ShowIndicator(const std::string& label)
    {
        TMURRepElemTable& t = Table();
        TMURPar& inds = Par<TMURParRadioInds>();
        int item = -1;
        for (int i = 0; i < inds.GetCount(); ++i)
            item = inds.GetItemLabelAt(i) == label ? i : item;
        ASSERT_GE(item, 0) << label;
        t.Selections().SetSelected(inds, item);
        t.BuildGrid(true);
        ASSERT_EQ(MURCalculateTable(t), TMURTableCalcResult::Calculated);
    }

    // Checks the columns of the table, in order, against the conditions of the parameter's
    // visible lines, for both indicators.
    void ExpectFigures(const std::vector<std::pair<std::string, TCond>>& columns)
    {
        const std::map<std::string, int> station{{"Radio One", 0}, {"Radio Wave", 1}};
        for (const char* ind : {"Listening by quarter-hours", "Share of listening"}) {
            SCOPED_TRACE(ind);
            ShowIndicator(ind);
            const TMURRepElemTable& t = Table();
            std::vector<std::string> labels;
            for (const auto& [label, cond] : columns)
                labels.push_back(Short(label));
            ASSERT_EQ(ColumnLabels(t), labels) << DumpTable(t);
            int cells = 0;
            for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
                for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r) {
                    const TMURRes* res = t.StoredResult(c, r);
                    if (!res)
                        continue;
                    const std::string row = t.StoredCell(t.FirstDataCol() - 1, r).Text;
                    SCOPED_TRACE(row + " / " + std::to_string(c) + " " +
                                 labels[static_cast<std::size_t>(c - t.FirstDataCol())]);
                    ASSERT_EQ(station.count(row), 1u);
                    const TCond& cond =
                        columns[static_cast<std::size_t>(c - t.FirstDataCol())].second;
                    const double want = std::string(ind) == "Share of listening"
                                            ? Share(station.at(row), cond)
                                            : Reach(station.at(row), cond);
                    ASSERT_TRUE(res->HasValue()) << DumpTable(t);
                    EXPECT_NEAR(res->Value, want, 1e-9 * std::max(1.0, std::fabs(want)));
                    ++cells;
                }
            EXPECT_EQ(cells, 2 * static_cast<int>(columns.size())) << DumpTable(t);
        }
    }

    std::vector<TResp> Resp;
};

const std::string Stations = List("r01, r02");
const std::string Inds = List("qs, share");

// Weekdays: a grouped weekend added by its radio button and renamed, a range of days added by
// Shift, a day appended, one deleted, an element moved, the weekend copied under the same name
// and its copy refilled by Replace, the first line moved down twice, and a hidden line of all
// the days.
TEST_F(MultiSelEdit, DaysBuiltInThePane)
{
    ASSERT_NE(
        Build(TMURWizRadioDays::MetaClass(), {{Wave1}, {}, {Stations}, {List("mon, sun")}, {Inds}}),
        nullptr);
    OpenWindow("multisel.wrp");
    TMURParRadioDays& days = Par<TMURParRadioDays>();
    const std::string before = Describe(days);
    const std::vector<std::string> cellsBefore = Cells(Table());

    // Cancel after changes: the parameter, the table and the report as they were.
    Prompt.Answer(QORIdYes, "Clear current choice?");
    Edit(
        days,
        [](TMURParMultiSelPane_Pane& pane) {
            auto& p = dynamic_cast<TMURParPaneRadioDaysPane&>(pane);
            Press(p.Clear_Button);
            EXPECT_EQ(p.GetParMulti().SubPars().Count(), 0);
            Choose(p.Weekdays_RadioButton);
            Add(p);
            EXPECT_EQ(Tree(p), "Weekdays[Monday,Tuesday,Wednesday,Thursday,Friday]");
        },
        "CancelButton");
    EXPECT_EQ(Describe(Par<TMURParRadioDays>()), before);
    EXPECT_EQ(Cells(Table()), cellsBefore);
    EXPECT_FALSE(Window->GetModified());

    const std::string name = "<long>";
    Prompt.Answer(QORIdNo, "Clear current choice?");
    Edit(days, [&](TMURParMultiSelPane_Pane& pane) {
        auto& p = dynamic_cast<TMURParPaneRadioDaysPane&>(pane);
        EXPECT_EQ(Tree(p), "Selected days (2): Monday, Sunday[Monday,Sunday]");
        // Clear asked and refused: nothing goes.
        Press(p.Clear_Button);
        EXPECT_EQ(Describe(p.GetParMulti()), before);

        Choose(p.Weekends_RadioButton);
        Add(p);
        Trigger(p.Grouped_Action);
        Rename(p, 1, LongName);

        Choose(p.Sel_RadioButton);
        Idle();
        EXPECT_FALSE(p.CanAdd()) << "nothing selected";
        ClickItem(p, 1);
        ClickItem(p, 3, Qt::ShiftModifier);
        Add(p);
        ClickItem(p, 4);
        Press(p.Append_Button);
        SelectNode(p, 2, 1);
        EXPECT_EQ(p.SubPar_TreeView->currentItem()->text(0), "Wednesday");
        DeleteKey(p);
        EXPECT_EQ(Tree(p), "Selected days (2): Monday, Sunday[Monday,Sunday] " + name +
                               "[Saturday,Sunday] Selected days (3): Tuesday, Thursday .. "
                               "Friday[Tuesday,Thursday,Friday]");
        SelectNode(p, 2, 2);
        Trigger(p.MoveUp_Action);

        SelectNode(p, 1);
        Trigger(p.Copy_Action);
        EXPECT_EQ(p.SubPar_TreeView->currentItem(), p.SubPar_TreeView->topLevelItem(2));
        // A blank name leaves the copy's name.
        Rename(p, 2, "   ");
        ClickItem(p, 0);
        ClickItem(p, 4, Qt::ControlModifier);
        SelectNode(p, 2);
        Press(p.Replace_Button);

        SelectNode(p, 0);
        Trigger(p.MoveDown_Action);
        Trigger(p.MoveDown_Action);

        Choose(p.All_RadioButton);
        Add(p);
        Trigger(p.Hidden_Action);
    });
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_TRUE(Window->GetModified());
    const std::string built = name + " g (sat sun) | " + name +
                              " g (mon fri) | Selected days (2): Monday, Sunday (mon sun) | "
                              "Selected days (3): Tuesday, Friday, Thursday (tue fri thu) | All "
                              "days h (mon tue wed thu fri "
                              "sat sun)";
    EXPECT_EQ(Describe(Par<TMURParRadioDays>()), built);

    const std::vector<std::pair<std::string, TCond>> columns{
        {name, {{6, 7}, {}, {}}},   {name, {{1, 5}, {}, {}}},   {"Monday", {{1}, {}, {}}},
        {"Sunday", {{7}, {}, {}}},  {"Tuesday", {{2}, {}, {}}}, {"Friday", {{5}, {}, {}}},
        {"Thursday", {{4}, {}, {}}}};
    ExpectFigures(columns);
    const std::vector<std::string> calculated = Cells(Table());

    // Saved and read back: the same lines in the same order, the same figures, and the pane
    // shows them again.
    Reopen();
    EXPECT_EQ(Describe(Par<TMURParRadioDays>()), built);
    ShowIndicator("Share of listening");
    EXPECT_EQ(Cells(Table()), calculated);
    Edit(
        Par<TMURParRadioDays>(),
        [&](TMURParMultiSelPane_Pane& pane) {
            EXPECT_EQ(Describe(pane.GetParMulti()), built);
            EXPECT_EQ(pane.SubPar_TreeView->topLevelItemCount(), 5);
            SelectNode(pane, 0);
            DeleteKey(pane);
            EXPECT_EQ(pane.SubPar_TreeView->topLevelItemCount(), 4);
        },
        "CancelButton");
    EXPECT_EQ(Describe(Par<TMURParRadioDays>()), built);
    EXPECT_FALSE(Window->GetModified());
    ExpectFigures(columns);
}

// Places and sources: everything added by its radio button and grouped, an item chosen and let
// go, a range chosen by Shift less its first item added, an item appended into it in list
// order, one deleted.
TEST_F(MultiSelEdit, PlacesAndSourcesBuiltInThePane)
{
    struct TCase {
        const char* Name;
        const TMURWizClass* Class;
        // Data code of each list item (1..4).
        std::array<int, 4> Code;
        std::array<const char*, 4> Captions;
        const char* All;
        const char* Keys;
        bool Sources;
    };
    const TCase cases[] = {
        {"places",
         &TMURWizRadioPlaces::MetaClass(),
         {1, 2, 3, 4},
         {"home", "work", "car", "elsewhere"},
         "All places",
         "home work car other",
         false},
        {"sources",
         &TMURWizRadioSources::MetaClass(),
         {1, 2, 4, 3},
         {"radio aerial", "Internet", "satellite", "cable TV"},
         "All sources",
         "rso web sat cab",
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> key;
        for (std::size_t at = 0, next; at < std::string(c.Keys).size(); at = next + 1) {
            next = std::string(c.Keys).find(' ', at);
            next = next == std::string::npos ? std::string(c.Keys).size() : next;
            key.push_back(std::string(c.Keys).substr(at, next - at));
        }
        Report = std::make_unique<TMURRep>(Survey.get());
        delete Window.data();
        ASSERT_NE(Build(*c.Class, {{Wave1}, {}, {Stations}, {List(key[1])}, {Inds}}), nullptr);
        OpenWindow("multisel.wrp");
        TMURParMulti& par = c.Sources ? static_cast<TMURParMulti&>(Par<TMURParRadioSources>())
                                      : static_cast<TMURParMulti&>(Par<TMURParRadioPlaces>());
        Edit(par, [&](TMURParMultiSelPane_Pane& p) {
            Choose(p.All_RadioButton);
            Add(p);
            Trigger(p.Grouped_Action);
            Choose(p.Sel_RadioButton);
            // One item chosen and let go again: nothing to add.
            ClickItem(p, 1);
            ClickItem(p, 1, Qt::ControlModifier);
            EXPECT_FALSE(p.AddDel_Button->isEnabled());
            // A range, its first item let go.
            ClickItem(p, 1);
            ClickItem(p, 3, Qt::ShiftModifier);
            ClickItem(p, 1, Qt::ControlModifier);
            Add(p);
            ClickItem(p, 0);
            Press(p.Append_Button);
            EXPECT_EQ(Tree(p).substr(Tree(p).rfind('[')), "[" + std::string(c.Captions[0]) + "," +
                                                              c.Captions[2] + "," + c.Captions[3] +
                                                              "]");
            SelectNode(p, 2, 1);
            DeleteKey(p);
        });
        EXPECT_TRUE(Window->GetModified());
        const TMURParMulti& edited = c.Sources
                                         ? static_cast<TMURParMulti&>(Par<TMURParRadioSources>())
                                         : static_cast<TMURParMulti&>(Par<TMURParRadioPlaces>());
        const std::string built = Describe(edited);
        ASSERT_EQ(edited.SubPars().Count(), 3) << built;
        EXPECT_EQ(edited.SubPars().GetSubPar(1)->GetName(), c.All);
        std::vector<std::pair<std::string, TCond>> columns;
        const auto cond = [&](std::vector<int> items) {
            TCond k;
            for (int item : items)
                (c.Sources ? k.Sources : k.Places).insert(c.Code[static_cast<std::size_t>(item)]);
            return k;
        };
        columns = {{c.Captions[1], cond({1})},
                   {c.All, cond({0, 1, 2, 3})},
                   {c.Captions[0], cond({0})},
                   {c.Captions[3], cond({3})}};
        ExpectFigures(columns);
        Reopen();
        EXPECT_EQ(Describe(c.Sources ? static_cast<TMURParMulti&>(Par<TMURParRadioSources>())
                                     : static_cast<TMURParMulti&>(Par<TMURParRadioPlaces>())),
                  built);
        ExpectFigures(columns);
    }
}

// Television days: the weekdays added by their radio button, grouped and renamed, the weekend
// added as two lines and Wednesday by a double click; a line reaches the part of the wave's
// respondents with a viewing record of the channel on one of its days.
TEST_F(MultiSelEdit, TelevisionDaysBuiltInThePane)
{
    ASSERT_NE(Build(TMURWizTVDays::MetaClass(),
                    {{Wave1}, {}, {List("tv1, tv2")}, {List("fri")}, {List("rch")}}),
              nullptr);
    OpenWindow("multisel.wrp");
    Edit(Par<TMURParTVDays>(), [](TMURParMultiSelPane_Pane& pane) {
        auto& p = dynamic_cast<TMURParPaneTVDaysPane&>(pane);
        Choose(p.Weekdays_RadioButton);
        Add(p);
        Trigger(p.Grouped_Action);
        Rename(p, 1, QString::fromUtf8(" Dni robocze — poniedziałek–piątek "));
        Choose(p.Weekends_RadioButton);
        Add(p);
        Choose(p.Sel_RadioButton);
        Idle();
        QTreeWidget* list = p.List_ListView;
        const QPoint at = list->visualItemRect(list->topLevelItem(2)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        Idle();
    });
    EXPECT_TRUE(Window->GetModified());
    const std::string built = "Selected days (1): Friday (fri) | Dni robocze — poniedziałek–piątek "
                              "g (mon tue wed thu fri) | "
                              "Weekends (sat sun) | Selected days (1): Wednesday (wed)";
    ASSERT_EQ(Describe(Par<TMURParTVDays>()), built);

    // The respondents of the first wave with the (channel, weekday) pairs of their viewing.
    TMUBRecset* resp = Survey->RecsetList()[0];
    TMUBRecset* panel = Survey->RecsetList()[1];
    const auto read = [](TMUBRecset* rs, const char* name) {
        TDynDoubleArr v(static_cast<std::size_t>(rs->GetRecCount()));
        rs->ReadColumn(name, v);
        return v;
    };
    const TDynDoubleArr ids = read(resp, "respid"), w = read(resp, "weight");
    const TDynDoubleArr pid = read(panel, "respid"), st = read(panel, "tvst"),
                        day = read(panel, "tvday");
    std::map<double, std::set<std::pair<int, int>>> viewed;
    for (std::size_t k = 0; k < pid.size(); ++k)
        viewed[pid[k]].insert({static_cast<int>(st[k]), static_cast<int>(day[k])});
    const auto first = static_cast<std::size_t>(Survey->WaveList()->GetItem(0)->RecCount(resp));
    const std::map<std::string, int> channel{{"Channel One", 1}, {"Channel Two", 2}};
    const auto reach = [&](int ch, const std::set<int>& days) {
        double all = 0, in = 0;
        for (std::size_t i = 0; i < first; ++i) {
            const double wi = IsDefinedValue(w[i]) ? w[i] : 0;
            all += wi;
            bool hit = false;
            for (const auto& [s, d] : viewed[ids[i]])
                hit = hit || (s == ch && days.count(d) > 0);
            in += hit ? wi : 0;
        }
        return in / all;
    };
    const std::vector<std::pair<std::string, std::set<int>>> columns{
        {"Friday", {5}},
        {"Dni robocze — poniedziałek–piątek", {1, 2, 3, 4, 5}},
        {"Saturday", {6}},
        {"Sunday", {7}},
        {"Wednesday", {3}}};
    const auto expectFigures = [&] {
        const TMURRepElemTable& t = Table();
        std::vector<std::string> labels;
        for (const auto& [label, days] : columns)
            labels.push_back(label);
        ASSERT_EQ(ColumnLabels(t), labels) << DumpTable(t);
        int cells = 0;
        for (int c = t.FirstDataCol(); c < t.GetColCount(); ++c)
            for (int r = t.FirstDataRow(); r < t.GetRowCount(); ++r)
                if (const TMURRes* res = t.StoredResult(c, r)) {
                    const std::string row = t.StoredCell(t.FirstDataCol() - 1, r).Text;
                    SCOPED_TRACE(row + " / " +
                                 labels[static_cast<std::size_t>(c - t.FirstDataCol())]);
                    ASSERT_EQ(channel.count(row), 1u);
                    ASSERT_TRUE(res->HasValue());
                    EXPECT_NEAR(
                        res->Value,
                        reach(channel.at(row),
                              columns[static_cast<std::size_t>(c - t.FirstDataCol())].second),
                        1e-9);
                    ++cells;
                }
        EXPECT_EQ(cells, 2 * static_cast<int>(columns.size())) << DumpTable(t);
    };
    expectFigures();
    Reopen();
    EXPECT_EQ(Describe(Par<TMURParTVDays>()), built);
    expectFigures();
}

} // namespace
