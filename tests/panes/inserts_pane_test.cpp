// The insertions pane over the demo survey: rows per title and weekday, keys and editing of
// counts, the summaries, and the plans' own actions (new, copy, move, delete).
#include "press_panes_fixture.h"

#include "deflang/def_scanner.h"
#include "support/msg_dump.h"
#include "panes/grids/inserts_pane.h"
#include "panes/object_dialogs.h"
#include "parameters/press_pars.h"

#include <QAction>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>

#include <vector>

namespace {

class InsertsPaneTest : public PressPaneTest {
protected:
    void SetUp() override
    {
        PressPaneTest::SetUp();
        Inserts = static_cast<TMURParInsertsPress*>(
            List->AddPar(std::make_unique<TMURParInsertsPress>(Demo().get())));
    }
    // The parameter with its plans (each synchronised with the chosen titles), in a shown pane.
    TMURParPaneInserts_Pane* Open(int plans = 1)
    {
        for (int i = 0; i < plans; ++i) {
            std::unique_ptr<TMURSubPar> sub = Inserts->CreateSubPar(false);
            sub->SetName("Plan " + std::to_string(i + 1));
            Inserts->SubPars().AddNew(std::move(sub));
        }
        Inserts->ParListChanged();
        TMURParPaneInserts_Pane* pane = MakePane<TMURParPaneInserts_Pane>(*Inserts);
        pane->LoadFromObject();
        ShowHost();
        pane->SubParListGrid->setFocus();
        return pane;
    }
    TMURSubParInsertsPress& Plan(int index) const
    {
        return static_cast<TMURSubParInsertsPress&>(*Inserts->SubPars().GetSubPar(index));
    }
    int Count(int plan, const char* title, int day) const
    {
        const TMURSubElemInsertsPress* elem = Plan(plan).FindPressElem(Title(title), day);
        return elem ? elem->GetCount() : -1;
    }

    TMURParInsertsPress* Inserts = nullptr;
};

} // namespace

// A weekly on Monday gets one row with its day in brackets; a daily on two days a heading that
// spans the grid and is never current, then a row per day; counts are typed and clamped, and
// Enter without an editor asks the dialog to accept.
TEST_F(InsertsPaneTest, RowsPerTitleAndDayAndTheirCounts)
{
    AddTitles({"tyg", "gaz"}, Mon | Fri);
    TMURParPaneInserts_Pane* pane = Open();
    int accepts = 0;
    pane->OnAcceptRequest = [&] { ++accepts; };
    TQORGrid* grid = pane->SubParListGrid;
    TMURGridCells& cells = pane->Cells();

    EXPECT_EQ(ColumnTexts(cells, 0),
              (std::vector<std::string>{"", "Opinion Weekly [Mon]", "Daily Gazette", "  Monday", "  Friday"}));
    EXPECT_EQ(ColumnTexts(cells, 1), (std::vector<std::string>{"Plan 1", "0", "", "0", "0"}));
    EXPECT_EQ(grid->columnSpan(2, 0), cells.Cols());
    for (int c = 0; c < cells.Cols(); ++c)
        EXPECT_FALSE(cells.flags(cells.index(2, c)) & Qt::ItemIsEnabled) << c;
    EXPECT_EQ(grid->currentIndex(), cells.index(1, 1));
    EXPECT_EQ(pane->layout()->indexOf(pane->NamePanel), pane->layout()->indexOf(pane->WizHeaderPanel) + 1);

    // Down from the weekly passes over the daily's heading; Up comes back over it.
    Press(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex(), cells.index(3, 1));
    Press(grid, Qt::Key_Up);
    EXPECT_EQ(grid->currentIndex(), cells.index(1, 1));
    // A click on the heading keeps the current cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cells.index(2, 1)).center());
    EXPECT_EQ(grid->currentIndex(), cells.index(1, 1));
    Press(grid, Qt::Key_Down);

    const struct {
        const char* Keys; // "!" Delete, "\n" Enter
        int Stored;
        bool Editing;
    } steps[] = {
        {"250\n", 100, false}, // clamped
        {"abc\n", 100, false}, // letters are no count
        {"!\n", 100, false},   // an empty text keeps the count
        {"!7", 100, true},     // the dialog cannot close meanwhile
        {"\n", 7, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Keys);
        for (const char* k = step.Keys; *k; ++k) {
            if (*k == '!')
                Press(grid, Qt::Key_Delete);
            else if (*k == '\n')
                Press(grid, Qt::Key_Return);
            else
                Type(grid, QString(QChar(*k)));
        }
        EXPECT_EQ(Count(0, "gaz", 0), step.Stored);
        EXPECT_EQ(pane->CanAccept(), !step.Editing);
        EXPECT_EQ(pane->CanCancel(), !step.Editing);
        if (!step.Editing) {
            EXPECT_EQ(cells.index(3, 1).data().toString().toInt(), step.Stored);
        }
    }
    EXPECT_EQ(accepts, 0);
    Press(grid, Qt::Key_Return);
    EXPECT_EQ(accepts, 1);
    EXPECT_EQ(Count(0, "gaz", 0), 7);
}

// Every key that moves the current cell onto a daily's heading goes one row further the way it
// went: a page down that ends on the heading as well as an arrow key.
TEST_F(InsertsPaneTest, PageKeysPassOverAHeading)
{
    AddTitles({"tyg", "gaz"}, Mon | Fri);
    TMURParPaneInserts_Pane* pane = Open();
    TQORGrid* grid = pane->SubParListGrid;
    TMURGridCells& cells = pane->Cells();
    ASSERT_EQ(ColumnTexts(cells, 0),
              (std::vector<std::string>{"", "Opinion Weekly [Mon]", "Daily Gazette", "  Monday",
                                        "  Friday"}));
    // A page as high as one row: a page down from the weekly ends on the heading below it.
    grid->setFixedHeight(grid->height() - grid->viewport()->height() + grid->rowHeight(1));
    QApplication::processEvents();
    const struct {
        const char* Step;
        int From;
        Qt::Key Key;
        int To;
    } moves[] = {
        {"page down", 1, Qt::Key_PageDown, 3},
        {"page up", 3, Qt::Key_PageUp, 1},
        {"down", 1, Qt::Key_Down, 3},
        {"up", 3, Qt::Key_Up, 1},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.Step);
        grid->setCurrentIndex(cells.index(m.From, 1));
        grid->scrollTo(cells.index(m.From, 1), QAbstractItemView::PositionAtTop);
        Press(grid, m.Key);
        EXPECT_EQ(grid->currentIndex().row(), m.To);
        EXPECT_EQ(grid->currentIndex().column(), 1);
    }
}

// The plans' tool bar shows every action as a button with an image and its text as the hint,
// so that all of them fit a pane of a dialog's width, Copy the last among them.
TEST_F(InsertsPaneTest, ThePlanToolBarHoldsEveryAction)
{
    AddTitles({"tyg"}, 0);
    TMURParPaneInserts_Pane* pane = Open();
    // As wide as the parameter wizard shows the pane.
    Host->resize(600, 400);
    QApplication::processEvents();
    const struct {
        QAction* Action;
        const char* Hint;
    } buttons[] = {
        {pane->SubParNewAction, "Create new"},
        {pane->SubParDelAction, "Remove selected elements"},
        {pane->SubParMoveUpAction, "Move element left"},
        {pane->SubParMoveDownAction, "Move element right"},
        {pane->SubParCopyAction, "Copy element"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.Hint);
        EXPECT_EQ(b.Action->toolTip(), b.Hint);
        QWidget* button = pane->SubParToolBar->widgetForAction(b.Action);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
    }
}

// A text that is not a number keeps the count however it reaches the pane; blanks give the
// plan its name back.
TEST_F(InsertsPaneTest, ValidationKeepsWhatATextCannotGive)
{
    AddTitles({"tyg"}, 0);
    TMURParPaneInserts_Pane* pane = Open();
    TMURGridCells& cells = pane->Cells();
    const struct {
        int Row;
        const char* Text;
        const char* Shown;
    } cases[] = {
        {1, "12", "12"},
        {1, "abc", "12"},
        {1, "-5", "0"},
        {1, " 30 ", "30"},
        {1, "", "30"},
        // A count too large for an integer is as large as a count gets, as 250 is.
        {1, "99999999999", "100"},
        {1, "30", "30"},
        {1, "-99999999999", "0"},
        {1, "12abc", "0"},
        {1, " 30 ", "30"},
        {0, "Spring", "Spring"},
        {0, "   ", "Spring"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_TRUE(cells.setData(cells.index(c.Row, 1), QString(c.Text), Qt::EditRole));
        EXPECT_EQ(cells.index(c.Row, 1).data().toString(), c.Shown);
    }
    EXPECT_EQ(Count(0, "tyg", 0), 30);
    EXPECT_EQ(Plan(0).GetName(), "Spring");
    // The row captions and cells without an element take nothing.
    EXPECT_FALSE(cells.setData(cells.index(1, 0), QString("5"), Qt::EditRole));
}

// Summaries: a group sums its titles' counts on its days, a title not published on the group's
// days adds nothing, and Total sums every row; typing a count renews them.
TEST_F(InsertsPaneTest, SummariesPerGroupAndInTotal)
{
    AddTitles({"tyg", "gaz"}, Mon | Fri);
    AddTitles({"tyg", "dom"}, 0, true, "Pair");
    AddTitles({"gaz", "kur"}, Sat, true, "Saturday");
    TMURParPaneInserts_Pane* pane = Open(2);
    const struct {
        const char* Title;
        int Day;
        int Count;
    } counts[] = {{"tyg", 0, 2}, {"dom", 3, 3}, {"gaz", 0, 1}, {"gaz", 4, 4}, {"gaz", 5, 10}};
    for (const auto& c : counts) {
        TMURSubElemInsertsPress* elem = Plan(0).FindPressElem(Title(c.Title), c.Day);
        ASSERT_NE(elem, nullptr) << c.Title << c.Day;
        elem->SetCount(c.Count);
    }
    pane->LoadFromObject();
    EXPECT_EQ(ColumnTexts(pane->Cells(), 0),
              (std::vector<std::string>{"", "Opinion Weekly [Mon]", "Daily Gazette", "  Monday", "  Friday",
                                        "  Saturday", "Home and Garden [Thu]"}));
    TMURGridCells& sums = pane->SummaryCells();
    EXPECT_EQ(ColumnTexts(sums, 0), (std::vector<std::string>{"Pair", "Saturday", "Total"}));
    EXPECT_EQ(ColumnTexts(sums, 1), (std::vector<std::string>{"5", "10", "20"}));
    EXPECT_EQ(ColumnTexts(sums, 2), (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_EQ(sums.Cols(), pane->Cells().Cols());

    TQORGrid* grid = pane->SubParListGrid;
    grid->setCurrentIndex(pane->Cells().index(1, 1));
    Type(grid, "40");
    Press(grid, Qt::Key_Return);
    EXPECT_EQ(ColumnTexts(sums, 1), (std::vector<std::string>{"43", "10", "58"}));
    for (int c = 0; c < sums.Cols(); ++c)
        EXPECT_EQ(pane->SummariesGrid->columnWidth(c), grid->columnWidth(c)) << c;

    // The grid without focus follows the other's current column.
    grid->setCurrentIndex(pane->Cells().index(1, 2));
    TQORIdleHub::Get().RunIdle();
    EXPECT_EQ(pane->SummariesGrid->currentIndex().column(), 2);
    pane->SummariesGrid->setFocus();
    pane->SummariesGrid->setCurrentIndex(sums.index(0, 1));
    TQORIdleHub::Get().RunIdle();
    EXPECT_EQ(grid->currentIndex().column(), 1);
}

// The splitter's share of the summaries outlives the pane.
TEST_F(InsertsPaneTest, TheSummariesShareIsKeptForTheRun)
{
    AddTitles({"tyg"}, 0);
    TMURParPaneInserts_Pane* pane = Open();
    const QList<int> sizes = pane->Splitter->sizes();
    const int total = sizes[0] + sizes[1];
    ASSERT_GT(total, 0);
    EXPECT_NEAR(static_cast<double>(sizes[1]) / total, TMURParPaneInserts_Pane::SummariesShare(), 0.02);
    const double before = TMURParPaneInserts_Pane::SummariesShare();
    pane->Splitter->setSizes({total / 2, total - total / 2});
    emit pane->Splitter->splitterMoved(total / 2, 1);
    EXPECT_NEAR(TMURParPaneInserts_Pane::SummariesShare(), 0.5, 0.02);
    Host.reset();
    TMURParPaneInserts_Pane* second = MakePane<TMURParPaneInserts_Pane>(*Inserts);
    second->LoadFromObject();
    ShowHost();
    const QList<int> again = second->Splitter->sizes();
    EXPECT_NEAR(static_cast<double>(again[1]) / (again[0] + again[1]), 0.5, 0.02);
    TMURParPaneInserts_Pane::SummariesShare() = before;
}

// New, Copy, Move and Delete: the columns, the current column and the enabled actions after
// each; a copy is a plan of its own (another GUID) that reads back from the definition.
TEST_F(InsertsPaneTest, PlanActions)
{
    AddTitles({"tyg"}, 0);
    TMURParPaneInserts_Pane* pane = Open();
    Plan(0).FindPressElem(Title("tyg"), 0)->SetCount(4);
    pane->LoadFromObject();
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    auto header = [&] {
        std::vector<std::string> names = {};
        for (int c = 1; c < pane->Cells().Cols(); ++c)
            names.push_back(pane->Cells().index(0, c).data().toString().toStdString());
        return names;
    };
    auto enabled = [&] {
        std::string s;
        for (QAction* a : {pane->SubParNewAction, pane->SubParCopyAction, pane->SubParDelAction,
                           pane->SubParMoveUpAction, pane->SubParMoveDownAction})
            s += a->isEnabled() ? "1" : "0";
        return s; // new, copy, delete, left, right
    };
    EXPECT_EQ(enabled(), "11000");
    const struct {
        const char* Step;
        std::function<void()> Run;
        std::vector<std::string> Columns;
        int Current;
        const char* Enabled;
    } steps[] = {
        {"new", [&] { pane->SubParNewAction->trigger(); }, {"Plan 1", "Insertions (1)"}, 2, "11110"},
        {"left", [&] { pane->SubParMoveUpAction->trigger(); }, {"Insertions (1)", "Plan 1"}, 1, "11101"},
        {"right", [&] { pane->SubParMoveDownAction->trigger(); }, {"Plan 1", "Insertions (1)"}, 2, "11110"},
        {"copy",
         [&] {
             pane->SubParListGrid->setCurrentIndex(pane->Cells().index(1, 1));
             pane->SubParCopyAction->trigger();
         },
         {"Plan 1", "Insertions (2)", "Insertions (1)"}, 2, "11111"},
        {"delete, no",
         [&] {
             prompt.Answer(QORIdNo, "Delete element \"Insertions (2)\"?");
             pane->SubParDelAction->trigger();
         },
         {"Plan 1", "Insertions (2)", "Insertions (1)"}, 2, "11111"},
        {"delete last, yes",
         [&] {
             pane->SubParListGrid->setCurrentIndex(pane->Cells().index(1, 3));
             prompt.Answer(QORIdYes, "Delete element \"Insertions (1)\"?");
             pane->SubParDelAction->trigger();
         },
         {"Plan 1", "Insertions (2)"}, 2, "11110"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Step);
        step.Run();
        TQORIdleHub::Get().RunIdle();
        EXPECT_EQ(header(), step.Columns);
        EXPECT_EQ(pane->SubParListGrid->currentIndex().column(), step.Current);
        EXPECT_EQ(enabled(), step.Enabled);
        EXPECT_EQ(prompt.Remaining(), 0u);
    }
    // The copy keeps the counts under a GUID of its own.
    EXPECT_NE(Plan(1).GUID, Plan(0).GUID);
    EXPECT_EQ(Count(1, "tyg", 0), 4);

    // The plans read back equal from the analysis' definition text.
    std::string text;
    Inserts->WriteBody(text, 0);
    TQORMsgList messages(100, 100);
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text + "end;", &messages);
    scanner->NextToken();
    TMURParInsertsPress back(Demo().get());
    back.ReadBody(*scanner, Demo().get());
    EXPECT_EQ(DumpMsgs(messages), "");
    ASSERT_EQ(back.SubPars().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto& read = static_cast<TMURSubParInsertsPress&>(*back.SubPars().GetSubPar(i));
        EXPECT_EQ(read.GetName(), Plan(i).GetName());
        EXPECT_EQ(read.GUID, Plan(i).GUID);
        EXPECT_EQ(read.FindPressElem(Title("tyg"), 0)->GetCount(), 4);
    }
}

// A title published on no particular weekday gets one row under its name, whatever days the
// titles parameter chooses.
TEST_F(InsertsPaneTest, ATitleWithoutWeekdaysGetsOnePlainRow)
{
    TMURParList list(Plain().get(), true);
    auto* titles = static_cast<TMURParPressTitles*>(list.AddPar(std::make_unique<TMURParPressTitles>(Plain().get())));
    auto sub = std::make_unique<TMURSubParPressTitles>(Plain().get(), titles);
    sub->Elems().AddNew(std::make_unique<TMURSubElemPressTitle>(PlainTitle("a")));
    sub->Days = Mon | Fri;
    titles->SubPars().AddNew(std::move(sub));
    auto* inserts = static_cast<TMURParInsertsPress*>(list.AddPar(std::make_unique<TMURParInsertsPress>(Plain().get())));
    inserts->SubPars().AddNew(inserts->CreateSubPar(false));
    inserts->ParListChanged();
    TMURParPaneInserts_Pane* pane = MakePane<TMURParPaneInserts_Pane>(*inserts);
    pane->LoadFromObject();
    EXPECT_EQ(ColumnTexts(pane->Cells(), 0), (std::vector<std::string>{"", "Title A"}));
    EXPECT_EQ(pane->Cells().index(1, 1).data().toString(), "0");
    EXPECT_TRUE(pane->Cells().flags(pane->Cells().index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(ColumnTexts(pane->SummaryCells(), 0), (std::vector<std::string>{"Total"}));
    Host.reset();
}

// In the parameter dialog the first Enter stores the typed count and the second accepts the
// dialog, which hands the count to the analysis' parameter.
TEST_F(InsertsPaneTest, EnterAcceptsTheDialogOnceTheCountIsStored)
{
    ClearPaneClasses();
    RegisterPaneClasses();
    ASSERT_EQ(FindPaneClassByKey("tmurparpaneinserts_pane"), &TMURParPaneInserts_Pane::PaneClass());
    AddTitles({"tyg"}, 0);
    Inserts->SubPars().AddNew(Inserts->CreateSubPar(false));
    Inserts->ParListChanged();
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        TQORIdleHub::Get().RunIdle();
        auto* grid = dialog->findChild<TQORGrid*>("SubParListGrid");
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        Type(grid, "9");
        Press(grid, Qt::Key_Return);
        TQORIdleHub::Get().RunIdle();
        ran = true;
        Press(grid, Qt::Key_Return);
    });
    EXPECT_EQ(ExecuteObjectDialog(*Inserts, "", true, true, nullptr), MURResultOK);
    EXPECT_TRUE(ran);
    EXPECT_EQ(Count(0, "tyg", 0), 9);
    ClearPaneClasses();
}

// What the titles dialog does to its working copy reaches the insertions only with the dialog's
// result, whether a definition is loaded (one that fits the simple form, or one that moves the
// dialog to the complex form) or the form is switched after an edit: Cancel keeps the count of
// the title the copy lacks, OK drops its row and adds a row for the new title.
TEST_F(InsertsPaneTest, TheTitlesDialogReachesTheInsertionsOnlyWithItsResult)
{
    ClearPaneClasses();
    RegisterPaneClasses();
    // The titles parameter holding a sub-parameter per title list.
    auto titlesOf = [](std::initializer_list<std::initializer_list<const char*>> lists) {
        auto par = std::make_unique<TMURParPressTitles>(Demo().get());
        for (const auto& ids : lists) {
            auto sub = std::make_unique<TMURSubParPressTitles>(Demo().get(), par.get());
            for (const char* id : ids)
                sub->Elems().AddNew(std::make_unique<TMURSubElemPressTitle>(Title(id)));
            par->SubPars().AddNew(std::move(sub));
        }
        return par;
    };
    enum class TEdit { LoadSimple, LoadComplex, EditAndSwitch };
    const struct {
        TEdit Edit;
        bool Accept;
        int Kept; // the count of the title the copy lacks; -1: its row is gone
        int New;  // the count of the title the copy gained; -1: no row
    } cases[] = {
        {TEdit::LoadSimple, false, 9, -1},    {TEdit::LoadSimple, true, -1, 0},
        {TEdit::LoadComplex, false, 9, -1},   {TEdit::LoadComplex, true, -1, 0},
        {TEdit::EditAndSwitch, false, 9, -1}, {TEdit::EditAndSwitch, true, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.Edit)) + (c.Accept ? " OK" : " Cancel"));
        Titles->SubPars().Clear();
        Titles->SetComplexMode(0);
        Inserts->SubPars().Clear();
        AddTitles({"tyg"}, 0);
        Inserts->SubPars().AddNew(Inserts->CreateSubPar(false));
        Inserts->ParListChanged();
        Plan(0).FindPressElem(Title("tyg"), 0)->SetCount(9);
        TQORScriptedPrompt prompt;
        TQORScopedPrompt installed(prompt);
        if (c.Edit == TEdit::LoadComplex)
            prompt.Answer(QORIdOK, "not in the simple form");
        int countInDialog = 0;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TMURParDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            switch (c.Edit) {
            case TEdit::LoadSimple:
                dialog->ApplyLoadedObject(*titlesOf({{"spt"}}));
                break;
            case TEdit::LoadComplex:
                dialog->ApplyLoadedObject(*titlesOf({{"spt"}, {"spt", "gaz"}}));
                break;
            case TEdit::EditAndSwitch: {
                // As the pane edits: the copy changes, its list is not told.
                TMURSubPar& sub = *static_cast<TMURParMulti&>(dialog->Par()).SubPars().GetSubPar(0);
                sub.ClearElems();
                sub.Elems().AddNew(std::make_unique<TMURSubElemPressTitle>(Title("spt")));
                dialog->SwitchForm();
                break;
            }
            }
            countInDialog = Count(0, "tyg", 0);
            QTest::mouseClick(c.Accept ? dialog->AcceptButton : dialog->CancelButton,
                              Qt::LeftButton);
        });
        ExecuteObjectDialog(*Titles, "", true, true, nullptr);
        EXPECT_EQ(countInDialog, 9) << "the insertions wait for the dialog's result";
        EXPECT_EQ(Count(0, "tyg", 0), c.Kept);
        EXPECT_EQ(Count(0, "spt", 0), c.New);
        EXPECT_EQ(prompt.Remaining(), 0u);
    }
    ClearPaneClasses();
}
