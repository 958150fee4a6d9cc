/*
 * Runs the file dialog functions without a screen: a scripted dialog service and a scripted prompt
 * stand in for the user. A fixture test first queues the user's replies, then calls a show
 * function, and last compares the results and the recorded request with what it expects. Replies
 * are used up in order, so a queue that is empty at the end shows that each queued dialog and
 * question really came up. The folder remembered between dialogs is shared state that outlives a
 * call, which the tests set, save and reload.
 */
#include "framework/dialogs.h"

#include "framework/prompt.h"
#include "framework/settings.h"
#include "support/lang_fixture.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const std::string Root = "Software\\QOR Software\\QOR Data Analyzer\\";
// Two pairs of description and pattern, which is why a recorded request is expected to hold two
// filters.
const std::string ReportFilter = "Report files (*.wrp)|*.wrp|All files (*.*)|*.*";

class FileDialogsTest : public TScratchFolderTest {
protected:
    FileDialogsTest() : TScratchFolderTest("qor-dialogs") {}
    void SetUp() override
    {
        // A plain call would carry on after a fatal failure in the base class; the macro returns
        // at once, so Dir_ is not used when its set-up failed.
        ASSERT_NO_FATAL_FAILURE(TScratchFolderTest::SetUp());
        // The remembered folder may still be that of an earlier test, whose scratch folder is
        // another one.
        SetLastDialogDir(Dir_.string());
    }

    // The prompts are matched by English text such as "already exists", so the language is settled
    // before anything else is built.
    ScopedLanguage Language_{"enu"};
    TQORScriptedFileDialog Dialogs_;
    // Must stay below Dialogs_: members are destroyed in reverse order, so the scripted dialog
    // outlives the object that refers to it. The prompt pair below follows the same rule.
    TQORScopedFileDialogService DialogsInstalled_{Dialogs_};
    TQORScriptedPrompt Prompt_;
    TQORScopedPrompt PromptInstalled_{Prompt_};
};

TEST(DialogFilters, DescriptionsAndPatterns)
{
    // Seven parts separated by bars make three pairs; the last part has no pattern to go with it
    // and is dropped.
    std::vector<TQORFileFilter> filters = ParseDialogFilter("Reports (*.wrp)|*.wrp|Definitions|*.wqt; *.wct|All files (*.*)|*.*|dangling");
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].Description, "Reports (*.wrp)");
    EXPECT_EQ(filters[0].Patterns, (TDynStringArr{"*.wrp"}));
    // Patterns are split at the semicolon and the blank after it is trimmed.
    EXPECT_EQ(filters[1].Patterns, (TDynStringArr{"*.wqt", "*.wct"}));
    // "*.*" is turned into "*", so that names without a dot match as well.
    EXPECT_EQ(filters[2].Patterns, (TDynStringArr{"*"}));
    EXPECT_TRUE(ParseDialogFilter("").empty());

    struct TCase {
        const char* File;
        const char* Pattern;
        bool Matches;
    };
    // Only the last part of the path is compared, as a whole and without regard to case. "?"
    // stands for exactly one character: "a?.wsv" takes "a1.wsv", but "ab1.wsv" is one character
    // too long.
    const TCase cases[] = {
        {"/data/REPORT.WRP", "*.wrp", true},
        {"/data/report.Wrp", "*.WRP", true},
        {"/data/report.wrp.bak", "*.wrp", false},
        {"/data.wrp/report", "*.wrp", false},
        {"/data/noext", "*.*", true},
        {"/data/noext", "*", true},
        {"/data/a1.wsv", "a?.wsv", true},
        {"/data/ab1.wsv", "a?.wsv", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MatchesFilterPattern(c.File, c.Pattern), c.Matches) << c.File << " " << c.Pattern;
}

TEST_F(FileDialogsTest, SaveDialogCompletesTypedNamesAndAsksBeforeReplacing)
{
    // Typed "report" where no "report.wrp" exists: completed without a question.
    Dialogs_.Choose(TQORFileDialogRequest::Save, {Path("report")}, 1);
    std::string name;
    int filterIndex = 1;
    ASSERT_TRUE(ShowSaveFileDialog("Save report", ReportFilter, ".wrp", "", &name, &filterIndex));
    EXPECT_EQ(name, Path("report.wrp"));
    const TQORFileDialogRequest& request = Dialogs_.Shown().at(0);
    // The extension was given as ".wrp"; the request carries it without the dot. The later calls
    // pass "wrp" and get the same completed name.
    EXPECT_EQ(request.DefaultExt, "wrp");
    EXPECT_EQ(request.InitialDir, Dir_.string());
    // The call names no options, so these three are the defaults of a save dialog.
    EXPECT_EQ(request.Options, QORDlgOverwritePrompt | QORDlgPathMustExist | QORDlgCreatePrompt);
    ASSERT_EQ(request.Filters.size(), 2u);
    EXPECT_TRUE(Prompt_.Shown().empty());

    // Now that "report.wrp" exists: asked first; No shows the dialog again with the completed name.
    std::ofstream(Path("report.wrp")) << "old";
    // The reply No leads to a second dialog, so a second reply must be queued; Cancel ends the
    // call.
    Dialogs_.Choose(TQORFileDialogRequest::Save, {Path("report")}).Cancel(TQORFileDialogRequest::Save);
    Prompt_.Answer(QORIdNo, "report.wrp");
    name.clear();
    EXPECT_FALSE(ShowSaveFileDialog("Save report", ReportFilter, "wrp", "", &name, nullptr));
    // The completed name is passed to the second dialog only. The caller's string stays as it was
    // because nothing was chosen in the end.
    EXPECT_EQ(name, "");
    EXPECT_EQ(Dialogs_.Shown().back().InitialFileName, Path("report.wrp"));

    // Yes returns the completed name.
    Dialogs_.Choose(TQORFileDialogRequest::Save, {Path("report")});
    Prompt_.Answer(QORIdYes, "already exists");
    ASSERT_TRUE(ShowSaveFileDialog("Save report", ReportFilter, "wrp", "", &name, nullptr));
    EXPECT_EQ(name, Path("report.wrp"));

    // A name the service completed itself (it asked already) and a name with another
    // extension are taken as they are, without a question.
    Dialogs_.Choose(TQORFileDialogRequest::Save, {Path("report.wrp")}).Choose(TQORFileDialogRequest::Save, {Path("report.txt")});
    ASSERT_TRUE(ShowSaveFileDialog("Save report", ReportFilter, "wrp", "", &name, nullptr));
    EXPECT_EQ(name, Path("report.wrp"));
    ASSERT_TRUE(ShowSaveFileDialog("Save report", ReportFilter, "wrp", "", &name, nullptr));
    EXPECT_EQ(name, Path("report.txt"));
    // Zero in both queues means that neither of the last two calls used more or fewer replies than
    // were scripted.
    EXPECT_EQ(Prompt_.Remaining(), 0u);
    EXPECT_EQ(Dialogs_.Remaining(), 0u);
}

TEST_F(FileDialogsTest, LastFolderFollowsTheChosenFileAndIsKeptInTheSettings)
{
    fs::create_directories(Dir_ / "surveys");
    // The folder must exist for the choice to be remembered, while "report.wrp" does not exist in
    // it, so no question has to be queued.
    Dialogs_.Choose(TQORFileDialogRequest::Save, {Path("surveys/report")});
    std::string name;
    ASSERT_TRUE(ShowSaveFileDialog("Save", ReportFilter, "wrp", "", &name, nullptr));
    EXPECT_EQ(GetLastDialogDir(), Path("surveys"));

    auto store = TQORRegistry::CreateForFile(Path("settings.ini"));
    SaveLastDialogDir(*store, Root);
    // Moves the remembered folder away first; otherwise the check after loading would pass even if
    // loading did nothing.
    SetLastDialogDir(Dir_.string());
    // A second store opened on the same file shows that the value reached the file and was not
    // just held by the first store.
    LoadLastDialogDir(*TQORRegistry::CreateForFile(Path("settings.ini")), Root);
    EXPECT_EQ(GetLastDialogDir(), Path("surveys"));
    ASSERT_TRUE(store->OpenKey(Root, "Files", false));
    EXPECT_EQ(store->ReadString("LastDir", ""), Path("surveys"));
    store->CloseKey();

    struct TCase {
        std::string Given;
        std::string Kept;
    };
    // A folder is kept as it is, and a file name gives its folder even if the file does not exist.
    // When the folder does not exist either, or the name is empty, the earlier value stays.
    const TCase cases[] = {
        {Dir_.string(), Dir_.string()},
        {Path("surveys/missing.wsv"), Path("surveys")},
        {Path("missing/a.wsv"), Path("surveys")},
        {"", Path("surveys")},
    };
    for (const TCase& c : cases) {
        // Puts a known value in place before each case, so that "surveys" in the result can mean
        // "left unchanged".
        SetLastDialogDir(Path("surveys"));
        SetLastDialogDir(c.Given);
        EXPECT_EQ(GetLastDialogDir(), c.Kept) << c.Given;
    }

    // A remembered folder that no longer exists is not offered as the start folder.
    SetLastDialogDir(Path("surveys"));
    fs::remove_all(Dir_ / "surveys");
    Dialogs_.Cancel(TQORFileDialogRequest::Open);
    EXPECT_FALSE(ShowOpenFileDialog("Open", ReportFilter, "", "", &name, nullptr, nullptr));
    EXPECT_EQ(Dialogs_.Shown().back().InitialDir, "");
}

TEST_F(FileDialogsTest, OpenDialogResultsAndOptions)
{
    // Multiple selection fills the file list; the file name result stays as it was.
    std::ofstream(Path("a.wrp")) << "a";
    std::ofstream(Path("b.wrp")) << "b";
    Dialogs_.Choose(TQORFileDialogRequest::Open, {Path("a.wrp"), Path("b.wrp")}, 2);
    // The old entry shows that the list is replaced, not added to.
    TDynStringArr files{"stale"};
    std::string name = "unchanged";
    int filterIndex = 1;
    ASSERT_TRUE(ShowOpenFileDialog("Open", ReportFilter, "wrp", "", &name, &files, &filterIndex,
                                   QORDlgAllowMultiSelect | QORDlgFileMustExist));
    EXPECT_EQ(files, (TDynStringArr{Path("a.wrp"), Path("b.wrp")}));
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(filterIndex, 2);
    // The options given by the caller are added to QORDlgPathMustExist, which is there by default.
    EXPECT_EQ(Dialogs_.Shown().back().Options, QORDlgPathMustExist | QORDlgAllowMultiSelect | QORDlgFileMustExist);

    // Removed options, the given filter index and the initial name reach the dialog; a
    // cancelled dialog clears the file list and leaves the results alone.
    Dialogs_.Cancel(TQORFileDialogRequest::Open);
    filterIndex = 2;
    // Nothing is added and the one default option is taken away, which leaves 0 in the request.
    EXPECT_FALSE(ShowOpenFileDialog("Open", ReportFilter, "", "first.wrp", &name, &files, &filterIndex, 0,
                                    QORDlgPathMustExist));
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(filterIndex, 2);
    EXPECT_EQ(Dialogs_.Shown().back().Options, 0u);
    EXPECT_EQ(Dialogs_.Shown().back().FilterIndex, 2);
    EXPECT_EQ(Dialogs_.Shown().back().InitialFileName, "first.wrp");

    // A dialog the script does not expect fails instead of blocking.
    EXPECT_THROW(ShowOpenFileDialog("Open", ReportFilter, "", "", &name, nullptr, nullptr), EQORUnexpectedPrompt);
    // A queued reply of the wrong kind does not help: a Save reply cannot answer an Open dialog.
    Dialogs_.Choose(TQORFileDialogRequest::Save, {Path("x")});
    EXPECT_THROW(ShowOpenFileDialog("Open", ReportFilter, "", "", &name, nullptr, nullptr), EQORUnexpectedPrompt);
}

// An open dialog for existing files refuses a missing one, also one that becomes missing only
// when the default extension is added, and shows itself again with that name.
TEST_F(FileDialogsTest, AnOpenDialogForExistingFilesTakesNoMissingName)
{
    std::ofstream(Path("survey.wsv")) << "s";
    std::ofstream(Path("notes")) << "n";
    struct TCase {
        TDynStringArr Typed;
        TQORDialogOptions Options;
        std::string Missing; // empty: taken at once
    };
    // "survey" becomes "survey.wsv", which exists. "notes" exists as typed, but the name that
    // counts is "notes.wsv", which does not. In the last case one missing file is enough to refuse
    // the whole selection.
    const TCase cases[] = {
        {{Path("survey")}, 0, ""},
        {{Path("survey.wsv")}, 0, ""},
        {{Path("suvrey")}, 0, Path("suvrey.wsv")},
        {{Path("notes")}, 0, Path("notes.wsv")},
        {{Path("survey.wsv"), Path("gone.wsv")}, QORDlgAllowMultiSelect, Path("gone.wsv")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed.back());
        Dialogs_.Choose(TQORFileDialogRequest::Open, c.Typed);
        // A refusal takes three steps: the dialog, the message with its OK, and the dialog again,
        // which is cancelled here to end the call.
        if (!c.Missing.empty()) {
            Dialogs_.Cancel(TQORFileDialogRequest::Open);
            Prompt_.Answer(QORIdOK, "File " + c.Missing + " not found.");
        }
        std::string name = "unchanged";
        TDynStringArr files;
        const bool chosen = ShowOpenFileDialog("Open survey", "Surveys|*.wsv", "wsv", "", &name, &files, nullptr,
                                               QORDlgFileMustExist | c.Options);
        EXPECT_EQ(chosen, c.Missing.empty());
        if (!c.Missing.empty()) {
            EXPECT_EQ(name, "unchanged");
            EXPECT_TRUE(files.empty());
            EXPECT_EQ(Dialogs_.Shown().back().InitialFileName, c.Missing);
        } else {
            // Both accepted cases run without multiple selection, so the result arrives in the
            // name although a list is passed too.
            EXPECT_EQ(name, Path("survey.wsv"));
        }
        EXPECT_EQ(Prompt_.Remaining(), 0u);
        EXPECT_EQ(Dialogs_.Remaining(), 0u);
    }
    // Without the option the typed name is handed on as before.
    Dialogs_.Choose(TQORFileDialogRequest::Open, {Path("suvrey")});
    std::string name;
    ASSERT_TRUE(ShowOpenFileDialog("Open", "Surveys|*.wsv", "wsv", "", &name, nullptr, nullptr));
    EXPECT_EQ(name, Path("suvrey.wsv"));
}

TEST(FileDialogs, WithoutAServiceEveryDialogIsCancelled)
{
    // Only EXPECT checks follow, because a failed ASSERT would return before the saved service is
    // put back for the later tests.
    IQORFileDialogService* saved = SetFileDialogService(nullptr);
    std::string name = "kept";
    EXPECT_FALSE(ShowSaveFileDialog("Save", ReportFilter, "wrp", "", &name, nullptr));
    EXPECT_EQ(name, "kept");
    SetFileDialogService(saved);
}

} // namespace
