// The report window on the demo report read from its file: selection on opening, deleting,
// moving and copying elements, renaming in the contents, notes and title, zoom, the
// calculation lock, saving and reopening, and printing.
#include "rep_window_fixture.h"

#include "modal_script.h"

#include "reports/gui/copy_move_dialog.h"
#include "shell/report/rep_panes.h"
#include "shell/report/table_model.h"
#include "shell/report/table_pane.h"
#include "shell/report/rep_print_walk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Follows zero-based child positions down from the root: {0, 1} is the second table of the first
// analysis, {0, 0, 0} the chart in its first table. The path must exist, and an empty one gives
// the root.
TMURRepElem* Child(TMURRep& report, std::initializer_list<int> path)
{
    TMURRepElem* elem = &report.Root();
    for (int i : path)
        elem = elem->GetChild(i);
    return elem;
}

// Each case opens a fresh window at a stored selection, acts on it and compares the contents, the
// model and the modified flag. The selected index counts the nodes from the top down, children
// before the next sibling: 0 Analysis 1, 1 its Table 1, 2 Chart 1, 3 Table 2, 4 Analysis 2, 5 its
// Table 1.
TEST_F(RepWindowTest, EdgeCasesOfTheContents)
{
    struct TCase {
        const char* Name;
        int SelectedIndex;
        std::function<void(TMURRepWindow_Form&, TQORScriptedPrompt&)> Act;
        const char* Contents; // after the act, current node marked "*"
        bool Modified;
        const char* Notes;    // the notes memo afterwards
    } cases[] = {
        {"stored index -1 selects the first node", -1, {},
         "Analysis 1*[Table 1[Chart 1],Table 2],Analysis 2[Table 1]", false, ""},
        {"stored index beyond the nodes selects the first", 99, {},
         "Analysis 1*[Table 1[Chart 1],Table 2],Analysis 2[Table 1]", false, ""},
        {"stored index selects its node", 2, {},
         "Analysis 1[Table 1[Chart 1*],Table 2],Analysis 2[Table 1]", false, ""},
        {"the only table takes its analysis along", 5,
         [](TMURRepWindow_Form& w, TQORScriptedPrompt& p) {
             // The answer is queued before the command, because the question is asked while
             // trigger runs. Node 5 is the one table of Analysis 2; with it gone the analysis goes
             // as well, and the selection falls back to Analysis 1.
             p.Answer(QORIdYes, "Delete the element\n\"Table 1\"?");
             w.RepElemDel_Action->trigger();
         },
         "Analysis 1*[Table 1[Chart 1],Table 2]", true, ""},
        {"the last chart leaves its table selected", 2,
         [](TMURRepWindow_Form& w, TQORScriptedPrompt& p) {
             p.Answer(QORIdYes, "Chart 1");
             w.RepElemDel_Action->trigger();
         },
         "Analysis 1[Table 1*,Table 2],Analysis 2[Table 1]", true, ""},
        {"No keeps the element", 2,
         [](TMURRepWindow_Form& w, TQORScriptedPrompt& p) {
             p.Answer(QORIdNo, "Chart 1");
             w.RepElemDel_Action->trigger();
         },
         "Analysis 1[Table 1[Chart 1*],Table 2],Analysis 2[Table 1]", false, ""},
        {"an analysis with all its tables and chart deleted once each", 0,
         [](TMURRepWindow_Form& w, TQORScriptedPrompt& p) {
             TMURRep& r = w.Report();
             // The selection holds a parent together with its descendants. Deleting the analysis
             // takes its tables and chart with it, so they must not be deleted a second time from
             // the list.
             SelectNodes(w, {Child(r, {0}), Child(r, {0, 0}), Child(r, {0, 0, 0}), Child(r, {0, 1})});
             p.Answer(QORIdYes, "Delete all selected elements");
             w.RepElemDel_Action->trigger();
         },
         "Analysis 2*[Table 1]", true, ""},
        {"deleting the last analysis clears the memos and selects nothing", 0,
         [](TMURRepWindow_Form& w, TQORScriptedPrompt& p) {
             // The text goes to the current element, Analysis 1, which is then deleted. The memo
             // must come out empty rather than keep the typed words.
             w.InfoNotes_Memo->setPlainText("typed");
             SelectNodes(w, {Child(w.Report(), {0}), Child(w.Report(), {1})});
             p.Answer(QORIdYes, "Delete all selected elements");
             w.RepElemDel_Action->trigger();
             EXPECT_TRUE(w.InfoComments_Memo->toPlainText().isEmpty());
         },
         "", true, ""},
        {"moving an analysis in front of itself changes nothing", 0,
         [](TMURRepWindow_Form& w, TQORScriptedPrompt&) {
             auto* a = static_cast<TMURRepElemAnalysis*>(Child(w.Report(), {0}));
             // The second argument is the analysis to be placed in front of. Naming the analysis
             // itself must neither reorder anything nor mark the report modified.
             w.MoveAnalysis(*a, a);
         },
         "Analysis 1*[Table 1[Chart 1],Table 2],Analysis 2[Table 1]", false, ""},
        {"moving an analysis to the end", 0,
         [](TMURRepWindow_Form& w, TQORScriptedPrompt&) {
             // With no analysis to be placed in front of, it goes to the end and stays current.
             w.MoveAnalysis(*static_cast<TMURRepElemAnalysis*>(Child(w.Report(), {0})), nullptr);
         },
         "Analysis 2[Table 1],Analysis 1*[Table 1[Chart 1],Table 2]", true, ""},
        {"a new analysis appended goes last", 0,
         [](TMURRepWindow_Form& w, TQORScriptedPrompt&) {
             auto added = std::make_unique<TMURRepElemAnalysis>(&w.Report().Root(), w.Report().Survey());
             added->Number = 3;
             // The pointer is taken before the move, because the unique_ptr is empty afterwards.
             // It names the element to select once it is inserted; no parent and position -1 put
             // it last at the top level.
             TMURRepElem* elem = added.get();
             w.InsertElement(nullptr, std::move(added), -1, elem);
         },
         "Analysis 1[Table 1[Chart 1],Table 2],Analysis 2[Table 1],Analysis 3*", true, ""},
        {"moving a table down", 1,
         [](TMURRepWindow_Form& w, TQORScriptedPrompt&) {
             // Table 1 is the first of its siblings, so it can go down but not up. Its chart
             // travels with it.
             ASSERT_TRUE(w.RepElem_MoveDown_Action->isEnabled());
             EXPECT_FALSE(w.RepElem_MoveUp_Action->isEnabled());
             w.RepElem_MoveDown_Action->trigger();
         },
         "Analysis 1[Table 2,Table 1*[Chart 1]],Analysis 2[Table 1]", true, ""},
        {"next and previous walk the nodes", 4,
         [](TMURRepWindow_Form& w, TQORScriptedPrompt&) {
             // From node 4 the first step reaches node 5, the second has nowhere to go and stays,
             // and the step back returns to node 4. Walking changes the selection alone and leaves
             // the report unmodified.
             w.RepElemNextAction->trigger();
             w.RepElemNextAction->trigger(); // nothing after the last
             w.RepElemPrevAction->trigger();
         },
         "Analysis 1[Table 1[Chart 1],Table 2],Analysis 2*[Table 1]", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The index and the notes are set before the report is written, so they reach the window
        // by way of the file.
        auto* w = Open(DemoReport([&](TMURRep& r) {
            r.SelectedIndex = c.SelectedIndex;
            static_cast<TMURRepElem*>(r.Root().GetChild(0))->Notes = "first notes";
        }));
        if (c.Act)
            c.Act(*w, Prompt);
        EXPECT_EQ(Contents(*w), c.Contents);
        // Contents marks the current node and Model does not. With the star removed both texts
        // must be equal, which shows that the tree widget and the elements were changed alike.
        std::string model = Contents(*w);
        model.erase(std::remove(model.begin(), model.end(), '*'), model.end());
        EXPECT_EQ(Model(w->Report().Root()), model);
        EXPECT_EQ(w->GetModified(), c.Modified);
        // The expected notes are compared where no element is current, as after deleting the last
        // analysis. The stored index must then be -1.
        if (!w->GetCurrentElement()) {
            EXPECT_EQ(w->InfoNotes_Memo->toPlainText().toStdString(), c.Notes);
            EXPECT_EQ(w->Report().SelectedIndex, -1);
        }
        // An answer still waiting would mean that an expected question was not asked.
        EXPECT_EQ(Prompt.Remaining(), 0u);
        delete w;
    }
}

TEST_F(RepWindowTest, SelectingShowsThePaneCommentsAndNotes)
{
    auto* w = Open(DemoReport([](TMURRep& r) {
        r.SelectedIndex = 0;
        r.Root().GetChild(0)->Notes = "first notes";
    }));
    EXPECT_EQ(w->InfoNotes_Memo->toPlainText(), "first notes");
    // The path {0, 1} leads to Table 2, which is node 3 in the count from the top; the stored
    // index is checked against that below.
    TMURRepElem* table = Child(w->Report(), {0, 1});
    w->SelectElement(table);
    auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table->Pane);
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_GT(pane->GridPane->Model().rowCount(), 1);
    // The analysis was current when the window opened, so it already has a pane. That pane must be
    // hidden once the table's pane is shown.
    EXPECT_FALSE(dynamic_cast<QWidget*>(Child(w->Report(), {0})->Pane)->isVisible());
    // The comments have CR LF line ends, while QPlainTextEdit gives back a line feed alone, so the
    // expected text is converted before comparing.
    EXPECT_EQ(w->InfoComments_Memo->toPlainText(),
              QString::fromStdString(table->GetAllComments(0)).replace("\r\n", "\n"));
    EXPECT_FALSE(w->InfoComments_Memo->toPlainText().isEmpty());
    EXPECT_EQ(w->Report().SelectedIndex, 3);
    // Typing notes stores them on the current element.
    w->InfoNotes_Memo->setPlainText("table notes");
    EXPECT_EQ(table->Notes, "table notes");
    EXPECT_TRUE(w->GetModified());
    // The command clears the notes of the whole report, not just those of the current table: the
    // notes of the analysis must be gone too.
    Prompt.Answer(QORIdYes, "Delete all notes");
    w->EditNotesDelAllAction->trigger();
    EXPECT_EQ(table->Notes, "");
    EXPECT_EQ(Child(w->Report(), {0})->Notes, "");
}

// The memo separates lines by a line feed alone; the notes keep their CR LF line ends, so that
// a report shown and saved again writes its notes as it read them.
TEST_F(RepWindowTest, NotesKeepTheirLineEndsThroughTheMemo)
{
    const std::string file = Folder.File("notes.wrp");
    // The report is read from a demo file of its own, while the window gets notes.wrp as its name,
    // so the bytes examined below can come only from this window's Save.
    auto* w = Open(DemoReport([](TMURRep& r) {
                       r.SelectedIndex = 0;
                       r.Root().GetChild(0)->Notes = "two\r\nlines";
                   }),
                   file);
    TMURRepElem* analysis = Child(w->Report(), {0});
    TMURRepElem* table = Child(w->Report(), {0, 1});
    // Going to the table and back fills the memo with other text and then with the analysis notes
    // again. Loading text must not count as typing, or the notes would be stored back with the
    // memo's plain line feeds.
    w->SelectElement(table);
    w->SelectElement(analysis); // its notes loaded into the memo again
    EXPECT_EQ(analysis->Notes, "two\r\nlines");
    w->SelectElement(table);
    // Typed lines come from the memo with a line feed alone and must be stored with CR LF.
    w->InfoNotes_Memo->setPlainText("typed\nin three\nlines");
    EXPECT_EQ(table->Notes, "typed\r\nin three\r\nlines");
    ASSERT_TRUE(w->Save());
    // Binary mode keeps the stream from translating line ends, so the CR LF pairs are compared as
    // they stand in the file.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* notes :
         {"notes = <<two\r\nlines>>;\r\n", "notes = <<typed\r\nin three\r\nlines>>;\r\n"})
        EXPECT_NE(bytes.find(notes), std::string::npos) << notes;
}

// The warning page gives the survey's own demonstration warning, in either language.
TEST_F(RepWindowTest, TheWarningPageGivesTheSurveysDemonstrationWarning)
{
    auto* w = Open(DemoReport());
    const struct {
        const char* Lang;
        const char* Text;
    } cases[] = {
        {"plk", "To jest wersja demonstracyjna badania.\nWyniki oparte są na niereprezentatywnych "
                "danych i nie powinny podlegać statystycznej interpretacji."},
        {"enu", "This is a demonstration version of the survey.\nResults are based on "
                "non-representative data and should not be subject to statistical analysis."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lang);
        // Lasts for one turn of the loop. The window does not follow the language by itself here;
        // LanguageChanged makes it fetch its texts again.
        ScopedLanguage language{c.Lang};
        w->LanguageChanged();
        EXPECT_EQ(w->Demo_Label->text().toStdString(), c.Text);
    }
}

// The main window stops painting while a pane is switched; the table's grid must paint again
// once the main window does.
TEST_F(RepWindowTest, ATableShownWhilePaintingIsOffPaintsAfterwards)
{
    auto* w = Open(DemoReport([](TMURRep& r) { r.SelectedIndex = 0; }));
    TMURRepElem* table = Child(w->Report(), {0, 1});
    // Painting is switched off on the window, which in Qt reaches its children as well. The table
    // is selected in that state, so its pane comes up while updates are off.
    w->setUpdatesEnabled(false);
    w->SelectElement(table);
    w->setUpdatesEnabled(true);
    auto* pane = dynamic_cast<TMURRepPaneTable_Frame*>(table->Pane);
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->isVisible());
    // Each widget inside the pane is checked, not just the pane: a single one left with updates
    // off would stay blank although it is visible.
    for (QWidget* widget : pane->findChildren<QWidget*>())
        EXPECT_TRUE(widget->updatesEnabled()) << widget->metaObject()->className() << " "
                                              << widget->objectName().toStdString();
}

// The cases run in sequence on one window and build on each other: the second leaves the caption
// "Spring", which the third must keep, and the modified flag set by the second is still set in the
// third.
TEST_F(RepWindowTest, RenamingByKeys)
{
    auto* w = Open(DemoReport([](TMURRep& r) { r.SelectedIndex = 0; }));
    w->activateWindow();
    w->TOC_TreeView->setFocus();
    auto rename = [&](const QString& text, int endKey) {
        QTest::keyClick(w->TOC_TreeView, Qt::Key_F2);
        QLineEdit* edit = nullptr;
        // The editor is a line edit that the tree creates for the time of the edit, so it is
        // looked up after F2; the visible one is the one in use.
        for (auto* e : w->TOC_TreeView->findChildren<QLineEdit*>())
            if (e->isVisible())
                edit = e;
        EXPECT_TRUE(edit);
        if (!edit)
            return;
        // The old caption is removed by a key of its own, because typing an empty text would press
        // no key and leave the caption as it was.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, static_cast<Qt::Key>(endKey));
        QApplication::processEvents();
        // Qt removes a finished editor by a deferred delete, which processEvents does not carry
        // out. Sending these events here keeps the old editor from being found at the next rename.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const struct {
        QString Typed;
        int EndKey;
        const char* Caption;
        bool Modified;
    } cases[] = {
        {"Spring", Qt::Key_Escape, "Analysis 1", false}, // Esc cancels
        {"Spring", Qt::Key_Return, "Spring", true},
        {"", Qt::Key_Return, "Spring", true}, // an emptied caption keeps the old one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        rename(c.Typed, c.EndKey);
        EXPECT_EQ(w->TOC_TreeView->currentItem()->text(0).toStdString(), c.Caption);
        EXPECT_EQ(Child(w->Report(), {0})->GetCaption(), c.Caption);
        EXPECT_EQ(w->GetModified(), c.Modified);
    }
    EXPECT_TRUE(w->RepElemDel_Action->isEnabled());
    // Delete asks only while the contents have the focus.
    w->Title_Edit->setFocus();
    // In the title field the key belongs to the text, so no question may appear.
    QTest::keyClick(w->Title_Edit, Qt::Key_Delete);
    EXPECT_TRUE(Prompt.Shown().empty());
    w->TOC_TreeView->setFocus();
    // Now the same key must ask about the current element under its new caption. The answer No
    // leaves both analyses in place.
    Prompt.Answer(QORIdNo, "Delete the element\n\"Spring\"?");
    QTest::keyClick(w->TOC_TreeView, Qt::Key_Delete);
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_EQ(w->TOC_TreeView->topLevelItemCount(), 2);
}

TEST_F(RepWindowTest, TitlePlaceholderIsNeverStored)
{
    auto* w = Open(DemoReport());
    EXPECT_TRUE(w->Title_Edit->text().isEmpty());
    EXPECT_EQ(w->Title_Edit->placeholderText(), "Report title - click to change");
    {
        // Polish applies to this block alone. After it LanguageChanged is called once more, so the
        // window shows English texts again; neither switch may touch the title or the modified
        // flag.
        ScopedLanguage polish{"plk"};
        w->LanguageChanged();
        EXPECT_EQ(w->Title_Edit->placeholderText().toStdString(), "Tytuł raportu - kliknij aby zmienić");
    }
    w->LanguageChanged();
    EXPECT_FALSE(w->GetModified());
    EXPECT_EQ(w->Report().Title, "");
    // Setting the text from code is enough to store the title: no key press and no change of focus
    // is needed.
    w->Title_Edit->setText("Spring wave");
    EXPECT_EQ(w->Report().Title, "Spring wave");
    EXPECT_TRUE(w->GetModified());

    // A title pasted from two lines is kept on one, so that the report file reads it back.
    w->Title_Edit->setText("Spring\nwave");
    EXPECT_EQ(w->Report().Title, "Spring wave");
    const std::string file = Folder.File("title.wrp");
    // Written by the report itself and not by the window's Save, so the window still counts as
    // modified until the flag is cleared at the end.
    w->Report().SaveToFile(file);
    TMURRep read(&DemoReportSurvey());
    TQORMsgList messages(100, 100);
    read.LoadFromFile(file, messages);
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(read.Title, "Spring wave");
    w->SetModified(false);
}

TEST_F(RepWindowTest, SaveCloseReopenKeepsTheWindowState)
{
    const std::string file = Folder.File("kept.wrp");
    // Node 3 is Table 2, so the notes typed below are stored on the element at {0, 1}.
    auto* w = Open(DemoReport([](TMURRep& r) { r.SelectedIndex = 3; }), file);
    w->Title_Edit->setText("Spring wave");
    w->InfoNotes_Memo->setPlainText("notes of table 2");
    w->TOCAnalysis_Splitter->setSizes({180, 700});
    // QSplitter sends splitterMoved when the user drags a handle but not on setSizes, so the
    // signal is sent by hand for the window to take over the new sizes.
    emit w->TOCAnalysis_Splitter->splitterMoved(180, 1);
    w->AnalysisInfo_Splitter->setSizes({400, 150});
    emit w->AnalysisInfo_Splitter->splitterMoved(400, 1);
    // The stored sizes are read back instead of expecting 180 and 150, because a splitter fits the
    // requested sizes to the room it has.
    const int toc = w->Report().TocSplitter, info = w->Report().AnalysisSplitter;
    EXPECT_GT(toc, 100);
    EXPECT_GT(info, 100);
    // The report is saved while zoomed, with the contents panel hidden. The splitter sizes stored
    // before must survive that and not be replaced by those of hidden panels.
    w->ToggleZoom();
    EXPECT_FALSE(w->TOC_Panel->isVisible());
    w->RepCalcLockAction->trigger();
    ASSERT_TRUE(w->Save());
    EXPECT_FALSE(w->GetModified());
    // No kept.wrp existed before the first save, so there was nothing to turn into a backup.
    EXPECT_FALSE(std::filesystem::exists(Folder.File("kept.~wrp")));
    ASSERT_TRUE(w->Save()); // the second save keeps the first file as the backup
    delete w;

    // Loaded by a new report object after the first window is gone, so whatever the second window
    // shows was in the file.
    auto report = std::make_unique<TMURRep>(&DemoReportSurvey());
    TQORMsgList messages(100, 100);
    report->LoadFromFile(file, messages);
    auto* again = Open(std::move(report), file);
    EXPECT_EQ(again->Title_Edit->text(), "Spring wave");
    EXPECT_EQ(again->GetCurrentElement(), Child(again->Report(), {0, 1}));
    EXPECT_EQ(again->InfoNotes_Memo->toPlainText(), "notes of table 2");
    EXPECT_TRUE(again->Report().Zoomed);
    EXPECT_FALSE(again->TOC_Panel->isVisible());
    EXPECT_TRUE(again->RepCalcLockAction->isChecked());
    EXPECT_EQ(again->Report().TocSplitter, toc);
    EXPECT_EQ(again->Report().AnalysisSplitter, info);
    // Un-zooming puts the splitters back beside their panels, at their stored sizes.
    again->ToggleZoom();
    QApplication::processEvents();
    EXPECT_TRUE(again->TOC_Panel->isVisible());
    EXPECT_TRUE(again->Info_Panel->isVisible());
    // The two stored numbers belong to different sides: the contents splitter keeps the size of
    // its first part, the information splitter that of its second. The events processed above let
    // the layout settle before the sizes are read.
    EXPECT_EQ(again->TOCAnalysis_Splitter->sizes().value(0), toc);
    EXPECT_EQ(again->AnalysisInfo_Splitter->sizes().value(1), info);
    EXPECT_TRUE(std::filesystem::exists(Folder.File("kept.~wrp")));
}

// What marks the report modified: its title, notes and zoom; a splitter moved is only kept
// for the next save.
TEST_F(RepWindowTest, WhichWindowChangesMarkTheReportModified)
{
    const struct {
        const char* Name;
        std::function<void(TMURRepWindow_Form&)> Change;
        bool Modified;
    } cases[] = {
        {"contents splitter",
         [](TMURRepWindow_Form& w) {
             w.TOCAnalysis_Splitter->setSizes({180, 700});
             emit w.TOCAnalysis_Splitter->splitterMoved(180, 1);
         },
         false},
        {"information splitter",
         [](TMURRepWindow_Form& w) {
             w.AnalysisInfo_Splitter->setSizes({400, 150});
             emit w.AnalysisInfo_Splitter->splitterMoved(400, 1);
         },
         false},
        {"zoom", [](TMURRepWindow_Form& w) { w.ToggleZoom(); }, true},
        {"title", [](TMURRepWindow_Form& w) { w.Title_Edit->setText("Spring wave"); }, true},
        {"notes", [](TMURRepWindow_Form& w) { w.InfoNotes_Memo->setPlainText("typed"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each change gets a window of its own, since a flag set by one change would hide the
        // result of the next.
        auto* w = Open(DemoReport());
        c.Change(*w);
        EXPECT_EQ(w->GetModified(), c.Modified);
        delete w;
    }
}

// The contents toolbar shows its commands as images: an action without one would show its
// whole text, and the narrow panel would push most commands out of sight.
TEST_F(RepWindowTest, TheContentsToolbarShowsItsCommandsAsImages)
{
    auto* w = Open(DemoReport());
    int buttons = 0;
    for (QAction* action : w->TOC_ToolBar->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        ++buttons;
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    }
    // Separators are not counted. The fixed number also catches an empty toolbar, which would pass
    // the loop above without a single check.
    EXPECT_EQ(buttons, 6);
}

// Follows one table from locked to calculated: opening under the lock leaves it uncalculated and
// the calculate command disabled, releasing the lock enables the command, and running the command
// calculates the table.
TEST_F(RepWindowTest, CalcLockKeepsTablesUncalculated)
{
    auto report = DemoReport();
    // Set after the report was read, so the window opens on a locked report with one analysis
    // marked for recalculation.
    report->CalcLocked = true;
    static_cast<TMURRepElemAnalysis*>(report->Root().GetChild(1))->NeedsRecalc = true;
    auto* w = Open(std::move(report));
    auto* table = static_cast<TMURRepElemTable*>(Child(w->Report(), {1, 0}));
    EXPECT_FALSE(table->Calculated);
    EXPECT_TRUE(w->findChild<QToolButton*>("CalcLock_ToolButton")->isChecked());
    // The enabled state of the commands is brought up to date by this call, so it is made after
    // each change of state and before the command is checked.
    w->UpdateChildActions();
    EXPECT_FALSE(w->RepCalcAction->isEnabled());
    w->RepCalcLockAction->trigger();
    w->UpdateChildActions();
    ASSERT_TRUE(w->RepCalcAction->isEnabled());
    w->RepCalcAction->trigger();
    EXPECT_TRUE(table->Calculated);
    // The test did not select the table; calculating is expected to make it current. With nothing
    // left to calculate, the command must be disabled again.
    EXPECT_EQ(w->GetCurrentElement(), table);
    EXPECT_FALSE(w->RepCalcAction->isEnabled());
}

TEST_F(RepWindowTest, CopiesAndMovesOfElements)
{
    // Node 2 is the chart. A copy keeps the caption of its source, so the texts below tell the two
    // apart by position and by the star: the copy stands behind and is current.
    auto* w = Open(DemoReport([](TMURRep& r) { r.SelectedIndex = 2; }));
    w->RepElemCopy_Action->trigger(); // the chart is duplicated under its table
    EXPECT_EQ(Contents(*w), "Analysis 1[Table 1[Chart 1,Chart 1*],Table 2],Analysis 2[Table 1]");
    w->SelectElement(Child(w->Report(), {1, 0}));
    w->RepElemCopy_Action->trigger(); // a table under its analysis
    EXPECT_EQ(Contents(*w), "Analysis 1[Table 1[Chart 1,Chart 1],Table 2],Analysis 2[Table 1,Table 1*]");
    EXPECT_EQ(Model(w->Report().Root()), "Analysis 1[Table 1[Chart 1,Chart 1],Table 2],Analysis 2[Table 1,Table 1]");

    // An analysis copied or moved into a second window: the target must ask before closing.
    const struct {
        // Source and Target are the contents expected in the two windows afterwards. Copying
        // leaves the source as it was; moving takes Analysis 1 out of it and makes Analysis 2
        // current there.
        const char* Name;
        bool Copy;
        const char* Source;
        const char* Target;
    } cases[] = {
        {"copy", true, "Analysis 1*[Table 1[Chart 1],Table 2],Analysis 2[Table 1]",
         "Analysis 1*[Table 1[Chart 1],Table 2],Analysis 2[Table 1]"},
        {"move", false, "Analysis 2*[Table 1]", "Analysis 1*[Table 1[Chart 1],Table 2],Analysis 2[Table 1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* source = Open(DemoReport([](TMURRep& r) { r.SelectedIndex = 0; }));
        auto target = std::make_unique<TMURRep>(&DemoReportSurvey());
        // The target begins with Analysis 2 alone. Choosing row 0 in the dialog places the
        // incoming Analysis 1 in front of it.
        AddTestAnalysis(*target, 2, 1, false);
        auto* second = Open(std::move(target), Folder.File(std::string("second_") + c.Name + ".wrp"));
        // The function given here takes the place of running the dialog: it fills in the controls
        // and returns true for acceptance. It refers to variables of this loop, so the previous
        // runner is put back right after the command.
        auto previous = TMURRepWindow_Form::SetCopyMoveDialogRunner([&](TMURCopyMoveDialog_Form& dialog) {
            // Several report windows are open at this point, so the target is found by the part of
            // its file name that is unique to the case.
            dialog.Report_ComboBox->setCurrentIndex(dialog.Report_ComboBox->findText(QString("second_") + c.Name, Qt::MatchContains));
            dialog.Analysis_ListBox->setCurrentRow(0);
            dialog.Copy_CheckBox->setChecked(c.Copy);
            return true;
        });
        source->RepElemCopy_Action->trigger();
        TMURRepWindow_Form::SetCopyMoveDialogRunner(previous);
        EXPECT_EQ(Contents(*source), c.Source);
        EXPECT_EQ(Contents(*second), c.Target);
        // A move changes the source report, a copy does not. The target is changed in both cases.
        EXPECT_EQ(source->GetModified(), !c.Copy);
        ASSERT_TRUE(second->GetModified());
        // Cancel must keep the target open, so CloseWindow returns false and the window can still
        // be used below.
        Prompt.Answer(QORIdCancel, "second_");
        EXPECT_FALSE(second->CloseWindow());
        EXPECT_EQ(Prompt.Remaining(), 0u);
        second->SetModified(false);
        source->SetModified(false);
    }
}

TEST_F(RepWindowTest, PrintingWalksTheElementsInTreeOrder)
{
    auto* w = Open(DemoReport([](TMURRep& r) { r.Title = ""; }));
    // Collects the texts printed in the font of the headings and joins them with a bar; the other
    // texts on the pages are left out.
    auto titles = [](const TRecordingPrintEngine& engine) {
        std::string s;
        for (const auto& t : engine.Texts)
            if (t.Font == "Arial 12 bold")
                s += (s.empty() ? "" : "|") + t.Text;
        return s;
    };
    const struct {
        const char* Name;
        // Paths of the selected elements, empty for the whole report. The last case names Analysis
        // 2 before a table of Analysis 1 and still expects tree order. It also shows that a
        // selected analysis prints without its tables.
        std::vector<std::vector<int>> Selection;
        const char* Titles;
    } cases[] = {
        {"plain", {}, "Analysis 1|Analysis 1 - Table 1|Analysis 1 - Chart 1|Analysis 1 - Table 2|"
                      "Analysis 2|Analysis 2 - Table 1"},
        {"one table", {{0, 1}}, "Analysis 1 - Table 2"},
        {"a table and an analysis", {{1}, {0, 0}}, "Analysis 1 - Table 1|Analysis 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TMURRepElem*> selection;
        for (const auto& path : c.Selection) {
            TMURRepElem* e = &w->Report().Root();
            for (int i : path)
                e = e->GetChild(i);
            selection.push_back(e);
        }
        TRecordingPrintEngine engine(2000, 3000, {50, 50, 50, 50});
        const int pages = MURPrintReportPages(w->Report(), engine, selection);
        // The engine's page number after printing must agree with the number of pages returned.
        EXPECT_EQ(engine.Page, pages);
        std::string printed = titles(engine);
        // Continued pages repeat their titles; keep each title once, in order.
        std::string once;
        std::string last;
        std::size_t from = 0;
        // Splits the text at the bars and drops a title equal to the one just before it: "A|A|B"
        // gives A, skips the second A and adds B, so the result is "A|B". Equal titles further
        // apart are both kept. If nothing was printed, the single turn finds an empty title, equal
        // to the initial last one, and the result stays empty.
        while (from <= printed.size()) {
            std::size_t bar = printed.find('|', from);
            std::string t = printed.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
            if (t != last)
                once += (once.empty() ? "" : "|") + t;
            last = t;
            if (bar == std::string::npos)
                break;
            from = bar + 1;
        }
        EXPECT_EQ(once, c.Titles);
    }
}

TEST_F(RepWindowTest, AReportWithoutElementsPrintsNoPage)
{
    TRecordingPrintEngine engine(2000, 3000, {50, 50, 50, 50});
    TMURRep empty(&DemoReportSurvey());
    // No page is reported, although the engine's own counter stands at 1 from the start.
    EXPECT_EQ(MURPrintReportPages(empty, engine, {}), 0);
    EXPECT_TRUE(engine.Texts.empty());
    EXPECT_EQ(engine.Page, 1);

    auto* w = Open(std::make_unique<TMURRep>(&DemoReportSurvey()));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = Folder.File("empty.pdf");
    printer.setOutputFileName(QString::fromStdString(pdf));
    Prompt.Answer(QORIdOK, "Nothing to print.");
    // The printer is handed in directly, so no options dialog is involved; false asks for the
    // whole report. The missing PDF afterwards shows that nothing was begun on the printer.
    EXPECT_FALSE(w->PrintToPrinter(printer, false));
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The print commands of a report without elements say that there is nothing to print and open
// no dialog: no preview without a page ("1 / 0"), no print options asked for nothing.
TEST_F(RepWindowTest, ThePrintCommandsOfAnEmptyReportOpenNoDialog)
{
    auto* w = Open(std::make_unique<TMURRep>(&DemoReportSurvey()));
    for (QAction* action : {w->FilePrintPreviewAction, w->FilePrintPreviewSelAction,
                            w->FilePrintAction, w->FilePrintSelAction}) {
        SCOPED_TRACE(action->objectName().toStdString());
        Prompt.Answer(QORIdOK, "Nothing to print.");
        // The script has no steps, as no dialog is expected. It is created before the command so
        // that it is in place while the command runs.
        TModalScript noDialog({});
        action->trigger();
        EXPECT_EQ(Prompt.Remaining(), 0u);
    }
}

TEST_F(RepWindowTest, PrintingToAPdfPrinterHasPages)
{
    auto* w = Open(DemoReport());
    // The whole report must come first, because its file size is the measure for the second case:
    // the PDF of the selected table alone has to be smaller.
    const struct {
        const char* Name;
        bool Selected;
    } cases[] = {{"all", false}, {"selected table", true}};
    std::uintmax_t allSize = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        w->SelectElement(Child(w->Report(), {0, 1}));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        const std::string pdf = Folder.File(std::string(c.Name) + ".pdf");
        printer.setOutputFileName(QString::fromStdString(pdf));
        EXPECT_TRUE(w->PrintToPrinter(printer, c.Selected));
        ASSERT_TRUE(std::filesystem::exists(pdf));
        const auto size = std::filesystem::file_size(pdf);
        EXPECT_GT(size, 500u);
        if (!c.Selected)
            allSize = size;
        else
            EXPECT_LT(size, allSize);
    }
}

// The preview of the whole report and of the selected table, as the commands open it: the
// window and the print job carry the report's titles, and the selected table alone has fewer
// pages than the report with its six elements. The print command's dialog is titled too.
TEST_F(RepWindowTest, ThePreviewShowsTheReportOrOnlyTheSelection)
{
    auto* w = Open(DemoReport());
    w->SelectElement(Child(w->Report(), {0, 1}));
    int allPages = 0;
    // The whole report is previewed first. A page count of zero in allPages marks that first
    // round, and the second round is compared with the number stored then.
    for (const char* name : {"FilePrintPreviewAction", "FilePrintPreviewSelAction"}) {
        SCOPED_TRACE(name);
        std::string title;
        std::string docName;
        // Starts at -1, so a preview without its page widget fails the checks below instead of
        // passing as a count.
        int pages = -1;
        // The steps are set up before the command, because trigger does not return until the modal
        // dialog is closed. The step reads what it needs while the dialog exists and then rejects
        // it.
        TModalScript script({[&](QWidget* dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
            ASSERT_NE(preview, nullptr);
            title = preview->windowTitle().toStdString();
            docName = preview->printer()->docName().toStdString();
            if (auto* widget = preview->findChild<QPrintPreviewWidget*>())
                pages = widget->pageCount();
            preview->reject();
        }});
        w->findChild<QAction*>(name)->trigger();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(title, "Report Preview");
        EXPECT_EQ(docName, "ReportPrinter Report");
        if (allPages == 0) {
            // The report has two analyses, three tables and one chart, and each of these six is
            // expected to take at least one page.
            EXPECT_GE(pages, 6);
            allPages = pages;
        } else {
            EXPECT_GE(pages, 1);
            EXPECT_LT(pages, allPages);
        }
    }

    std::string optionsTitle;
    TModalScript script({[&](QWidget* dialog) {
        optionsTitle = dialog->windowTitle().toStdString();
        if (auto* options = qobject_cast<QDialog*>(dialog))
            options->reject();
    }});
    w->FilePrintAction->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(optionsTitle, "Output Options");
}

} // namespace

// A save that fails names the file in its box, with the failure in the user's language, and
// leaves the window modified.
TEST_F(RepWindowTest, AFailedSaveNamesTheFile)
{
    // The folder named in the path is not created, so the file cannot be written there.
    const std::string file = Folder.File("missing-folder/report.wrp");
    auto* w = Open(DemoReport([](TMURRep&) {}), file);
    Prompt.Answer(QORIdOK, "Error saving file:");
    EXPECT_FALSE(w->Save());
    // Open cleared the flag and the test changed nothing, so the flag found here was set by the
    // failed save.
    EXPECT_TRUE(w->GetModified());
    ASSERT_EQ(Prompt.Shown().size(), 1u);
    const std::string& text = Prompt.Shown().back().Text;
    EXPECT_NE(text.find("\"" + file + "\""), std::string::npos) << text;
    // The message must be in one language: no language tag may be left in the text shown.
    EXPECT_EQ(text.find("<ENU>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<PLK>"), std::string::npos) << text;
}

// Closing the window while a caption is still being typed takes the caption first and so asks
// whether to save it; Cancel keeps the window open with the new caption.
TEST_F(RepWindowTest, ClosingWhileACaptionIsTypedAsksToSaveIt)
{
    auto* w = Open(DemoReport(), Folder.File("edit.wrp"));
    w->show();
    w->TOC_TreeView->setFocus();
    // Opens the editor on the current node, Analysis 1, without a key press. Its text is then
    // replaced while the editor stays open, so the new caption is not yet stored when the window
    // is closed.
    w->TOC_TreeView->editItem(w->TOC_TreeView->currentItem());
    QApplication::processEvents();
    auto* edit = w->TOC_TreeView->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText("Renamed");
    Prompt.Answer(QORIdCancel, "Changes in file not saved");
    // The answer queued above must be used up here. If the caption were taken after the check for
    // changes, the report would count as unmodified and no question would come.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_TRUE(w->GetModified());
    EXPECT_EQ(w->Report().Root().GetChild(0)->GetCaption(), "Renamed");
    EXPECT_EQ(w->TOC_TreeView->currentItem()->text(0), "Renamed");
}

// Tab from the contents goes into the element's pane before the comments and notes below it,
// whichever element is shown and in whatever order the panes were made: the information panel
// stays last.
TEST_F(RepWindowTest, TabGoesFromTheContentsIntoThePaneThenToTheInformation)
{
    auto* w = Open(DemoReport([](TMURRep& r) { r.SelectedIndex = 0; }));
    w->show();
    QApplication::processEvents();
    // The parts of the window that Tab reaches from the contents on, in order, each once.
    auto tabOrder = [w](QWidget* pane) {
        // Walks Qt's focus chain, which is a ring, from the contents until it comes back to them.
        // Neighbouring controls of one area give one entry, but an area entered a second time is
        // listed again, so a pane split by the information panel would fail the comparison.
        std::vector<std::string> areas = {"contents"};
        for (QWidget* next = w->TOC_TreeView->nextInFocusChain(); next != w->TOC_TreeView;
             next = next->nextInFocusChain()) {
            // As Tab itself: a control that hands its focus to another is passed over.
            if (!(next->focusPolicy() & Qt::TabFocus) || next->focusProxy() || !next->isVisible() ||
                !next->isEnabled())
                continue;
            // Sorts a control by the part of the window it lies in. Controls that belong to none
            // of the named parts give an empty text and are left out.
            const std::string area = pane->isAncestorOf(next)            ? "pane"
                                     : w->Info_Panel->isAncestorOf(next) ? "information"
                                     : next == w->Title_Edit             ? "title"
                                                                         : "";
            if (!area.empty() && areas.back() != area)
                areas.push_back(area);
        }
        return areas;
    };
    // The first four elements each bring up a pane for the first time. The last two return to
    // elements whose panes already exist, in an order other than that in which they were made.
    TMURRepElem* const shown[] = {Child(w->Report(), {0}),       Child(w->Report(), {0, 1}),
                                  Child(w->Report(), {0, 0, 0}), Child(w->Report(), {1}),
                                  Child(w->Report(), {0, 1}),    Child(w->Report(), {0})};
    for (TMURRepElem* elem : shown) {
        SCOPED_TRACE(elem->GetCaption());
        w->SelectElement(elem);
        QApplication::processEvents();
        auto* pane = dynamic_cast<QWidget*>(elem->Pane);
        ASSERT_TRUE(pane);
        EXPECT_EQ(tabOrder(pane),
                  (std::vector<std::string>{"contents", "pane", "information", "title"}));
    }
}

// Notes belong to an element: with none shown (a report without analyses, or its last analysis
// just deleted) the notes page is not offered, so that nothing can be typed there only to be
// dropped unsaved. The next element shown offers it again, with that element's notes.
TEST_F(RepWindowTest, NotesCannotBeTypedWhereNoElementKeepsThem)
{
    const struct {
        const char* Name;
        bool DeleteAll; // else the report has no analyses to begin with
    } cases[] = {
        {"a report without analyses", false},
        {"its last analysis deleted", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMURRepWindow_Form* w = nullptr;
        if (c.DeleteAll) {
            // The notes are put on Analysis 2. After Analysis 1 is deleted it becomes current and
            // the memo shows them; it is then the first child itself, which is why the second
            // deletion uses the same path.
            w = Open(DemoReport([](TMURRep& r) { r.Root().GetChild(1)->Notes = "kept"; }));
            // The notes page is in front when the last element goes, so hiding it has to work for
            // the page being shown as well.
            w->Info_PageControl->setCurrentWidget(w->InfoNotes_TabSheet);
            w->DeleteElement(Child(w->Report(), {0}));
            EXPECT_EQ(w->InfoNotes_Memo->toPlainText(), "kept");
            w->DeleteElement(Child(w->Report(), {0}));
        } else {
            w = Open(std::make_unique<TMURRep>(&DemoReportSurvey()));
        }
        w->show();
        QApplication::processEvents();
        ASSERT_EQ(w->GetCurrentElement(), nullptr);
        // The index stays valid for the later check, because hiding a tab in Qt does not remove
        // the page or shift the others.
        const int notesPage = w->Info_PageControl->indexOf(w->InfoNotes_TabSheet);
        EXPECT_FALSE(w->Info_PageControl->isTabVisible(notesPage));
        EXPECT_FALSE(w->InfoNotes_Memo->isVisible());

        auto added = std::make_unique<TMURRepElemAnalysis>(&w->Report().Root(), w->Report().Survey());
        added->Notes = "of the new one";
        TMURRepElem* elem = added.get();
        // The new analysis is inserted at the top level and made current, which must bring back
        // the page and load the element's notes.
        w->InsertElement(nullptr, std::move(added), -1, elem);
        EXPECT_TRUE(w->Info_PageControl->isTabVisible(notesPage));
        EXPECT_EQ(w->InfoNotes_Memo->toPlainText(), "of the new one");
        w->SetModified(false);
        delete w;
    }
}

// A caption still being typed when its element is moved by the contents' toolbar (whose buttons
// take no focus, so the edit stays open) goes with the element: the move takes it first, as
// leaving the edit would, instead of dropping it with the node being moved.
TEST_F(RepWindowTest, MovingAnElementWhileItsCaptionIsTypedKeepsTheCaption)
{
    const struct {
        const char* Name;
        // Node 1 is Table 1, the first of its siblings and so able to move down; node 3 is Table
        // 2, the last one and so able to move up.
        int SelectedIndex;
        bool Down;
        const char* Contents;
    } cases[] = {
        {"down", 1, true, "Analysis 1[Table 2,Renamed*[Chart 1]],Analysis 2[Table 1]"},
        {"up", 3, false, "Analysis 1[Renamed*,Table 1[Chart 1]],Analysis 2[Table 1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* w = Open(DemoReport([&](TMURRep& r) { r.SelectedIndex = c.SelectedIndex; }));
        w->show();
        w->activateWindow();
        w->TOC_TreeView->setFocus();
        QApplication::processEvents();
        QTest::keyClick(w->TOC_TreeView, Qt::Key_F2);
        QLineEdit* edit = nullptr;
        for (auto* e : w->TOC_TreeView->findChildren<QLineEdit*>())
            if (e->isVisible())
                edit = e;
        ASSERT_TRUE(edit);
        edit->selectAll();
        // The first key replaces the selected old caption. No Return follows, so the edit is still
        // open when the button is clicked.
        QTest::keyClicks(edit, "Renamed");
        // Refreshes the move commands while the edit is open; a disabled button would ignore the
        // click.
        w->UpdateChildActions();
        QAction* move = c.Down ? w->RepElem_MoveDown_Action : w->RepElem_MoveUp_Action;
        ASSERT_TRUE(move->isEnabled());
        // The real button is clicked instead of triggering the action, so that the focus behaves
        // as it does for a user.
        QTest::mouseClick(w->TOC_ToolBar->widgetForAction(move), Qt::LeftButton);
        QApplication::processEvents();
        // Carries out the deferred delete of the editor, which processEvents leaves waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Contents(*w), c.Contents);
        // Removes the one star from the expected text to get the form that Model gives. Each
        // expected text must contain a star, or erase would throw for a position out of range.
        EXPECT_EQ(Model(w->Report().Root()), std::string(c.Contents).erase(std::string(c.Contents).find('*'), 1));
        EXPECT_TRUE(w->GetModified());
        w->SetModified(false);
        delete w;
    }
}
