// The definitions load/save dialog over files in a folder of the test's own: saving new and
// over a name, the list edits and what reaches the disk, files that did not read whole, the
// chart preview, and the object dialogs' Save and Load through it.
#include "demo_dialog_fixture.h"
#include "dialog_fixture.h"

#include "datakit/datakit_messages.h"
#include "datakit/question_tree.h"
#include "framework/chart.h"
#include "framework/dialogs.h"
#include "framework/prompt.h"
#include "panes/general/load_save.h"
#include "parameters/base_par.h"
#include "parameters/chart_template.h"
#include "parameters/question_par.h"
#include "parameters/survey_fixture.h"
#include "parameters/target_groups.h"
#include "parameters/rw_object_files.h"
#include "support/msg_dump.h"
#include "support/read_text.h"
#include "support/scratch_folder.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads in binary so that the "\r\n" line ends of definitions files stay in the result and
// comparisons cover each byte. A file that can't be opened gives an empty string and no error, so
// a test that needs the file to exist must check that by itself.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Tests run against a registry of classes that is shared by the whole process, so it is cleared
// both before and after each test. Boxes and file dialogs go to the scripted objects below: a test
// queues the answer first and then calls what raises the box.
class LoadSaveTest : public TScratchFolderTest {
protected:
    LoadSaveTest() : TScratchFolderTest("qor-load-save") {}
    void SetUp() override
    {
        TScratchFolderTest::SetUp();
        ClearRWObjectClasses();
        // Only definitions of these three classes can be read into objects. A definition with
        // another key stays in its file element as raw text, which OtherDefinitionsSurviveASave
        // relies on.
        RegisterRWObjectClass(TTestMulti::MetaClass());
        RegisterRWObjectClass(TNamedMulti::MetaClass());
        RegisterRWObjectClass(TMURChartTemplate::MetaClass());
    }
    void TearDown() override
    {
        ClearRWObjectClasses();
        TScratchFolderTest::TearDown();
    }

    // Builds a parameter with a single sub-parameter named sub that holds keys. Tests that save
    // pass an empty name, so that the name found in the file afterwards can only have come from
    // Name_Edit.
    std::unique_ptr<TTestMulti> Multi(const std::string& name, const std::string& sub, std::vector<std::string> keys)
    {
        auto par = std::make_unique<TTestMulti>(Survey.get());
        par->SetName(name);
        par->Add(sub, std::move(keys));
        return par;
    }
    // A parameters file holding the test parameters A(a1), B(b1), C(c1) and whatever the
    // caller adds.
    std::string WriteFile(const std::string& name, std::function<void(TMURRWObjectFile&)> more = {})
    {
        TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Parameters);
        // Each sub-parameter is named after its parameter, so B holds "sB" with the one element
        // "e1". The preview test tells by this which definition it is looking at.
        for (const char* n : {"A", "B", "C"})
            file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(Multi(n, std::string("s") + n, {"e1"})));
        // Runs after the three test parameters are in, so whatever the caller adds follows C in
        // the file and rows 0 to 2 of the list stay A, B and C.
        if (more)
            more(file);
        const std::string path = Path(name);
        file.SaveToFile(path);
        return path;
    }
    // The names of the test parameters in the file, in order.
    std::string NamesIn(const std::string& path)
    {
        // Reads the file anew instead of asking a dialog, so the result is what reached the disk.
        // The class passed to LoadFromFile limits which definitions become objects; elements
        // without one are skipped, and definitions of other classes therefore don't appear in the
        // result.
        TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Parameters);
        file.LoadFromFile(path, &TTestMulti::MetaClass());
        std::string out;
        for (int i = 0; i < file.Elems().Count(); ++i)
            if (TMURRWObject* object = file.Elems()[i]->Object())
                out += (out.empty() ? "" : " ") + object->GetName();
        return out;
    }
    // DialogCreate has to run before a test looks at the pane, because it reads the file and fills
    // the contents list; any answer for a box raised by that reading must be queued before this
    // call. The dialog is not shown: most tests drive it through done() and the pane's own
    // methods.
    std::unique_ptr<TMURRWObjectLoadSaveDialog_Form> Dialog(bool save, TMURRWObject& object, const std::string& path)
    {
        auto dialog = std::make_unique<TMURRWObjectLoadSaveDialog_Form>(nullptr, save, 0, object, path);
        dialog->DialogCreate();
        // Connected to finished, so acceptance and rejection count alike. A done() that the dialog
        // refuses emits nothing and leaves Closed as it was, which is how the tests tell that it
        // stayed open.
        QObject::connect(dialog.get(), &QDialog::finished, [this] { ++Closed; });
        return dialog;
    }
    // Joins the captions in list order with one blank, "A B C" for a fresh WriteFile file. It
    // shows the list as edited so far, which may differ from what NamesIn finds on disk.
    std::string Captions(const TMURRWObjectLoadSaveDialog_Form& dialog) const
    {
        std::string out;
        QTreeWidget* toc = dialog.Pane()->TOC_TreeView;
        for (int i = 0; i < toc->topLevelItemCount(); ++i)
            out += (i ? " " : "") + toc->topLevelItem(i)->text(0).toStdString();
        return out;
    }

    TMURLastLayoutsGuard Layouts;
    // The tests compare box texts and messages in English, so the language must be fixed for the
    // whole test.
    ScopedLanguage English{"enu"};
    std::unique_ptr<TMURSurvey> Survey = MakeTestSurvey();
    TQORScriptedPrompt Prompt;
    // Declared after Prompt and therefore destroyed before it, so the scope that puts the scripted
    // prompt in use ends while the prompt still exists. Files and FilesGuard keep the same order.
    TQORScopedPrompt PromptGuard{Prompt};
    TQORScriptedFileDialog Files;
    TQORScopedFileDialogService FilesGuard{Files};
    // Counts over the whole test, not per dialog. Tests that loop over cases set it back to 0 at
    // the start of each case.
    int Closed = 0;
};

// Two dialogs work on one path in turn: the first saves into a file that does not exist yet, the
// second saves another content under the same name in capitals. One entry must remain, with the
// new name and the new content.
TEST_F(LoadSaveTest, SavingNewThenOverANameInOtherLetters)
{
    const struct {
        const char* Saved;
        const char* Typed;
    } cases[] = {{"questions", "QUESTIONS"}, {"Płeć", "PŁEĆ"}};
    // The second pair needs more than ASCII case rules: "ł" and "ć" are two bytes each in UTF-8,
    // so comparing bytes with only A to Z folded would take "Płeć" and "PŁEĆ" for two names and
    // add a second definition.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Closed = 0;
        const std::string path = Path(std::string(c.Saved) + ".wqt");
        auto first = Multi("", "s1", {"a1"});
        {
            auto dialog = Dialog(true, *first, path);
            EXPECT_TRUE(std::filesystem::exists(path)) << "the file is created at once";
            // An empty list at this point shows that the newly created file holds no definitions;
            // the one saved below is the first.
            EXPECT_EQ(Captions(*dialog), "");
            dialog->Pane()->Name_Edit->setText(QString::fromStdString(c.Saved));
            dialog->done(QDialog::Accepted);
            EXPECT_EQ(Closed, 1);
        }
        EXPECT_EQ(NamesIn(path), c.Saved);

        auto second = Multi("", "s2", {"b1", "b2"});
        auto dialog = Dialog(true, *second, path);
        EXPECT_EQ(Captions(*dialog), c.Saved);
        dialog->Pane()->Name_Edit->setText(QString::fromStdString(c.Typed));
        // Queued before done(), which raises the question while it runs. The expected text holds
        // the name as typed, not the name already in the file.
        Prompt.Answer(QORIdYes, std::string("Overwrite definition \"") + c.Typed + "\"?");
        dialog->done(QDialog::Accepted);
        // Closed is not reset between the two dialogs of a case, so the second closing makes 2.
        EXPECT_EQ(Closed, 2);
        EXPECT_EQ(NamesIn(path), c.Typed) << "overwritten under the name typed";
        TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Parameters);
        file.LoadFromFile(path, &TTestMulti::MetaClass());
        ASSERT_EQ(file.Elems().Count(), 1);
        auto* saved = dynamic_cast<TTestMulti*>(file.Elems()[0]->Object());
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->SubPars().Count(), 1);
        // The first save held "s1" with one key. Finding only "s2" with two keys proves that the
        // content was replaced and not merged with the old one.
        EXPECT_EQ(saved->SubPars()[0]->GetName(), "s2");
        EXPECT_EQ(saved->SubPars()[0]->Elems().Count(), 2);
    }
}

// In save mode acceptance depends on the name, in load mode on a selected definition. The save
// dialog comes first because it creates the empty file that the load dialog then opens with
// nothing to select.
TEST_F(LoadSaveTest, OKNeedsANameToSaveAndASelectionToLoad)
{
    const std::string path = Path("empty.wqt");
    auto par = Multi("", "s1", {"a1"});
    auto save = Dialog(true, *par, path);
    save->Pane()->Name_Edit->clear();
    // The action's state is brought up to date in the idle handler. No event loop runs here, so
    // the test calls the handler after each change and before it reads isEnabled().
    save->ApplicationEventsIdle();
    EXPECT_FALSE(save->AcceptAction->isEnabled());
    save->Pane()->Name_Edit->setText("x");
    save->ApplicationEventsIdle();
    EXPECT_TRUE(save->AcceptAction->isEnabled());
    // Closes the save dialog before another one opens on the same file.
    save.reset();

    auto load = Dialog(false, *par, path);
    load->ApplicationEventsIdle();
    // The contents' tool bar shows pictures only: each needs one without an icon theme too.
    for (QAction* action : load->Pane()->TOC_ToolBar->actions()) {
        if (!action->isSeparator()) {
            // A pixmap is asked for, not just an icon, because an icon object can exist and still
            // have nothing to draw at 16 by 16.
            EXPECT_FALSE(action->icon().pixmap(16, 16).isNull())
                << action->objectName().toStdString();
        }
    }
    EXPECT_FALSE(load->AcceptAction->isEnabled());
    // Checks the starting state, so that the same check after the dialog is built can only fail if
    // loading created the file.
    EXPECT_FALSE(std::filesystem::exists(Path("missing.wqt")));
    auto missing = Dialog(false, *par, Path("missing.wqt"));
    EXPECT_TRUE(Prompt.Shown().empty()) << "a file that is not there has nothing to tell";
    EXPECT_FALSE(std::filesystem::exists(Path("missing.wqt"))) << "loading creates no file";
}

// A label's "&" marks the key that takes the focus to its control; a label without one shows
// the "&" as it stands.
TEST_F(LoadSaveTest, EveryLabelWithAnAcceleratorHasAControlToGoTo)
{
    auto par = Multi("", "s1", {"a1"});
    auto save = Dialog(true, *par, Path("labels.wqt"));
    TQORMsgList messages;
    // The message list is empty: only the labels of this dialog matter here, not what it would
    // list.
    TMURErrorListDialog_Form errors(nullptr, messages, {&TMUBMsgKind_RepOutInfo});
    errors.FormCreate();
    for (QWidget* dialog : {static_cast<QWidget*>(save.get()), static_cast<QWidget*>(&errors)}) {
        // Counts the labels with a "&" in each dialog. Without the check after the loop, a dialog
        // in which no label was found would pass with nothing tested.
        int marked = 0;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (!label->text().contains('&'))
                continue;
            ++marked;
            EXPECT_NE(label->buddy(), nullptr) << label->objectName().toStdString();
        }
        EXPECT_GT(marked, 0) << dialog->objectName().toStdString();
    }
}

// Definitions of another class and of a key no class is registered for are written back as
// they were read.
TEST_F(LoadSaveTest, OtherDefinitionsSurviveASave)
{
    const std::string path = WriteFile("mixed.wqt", [this](TMURRWObjectFile& file) {
        auto named = std::make_unique<TNamedMulti>(Survey.get());
        named->SetName("Named");
        named->Add("n", {"n1"});
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(named)));
        auto raw = std::make_unique<TMURRWObjectFileElem>();
        // The text is written with the file's own "\r\n" line ends, because the test later looks
        // for exactly these bytes in the saved file.
        raw->RawText = "def unregisteredThing\r\n  name = \"Z\";\r\nend;";
        file.Elems().AddNew(std::move(raw));
    });
    // Taken before the dialog opens, as the source of the blocks that the saved file must still
    // hold.
    const std::string before = FileBytes(path);
    auto par = Multi("", "s", {"e9"});
    auto dialog = Dialog(true, *par, path);
    // The file holds five definitions, but the list shows only those of the class being edited;
    // Named and the unregistered one are left out.
    EXPECT_EQ(Captions(*dialog), "A B C");
    dialog->Pane()->Name_Edit->setText("D");
    dialog->done(QDialog::Accepted);
    const std::string after = FileBytes(path);
    // For namedMulti only the opening words are given, and the rest of the text to compare is cut
    // from the old bytes. The unregistered block is given in full, as the test wrote it.
    for (const char* block : {"def namedMulti", "def unregisteredThing\r\n  name = \"Z\";\r\nend;"}) {
        const std::size_t at = before.find(block);
        ASSERT_NE(at, std::string::npos) << block;
        const std::size_t end = before.find("end;", at);
        // The 4 is the length of "end;", so the compared text runs from the block's "def" through
        // that word.
        EXPECT_NE(after.find(before.substr(at, end + 4 - at)), std::string::npos) << block;
    }
    EXPECT_EQ(NamesIn(path), "A B C D");
}

// List edits reach the disk only when saved: Cancel asks, Yes writes, No drops, Cancel stays.
TEST_F(LoadSaveTest, PendingListEditsOnCancel)
{
    // All cases make the same edits and differ only in the answer. Closed is the number of
    // closings expected from one done(Rejected), File the names on disk afterwards.
    const struct {
        int Answer;
        int Closed;
        const char* File;
    } cases[] = {
        {QORIdYes, 1, "C A"},
        {QORIdNo, 1, "A B C"},
        {QORIdCancel, 0, "A B C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        Closed = 0;
        const std::string path = WriteFile("edits.wqt");
        auto par = Multi("", "s", {"e1"});
        auto dialog = Dialog(false, *par, path);
        TMURRWObjectLoadSavePanel_Frame* pane = dialog->Pane();
        // Row 1 of A B C is B. Once it is deleted the list is A C, so row 1 selected again below
        // is C, and moving that up gives C A.
        pane->TOC_TreeView->setCurrentItem(pane->TOC_TreeView->topLevelItem(1));
        Prompt.Answer(QORIdYes, "Delete definition \"B\"?");
        pane->DeleteSelected();
        pane->TOC_TreeView->setCurrentItem(pane->TOC_TreeView->topLevelItem(1));
        pane->MoveSelected(true);
        EXPECT_EQ(Captions(*dialog), "C A");
        // Queued only after the deletion has used up its own answer. Neither the deletion nor the
        // move asks to save; the question comes when the dialog is about to close.
        Prompt.Answer(c.Answer, "Save changes?");
        dialog->done(QDialog::Rejected);
        EXPECT_EQ(Closed, c.Closed);
        // With Cancel the file still reads A B C although the list shows C A: the edits are kept
        // in the open dialog and the disk is untouched.
        EXPECT_EQ(NamesIn(path), c.File);
        // Left-over answers would mean that a box the case expects never came up.
        EXPECT_EQ(Prompt.Remaining(), 0u);
    }
}

// After No to saving the list edits the file chosen is read again, the same one too: a later
// save does not write the dropped deletion.
TEST_F(LoadSaveTest, DroppedEditsStayDroppedWhenTheSameFileIsChosen)
{
    const std::string path = WriteFile("same.wqt");
    auto par = Multi("", "s", {"e1"});
    auto dialog = Dialog(true, *par, path);
    TMURRWObjectLoadSavePanel_Frame* pane = dialog->Pane();
    pane->TOC_TreeView->setCurrentItem(pane->TOC_TreeView->topLevelItem(0));
    Prompt.Answer(QORIdYes, "Delete definition \"A\"?");
    pane->DeleteSelected();
    // Answers the question that ChangeFile_Button raises because of the pending deletion. The same
    // click then takes the path queued in Files.
    Prompt.Answer(QORIdNo, "Save changes?");
    Files.Choose(TQORFileDialogRequest::Open, {path});
    pane->ChangeFile_Button->click();
    // A is back although the path has not changed, so the file was read again. If choosing the
    // same path did nothing, the list would still be B C and the save below would lose A.
    EXPECT_EQ(Captions(*dialog), "A B C");
    pane->Name_Edit->setText("N");
    dialog->done(QDialog::Accepted);
    EXPECT_EQ(Closed, 1);
    EXPECT_EQ(NamesIn(path), "A B C N");
}

// A file that reads only in part lists what was read, and a box names the file and the
// reader's message, whether the dialog opens on it or it is chosen later; a good file chosen
// after it says nothing.
TEST_F(LoadSaveTest, AFileThatDoesNotReadWholeSaysWhy)
{
    const std::string good = WriteFile("good.wqt");
    const std::string cut = WriteFile("cut.wqt");
    {
        std::string text = FileBytes(cut);
        // Cuts the text just before the last "end;", which closes C. A and B stay complete and C
        // is left open, so the list is expected to show A B.
        text.resize(text.rfind("end;"));
        // The stream is a temporary, closed at the end of the statement, so all bytes are on disk
        // before a dialog reads them.
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << text;
    }
    auto par = Multi("", "s", {"e1"});
    // This box comes up while Dialog() runs, not later, so its answer has to be ready first. The
    // text ends in ": " because the reader's message follows it.
    Prompt.Answer(QORIdOK, "cut.wqt\" cannot be read whole: ");
    auto opened = Dialog(false, *par, cut);
    // Stops the test here if the box did not come, since the lists below would then not mean what
    // they seem to.
    ASSERT_EQ(Prompt.Remaining(), 0u);
    EXPECT_EQ(Captions(*opened), "A B");
    opened.reset();

    auto dialog = Dialog(false, *par, good);
    TMURRWObjectLoadSavePanel_Frame* pane = dialog->Pane();
    Files.Choose(TQORFileDialogRequest::Open, {cut});
    Prompt.Answer(QORIdOK, "cut.wqt\" cannot be read whole: ");
    pane->ChangeFile_Button->click();
    ASSERT_EQ(Prompt.Remaining(), 0u);
    ASSERT_FALSE(pane->ReadError().empty());
    EXPECT_NE(Prompt.Shown().back().Text.find(pane->ReadError()), std::string::npos);
    EXPECT_EQ(Captions(*dialog), "A B");
    // The number of boxes so far. An equal number after the good file is chosen proves that no box
    // came up, whatever its text might have been.
    const std::size_t shown = Prompt.Shown().size();
    Files.Choose(TQORFileDialogRequest::Open, {good});
    pane->ChangeFile_Button->click();
    EXPECT_EQ(Prompt.Shown().size(), shown);
    EXPECT_EQ(Captions(*dialog), "A B C");
}

// A chart-template file chosen for parameters did not read whole: it is never written, and a
// save into it names the file and the reader's message.
TEST_F(LoadSaveTest, AFileThatDidNotReadWholeIsNeverWritten)
{
    // Path is a std::string because the paths are built at run time in the scratch folder, while
    // the other two are literals.
    struct TCase {
        const char* Name;
        std::string Path;
        const char* Listed; // the captions of what was read before the error
    };
    const std::string charts = Path("charts.wct");
    {
        TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Charts);
        auto tmpl = std::make_unique<TMURChartTemplate>(Survey.get());
        tmpl->SetName("T");
        file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(tmpl)));
        file.SaveToFile(charts);
    }
    const std::string notes = Path("notes.txt");
    // The text has ";" and "=" signs as definitions do, so it is not refused merely for lacking
    // them.
    std::ofstream(notes, std::ios::binary)
        << "Notes on the survey: keep them;\r\nnot = definitions;\r\n";
    // A misspelt "def" after the first definition: the definitions after it are not read.
    const std::string misspelt = WriteFile("misspelt.wqt");
    {
        std::string text = FileBytes(misspelt);
        // The search for "def" starts at the first "end;", past the opening of A, so the word
        // changed is the one that opens B. "dex" has the same length, and all other bytes keep
        // their places. Only A is then expected in the list.
        const std::size_t at = text.find("def", text.find("end;"));
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 3, "dex");
        std::ofstream(misspelt, std::ios::binary) << text;
    }
    // A file cut off inside its last definition: a definition saved after it would end up
    // inside that definition's unclosed block.
    const std::string truncated = WriteFile("truncated.wqt");
    {
        std::string text = FileBytes(truncated);
        const std::size_t at = text.rfind("end;");
        ASSERT_NE(at, std::string::npos);
        text.resize(at);
        std::ofstream(truncated, std::ios::binary | std::ios::trunc) << text;
    }
    const TCase cases[] = {
        {"a chart-templates file", charts, ""},
        {"a text that is no definitions file", notes, ""},
        {"a misspelt definition", misspelt, "A"},
        {"a file cut off inside a definition", truncated, "A B"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Closed = 0;
        // Prompt.Shown() keeps the boxes of earlier cases too. The two boxes of this case are
        // therefore found at shown and shown + 1, counted from here.
        const std::size_t shown = Prompt.Shown().size();
        const std::string before = FileBytes(c.Path);
        const std::string name = std::filesystem::path(c.Path).filename().string();
        auto par = Multi("", "s", {"e1"});
        // Told when the file is read, and again when a save into it is refused.
        Prompt.Answer(QORIdOK, name + "\" cannot be read whole");
        auto dialog = Dialog(true, *par, c.Path);
        TMURRWObjectLoadSavePanel_Frame* pane = dialog->Pane();
        EXPECT_FALSE(pane->ReadError().empty());
        EXPECT_EQ(Captions(*dialog), c.Listed);
        pane->Name_Edit->setText("N");
        Prompt.Answer(QORIdOK, name + "\" was not read whole");
        dialog->done(QDialog::Accepted);
        EXPECT_EQ(Closed, 0) << "the dialog stays open";
        // An ASSERT, because the lines below index these two boxes.
        ASSERT_EQ(Prompt.Shown().size(), shown + 2);
        EXPECT_NE(Prompt.Shown()[shown].Text.find(pane->ReadError()), std::string::npos);
        EXPECT_NE(Prompt.Shown()[shown + 1].Text.find(pane->ReadError()), std::string::npos);
        pane->ApplicationEventsIdle();
        // The name typed and the refused save must not leave the save action open as another way
        // to write the file. The idle handler is called first because it sets the action's state.
        EXPECT_FALSE(pane->SaveChanges_Action->isEnabled());
        EXPECT_EQ(FileBytes(c.Path), before);
        dialog->done(QDialog::Rejected);
        EXPECT_EQ(Closed, 1);
        // Compared once more after closing: Cancel must not write either, and no answer is queued
        // for a question about saving changes.
        EXPECT_EQ(FileBytes(c.Path), before);
    }
}

// A parameter previews as the tree of its sub-parameters, fully expanded, the first selected;
// Name_Edit follows the selection.
TEST_F(LoadSaveTest, AParameterPreviewsAsItsTree)
{
    const std::string path = WriteFile("tree.wqt");
    auto par = Multi("", "s", {"e1"});
    auto dialog = Dialog(true, *par, path);
    TMURRWObjectLoadSavePanel_Frame* pane = dialog->Pane();
    EXPECT_EQ(pane->Name_Edit->text(), "A") << "the first definition is selected";
    pane->TOC_TreeView->setCurrentItem(pane->TOC_TreeView->topLevelItem(1));
    EXPECT_EQ(pane->Name_Edit->text(), "B");
    QTreeWidget* preview = pane->Preview_TreeView;
    EXPECT_EQ(pane->Preview_Stack->currentWidget(), preview);
    // The top level of the preview holds the sub-parameters; the parameter's own name is not a
    // node. For B this gives "sB" with the child "e1".
    ASSERT_EQ(preview->topLevelItemCount(), 1);
    QTreeWidgetItem* sub = preview->topLevelItem(0);
    EXPECT_EQ(sub->text(0), "sB");
    ASSERT_EQ(sub->childCount(), 1);
    EXPECT_EQ(sub->child(0)->text(0), "e1");
    EXPECT_TRUE(sub->isExpanded());
    EXPECT_EQ(preview->currentItem(), sub);
    EXPECT_EQ(TreeNodeImage(sub), 1);
    EXPECT_FALSE(sub->icon(0).isNull());
}

// Creating and destroying the dialog is enough for the path to be remembered: nothing is loaded
// and done() is never called.
TEST_F(LoadSaveTest, TheFileNameIsRememberedForTheClass)
{
    const std::string path = WriteFile("kept.wqt");
    auto par = Multi("", "s", {"e1"});
    // Cleared first, so that the path found at the end can only have been stored by this dialog.
    SetRWObjectClassFileName(TTestMulti::MetaClass(), "");
    Dialog(false, *par, path).reset();
    EXPECT_EQ(GetRWObjectClassFileName(TTestMulti::MetaClass()), path);
}

// The chart preview: a horizontal bar template shows the bottom axis labels and hides the left
// ones; damaged template text shows nothing and no box.
TEST_F(LoadSaveTest, ChartTemplatePreview)
{
    // Two charts that differ only in the class of their series, so a difference in the axis labels
    // shown comes from the direction of the bars.
    TQORChart horizontal;
    horizontal.AddSeries(std::make_unique<THorizBarSeries>());
    TQORChart vertical;
    vertical.AddSeries(std::make_unique<TBarSeries>());
    const std::string path = Path("t.wct");
    {
        TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Charts);
        const struct {
            const char* Name;
            std::string Text;
        } templates[] = {{"H", ComponentToText(horizontal)},
                         {"V", ComponentToText(vertical)},
                         {"D", "object TQORChart\r\n  Width = \r\n"}};
        for (const auto& t : templates) {
            auto tmpl = std::make_unique<TMURChartTemplate>(Survey.get());
            tmpl->SetName(t.Name);
            tmpl->ChartText = t.Text;
            file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(std::move(tmpl)));
        }
        file.SaveToFile(path);
    }
    // Declared before the dialog that is built on it, so it is destroyed after the dialog.
    TMURChartTemplate edited(Survey.get());
    TMURRWObjectLoadSaveDialog_Form dialog(nullptr, false, MURRWObjectFileKind_Charts, edited, path);
    dialog.DialogCreate();
    TMURRWObjectLoadSavePanel_Frame* pane = dialog.Pane();
    ASSERT_EQ(pane->TOC_TreeView->topLevelItemCount(), 3);

    // Row 0 is H, row 1 is V and row 2 is D, in the order they were added. Left and Bottom mean
    // nothing for D, since it has no model to look at.
    const struct {
        int Row;
        bool Shown;
        bool Left;
        bool Bottom;
    } cases[] = {{0, true, false, true}, {1, true, true, false}, {2, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        pane->TOC_TreeView->setCurrentItem(pane->TOC_TreeView->topLevelItem(c.Row));
        // An ASSERT, because the checks below dereference the model whenever one is expected.
        ASSERT_EQ(pane->PreviewModel() != nullptr, c.Shown);
        QChart* chart = pane->Preview_Chart->chart();
        // D is selected after a good template, so 0 series here also shows that the chart of the
        // row before was taken away and did not stay on view.
        EXPECT_EQ(chart->series().size(), c.Shown ? 1 : 0);
        if (!c.Shown)
            continue;
        EXPECT_EQ(pane->PreviewModel()->LeftAxis.Labels, c.Left);
        EXPECT_EQ(pane->PreviewModel()->BottomAxis.Labels, c.Bottom);
        EXPECT_FALSE(pane->PreviewModel()->Legend.Visible);
        // The test adds no points to either series, yet the preview has five of them to draw.
        EXPECT_EQ(pane->PreviewModel()->Series[0]->Points.size(), 5u);
    }
    EXPECT_TRUE(Prompt.Shown().empty());
}


// The read-errors button opens the list of the definition's report messages (elements the
// survey lacks); other kinds count for the enabling but are not listed.
TEST_F(LoadSaveTest, ReadMessagesOfADefinition)
{
    const std::string path = WriteFile("msgs.wqt");
    auto par = Multi("", "s", {"e1"});
    auto dialog = Dialog(false, *par, path);
    TMURRWObjectLoadSavePanel_Frame* pane = dialog->Pane();
    QTreeWidget* toc = pane->TOC_TreeView;
    // Gives the file element behind a row. The messages are added to the dialog's own elements,
    // after reading, so the file itself needs no faults.
    auto elemAt = [&](int row) { return dynamic_cast<TMURRWObjectFileElem*>(ItemObject(toc->topLevelItem(row))); };
    elemAt(1)->Messages().Add(CreateRepOutInfo(TMUBRepInfo_QuestionNotFound, TQORTextPos{}, "q77"));
    elemAt(1)->Messages().Add(std::make_unique<TQORMsg>(TQORMsgKind_Warning, "<PLK>Ostrzeżenie<ENU>A warning", TQORTextPos{}));
    elemAt(2)->Messages().Add(std::make_unique<TQORMsg>(TQORMsgKind_Warning, "<PLK>Ostrzeżenie<ENU>A warning", TQORTextPos{}));

    // Row 1 has a report message and a warning, and only the first is listed. Row 2 has just the
    // warning, so the button is enabled and yet the list is empty. A null Listed means that the
    // button is not pressed at all.
    const struct {
        int Row;
        bool Enabled;
        const char* Listed;
    } cases[] = {{0, false, nullptr}, {1, true, "Question with (ID: q77) not found."}, {2, true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        toc->setCurrentItem(toc->topLevelItem(c.Row));
        pane->ApplicationEventsIdle();
        EXPECT_EQ(pane->ReadError_Action->isEnabled(), c.Enabled);
        if (!c.Listed)
            continue;
        // A starting value that no list can give. For row 2 the expected text is empty, and
        // without this marker a list that never opened would pass as an empty one.
        std::string listed = "not shown";
        // Has to be set before trigger(), which opens a modal dialog and returns only when that
        // closes. The timer fires inside the modal loop, reads the text and accepts the dialog.
        // The captures by reference hold because all this ends before trigger() returns.
        QTimer::singleShot(0, [&] {
            auto* list = qobject_cast<TMURErrorListDialog_Form*>(QApplication::activeModalWidget());
            if (!list)
                return;
            listed = list->ErrorList_Memo->toPlainText().toStdString();
            // Adds a suffix that no expected text has, so a visible Cancel button makes the
            // comparison fail.
            if (list->CancelButton->isVisible()) {
                listed += " (with Cancel)";
            }
            list->accept();
        });
        pane->ReadError_Action->trigger();
        EXPECT_EQ(listed, c.Listed);
    }
}

// The Delete key on the contents list asks first; a double click in load mode loads.
TEST_F(LoadSaveTest, DeleteKeyAsksAndDoubleClickLoads)
{
    const std::string path = WriteFile("keys.wqt");
    auto par = Multi("", "s", {"e1"});
    auto dialog = Dialog(false, *par, path);
    // Shown and made active, unlike in most tests: opening the item editor and finding it through
    // focusWidget() need a real window with the focus.
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    TMURRWObjectLoadSavePanel_Frame* pane = dialog->Pane();
    QTreeWidget* toc = pane->TOC_TreeView;
    toc->setFocus();
    toc->setCurrentItem(toc->topLevelItem(0));
    // The same key is pressed twice. The answer No must leave the list whole, so that the deletion
    // after it is due to the answer Yes and not to the key alone.
    Prompt.Answer(QORIdNo, "Delete definition \"A\"?");
    QTest::keyClick(toc, Qt::Key_Delete);
    EXPECT_EQ(Captions(*dialog), "A B C");
    Prompt.Answer(QORIdYes, "Delete definition \"A\"?");
    QTest::keyClick(toc, Qt::Key_Delete);
    EXPECT_EQ(Captions(*dialog), "B C");
    EXPECT_TRUE(pane->Modified());

    // Renaming by F2 marks the list changed too; Enter on the dialog then asks to save.
    toc->setCurrentItem(toc->topLevelItem(0));
    QTest::keyClick(toc, Qt::Key_F2);
    // Row 0 is B now that A is gone. F2 opens the list's own editor, which is found as the widget
    // that has the focus.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText("B2");
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt commits the editor's text from a queued call after Return, so the caption changes only
    // once the pending events have run.
    QApplication::processEvents();
    EXPECT_EQ(Captions(*dialog), "B2 C");

    Prompt.Answer(QORIdYes, "Save changes?");
    // visualItemRect gives viewport coordinates, so the clicks are sent to the viewport and not to
    // the tree itself.
    const QPoint at = toc->visualItemRect(toc->topLevelItem(1)).center();
    // A plain click selects C first, as a user's double click would; the double click then accepts
    // the dialog. The deletion and the new name are still pending, so the question about saving
    // comes before the dialog closes.
    QTest::mouseClick(toc->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(toc->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Closed, 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(pane->SelectedElem()->Object()->GetName(), "C");
    // Loading C has also written the pending edits, since the answer was Yes: A is gone and B is
    // now B2.
    EXPECT_EQ(NamesIn(path), "B2 C");
}

// A long file name is shortened to fit its panel; the tooltip keeps it whole.
TEST_F(LoadSaveTest, TheFileNameFitsItsPanel)
{
    const std::string folder = Path("a-rather-long-folder-name/and-another-long-folder-name/and-a-third");
    // The folders must exist because a dialog in save mode creates its file at once.
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/definitions-with-a-long-name.wqt";
    auto par = Multi("", "s", {"e1"});
    auto dialog = Dialog(true, *par, path);
    // Made narrow before it is shown, and the events are run after that, so the label is read when
    // the layout has given the panel its width.
    dialog->resize(300, 300);
    dialog->show();
    QApplication::processEvents();
    TMURRWObjectLoadSavePanel_Frame* pane = dialog->Pane();
    const QString shown = pane->FileName_Label->text();
    EXPECT_LT(shown.size(), static_cast<int>(path.size()));
    EXPECT_TRUE(shown.contains("...")) << shown.toStdString();
    // Measured in pixels with the label's own font, since the number of characters says nothing
    // about the width. The text has to leave at least 10 pixels of the panel free.
    EXPECT_LE(QFontMetrics(pane->FileName_Label->font()).horizontalAdvance(shown), pane->FileName_Panel->width() - 10);
    EXPECT_EQ(pane->FileName_Label->toolTip().toStdString(), path);
}

// A write that fails names the file; the new definition goes again and the dialog stays.
TEST_F(LoadSaveTest, AFailedWriteKeepsTheDialogOpen)
{
    std::filesystem::create_directories(Path("gone"));
    const std::string path = Path("gone/defs.wqt");
    // The file is copied into a folder of its own, so that this folder can be removed later
    // without touching anything else.
    std::filesystem::copy_file(WriteFile("defs.wqt"), path);
    auto par = Multi("", "s", {"e1"});
    auto dialog = Dialog(true, *par, path);
    TMURRWObjectLoadSavePanel_Frame* pane = dialog->Pane();
    // Removed only after the dialog has read the file. The list is then good and it is the write
    // that fails, because the folder it needs no longer exists.
    std::filesystem::remove_all(Path("gone"));
    pane->Name_Edit->setText("New");
    Prompt.Answer(QORIdOK, "defs.wqt");
    dialog->done(QDialog::Accepted);
    EXPECT_EQ(Closed, 0);
    // Three elements are A, B and C. The new definition was put in for the write and has to come
    // out again when that fails, or a second try would add it twice.
    EXPECT_EQ(pane->DefinitionsFile()->Elems().Count(), 3);
    EXPECT_EQ(Prompt.Remaining(), 0u);
}

// Names typed for a new definition or given by renaming one in the list read back from the
// file as they were typed: letters of the file's code page, quotes, statement and comment
// signs and a very long name; blanks, as every string the file holds, come back trimmed at
// the ends and with runs of them made one.
TEST_F(LoadSaveTest, NamesReadBackAsTyped)
{
    std::string longName;
    for (int i = 0; i < 600; ++i)
        longName += "Długa nazwa ";
    // 600 times 12 characters and these 6 make 7206. Ending in a word leaves no blank at the end,
    // which reading would trim and so break the comparison.
    longName += "koniec";
    const struct {
        std::string Typed;
        std::string Read;
    } names[] = {
        {"Zażółć gęślą jaźń ŻÓŁĆ", "Zażółć gęślą jaźń ŻÓŁĆ"},
        {"He said \"hi\"", "He said \"hi\""},
        {"\"", "\""},
        {"\"\"\"", "\"\"\""},
        {"x\"; end; def testMulti name = \"y", "x\"; end; def testMulti name = \"y"},
        {"// not a comment", "// not a comment"},
        {"/* nor this */", "/* nor this */"},
        {"tab\there", "tab\there"},
        {"€ and §", "€ and §"},
        {longName, longName},
        {"  two  blanks  ", "two blanks"},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.Typed.substr(0, 40));
        Closed = 0;
        // Written anew for each name, so each round starts from A, B and C.
        const std::string path = WriteFile("names.wqt");
        {
            auto par = Multi("", "s", {"e1"});
            auto dialog = Dialog(true, *par, path);
            dialog->Pane()->Name_Edit->setText(QString::fromStdString(name.Typed));
            dialog->done(QDialog::Accepted);
            EXPECT_EQ(Closed, 1);
        }
        // Compared inside EXPECT_TRUE with a shortened text on failure, because EXPECT_EQ would
        // print the long name in full, twice.
        EXPECT_TRUE(NamesIn(path) == "A B C " + name.Read) << NamesIn(path).substr(0, 80);
        {
            auto par = Multi("", "s", {"e1"});
            auto dialog = Dialog(false, *par, path);
            TMURRWObjectLoadSavePanel_Frame* pane = dialog->Pane();
            EXPECT_TRUE(Captions(*dialog) == "A B C " + name.Read) << Captions(*dialog).substr(0, 80);
            // Calls the handler directly with the item of B, in place of opening an editor in a
            // dialog that is not shown.
            pane->TocNameEdited(pane->TOC_TreeView->topLevelItem(1), QString::fromStdString(name.Typed));
            EXPECT_TRUE(pane->Modified());
            // No answer is queued for this call, and the check after the block finds the renamed
            // list on disk.
            EXPECT_TRUE(pane->AskSaveChanges(false));
        }
        // The name is now there twice, in place of B and at the end. Renaming in the list accepts
        // a name already in use, where saving a new definition under it would ask about
        // overwriting.
        EXPECT_TRUE(NamesIn(path) == "A " + name.Read + " C " + name.Read) << NamesIn(path).substr(0, 80);
        EXPECT_EQ(Prompt.Remaining(), 0u);
    }
}

// Damaged files: a save either refuses and leaves the file's bytes as they were, or writes
// every definition of the file again (those it could not read as they stood) with the new one.
TEST_F(LoadSaveTest, DamagedFilesLoseNothing)
{
    const std::string good = FileBytes(WriteFile("good.wqt"));
    // Keeps the good text up to more bytes past the start of after, which must occur in it. For
    // example, name = "B with its opening quote is 9 characters, so a value of 9 ends the file
    // just before the closing quote.
    const auto cut = [&](const char* after, std::size_t more) {
        const std::size_t at = good.find(after);
        return good.substr(0, at + more);
    };
    std::string garbage;
    // A fixed formula, so each run gets the same bytes. It starts with 13, 252, 235 and goes down
    // by 17 modulo 256; as 17 is odd, each stretch of 256 bytes holds every byte value once, zero
    // and line ends included.
    for (int i = 0; i < 4000; ++i)
        garbage += static_cast<char>((i * 7919 + 13) % 256);
    std::string unknownKey = good;
    // The 11 is the length of name = "B"; and so the unknown key goes on a line of its own right
    // behind it. The two replacements below also cover 11 characters.
    unknownKey.insert(unknownKey.find("name = \"B\";") + 11, "\r\n  bogus = 1;");
    std::string version = good;
    version.replace(version.find("version = 1"), 11, "version = 2");
    std::string openQuote = good;
    openQuote.replace(openQuote.find("name = \"C\";"), 11, "name = \"C;");
    // ReadsWhole divides the cases by the outcome expected: false means a box on opening and a
    // refused save, true means that the save goes through and must keep the old definitions.
    const struct {
        const char* Name;
        std::string Bytes;
        bool ReadsWhole;
    } cases[] = {
        {"cut in the header", good.substr(0, good.find("signature") + 14), false},
        {"cut inside a name", cut("name = \"B", 9), false},
        {"garbage", garbage, false},
        {"garbage after the definitions", good + garbage, false},
        {"garbage with zero bytes", std::string("\0\0\0def\0end;", 11) + good, true},
        {"an unknown key inside a definition", unknownKey, true},
        {"a later version", version, false},
        {"a quote left open", openQuote, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Closed = 0;
        const std::string path = Path("damaged.wqt");
        // All cases use one path, and each overwrites what the case before left in the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.Bytes;
        auto par = Multi("", "s", {"e1"});
        // Queued only where a box is expected; otherwise the answer would stay in the queue and
        // fail the check on Remaining().
        if (!c.ReadsWhole)
            Prompt.Answer(QORIdOK, "damaged.wqt\" cannot be read whole");
        auto dialog = Dialog(true, *par, path);
        ASSERT_EQ(Prompt.Remaining(), 0u);
        TMURRWObjectLoadSavePanel_Frame* pane = dialog->Pane();
        const std::string listed = Captions(*dialog);
        const std::string error = pane->ReadError();
        EXPECT_EQ(error.empty(), c.ReadsWhole) << error;
        pane->Name_Edit->setText("N");
        // The second box, for the refused save. It depends on the error found and not on the
        // table, so a wrong outcome above does not also upset the order of the answers.
        if (!error.empty())
            Prompt.Answer(QORIdOK, "damaged.wqt");
        dialog->done(QDialog::Accepted);
        EXPECT_EQ(Prompt.Remaining(), 0u);
        const std::string after = FileBytes(path);
        if (!error.empty()) {
            EXPECT_EQ(Closed, 0);
            // The whole file is compared, not just its definitions: a refused save leaves the
            // damaged bytes exactly as they were.
            EXPECT_EQ(after, c.Bytes) << "listed: " << listed << " error: " << error;
            // Nothing was saved, so the dialog is still open and is closed here before the next
            // case uses the path.
            dialog->done(QDialog::Rejected);
            continue;
        }
        EXPECT_EQ(Closed, 1);
        // The list before the save decides what is expected, so this holds for damage that leaves
        // a definition out of the list too. The blank is added only if something was listed.
        EXPECT_EQ(NamesIn(path), listed + (listed.empty() ? "" : " ") + "N") << "listed: " << listed;
        // Every definition of the old bytes is in the new file as it stood, those the list
        // leaves out too.
        for (std::size_t at = c.Bytes.find("\ndef testMulti"); at != std::string::npos;
             at = c.Bytes.find("\ndef testMulti", at + 1)) {
            // Looks for "end;" at the very start of a line, which passes over the indented one of
            // a nested block and finds the end of the definition itself.
            const std::size_t end = c.Bytes.find("\r\nend;", at);
            ASSERT_NE(end, std::string::npos);
            // "\r\nend;" is 6 characters, and the seventh is the one that follows it. The text
            // compared starts with the line break before "def", so the definition must also still
            // begin on a line of its own.
            EXPECT_NE(after.find(c.Bytes.substr(at, end + 7 - at)), std::string::npos)
                << c.Bytes.substr(at, end + 7 - at);
        }
    }
}

// Chart templates saved under awkward names, their titles holding quotes, closing signs of
// long texts and Polish letters, read back with the same name and chart; a second save under
// a name in other letters overwrites the first, and a deleted template stays deleted.
TEST_F(LoadSaveTest, ChartTemplatesReadBackAsSaved)
{
    const std::string path = Path("awkward.wct");
    // The names and titles use signs that mean something in the text around them: quotes, the ">>"
    // that closes a long text, and "end;". Each title is a list of lines and has to come back with
    // the same lines.
    const struct {
        const char* Name;
        std::vector<std::string> Title;
    } charts[] = {
        {"Wykres \"słupkowy\" żółty", {"Sprzedaż >> zasięg", "drugi \"wiersz\""}},
        {">>", {">>>>", "<<", "end;"}},
        {"Ąę", {"'", "''"}},
    };
    std::vector<std::string> texts;
    for (const auto& c : charts) {
        SCOPED_TRACE(c.Name);
        TQORChart chart;
        chart.Title.Text = c.Title;
        chart.AddSeries(std::make_unique<TBarSeries>());
        TMURChartTemplate edited(Survey.get());
        edited.ChartText = ComponentToText(chart);
        // Kept in the order of charts, so the same index gives a chart's name, its title and its
        // text.
        texts.push_back(edited.ChartText);
        // Each chart is saved through a new dialog on the same path, so the second and the third
        // also have to read and write again what was saved before them.
        TMURRWObjectLoadSaveDialog_Form dialog(nullptr, true, MURRWObjectFileKind_Charts, edited, path);
        dialog.DialogCreate();
        dialog.Pane()->Name_Edit->setText(QString::fromUtf8(c.Name));
        dialog.done(QDialog::Accepted);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const auto readBack = [&] {
        TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Charts);
        file.LoadFromFile(path, &TMURChartTemplate::MetaClass());
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 0; i < file.Elems().Count(); ++i) {
            auto* t = dynamic_cast<TMURChartTemplate*>(file.Elems()[i]->Object());
            // EXPECT and not ASSERT, because an ASSERT returns without a value and this lambda
            // returns the list. The null check after it keeps the loop going past a bad element.
            EXPECT_NE(t, nullptr) << i;
            if (t)
                out.emplace_back(t->GetName(), t->ChartText);
        }
        return out;
    };
    auto back = readBack();
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].first, charts[i].Name);
        // The chart reads back whole (the text's closing line end aside).
        EXPECT_TRUE(ComponentToText(*TextToComponent(back[i].second)) == texts[i]) << i;
        EXPECT_EQ(TextToComponent(back[i].second)->Title.Text, charts[i].Title);
    }

    // Over the first in other letters, after deleting the second from the list.
    TMURChartTemplate edited(Survey.get());
    // The third chart's text goes under the first chart's name, so the content read back later
    // shows whether the old chart was really replaced.
    edited.ChartText = texts[2];
    TMURRWObjectLoadSaveDialog_Form dialog(nullptr, true, MURRWObjectFileKind_Charts, edited, path);
    dialog.DialogCreate();
    TMURRWObjectLoadSavePanel_Frame* pane = dialog.Pane();
    // Row 1 is ">>". Its deletion is still pending when the save below runs, so that one save has
    // to write both the deletion and the overwriting.
    pane->TOC_TreeView->setCurrentItem(pane->TOC_TreeView->topLevelItem(1));
    Prompt.Answer(QORIdYes, "Delete definition \">>\"?");
    pane->DeleteSelected();
    // Matches the first name only if "ł", "ó" and "ż" are compared without regard to case, as the
    // letters A to Z are.
    pane->Name_Edit->setText(QString::fromUtf8("WYKRES \"SŁUPKOWY\" ŻÓŁTY"));
    Prompt.Answer(QORIdYes, "Overwrite definition");
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Prompt.Remaining(), 0u);
    back = readBack();
    // From three templates one is deleted and one is overwritten in its place, which leaves two,
    // with the new name still first.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].first, "WYKRES \"SŁUPKOWY\" ŻÓŁTY");
    EXPECT_TRUE(ComponentToText(*TextToComponent(back[0].second)) == texts[2]);
    EXPECT_EQ(back[1].first, "Ąę");
}

// These tests run the whole parameter dialog and open the definitions dialog from its buttons, so
// two modal dialogs are nested. The inner script must be set up from within the outer one, just
// before the button is clicked.
class LoadSaveDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ClearRWObjectClasses();
        RegisterRWObjectClass(TTestMulti::MetaClass());
        Register("TTestTabsPane", "TTestTabsPane");
        std::string tmpl = (std::filesystem::temp_directory_path() / "qor-ls-dialog-XXXXXX").string();
        // mkdtemp writes the name it chose over the six X in the string's own buffer. Dir is
        // therefore set after the call and not from the pattern.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir = tmpl;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(Dir);
        ClearRWObjectClasses();
        DialogTest::TearDown();
    }
    // Runs the script on the load/save dialog once it shows over the parameter dialog.
    static void WhenDefsShown(std::function<void(TMURRWObjectLoadSaveDialog_Form&)> script)
    {
        // The click that opens the dialog does not return until it closes, so the script is queued
        // beforehand and runs in the dialog's own loop. It is copied into the timer's function
        // because this method has returned by then.
        QTimer::singleShot(0, [script] {
            auto* dialog = qobject_cast<TMURRWObjectLoadSaveDialog_Form*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no definitions dialog shows";
                return;
            }
            script(*dialog);
        });
    }

    std::string Dir;
    TQORScriptedFileDialog Files;
    TQORScopedFileDialogService FilesGuard{Files};
};

// Saved from one parameter dialog and loaded in a fresh one: the same content.
TEST_F(LoadSaveDialogTest, SaveThenLoadGivesEqualContent)
{
    const std::string path = Dir + "/defs.wqt";
    // With no file remembered for the class, saving has to ask for one, and the queued choice
    // answers that. No choice is queued for the later load, which uses the file remembered by
    // then.
    SetRWObjectClassFileName(TTestMulti::MetaClass(), "");
    Par->Add("Readers", {"e1", "e2"}, true);
    Par->Add("Others", {"e3"}, false, true);
    Files.Choose(TQORFileDialogRequest::Save, {path});
    WhenShown([&](TMURParDialogForm& dialog) {
        WhenDefsShown([](TMURRWObjectLoadSaveDialog_Form& defs) {
            defs.Pane()->Name_Edit->setText("Saved");
            defs.done(QDialog::Accepted);
        });
        // Blocks until the script has closed the definitions dialog; only then does the next line
        // close the parameter dialog.
        dialog.Save_Button->click();
        dialog.done(MURResultOK);
    });
    ExecuteParDialog(*Par, "", true, true, nullptr, nullptr);

    // Two sub-parameters do not fit the simple form the fresh dialog starts in.
    TQORScriptedPrompt prompt;
    prompt.Answer(QORIdOK, "not in the simple form");
    TQORScopedPrompt promptGuard(prompt);
    // Starts without any sub-parameters, so all it holds at the end has come from the file.
    TTestMulti fresh(Survey.get());
    WhenShown([&](TMURParDialogForm& dialog) {
        WhenDefsShown([](TMURRWObjectLoadSaveDialog_Form& defs) {
            ASSERT_EQ(defs.Pane()->TOC_TreeView->topLevelItemCount(), 1);
            defs.Pane()->TOC_TreeView->setCurrentItem(defs.Pane()->TOC_TreeView->topLevelItem(0));
            defs.done(QDialog::Accepted);
        });
        dialog.Load_Button->click();
        dialog.done(MURResultOK);
    });
    ExecuteParDialog(fresh, "", true, true, nullptr, nullptr);
    // Definitions read from a file take new sub-parameter GUIDs: the rest is equal.
    auto withoutGUIDs = [](const TTestMulti& par) {
        std::string text;
        par.WriteBody(text, 0);
        std::string out;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.find("GUID") == std::string::npos)
                out += line + "\n";
        return out;
    };
    EXPECT_EQ(withoutGUIDs(fresh), withoutGUIDs(*Par));
    EXPECT_EQ(prompt.Remaining(), 0u);
    // Makes sure that both sub-parameters arrived; two empty parameters would also have passed the
    // comparison of texts.
    EXPECT_EQ(fresh.SubPars().Count(), 2);
}

// A questions definition read on the demo survey that names questions the survey lacks is
// listed; its read-errors button lists each missing question by its ID, and the definition
// loads with the questions the survey has. A definition of another class in the file is not
// listed and stays in the file through a save.
class DemoLoadSaveTest : public DemoDialogTest {
protected:
    void SetUp() override
    {
        DemoDialogTest::SetUp();
        ClearRWObjectClasses();
        // The tests below read varList and groupList definitions, so they need this set of classes
        // in place of the test classes used above.
        RegisterRWObjectClasses();
    }
    void TearDown() override
    {
        ClearRWObjectClasses();
        DemoDialogTest::TearDown();
    }
    TTempFolder Folder;
    TQORScriptedPrompt Prompt;
    TQORScopedPrompt PromptGuard{Prompt};
};

TEST_F(DemoLoadSaveTest, MissingQuestionsAreListedAsReadErrors)
{
    const std::string path = Folder.File("q.wqt");
    const std::string survey = "  survey = " + Demo->GetFullID() + ";\r\n";
    // Kept in a variable of its own because the test looks for exactly this text in the file after
    // the save.
    const std::string base = "def base\r\n" + survey +
                             "  list = recset, result;\r\n  show = 1, 0;\r\n  baseDiff = 1;\r\nend;";
    {
        // The file is written by hand, since it has to name questions that the survey does not
        // have.
        std::ofstream out(path, std::ios::binary);
        out << "signature = \"{BF2AC92A-CCC0-43FF-B261-F17C803F3A0C}\";\r\nversion = 1;\r\n"
            << "def varList\r\n" << survey << "  name = \"Known\";\r\n  question = sex;\r\nend;\r\n"
            << base << "\r\n"
            << "def varList\r\n" << survey
            << "  name = \"Missing\";\r\n  question = nosuch;\r\n  question = educ;\r\n  question = gone2;\r\nend;\r\n";
    }
    TMURParDefQuestions edited(Demo.get());
    TMURRWObjectLoadSaveDialog_Form dialog(nullptr, true, MURRWObjectFileKind_Parameters, edited, path);
    dialog.DialogCreate();
    TMURRWObjectLoadSavePanel_Frame* pane = dialog.Pane();
    QTreeWidget* toc = pane->TOC_TreeView;
    // Three definitions are in the file and two are listed: base is of another class. If the count
    // is wrong, the reader's messages are printed with the failure.
    ASSERT_EQ(toc->topLevelItemCount(), 2) << pane->ReadError() << DumpMsgs(pane->DefinitionsFile()->LoadMessages());
    EXPECT_EQ(toc->topLevelItem(0)->text(0), "Known");
    EXPECT_EQ(toc->topLevelItem(1)->text(0), "Missing");

    // "Missing" names nosuch, educ and gone2 in that order. The first and the last give a message
    // each, in file order, and only educ ends up in the loaded object.
    const struct {
        int Row;
        bool Enabled;
        const char* Listed;
        const char* Questions;
    } cases[] = {
        {0, false, nullptr, "sex"},
        {1, true, "Question with (ID: nosuch) not found.\nQuestion with (ID: gone2) not found.", "educ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        toc->setCurrentItem(toc->topLevelItem(c.Row));
        pane->ApplicationEventsIdle();
        EXPECT_EQ(pane->ReadError_Action->isEnabled(), c.Enabled);
        auto* loaded = dynamic_cast<TMURParDefQuestions*>(pane->SelectedElem()->Object());
        ASSERT_NE(loaded, nullptr);
        std::string ids;
        for (TMUZQuestion* q : loaded->Questions)
            ids += (ids.empty() ? "" : " ") + q->GetID();
        EXPECT_EQ(ids, c.Questions);
        if (!c.Listed)
            continue;
        // As long as the text stays "not shown", the list dialog never opened. The timer is set
        // before trigger() because that call blocks until the list is closed.
        std::string listed = "not shown";
        QTimer::singleShot(0, [&] {
            auto* list = qobject_cast<TMURErrorListDialog_Form*>(QApplication::activeModalWidget());
            if (!list)
                return;
            listed = list->ErrorList_Memo->toPlainText().toStdString();
            list->accept();
        });
        pane->ReadError_Action->trigger();
        EXPECT_EQ(listed, c.Listed);
    }

    edited.Questions.push_back(Demo->Data()->FindQuestion("region", false));
    pane->Name_Edit->setText("Region");
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // "Region" is not among the names in the file, so the save asks nothing about overwriting.
    EXPECT_EQ(Prompt.Remaining(), 0u);
    const std::string after = FileBytes(path);
    // Found as one piece with its line ends, so base was written back byte for byte although it
    // was not in the list.
    EXPECT_NE(after.find(base), std::string::npos) << after;
    TMURRWObjectFile file(Demo.get(), MURRWObjectFileKind_Parameters);
    file.LoadFromFile(path, &TMURParDefQuestions::MetaClass());
    std::string names;
    for (int i = 0; i < file.Elems().Count(); ++i)
        if (TMURRWObject* object = file.Elems()[i]->Object())
            names += (names.empty() ? "" : " ") + object->GetName();
    EXPECT_EQ(names, "Known Missing Region");
}

// A target group read from a file previews as the groups pane shows it: a bracketed part is a
// "(" node holding the part and closed by a ")" node, and expanding the whole preview leaves
// every caption as written.
TEST_F(DemoLoadSaveTest, ATargetGroupPreviewsItsBracketsAsThePaneShowsThem)
{
    const std::string path = Folder.File("g.wqt");
    {
        std::ofstream out(path, std::ios::binary);
        out << "signature = \"{BF2AC92A-CCC0-43FF-B261-F17C803F3A0C}\";\r\nversion = 1;\r\n"
            << "def groupList\r\n  survey = " << Demo->GetFullID() << ";\r\n  name = \"Groups\";\r\n"
            << "  def subpar\r\n    name = \"G\";\r\n"
            << "    expr = (sex = female or not region = north) and agegrp = a15_24;\r\n  end;\r\nend;\r\n";
    }
    TMURParGroups edited(Demo.get());
    TMURRWObjectLoadSaveDialog_Form dialog(nullptr, false, MURRWObjectFileKind_Parameters, edited, path);
    dialog.DialogCreate();
    TMURRWObjectLoadSavePanel_Frame* pane = dialog.Pane();
    ASSERT_EQ(pane->TOC_TreeView->topLevelItemCount(), 1) << pane->ReadError();
    std::string shown;
    // Walks the tree depth first without recursion. Nodes are pushed from last to first, so the
    // first one is on top of the stack and the captions come out in the order shown, two blanks
    // deeper for each level.
    std::vector<std::pair<QTreeWidgetItem*, int>> stack;
    for (int i = pane->Preview_TreeView->topLevelItemCount() - 1; i >= 0; --i)
        stack.emplace_back(pane->Preview_TreeView->topLevelItem(i), 0);
    while (!stack.empty()) {
        // A copy is made of the top entry, which must happen before pop_back() destroys it.
        auto [node, depth] = stack.back();
        stack.pop_back();
        shown += std::string(2 * depth, ' ') + node->text(0).toStdString() + "\n";
        for (int i = node->childCount() - 1; i >= 0; --i)
            stack.emplace_back(node->child(i), depth + 1);
    }
    // The bracketed part forms one branch: its two conditions, the "or" between them and the
    // closing ")" are all children of "(", and "not" holds the condition it negates. The "and" and
    // the age condition follow at the level of "(". Captions are labels and not the IDs in the
    // file: a15_24 shows as 15-24.
    EXPECT_EQ(shown, "G\n"
                     "  (\n"
                     "    Sex\n"
                     "      female\n"
                     "    or\n"
                     "    not\n"
                     "      Region\n"
                     "        North\n"
                     "    )\n"
                     "  and\n"
                     "  Age\n"
                     "    15-24\n");
}

} // namespace
