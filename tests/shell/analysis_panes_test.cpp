// The panes of an analysis and its tables in a report window: the parameter menu, adding a
// parameter with its placement into each table, editing, deleting, the record-set and weight
// boxes and the widths of the analysis pane's dimension panes.
#include "rep_window_fixture.h"
#include "access_keys.h"

#include "datakit/environ.h"
#include "datakit/storage/recsets.h"
#include "datakit/survey_info.h"
#include "datakit/weights.h"
#include "parameters/par_list.h"
#include "results/res_sort.h"
#include "shell/analysis/wiz_runner.h"
#include "shell/report/par_add_dialog.h"
#include "shell/report/pivot.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_commands.h"
#include "support/lang_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <algorithm>

namespace {

class AnalysisPanes : public RepWindowTest {
protected:
    void SetUp() override
    {
        RepWindowTest::SetUp();
        SavedDialog_ = SetMURObjectDialog([this](TMURPar& par, const std::string& title, bool, bool keepOK, TMURWiz*) {
            Titles.push_back(title);
            KeptOK.push_back(keepOK);
            return Dialog ? Dialog(par) : MURModalCancel;
        });
        SavedAsker_ = SetMURPlacementAsker([this](TMURRepElemTable& table, int& choice) {
            Asked.push_back(table.GetCaption());
            if (Placements.empty())
                return MURModalCancel;
            const auto [answer, where] = Placements.front();
            Placements.erase(Placements.begin());
            choice = where;
            return answer;
        });
        Window = Open(DemoReport([](TMURRep& r) { r.SelectedIndex = 0; }));
        Analysis = static_cast<TMURRepElemAnalysis*>(Window->Report().Root().GetChild(0));
        Window->SelectElement(Analysis);
        Pane = dynamic_cast<TMURRepPaneAnalysis_Frame*>(Analysis->Pane);
        ASSERT_NE(Pane, nullptr);
    }
    void TearDown() override
    {
        SetMURObjectDialog(SavedDialog_);
        SetMURPlacementAsker(SavedAsker_);
        RepWindowTest::TearDown();
    }

    TMURRepElemTable& Table(int i) const { return *static_cast<TMURRepElemTable*>(Analysis->GetChild(i)); }
    static std::vector<std::string> Texts(const QMenu& menu)
    {
        std::vector<std::string> texts;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator())
                continue;
            std::string text = action->text().toStdString();
            if (QMenu* sub = action->menu()) {
                text += " [";
                for (QAction* item : sub->actions())
                    text += item->text().toStdString() + ";";
                text += "]";
            }
            texts.push_back(text);
        }
        return texts;
    }
    // The question parameter asking for the question alone.
    TMURPar* Added(const char* id) const
    {
        for (int i = 0; i < Analysis->ParList().Count(); ++i)
            if (auto* par = dynamic_cast<TMURParDefQuestions*>(Analysis->ParList().GetPar(i));
                par && par->Questions.size() == 1 && par->Questions[0] &&
                par->Questions[0]->GetID() == id)
                return par;
        return nullptr;
    }
    // Where the parameter stands in the table: 0 columns, 1 rows, 2 layers, -1 nowhere.
    static int PlaceOf(const TMURRepElemTable& table, const TMURPar* par)
    {
        return table.ColParams().IndexOf(par) >= 0     ? 0
               : table.RowParams().IndexOf(par) >= 0   ? 1
               : table.LayerParams().IndexOf(par) >= 0 ? 2
                                                       : -1;
    }
    // The dialog of a new or edited question parameter: it asks for this question.
    std::function<int(TMURPar&)> ChooseQuestion(const char* id)
    {
        return [id](TMURPar& par) {
            auto& questions = static_cast<TMURParDefQuestions&>(par);
            questions.Questions = {questions.Survey()->Data()->FindQuestion(id, false)};
            return MURModalOK;
        };
    }

    TMURRepWindow_Form* Window = nullptr;
    TMURRepElemAnalysis* Analysis = nullptr;
    TMURRepPaneAnalysis_Frame* Pane = nullptr;
    std::function<int(TMURPar&)> Dialog;
    std::vector<std::pair<int, int>> Placements; // (answer, choice) per question asked
    std::vector<std::string> Asked, Titles;
    std::vector<bool> KeptOK; // per dialog: the accept button keeps its OK caption

private:
    TMURObjectDialogFunc SavedDialog_;
    TMURPlacementAsker SavedAsker_;
};

TEST_F(AnalysisPanes, TheParameterMenuListsEachClassOnceAndSeveralOfAClassInASubmenu)
{
    std::unique_ptr<QMenu> menu(Pane->BuildParMenu());
    const std::vector<std::string> texts = Texts(*menu);
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[0], "Parameters");
    EXPECT_EQ(texts[1], "Edit...");
    // Two question parameters: one submenu under the kind's name, each under its caption.
    EXPECT_EQ(texts[2].rfind("Questions [", 0), 0u) << texts[2];
    EXPECT_EQ(texts[2], "Questions [Questions 1;Questions 2;]");
    const auto add = std::find(texts.begin(), texts.end(), "Add...");
    ASSERT_NE(add, texts.end());
    EXPECT_EQ(std::count(add, texts.end(), "Questions"), 1);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Delete..."), texts.end());

    // In a table's pane each question's caption says where the table holds it.
    Window->SelectElement(&Table(0));
    auto* tablePane = dynamic_cast<TMURRepPaneTable_Frame*>(Table(0).Pane);
    ASSERT_NE(tablePane, nullptr);
    std::unique_ptr<QMenu> tableMenu(tablePane->BuildParMenu());
    const std::string edit = Texts(*tableMenu)[2];
    EXPECT_NE(edit.find(" - in rows"), std::string::npos) << edit;
    EXPECT_NE(edit.find(" - in columns"), std::string::npos) << edit;
}

// The parameter menus draw their headings as the table's menu does: "Parameters" and a
// parameter's kind name in the rounded frame of the "Table" heading, "Edit...", "Add..." and
// "Delete..." over the dotted line of a sorting sub-heading; none of them can be chosen.
TEST_F(AnalysisPanes, ParameterMenusDrawTheirHeadingsAsTheTableMenuDoes)
{
    // The heading of the menu with the text: the label it is drawn as, or none.
    auto heading = [](const QMenu& menu, const QString& text) -> const QLabel* {
        for (QAction* action : menu.actions())
            if (action->text() == text) {
                auto* drawn = qobject_cast<QWidgetAction*>(action);
                EXPECT_FALSE(action->isEnabled()) << text.toStdString();
                return drawn ? qobject_cast<QLabel*>(drawn->defaultWidget()) : nullptr;
            }
        ADD_FAILURE() << "no heading " << text.toStdString();
        return nullptr;
    };
    Window->SelectElement(&Table(0));
    auto* tablePane = dynamic_cast<TMURRepPaneTable_Frame*>(Table(0).Pane);
    ASSERT_NE(tablePane, nullptr);
    std::unique_ptr<QMenu> cellMenu(
        tablePane->Commands->PopupMenuAt(Table(0).FirstDataCol(), Table(0).FirstDataRow()));
    std::unique_ptr<QMenu> labelMenu(tablePane->Commands->PopupMenuAt(Table(0).FirstDataCol(), 0));
    ASSERT_TRUE(cellMenu && labelMenu);
    const QLabel* frame = heading(*cellMenu, "Table");
    const QLabel* dotted = nullptr;
    for (QAction* action : labelMenu->actions())
        if (action->text().startsWith("Column ("))
            dotted = heading(*labelMenu, action->text());
    ASSERT_TRUE(frame && dotted);
    ASSERT_NE(frame->styleSheet(), dotted->styleSheet());

    std::unique_ptr<QMenu> parMenu(Pane->BuildParMenu());
    TMURPar& par = *Analysis->ParList().GetPar(0);
    TMURPivotHeaderPanel header(nullptr, par, nullptr, nullptr, nullptr, nullptr);
    std::unique_ptr<QMenu> headerMenu(header.BuildPopupMenu());
    const struct {
        const QMenu* Menu;
        QString Text;
        const QLabel* Like;
    } cases[] = {
        {parMenu.get(), "Parameters", frame},
        {parMenu.get(), "Edit...", dotted},
        {parMenu.get(), "Add...", dotted},
        {parMenu.get(), "Delete...", dotted},
        {cellMenu.get(), "Parameters", frame},
        {headerMenu.get(), QString::fromStdString(Tr(par.GetKindName())), frame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        const QLabel* label = heading(*c.Menu, c.Text);
        ASSERT_TRUE(label) << "a plain item instead of a drawn heading";
        EXPECT_EQ(label->text(), c.Text);
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
        EXPECT_EQ(label->styleSheet(), c.Like->styleSheet());
    }
    // Every such menu is as wide as its widest item measures and 16 pixels more, at least 116.
    for (const QMenu* menu : {parMenu.get(), cellMenu.get(), headerMenu.get()}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        int widest = 0;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                widest = std::max(widest, QFontMetrics(menu->font()).horizontalAdvance(action->text()));
        EXPECT_EQ(menu->minimumWidth(), widest < 100 ? 116 : widest + 16);
    }
}

// A question added to an analysis of two tables is placed as each question answers; All
// takes the choice for the tables left; Cancel stops; nowhere only joins the list. Placed or
// not, the analysis holds one parameter more, so the report is to be saved.
TEST_F(AnalysisPanes, AddingAParameterPlacesItIntoEachTableAsAnswered)
{
    const struct {
        const char* Name;
        std::vector<std::pair<int, int>> Answers;
        int Asked;
        std::vector<int> Where; // per table: 0 columns, 1 rows, 2 layers, -1 nowhere
        int Remembered;
    } cases[] = {
        {"rows, then columns", {{MURModalOK, 1}, {MURModalOK, 0}}, 2, {1, 0}, 0},
        {"All with layers", {{MURModalYesToAll, 2}}, 1, {2, 2}, 2},
        {"rows, then Cancel", {{MURModalOK, 1}, {MURModalCancel, 1}}, 2, {1, -1}, 1},
        {"nowhere for both", {{MURModalYesToAll, 3}}, 1, {-1, -1}, 3},
        {"Cancel at once", {{MURModalCancel, 0}}, 1, {-1, -1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Placements = c.Answers;
        Asked.clear();
        Dialog = ChooseQuestion("educ");
        const int before = Analysis->ParList().Count();
        Window->SetModified(false);
        Pane->AddParOfClass(TMURParDefQuestions::MetaClass());
        ASSERT_EQ(Analysis->ParList().Count(), before + 1);
        EXPECT_TRUE(Window->GetModified());
        TMURPar* added = Added("educ");
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(static_cast<int>(Asked.size()), c.Asked);
        for (int t = 0; t < 2; ++t)
            EXPECT_EQ(PlaceOf(Table(t), added), c.Where[static_cast<std::size_t>(t)]) << "table " << t;
        // The analysis pane shows the new parameter; placed tables were laid out again.
        EXPECT_EQ(static_cast<int>(Pane->DimPanes().size()), Analysis->ParList().CountActive());
        if (c.Where[0] == 2) {
            EXPECT_TRUE(Table(0).LayerNSet || Table(0).Calculated);
        }
        Prompt.Answer(QORIdYes, "Would you like to delete parameter");
        Pane->DeletePar(*added, true);
        EXPECT_EQ(Analysis->ParList().Count(), before);
        for (int t = 0; t < 2; ++t)
            for (const TMURParList* list : {&Table(t).ColParams(), &Table(t).RowParams(), &Table(t).LayerParams()})
                EXPECT_LT(list->IndexOf(added), 0);
    }
}

// The placement question answered in the dialog itself: OK and All place as chosen; Cancel,
// Esc and the window's close button stop the questions, leaving the tables not yet answered
// as they are, and the next question proposes the choice the dialog showed last.
TEST_F(AnalysisPanes, ThePlacementDialogsOwnAnswers)
{
    SetMURPlacementAsker({}); // the dialog itself; the fixture puts its own back
    using TAnswer = std::function<void(TMURParAddDialog_Form&)>;
    const auto choose = [](int where, QPushButton* TMURParAddDialog_Form::*button) -> TAnswer {
        return [where, button](TMURParAddDialog_Form& dialog) {
            QRadioButton* radios[] = {dialog.AddToColsRadioButton, dialog.AddToRowsRadioButton,
                                      dialog.AddToLayersRadioButton, dialog.AddNowhereRadioButton};
            radios[where]->setChecked(true);
            (dialog.*button)->click();
        };
    };
    const TAnswer rowsOK = choose(1, &TMURParAddDialog_Form::AcceptButton);
    const TAnswer colsAll = choose(0, &TMURParAddDialog_Form::YesToAllButton);
    const TAnswer cancel = [](TMURParAddDialog_Form& dialog) { dialog.CancelButton->click(); };
    const TAnswer esc = [](TMURParAddDialog_Form& dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
    };
    const TAnswer closed = [](TMURParAddDialog_Form& dialog) { dialog.close(); };
    const struct {
        const char* Name;
        std::vector<TAnswer> Answers;
        std::vector<int> Where; // per table: 0 columns, 1 rows, 2 layers, -1 nowhere
        int Remembered;
    } cases[] = {
        {"rows, then Cancel", {rowsOK, cancel}, {1, -1}, 1},
        {"columns for All", {colsAll}, {0, 0}, 0},
        {"Cancel at once", {cancel}, {-1, -1}, 2},
        {"Esc at once", {esc}, {-1, -1}, 2},
        {"closed at once", {closed}, {-1, -1}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURParAddDialog_Form::RememberedChoice() = 2;
        std::size_t answered = 0;
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TMURParAddDialog_Form*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            if (answered == c.Answers.size()) {
                ADD_FAILURE() << "a question too many";
                dialog->CancelButton->click();
                return;
            }
            c.Answers[answered++](*dialog);
        });
        answering.start(5);
        Dialog = ChooseQuestion("educ");
        Pane->AddParOfClass(TMURParDefQuestions::MetaClass());
        answering.stop();
        EXPECT_EQ(answered, c.Answers.size());
        TMURPar* added = Added("educ");
        ASSERT_NE(added, nullptr);
        for (int t = 0; t < 2; ++t)
            EXPECT_EQ(PlaceOf(Table(t), added), c.Where[static_cast<std::size_t>(t)]) << "table " << t;
        EXPECT_EQ(TMURParAddDialog_Form::RememberedChoice(), c.Remembered);
        Prompt.Answer(QORIdYes, "Would you like to delete parameter");
        Pane->DeletePar(*added, true);
        ASSERT_EQ(Added("educ"), nullptr);
    }
}

// Each choice and button of the placement question has an access key of its own, in both
// languages (OK and Help included).
TEST_F(AnalysisPanes, ThePlacementDialogsAccessKeysAreDistinct)
{
    TAccessKeyCheck keys;
    for (const char* language : {"enu", "plk"}) {
        ScopedLanguage shown(language);
        auto dialog = CreateForm<TMURParAddDialog_Form>(Pane, Table(0));
        keys.Window(language, *dialog);
    }
    EXPECT_EQ(keys.Shared, std::vector<std::string>{});
}

// The grid question split into its response axes has a parameter for its further axis right
// behind it, in the analysis and where a table holds it; left whole it has none, and undoing
// the split in its dialog takes that parameter away again. The dialog brings the question's
// axis flags up to date, as the object dialog does when it closes with OK.
TEST_F(AnalysisPanes, OnlyASplitGridQuestionHasAxisParameters)
{
    const auto brands = [](bool split) {
        return [split](TMURPar& par) {
            auto& questions = static_cast<TMURParDefQuestions&>(par);
            questions.Questions = {questions.Survey()->Data()->FindQuestion("brands", false)};
            questions.SetSplitResponseAxes(split);
            questions.ContentChanged();
            return MURModalOK;
        };
    };
    const auto axesOf = [this](const TMURPar* question) {
        std::vector<TMURPar*> axes;
        for (int i = 0; i < Analysis->ParList().Count(); ++i)
            if (Analysis->ParList().GetPar(i)->ParentPar == question)
                axes.push_back(Analysis->ParList().GetPar(i));
        return axes;
    };
    const struct {
        const char* Name;
        bool AddedSplit;
        std::vector<bool> Edits; // the split flag of each edit after adding
        bool Split;              // the axis parameter expected at the end
    } cases[] = {
        {"added whole", false, {}, false},
        {"added split", true, {}, true},
        {"edited, still whole", false, {false}, false},
        {"split undone", true, {false}, false},
        {"split later", false, {true}, true},
        {"split kept", true, {true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Placements = {{MURModalYesToAll, 1}};
        Dialog = brands(c.AddedSplit);
        Pane->AddParOfClass(TMURParDefQuestions::MetaClass());
        TMURPar* question = Added("brands");
        ASSERT_NE(question, nullptr);
        for (const bool split : c.Edits) {
            Dialog = brands(split);
            Pane->EditPar(*question);
        }
        const std::vector<TMURPar*> axes = axesOf(question);
        EXPECT_EQ(axes.size(), c.Split ? 1u : 0u);
        const int at = Analysis->ParList().IndexOf(question);
        for (int t = 0; t < 2; ++t) {
            const TMURParList& rows = Table(t).RowParams();
            EXPECT_EQ(rows.Count(), c.Split ? 3 : 2) << "table " << t;
            if (c.Split && axes.size() == 1) {
                EXPECT_EQ(Analysis->ParList().IndexOf(axes[0]), at + 1);
                EXPECT_EQ(rows.IndexOf(axes[0]), rows.IndexOf(question) + 1) << "table " << t;
            }
        }
        Prompt.Answer(QORIdYes, "Would you like to delete parameter");
        Pane->DeletePar(*question, true);
        ASSERT_EQ(Added("brands"), nullptr);
    }
}

// A layer parameter deleted leaves no selection behind: the report then reads back without
// a message.
TEST_F(AnalysisPanes, ADeletedLayerParameterLeavesNoSelection)
{
    Placements = {{MURModalYesToAll, 2}};
    Dialog = ChooseQuestion("region");
    Pane->AddParOfClass(TMURParDefQuestions::MetaClass());
    TMURPar* region = Added("region");
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(Table(0).LayerParams().IndexOf(region), 0);
    // Every table of the analysis holds a choice of the region, the other one too.
    ASSERT_EQ(Analysis->ChildCount(), 2);
    Table(0).Selections().SetSelected(*region, 2);
    Table(1).Selections().SetSelected(*region, 1);
    Window->SelectElement(&Table(0));
    auto* tablePane = dynamic_cast<TMURRepPaneTable_Frame*>(Table(0).Pane);
    ASSERT_NE(tablePane, nullptr);
    ASSERT_EQ(tablePane->LayerHeaders().size(), 1u);
    Prompt.Answer(QORIdNo, "Would you like to delete parameter: ");
    tablePane->DeletePar(*region, true);
    EXPECT_GE(Table(0).LayerParams().IndexOf(region), 0); // No keeps it
    Prompt.Answer(QORIdYes, "Would you like to delete parameter: ");
    tablePane->DeletePar(*region, true);
    EXPECT_TRUE(tablePane->LayerHeaders().empty());
    EXPECT_EQ(Table(0).LayerParams().Count(), 0);
    for (int t = 0; t < Analysis->ChildCount(); ++t)
        for (const TMURParSelections::TEntry& entry : Table(t).Selections().Entries())
            EXPECT_GE(Analysis->ParList().IndexOf(entry.Par), 0) << "table " << t << " keeps a freed parameter's choice";
    std::string saved;
    Window->Report().SaveToStream(saved);
    EXPECT_EQ(saved.find("parSelections"), std::string::npos);
    auto messages = MURCreateReportMsgList();
    TMURRep back(Window->Report().Survey());
    back.LoadFromStream(saved, *messages);
    EXPECT_EQ(messages->Count(), 0);
}

// A parameter nested among others in the columns, with the rows sorted by one of its columns,
// the columns ordered by its items and a chart of one of its columns: deleting it leaves no
// key or series that reaches the freed parameter when the table is laid out again, and the
// key of its items goes.
TEST_F(AnalysisPanes, DeletingAParameterThatSortsAndChartsTheTableLeavesNothingOnIt)
{
    Dialog = ChooseQuestion("region");
    Placements = {{MURModalOK, 0}, {MURModalCancel, 0}};
    Pane->AddParOfClass(TMURParDefQuestions::MetaClass());
    TMURPar* region = Added("region");
    Dialog = ChooseQuestion("educ");
    Placements = {{MURModalOK, 0}, {MURModalCancel, 0}};
    Pane->AddParOfClass(TMURParDefQuestions::MetaClass());
    ASSERT_NE(region, nullptr);
    ASSERT_NE(Added("educ"), nullptr);
    TMURRepElemTable& table = Table(0);
    ASSERT_EQ(table.ColParams().Count(), 3); // sex, region, education
    ASSERT_EQ(table.ColParams().GetPar(1), region);
    ASSERT_TRUE(table.Calculated);

    const int col = table.FirstDataCol() + 3;
    table.SortParams().ColKeys->AddNew(table.CreateSortKey(MURSortOrientRows, col, MURSortDescending));
    int regionRow = -1;
    for (int row = 1; row < table.FirstDataRow() && regionRow < 0; ++row)
        if (table.GetColParAt(row, true) == 1)
            regionRow = row;
    ASSERT_GT(regionRow, 0);
    table.SortParams().RowKeys->AddNew(table.CreateSortKey(MURSortOrientCols, regionRow, MURSortDescending));
    ASSERT_EQ(table.SortParams().RowKeys->GetSortDataInfo(0)->SortPar, region);
    table.ApplySortKeys();
    ASSERT_EQ(table.SortParams().ColKeys->Count(), 1);
    ASSERT_EQ(table.SortParams().RowKeys->Count(), 1);
    auto* chart = dynamic_cast<TMURRepElemChart*>(table.GetChild(0));
    ASSERT_NE(chart, nullptr);
    chart->SetDataFromSelection({col, table.FirstDataRow(), col, table.GetRowCount() - 1});
    ASSERT_EQ(chart->ColSelectors().Count(), 1);

    Prompt.Answer(QORIdYes, "Would you like to delete parameter: ");
    Pane->DeletePar(*region, true);
    ASSERT_EQ(table.ColParams().Count(), 2);
    table.BuildGrid(true);
    ASSERT_EQ(MURCalculateTable(table), TMURTableCalcResult::Calculated);
    table.ApplySortKeys();
    std::vector<bool> cols, rows;
    chart->GetPlottedColsAndRows(cols, rows);
    // The key of the region's items goes; the column key finds a line by position or goes.
    EXPECT_EQ(table.SortParams().RowKeys->Count(), 0);

    std::string saved;
    Window->Report().SaveToStream(saved);
    auto messages = MURCreateReportMsgList();
    TMURRep back(Window->Report().Survey());
    back.LoadFromStream(saved, *messages);
    EXPECT_EQ(messages->Count(), 0);
}

// Editing runs the dialog titled "Edit..." with the table's context, cleared afterwards; a
// parameter left empty is deleted without a question.
TEST_F(AnalysisPanes, EditingKeepsOrDeletesTheParameter)
{
    TMURPar* sex = Analysis->ParList().GetPar(0);
    Window->SelectElement(&Table(0));
    auto* tablePane = dynamic_cast<TMURRepPaneTable_Frame*>(Table(0).Pane);
    ASSERT_NE(tablePane, nullptr);
    TQORObject* context = nullptr;
    Dialog = [&](TMURPar& par) {
        context = par.ColList;
        static_cast<TMURParDefQuestions&>(par).Questions = {par.Survey()->Data()->FindQuestion("educ", false)};
        return MURModalOK;
    };
    tablePane->EditPar(*sex);
    EXPECT_EQ(Titles.back(), "Edit...");
    // One step only: the accept button says OK, not Next.
    EXPECT_TRUE(KeptOK.back());
    EXPECT_EQ(context, &Table(0).ColParams());
    EXPECT_EQ(sex->ColList, nullptr);
    EXPECT_EQ(Added("educ"), sex);
    EXPECT_TRUE(Window->GetModified());

    Dialog = [](TMURPar& par) {
        static_cast<TMURParDefQuestions&>(par).Questions.clear();
        return MURModalOK;
    };
    const int before = Analysis->ParList().Count();
    tablePane->EditPar(*sex);
    EXPECT_EQ(Analysis->ParList().Count(), before - 1);
    EXPECT_TRUE(Prompt.Shown().empty());
}

// A command chosen from a pane's popup menu may let pending events through while it runs, as
// the recalculation after an edit does with its Esc check: the menu it was chosen from lives on
// under it.
TEST_F(AnalysisPanes, AnEditChosenFromThePopupMenuDoesNotFreeTheMenuUnderIt)
{
    Window->SelectElement(&Table(0));
    auto* tablePane = dynamic_cast<TMURRepPaneTable_Frame*>(Table(0).Pane);
    ASSERT_NE(tablePane, nullptr);
    int edited = 0;
    QPointer<QMenu> chosenFrom;
    bool freedUnderIt = false;
    // The dialog runs an event loop of its own, as a modal dialog does; the recalculation then
    // lets the pending events through.
    Dialog = [&](TMURPar&) {
        ++edited;
        QEventLoop modal;
        QTimer::singleShot(0, &modal, &QEventLoop::quit);
        modal.exec();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        freedUnderIt = freedUnderIt || chosenFrom.isNull();
        return MURModalOK;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tablePane->mapToGlobal(at));
        QApplication::sendEvent(tablePane, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // The first parameter to edit that is an item of the menu itself.
        QAction* item = nullptr;
        bool editing = false;
        for (QAction* action : menu->actions()) {
            if (action->text() == "Edit...") {
                editing = true;
            } else if (editing && !action->menu() && !action->isSeparator() && action->isEnabled()) {
                item = action;
                break;
            }
        }
        ASSERT_NE(item, nullptr);
        chosenFrom = menu;
        // Clicked from the program's event loop, as the user clicks.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            loop.quit();
        });
        loop.exec();
        QApplication::processEvents();
        EXPECT_EQ(edited, round + 1);
    }
    EXPECT_FALSE(freedUnderIt);
}

// The dimension panes are min(w, max(w / 2, 300)) wide, w the scroll box's width less its
// scroll bar's and 16.
TEST_F(AnalysisPanes, DimensionPanesFollowTheWidth)
{
    const int bar = Pane->MainScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const auto& [width, expected] : {std::pair{500, 300}, std::pair{1000, (1000 - bar - 16) / 2}}) {
        Pane->MainScrollBox->resize(width, 400);
        Pane->FitWidths();
        ASSERT_FALSE(Pane->DimPanes().empty());
        for (TMURPivotDimPane* dim : Pane->DimPanes())
            EXPECT_EQ(dim->width(), expected) << width;
    }
}

// The box lists the names and is as wide as the longest of them, the scroll bar and 15 pixels,
// kept between 100 and 150.
void ExpectSizedToNames(const QComboBox& box, const std::vector<std::string>& expected)
{
    std::vector<std::string> names;
    int widest = 0;
    for (int i = 0; i < box.count(); ++i) {
        names.push_back(box.itemText(i).toStdString());
        widest = std::max(widest, box.fontMetrics().horizontalAdvance(box.itemText(i)));
    }
    EXPECT_EQ(names, expected);
    const int bar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(box.width(), std::clamp(widest + bar + 15, 100, 150));
}

// The record-set box names the choices in the survey's language after it was switched, is
// sized to those names and keeps the analysis's choice selected.
TEST_F(AnalysisPanes, RecordSetBoxFollowsTheSurveysLanguage)
{
    TMUZLangManager& lang = Analysis->Survey()->Environ().LangManager();
    ScopedLanguage restored(lang, lang.Language());
    const struct {
        const char* Language;
        std::vector<std::string> Names;
    } cases[] = {
        {"plk", {"Respondenci", "Dziennik oglądania TV"}},
        {"enu", {"Respondents", "TV viewing diary"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        lang.SetLanguage(c.Language);
        Pane->LanguageChanged();
        ExpectSizedToNames(*Pane->DataBasedOn_ComboBox, c.Names);
        EXPECT_EQ(Pane->DataBasedOn_ComboBox->currentData().value<void*>(),
                  Analysis->ParList().DataBasedOn);
    }
}

// The weight box lists the no-weighting entry and the weights in the survey's language after
// it was switched, sized to those names like the record-set box, at most 150 pixels wide.
TEST_F(AnalysisPanes, WeightBoxIsSizedToTheWeightsNames)
{
    TMUZLangManager& lang = Analysis->Survey()->Environ().LangManager();
    ScopedLanguage restored(lang, lang.Language());
    TMUZWeight& population = *Analysis->Survey()->WeightList()->FindByID("wpop");
    const std::string name = population.Name;
    struct TRestored {
        TMUZWeight& Weight;
        std::string Name;
        ~TRestored() { Weight.Name = Name; }
    } restoredName{population, name};
    const struct {
        const char* Language;
        std::string Name;
        std::vector<std::string> Names;
    } cases[] = {
        {"plk", name, {"no weight", "Waga populacyjna"}},
        {"enu", name, {"no weight", "Population weight"}},
        {"enu",
         "Population weight of the adults living in towns of 100 000 and more",
         {"no weight", "Population weight of the adults living in towns of 100 000 and more"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Names.back());
        population.Name = c.Name;
        lang.SetLanguage(c.Language);
        Pane->LanguageChanged();
        ExpectSizedToNames(*Pane->Weight_ComboBox, c.Names);
        EXPECT_EQ(Pane->Weight_ComboBox->currentData().value<void*>(), Analysis->ParList().Weight);
    }
}

// The record-set box is shown with more than one choice, disabled when the survey fixes the
// choice; the weight box lists the no-weighting entry and the weights.
TEST_F(AnalysisPanes, RecordSetAndWeightBoxes)
{
    TMURSurvey& survey = *Analysis->Survey();
    Pane->ArrangeToolbar();
    EXPECT_EQ(Pane->DataBasedOn_ComboBox->count(), survey.DataBasedOnList().Count());
    EXPECT_EQ(!Pane->DataBasedOn_ComboBox->isHidden(), survey.DataBasedOnList().Count() > 1);
    EXPECT_TRUE(Pane->DataBasedOn_ComboBox->isEnabled());
    const std::uint8_t fixed = survey.Info()->FixedRecordsets;
    survey.Info()->FixedRecordsets = 1;
    Pane->ArrangeToolbar();
    EXPECT_FALSE(Pane->DataBasedOn_ComboBox->isEnabled());
    survey.Info()->FixedRecordsets = fixed;
    Pane->ArrangeToolbar();
    EXPECT_GT(Pane->Weight_ComboBox->count(), 1);
    Pane->UpdateControls();
    EXPECT_EQ(Pane->Weight_ComboBox->currentData().value<void*>(), Analysis->ParList().Weight);
}

// With a weight over the viewing diary, the record-set choice made in a table's pane leaves
// the no-weighting entry and the diary's weight in the weight box, the diary's weight taken;
// every other pane of the analysis, shown again, names the weight the analysis now takes.
TEST_F(AnalysisPanes, EveryPaneShowsTheWeightAnotherPaneTookWithItsRecordSet)
{
    TMURSurvey& survey = *Analysis->Survey();
    TMUZWeightList& weights = *survey.WeightList();
    auto diary = std::make_unique<TMUZWeight>(&survey);
    diary->ID = "wtv";
    diary->Name = "Diary weight";
    diary->SetColumn(std::make_unique<TMUBRecsetCol>(&survey.RecsetList(), "tvmin.tvpanel",
                                                     survey.RecsetList().GetItem(0)));
    TMUZWeight* added = weights.AddNew(std::move(diary));
    struct TRemoved {
        TMUZWeightList& List;
        TMUZWeight* Weight;
        ~TRemoved()
        {
            List.Extract(List.IndexOf(Weight));
            List.ClearCache();
        }
    } removed{weights, added};
    ASSERT_TRUE(weights.HasPanelWeight());
    TMURRepWindow_Form* window = Open(DemoReport([](TMURRep& r) { r.SelectedIndex = 0; }));
    auto* analysis = static_cast<TMURRepElemAnalysis*>(window->Report().Root().GetChild(0));
    auto* table = static_cast<TMURRepElemTable*>(analysis->GetChild(0));
    window->SelectElement(analysis);
    auto* analysisPane = dynamic_cast<TMURRepPaneAnalysis_Frame*>(analysis->Pane);
    window->SelectElement(table);
    auto* tablePane = dynamic_cast<TMURRepPaneTable_Frame*>(table->Pane);
    ASSERT_TRUE(analysisPane && tablePane);
    const auto names = [](const QComboBox& box) {
        std::vector<std::string> texts;
        for (int i = 0; i < box.count(); ++i)
            texts.push_back(box.itemText(i).toStdString());
        return texts;
    };
    const std::vector<std::string> diaryWeights = {"no weight", "Diary weight"};
    QComboBox& basedOn = *tablePane->DataBasedOn_ComboBox;
    const int diaryChoice = basedOn.findText("TV viewing diary");
    ASSERT_GE(diaryChoice, 0);
    basedOn.setCurrentIndex(diaryChoice);
    emit basedOn.activated(diaryChoice);
    EXPECT_EQ(analysis->ParList().Weight, added);
    EXPECT_EQ(names(*tablePane->Weight_ComboBox), diaryWeights);
    EXPECT_EQ(tablePane->Weight_ComboBox->currentText().toStdString(), "Diary weight");
    window->SelectElement(analysis);
    EXPECT_EQ(analysisPane->DataBasedOn_ComboBox->currentText().toStdString(), "TV viewing diary");
    EXPECT_EQ(names(*analysisPane->Weight_ComboBox), diaryWeights);
    EXPECT_EQ(analysisPane->Weight_ComboBox->currentText().toStdString(), "Diary weight");
    delete window; // before the weight it takes goes
}

// The placement dialog proposes the last answer, layers at first; a double click on a choice
// closes it with OK.
TEST(ParAddDialog, ProposesTheLastAnswerAndClosesOnADoubleClick)
{
    ScopedLanguage english{"enu"};
    RegisterTestParameters();
    TMURRepElemTable table(nullptr, &DemoReportSurvey());
    TMURParAddDialog_Form::RememberedChoice() = 2;
    auto first = CreateForm<TMURParAddDialog_Form>(nullptr, table);
    EXPECT_TRUE(first->AddToLayersRadioButton->isChecked());
    first->AddToRowsRadioButton->setChecked(true);
    first->done(QDialog::Rejected); // the cancelled question still remembers rows
    auto second = CreateForm<TMURParAddDialog_Form>(nullptr, table);
    EXPECT_TRUE(second->AddToRowsRadioButton->isChecked());
    QTimer::singleShot(0, second.get(), [&] { QTest::mouseDClick(second->AddToColsRadioButton, Qt::LeftButton); });
    EXPECT_EQ(second->exec(), QDialog::Accepted);
    EXPECT_EQ(second->Choice(), 0);
    EXPECT_EQ(TMURParAddDialog_Form::RememberedChoice(), 0);
}

// The question names the table in its caption, in the language shown, with a title of the
// table's own or its kind and number; a remembered choice beyond the four proposes layers.
TEST(ParAddDialog, TheCaptionNamesTheTableInTheLanguageShown)
{
    RegisterTestParameters();
    TMURRepElemTable numbered(nullptr, &DemoReportSurvey());
    numbered.Number = 3;
    TMURRepElemTable titled(nullptr, &DemoReportSurvey());
    titled.SetTitle("Reach \"by\" age");
    const struct {
        const char* Language;
        TMURRepElemTable* Table;
        const char* Caption;
        const char* Label;
        const char* Nowhere;
    } cases[] = {
        {"enu", &numbered, "Placement in table \"Table 3\"", "Add this parameter to:",
         "&don't add to the table yet (but add it to the list of parameters)"},
        {"plk", &numbered, "Umiejscowienie w tabeli \"Tabela 3\"", nullptr, nullptr},
        {"enu", &titled, "Placement in table \"Reach \"by\" age\"", nullptr, nullptr},
        {"plk", &titled, "Umiejscowienie w tabeli \"Reach \"by\" age\"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        ScopedLanguage shown(c.Language);
        TMURParAddDialog_Form::RememberedChoice() = 7;
        auto dialog = CreateForm<TMURParAddDialog_Form>(nullptr, *c.Table);
        EXPECT_EQ(dialog->windowTitle().toStdString(), c.Caption);
        EXPECT_TRUE(dialog->AddToLayersRadioButton->isChecked());
        if (c.Label) {
            EXPECT_EQ(dialog->AddToLabel->text().toStdString(), c.Label);
            EXPECT_EQ(dialog->AddNowhereRadioButton->text().toStdString(), c.Nowhere);
            EXPECT_EQ(dialog->YesToAllButton->text().toStdString(), "&All");
        }
    }
    TMURParAddDialog_Form::RememberedChoice() = 2;
}

} // namespace
