// The user-definitions window over files in a temporary folder, with scripted boxes and file
// dialogs: opening (the same file under other spellings, damaged files), adding, naming,
// deleting, saving and closing, and what is written to disk after each step.
#include "dialog_fixture.h"

#include "framework/dialogs.h"
#include "framework/prompt.h"
#include "panes/general/user_defs_pane.h"
#include "parameters/rw_object_files.h"
#include "parameters/user_def.h"
#include "support/scratch_folder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

namespace fs = std::filesystem;

class UserDefsTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        RegisterRWObjectClasses();
        std::string tmpl = (fs::temp_directory_path() / "qor-userdefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir = tmpl;
        Survey->RegisterPane(TMURUserDef::MetaClass(), "TPlainParPane", "TPlainParPane");
    }
    void TearDown() override
    {
        Window.reset();
        std::error_code ec;
        fs::remove_all(Dir, ec);
        DialogTest::TearDown();
    }

    std::string Path(const std::string& name) const { return (Dir / name).string(); }

    // A user definition with the answers named.
    std::unique_ptr<TMURUserDef> Def(const std::string& name, const std::vector<std::string>& answers)
    {
        auto def = std::make_unique<TMURUserDef>(Survey.get());
        def->SetName(name);
        for (const std::string& answer : answers)
            def->SubPars().AddNew(def->CreateSubPar(false))->SetName(answer);
        return def;
    }
    // Writes a definitions file holding the definitions, each with the answers "A1" and "A2".
    void WriteDefs(const std::string& name, const std::vector<std::string>& defs)
    {
        TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Parameters);
        for (const std::string& d : defs)
            file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(Def(d, {"A1", "A2"})));
        file.SaveToFile(Path(name));
    }
    // The names of the user definitions in the file on disk.
    std::vector<std::string> DefsOnDisk(const std::string& name)
    {
        TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Parameters);
        file.LoadFromFile(Path(name), &TMURUserDef::MetaClass());
        std::vector<std::string> names;
        for (int i = 0; i < file.Elems().Count(); ++i)
            if (TMURRWObject* object = file.Elems().Item(i)->Object())
                names.push_back(object->GetName());
        return names;
    }

    TMURWinUserDefsPane& Make()
    {
        Window = CreateForm<TMURWinUserDefsPane>(nullptr, Files);
        Window->resize(300, 400);
        return *Window;
    }
    // Every node as its indented caption.
    std::vector<std::string> Tree() const { return Tree(*Window); }
    static std::vector<std::string> Tree(const TMURWinUserDefsPane& window)
    {
        std::vector<std::string> lines;
        for (QTreeWidgetItemIterator it(window.TreeView); *it; ++it) {
            std::string indent;
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                indent += "  ";
            lines.push_back(indent + (*it)->text(0).toStdString());
        }
        return lines;
    }
    QTreeWidgetItem* Node(const std::string& caption) const
    {
        const auto found = Window->TreeView->findItems(QString::fromStdString(caption), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << caption;
        return found.isEmpty() ? nullptr : found.front();
    }
    void Select(const std::string& caption)
    {
        Window->TreeView->clearSelection();
        QTreeWidgetItem* node = Node(caption);
        Window->TreeView->setCurrentItem(node);
    }
    void Open(const TDynStringArr& names)
    {
        Dialogs.Choose(TQORFileDialogRequest::Open, names);
        Window->OpenFile();
    }

    fs::path Dir;
    TMURUserDefFileList Files{Survey.get()};
    std::unique_ptr<TMURWinUserDefsPane> Window;
    TQORScriptedPrompt Prompt;
    TQORScopedPrompt PromptGuard{Prompt};
    TQORScriptedFileDialog Dialogs;
    TQORScopedFileDialogService DialogsGuard{Dialogs};
};

TEST_F(UserDefsTest, OpeningComparesFilesByTheirCanonicalPath)
{
    WriteDefs("Defs.wqt", {"Upper"});
    WriteDefs("defs.wqt", {"Lower"});
    WriteDefs("x.wqt", {"X"});
    fs::create_directories(Dir / "sub");
    {
        std::ofstream(Path("damaged.wqt")) << "version = 9;\r\n";
    }
    Make();
    // Names differing in letter case are two files; a damaged one is left out, and a box
    // names it with the reason.
    Prompt.Answer(QORIdOK, "/damaged.wqt\":\r\nError in file / stream version.");
    Open({Path("Defs.wqt"), Path("damaged.wqt"), Path("defs.wqt")});
    EXPECT_EQ(Files.Count(), 2);
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_EQ(Files.GetCurrentFileIndex(), 1);

    Open({Path("x.wqt")});
    ASSERT_EQ(Files.Count(), 3);
    Window->TreeView->clearSelection();

    struct TCase {
        TDynStringArr Names;
        const char* Box;
    };
    fs::create_symlink(Path("x.wqt"), Path("link.wqt"));
    const TCase cases[] = {
        {{Path("sub/../x.wqt")}, "File is already opened."},
        {{Path("link.wqt")}, "File is already opened."},
        {{(Dir / "." / "x.wqt").string(), Path("Defs.wqt")}, "Some of the files are already opened."},
    };
    for (const TCase& c : cases) {
        Prompt.Answer(QORIdOK, c.Box);
        Open(c.Names);
        EXPECT_EQ(Files.Count(), 3) << c.Box;
        EXPECT_EQ(Prompt.Remaining(), 0u) << c.Box;
    }
    // The last file named is selected and current.
    EXPECT_EQ(Files.GetCurrentFileIndex(), 0);
    ASSERT_EQ(Window->TreeView->selectedItems().size(), 1);
    EXPECT_EQ(Window->TreeView->selectedItems().front()->toolTip(0).toStdString(), Path("Defs.wqt"));
}

// A file with a definition that cannot be read opens with its readable ones; the user is told
// which line failed, and the damaged definition stays in the file as it stands.
TEST_F(UserDefsTest, AFileWithADamagedDefinitionOpensAndSaysWhereItFailed)
{
    WriteDefs("partly.wqt", {"Good", "Bad"});
    std::string text;
    {
        std::ifstream in(Path("partly.wqt"), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = text.find("\"Bad\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 5, "");
    std::ofstream(Path("partly.wqt"), std::ios::binary) << text;
    Make();
    Prompt.Answer(QORIdOK, "/partly.wqt\":\r\nLine ");
    Open({Path("partly.wqt")});
    EXPECT_EQ(Prompt.Remaining(), 0u);
    ASSERT_EQ(Files.Count(), 1);
    EXPECT_EQ(Files.GetFile(0)->Elems().Count(), 2);
    const std::vector<std::string> tree = Tree();
    EXPECT_NE(std::find(tree.begin(), tree.end(), "  Good"), tree.end()) << ::testing::PrintToString(tree);
    std::ifstream in(Path("partly.wqt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

// Text outside every definition could not be written back: such a file (a misspelt "def",
// notes, a survey file picked under "All files") is left out as unreadable, each with a box
// that names it, and writing the open files never touches it.
TEST_F(UserDefsTest, AFileWithTextOutsideEveryDefinitionIsLeftOutAndNeverWritten)
{
    WriteDefs("good.wqt", {"Kept"});
    WriteDefs("misspelt.wqt", {"First", "Second"});
    std::string text;
    {
        std::ifstream in(Path("misspelt.wqt"), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = text.find("def userDef", text.find("def userDef") + 1);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 3, "dex");
    std::ofstream(Path("misspelt.wqt"), std::ios::binary) << text;
    std::ofstream(Path("notes.txt"), std::ios::binary) << "Notes on the survey: keep them;\r\n";
    std::ofstream(Path("survey.wsv"), std::ios::binary)
        << std::string("QOR\x1a\x06\0\0\x78\x9c\x01\x02", 12);
    const char* const foreign[] = {"misspelt.wqt", "notes.txt", "survey.wsv"};
    std::vector<std::string> before;
    for (const char* name : foreign) {
        std::ifstream in(Path(name), std::ios::binary);
        before.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Make();
    for (const char* name : foreign)
        Prompt.Answer(QORIdOK, std::string("/") + name + "\":");
    Open({Path("misspelt.wqt"), Path("notes.txt"), Path("good.wqt"), Path("survey.wsv")});
    EXPECT_EQ(Prompt.Remaining(), 0u);
    ASSERT_EQ(Files.Count(), 1);
    EXPECT_EQ(Files.GetFile(0)->FileName(), Path("good.wqt"));
    Files.SaveAll();
    Files.SaveAll();
    for (std::size_t i = 0; i < std::size(foreign); ++i) {
        SCOPED_TRACE(foreign[i]);
        std::ifstream in(Path(foreign[i]), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before[i]);
    }
    EXPECT_EQ(DefsOnDisk("good.wqt"), std::vector<std::string>{"Kept"});
}

TEST_F(UserDefsTest, AQuestionAddedWithoutAFileGoesIntoAnUnnamedOneSavedUnderTheChosenName)
{
    Make();
    WhenShown([](TMURParDialogForm& dialog) {
        dialog.Pane()->NameEdit->setText("Readers");
        QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
    });
    Window->AddQuestion();
    ASSERT_EQ(Files.Count(), 1);
    EXPECT_TRUE(Files.GetFile(0)->FileName().empty());
    EXPECT_EQ(Tree(), (std::vector<std::string>{"[Noname]", "  Readers"}));

    // Saving the unnamed file asks for a name.
    Select("[Noname]");
    Dialogs.Choose(TQORFileDialogRequest::Save, {Path("readers.wqt")});
    Window->SaveFile();
    EXPECT_EQ(Dialogs.Remaining(), 0u);
    EXPECT_EQ(DefsOnDisk("readers.wqt"), std::vector<std::string>{"Readers"});

    // A cancelled dialog adds nothing.
    WhenShown([](TMURParDialogForm& dialog) { dialog.reject(); });
    Window->AddQuestion();
    EXPECT_EQ(Files.GetFile(0)->Elems().Count(), 1);
}

TEST_F(UserDefsTest, EditingSelectsTheEditedDefinitionAgain)
{
    WriteDefs("ed.wqt", {"One", "Two"});
    Make();
    Open({Path("ed.wqt")});
    struct TCase {
        bool OK;
        const char* Name;
    };
    for (const TCase& c : {TCase{false, "Two"}, TCase{true, "Second"}}) {
        // The answer's definition is the one edited: the second one's second answer.
        Window->TreeView->clearSelection();
        QTreeWidgetItem* answer = Window->TreeView->topLevelItem(0)->child(1)->child(1);
        Window->TreeView->setCurrentItem(answer);
        WhenShown([&c](TMURParDialogForm& dialog) {
            dialog.Pane()->NameEdit->setText("Second");
            if (c.OK)
                QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
            else
                dialog.reject();
        });
        Window->EditQuestion();
        EXPECT_EQ(DefsOnDisk("ed.wqt"), (std::vector<std::string>{"One", c.Name}));
    }
    ASSERT_EQ(Window->TreeView->selectedItems().size(), 1);
    EXPECT_EQ(Window->TreeView->selectedItems().front()->text(0), "Second");
}

TEST_F(UserDefsTest, SavingUnderTheNameOfAnotherOpenFileDropsThatFile)
{
    WriteDefs("a.wqt", {"Old"});
    Make();
    Open({Path("a.wqt")});
    Window->NewFile();
    ASSERT_EQ(Files.Count(), 2);
    Dialogs.Choose(TQORFileDialogRequest::Save, {Path("a.wqt")});
    Window->SaveFile();
    ASSERT_EQ(Files.Count(), 1);
    EXPECT_EQ(Files.GetCurrentFileIndex(), 0);
    EXPECT_EQ(Files.GetFile(0)->FileName(), Path("a.wqt"));
    EXPECT_TRUE(DefsOnDisk("a.wqt").empty());
}

TEST_F(UserDefsTest, RenamingTakesTheEditorsTextAndWritesAtOnce)
{
    WriteDefs("r.wqt", {"Q1"});
    Make();
    Open({Path("r.wqt")});
    Window->show();

    struct TCase {
        const char* Node;
        const char* Typed;
        const char* Shown;
    };
    const TCase cases[] = {
        {"Q1", "  Readers  ", "Readers"},
        // A blank text restores the name.
        {"Readers", "   ", "Readers"},
        {"A2", "Heavy", "Heavy"},
        {"Heavy", "", "Heavy"},
    };
    for (const TCase& c : cases) {
        QTreeWidgetItem* node = Node(c.Node);
        ASSERT_NE(node, nullptr);
        Window->TreeView->editItem(node);
        ASSERT_TRUE(Window->IsEditingCaption()) << c.Node;
        auto* editor = Window->TreeView->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(c.Typed);
        Window->EndCaptionEdit(true);
        EXPECT_FALSE(Window->IsEditingCaption());
        EXPECT_EQ(node->text(0).toStdString(), c.Shown) << c.Typed;
        // The closed editor goes before the next one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(DefsOnDisk("r.wqt"), std::vector<std::string>{"Readers"});
    auto* def = static_cast<TMURUserDef*>(Files.GetFile(0)->Elems().Item(0)->Object());
    EXPECT_EQ(def->SubPars().Item(1)->GetName(), "Heavy");

    // A cancelled edit changes nothing; file nodes are never edited.
    Window->TreeView->editItem(Node("Readers"));
    Window->TreeView->findChild<QLineEdit*>()->setText("Other");
    Window->EndCaptionEdit(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(def->GetName(), "Readers");
    Window->TreeView->editItem(Window->TreeView->topLevelItem(0));
    EXPECT_FALSE(Window->IsEditingCaption());

    // Collapsing and expanding an answer changes its caption, never the name.
    QTreeWidgetItem* answer = Node("A1");
    answer->setExpanded(false);
    answer->setExpanded(true);
    EXPECT_EQ(def->SubPars().Item(0)->GetName(), "A1");
}

TEST_F(UserDefsTest, DeletingAnswersAndQuestions)
{
    struct TCase {
        const char* Node;
        const char* Box;
        int Answer;
        std::vector<std::string> Left;
    };
    const TCase cases[] = {
        {"B1", "\"B1\"?", QORIdNo, {"Both", "Single", "Two"}},
        {"B1", "\"B1\"?", QORIdYes, {"Both", "Single", "Two"}},
        // The only answer takes its question along.
        {"S1", "(the question will be deleted also)", QORIdYes, {"Both", "Two"}},
        {"Two", "\"Two\"?", QORIdYes, {"Both"}},
    };
    TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Parameters);
    file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(Def("Both", {"B1", "B2"})));
    file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(Def("Single", {"S1"})));
    file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(Def("Two", {"T1", "T2"})));
    file.SaveToFile(Path("d.wqt"));
    Make();
    Open({Path("d.wqt")});
    for (const TCase& c : cases) {
        Select(c.Node);
        Prompt.Answer(c.Answer, c.Box);
        Window->DeleteQuestion();
        EXPECT_EQ(Prompt.Remaining(), 0u) << c.Node;
        EXPECT_EQ(DefsOnDisk("d.wqt"), c.Left) << c.Node;
    }
    EXPECT_EQ(Tree(), (std::vector<std::string>{Window->TreeView->topLevelItem(0)->text(0).toStdString(), "  Both", "    B2"}));
}

// Two windows over the survey's list, as the survey manager's page and the questions pane's
// User page are: a change made in one shows in the other at once, which keeps no node of a
// definition, answer or file that is gone, and keeps its selection where it still exists.
TEST_F(UserDefsTest, AChangeInOneWindowShowsInTheOtherOverTheSameFiles)
{
    TMURRWObjectFile file(Survey.get(), MURRWObjectFileKind_Parameters);
    file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(Def("Both", {"B1", "B2"})));
    file.Elems().AddNew(TMURRWObjectFileElem::CreateFor(Def("Two", {"T1", "T2"})));
    file.SaveToFile(Path("w.wqt"));
    Make();
    Window->show();
    auto other = CreateForm<TMURWinUserDefsPane>(nullptr, Files);
    other->resize(300, 400);
    other->show();
    const auto otherSelected = [&other] {
        const QList<QTreeWidgetItem*> selected = other->TreeView->selectedItems();
        return selected.size() == 1 ? selected.front()->text(0).toStdString() : std::string();
    };
    const auto selectInOther = [&other](const std::string& caption) {
        other->TreeView->clearSelection();
        other->TreeView->setCurrentItem(
            other->TreeView->findItems(QString::fromStdString(caption), Qt::MatchExactly | Qt::MatchRecursive).front());
    };

    Open({Path("w.wqt")});
    const std::string fileCaption = Window->TreeView->topLevelItem(0)->text(0).toStdString();
    EXPECT_EQ(Tree(*other), Tree());

    // Renamed in the one window; the other keeps its selected answer.
    selectInOther("T2");
    Window->TreeView->editItem(Node("Two"));
    Window->TreeView->findChild<QLineEdit*>()->setText("Second");
    Window->EndCaptionEdit(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Tree(*other), Tree());
    EXPECT_EQ(otherSelected(), "T2");

    // Edited in the dialog: the definition's answers are new objects.
    Select("Both");
    WhenShown([](TMURParDialogForm& dialog) {
        dialog.Pane()->NameEdit->setText("First");
        QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
    });
    Window->EditQuestion();
    EXPECT_EQ(Tree(*other), Tree());

    // Deleted in the one window while selected in the other: the other selects what is left.
    selectInOther("Second");
    Select("Second");
    Prompt.Answer(QORIdYes, "\"Second\"?");
    Window->DeleteQuestion();
    EXPECT_EQ(Tree(*other), (std::vector<std::string>{fileCaption, "  First", "    B1", "    B2"}));
    EXPECT_EQ(Tree(*other), Tree());
    // The other window's actions find nothing of the deleted definition.
    other->DeleteQuestion();
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_EQ(DefsOnDisk("w.wqt"), std::vector<std::string>{"First"});

    // A question added, an answer deleted, the file closed.
    WhenShown([](TMURParDialogForm& dialog) {
        dialog.Pane()->NameEdit->setText("Added");
        QTest::mouseClick(dialog.AcceptButton, Qt::LeftButton);
    });
    Window->AddQuestion();
    EXPECT_EQ(Tree(*other), Tree());
    selectInOther("B2");
    Select("B1");
    Prompt.Answer(QORIdYes, "\"B1\"?");
    Window->DeleteQuestion();
    EXPECT_EQ(Tree(*other), Tree());
    EXPECT_EQ(otherSelected(), "B2");
    // A new file is the current one, whatever the other window shows selected.
    Window->NewFile();
    EXPECT_EQ(Tree(*other), Tree());
    EXPECT_EQ(otherSelected(), "B2");
    EXPECT_EQ(Files.GetCurrentFileIndex(), 1);
    Select(fileCaption);
    Prompt.Answer(QORIdYes, "from the list of definition files?");
    Window->CloseFile();
    EXPECT_EQ(Tree(*other), std::vector<std::string>{"[Noname]"});
    EXPECT_EQ(Prompt.Remaining(), 0u);
}

// Closing an unnamed file that holds definitions offers it for saving first; a file closed
// goes from the list, and the last one closed leaves no file current.
TEST_F(UserDefsTest, ClosingAnUnnamedFileWithDefinitionsOffersToSaveIt)
{
    struct TCase {
        int Save;           // the answer to the offer to save
        bool ChooseName;    // the save dialog confirmed
        bool Closed;
        bool Written;
    };
    const TCase cases[] = {
        {QORIdCancel, false, false, false},
        {QORIdYes, false, false, false},
        {QORIdYes, true, true, true},
        {QORIdNo, false, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Save * 10 + c.ChooseName);
        Files.Clear();
        auto file = std::make_unique<TMURRWObjectFile>(Survey.get(), MURRWObjectFileKind_Parameters);
        file->Elems().AddNew(TMURRWObjectFileElem::CreateFor(Def("Kept", {"K1"})));
        Files.AddNew(std::move(file));
        Make();
        Select("[Noname]");
        Prompt.Answer(QORIdYes, "from the list of definition files?").Answer(c.Save, "not saved yet");
        if (c.Save == QORIdYes) {
            if (c.ChooseName)
                Dialogs.Choose(TQORFileDialogRequest::Save, {Path("kept.wqt")});
            else
                Dialogs.Cancel(TQORFileDialogRequest::Save);
        }
        Window->CloseFile();
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(Dialogs.Remaining(), 0u);
        EXPECT_EQ(Files.Count(), c.Closed ? 0 : 1);
        EXPECT_EQ(fs::exists(Path("kept.wqt")), c.Written);
        if (c.Written) {
            EXPECT_EQ(DefsOnDisk("kept.wqt"), std::vector<std::string>{"Kept"});
        }
        if (c.Closed) {
            EXPECT_EQ(Window->TreeView->topLevelItemCount(), 0);
            EXPECT_EQ(Files.GetCurrentFileIndex(), -1);
        }
        fs::remove(Path("kept.wqt"));
    }

    // An empty unnamed file and a named one close after the one question.
    Files.Clear();
    WriteDefs("n.wqt", {"N"});
    Make();
    Window->NewFile();
    Prompt.Answer(QORIdYes, "[Noname]");
    Window->CloseFile();
    Open({Path("n.wqt")});
    Prompt.Answer(QORIdYes, "n.wqt");
    Window->CloseFile();
    EXPECT_EQ(Prompt.Remaining(), 0u);
    EXPECT_EQ(Files.Count(), 0);
    EXPECT_EQ(DefsOnDisk("n.wqt"), std::vector<std::string>{"N"});
}

TEST_F(UserDefsTest, ActionsFollowTheSelectionAndTheLanguage)
{
    WriteDefs("e.wqt", {"E"});
    Make();
    Open({Path("e.wqt")});
    Window->NewFile();
    struct TCase {
        std::vector<const char*> Selected;
        bool SaveClose;
        bool EditDelete;
    };
    const TCase cases[] = {
        {{}, false, false},
        {{"[Noname]"}, true, false},
        {{"E"}, true, true},
        {{"A1"}, true, true},
        {{"E", "A1"}, false, false},
    };
    for (const TCase& c : cases) {
        Window->TreeView->clearSelection();
        for (const char* caption : c.Selected)
            Node(caption)->setSelected(true);
        Window->ApplicationEventsIdle();
        EXPECT_EQ(Window->UserDefsFileSaveAction->isEnabled(), c.SaveClose) << c.Selected.size();
        EXPECT_EQ(Window->UserDefsFileCloseAction->isEnabled(), c.SaveClose);
        EXPECT_EQ(Window->QuestionEditAction->isEnabled(), c.EditDelete);
        EXPECT_EQ(Window->QuestionDelAction->isEnabled(), c.EditDelete);
        EXPECT_TRUE(Window->QuestionAddAction->isEnabled());
    }
    EXPECT_EQ(Files.GetCurrentFileIndex(), 0);

    {
        ScopedLanguage polish("plk");
        Window->LanguageChanged();
        EXPECT_EQ(Window->TreeView->topLevelItem(1)->text(0).toStdString(), "[Bez nazwy]");
        Window->resize(200, 300);
        EXPECT_EQ(Window->TreeView->topLevelItem(1)->text(0).toStdString(), "[Bez nazwy]");
    }
    Window->LanguageChanged();
    EXPECT_EQ(Window->TreeView->topLevelItem(1)->text(0).toStdString(), "[Noname]");
    EXPECT_EQ(Window->GetPageCaption(), "User definitions");
}

// An action taken with Ctrl held (a Ctrl+click on its button) leaves the node it selects as
// the only selected one, as without Ctrl, and that node's file the current one.
TEST_F(UserDefsTest, ActionsWithCtrlHeldSelectOnlyTheNodeTheyChose)
{
    WriteDefs("c.wqt", {"One"});
    const struct {
        const char* Name;
        const char* Selected; // the node selected first
        std::function<void()> Act;
        int File; // the file whose node is selected afterwards
    } cases[] = {
        {"new file", "One", [this] { Window->NewFile(); }, 1},
        {"open an open file", "A2",
         [this] {
             Prompt.Answer(QORIdOK, "File is already opened.");
             Open({Path("c.wqt")});
         },
         0},
        {"delete an answer", "A1",
         [this] {
             Prompt.Answer(QORIdYes, "\"A1\"?");
             Window->DeleteQuestion();
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Make();
        if (Files.Count() == 0)
            Open({Path("c.wqt")});
        Select(c.Selected);
        QTreeWidget* tree = Window->TreeView;
        QTest::keyPress(tree, Qt::Key_Control, Qt::ControlModifier);
        c.Act();
        QTest::keyRelease(tree, Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(Prompt.Remaining(), 0u);
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{tree->topLevelItem(c.File)});
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(c.File));
        EXPECT_EQ(Files.GetCurrentFileIndex(), c.File);
        while (Files.Count() > 1)
            Files.Delete(Files.Count() - 1);
    }
}

} // namespace
