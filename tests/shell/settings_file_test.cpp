// The whole program over a settings file that is damaged, or in a folder that cannot be
// written: it starts, reads what it can, keeps what it cannot read, and tells why it could not
// save.
#include "main_form_fixture.h"

#include "framework/cmdline.h"
#include "framework/files.h"
#include "framework/prompt.h"
#include "parameters/prefs_stats.h"
#include "reports/rep_settings.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string Root = "Software\\QOR Software\\QOR Data Analyzer\\";

// Answers every box as the console does (OK, else Cancel, else No) and keeps its caption and
// text.
class TRecordingPrompt : public TQORConsolePrompt {
public:
    int ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        Boxes.push_back(caption + ": " + text);
        if (WhileShown)
            WhileShown(text);
        return flags & QORMB_ButtonMask ? (flags & QORMB_ButtonMask) == QORMB_YesNo ? QORIdNo : QORIdCancel
                                        : QORIdOK;
    }
    // The boxes other than the offer to associate the survey extension.
    std::vector<std::string> Others() const
    {
        std::vector<std::string> others;
        for (const std::string& box : Boxes)
            if (box.find("are not associated") == std::string::npos)
                others.push_back(box);
        return others;
    }
    std::vector<std::string> Boxes;
    std::function<void(const std::string& text)> WhileShown; // runs while a box is open
};

class SettingsFileTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        ResetPrefs();
        SetCommandLineArgs(std::vector<std::string>{});
        fs::create_directories(Root_ / "config");
    }
    void TearDown() override
    {
        TQORSafeFileWriter::SetBeforeRenameHook(nullptr);
        TMainFormTest::TearDown();
    }
    static void ResetPrefs()
    {
        MURPrefsGrid() = {};
        MURPrefsBorders() = {};
        MURPrefsStats() = {};
        MURCustomColors().clear();
    }
    fs::path File() const { return Root_ / "config" / "settings.ini"; }
    void Put(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
    std::string Text() const
    {
        std::ifstream in(File(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the program with the prompt; the body sees the running main window.
    int RunRecorded(const std::function<void(TMURAppForm&)>& body, bool waitForSurvey)
    {
        TQORScopedPrompt installed(Prompt_);
        return Run(body, waitForSurvey);
    }

    TRecordingPrompt Prompt_;
};

// A damaged settings file: what cannot be read gives the defaults, the rest is read, the
// program runs without a word about it, and the sections of other programs and the lines it
// could not read are still in the file after it has saved its own.
TEST_F(SettingsFileTest, ADamagedFileGivesDefaultsAndKeepsTheOtherSections)
{
    const std::string other = "[Other\\Tool]\nKeep=str:me\n";
    const std::string stats = "[" + Root + "Statistics]\n";
    static const char garbage[] = "\0\x01\xff\xfe[\n=\n[]\n\xc3(\n";
    const std::string Garbage(garbage, sizeof garbage - 1);
    struct Case {
        const char* Name;
        std::string Text;
        int DecPlacesPct;
        double SigLevel;
        bool ShowPctSign;
        std::string KeptLine; // a line of the damaged file that must survive the save
    } cases[] = {
        {"binary garbage",
         other + Garbage + std::string(1 << 20, 'x') + "\n" + stats +
             "DecPlacesPct=int:3\n",
         3, 0.05, false, std::string("\xc3(")},
        {"truncated in a value", other + stats + "ShowPctSign=int:1\nDecPlacesPct=in", 1, 0.05, true,
         "DecPlacesPct=in"},
        {"truncated in a section name", other + stats + "DecPlacesPct=int:2\n[" + Root + "Gri", 2, 0.05, false,
         "[" + Root + "Gri"},
        {"wrong types",
         other + stats + "DecPlacesPct=str:3\nSigLevel=int:1\nShowPctSign=str:yes\n[" + Root +
             "Language]\nCurrent=int:5\n",
         1, 0.05, false, "Keep=str:me"},
        {"huge values",
         other + stats + "DecPlacesPct=int:99999999999\nSigLevel=str:1e999\nShowPctSign=int:-7\n[" + Root +
             "Recents]\nCount=int:2147483647\nFile0=str:" + std::string(100000, 'y') + "\n",
         1, 0.05, true, "Keep=str:me"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetPrefs();
        Prompt_.Boxes.clear();
        Put(c.Text);
        std::string language;
        const int code = RunRecorded([&](TMURAppForm&) { language = GetLangManager().Language(); }, false);
        FreeApp();
        EXPECT_EQ(code, QORExit_OK);
        EXPECT_EQ(Prompt_.Others(), std::vector<std::string>{});
        EXPECT_EQ(MURPrefsStats().DecPlacesPct, c.DecPlacesPct);
        EXPECT_DOUBLE_EQ(MURPrefsStats().SigLevel, c.SigLevel);
        EXPECT_EQ(MURPrefsStats().ShowPctSign, c.ShowPctSign);
        EXPECT_EQ(language, "enu");
        const std::string after = Text();
        EXPECT_NE(after.find(other), std::string::npos);
        EXPECT_NE(after.find(c.KeptLine), std::string::npos);
        EXPECT_NE(after.find("[" + Root + "Grid]"), std::string::npos);
    }
}

// A settings folder that cannot be created, or one where the file can be read but not replaced:
// the program starts with what it read, opens the survey, and reports at the end that it could
// not save; the file stays as it was.
TEST_F(SettingsFileTest, AnUnwritableFolderStillLetsTheProgramStartAndOpenTheSurvey)
{
    struct Case {
        const char* Name;
        bool FolderBlocked; // otherwise the file is there and every replacement of it fails
    } cases[] = {{"folder cannot be created", true}, {"file cannot be replaced", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetPrefs();
        Prompt_.Boxes.clear();
        // A file without most of the sections, so that reading creates them.
        const std::string before = "[" + Root + "Statistics]\nDecPlacesPct=int:3\n";
        Put(before);
        if (c.FolderBlocked) {
            std::ofstream(Root_ / "blocker") << "a file, not a folder";
            setenv("QOR_SETTINGS_DIR", (Root_ / "blocker" / "config").c_str(), 1);
        } else {
            setenv("QOR_SETTINGS_DIR", (Root_ / "config").c_str(), 1);
            TQORSafeFileWriter::SetBeforeRenameHook([](const std::string& temp) {
                throw EInOutError(5, temp);
            });
        }
        SetCommandLineArgs(std::vector<std::string>{Demo_.string()});
        bool opened = false;
        const int code = RunRecorded([&](TMURAppForm& main) { opened = main.ProjectState() == QORProject_Open; }, true);
        TQORSafeFileWriter::SetBeforeRenameHook(nullptr);
        EXPECT_EQ(code, QORExit_OK);
        EXPECT_TRUE(opened);
        if (!c.FolderBlocked) {
            EXPECT_EQ(MURPrefsStats().DecPlacesPct, 3);
        }
        EXPECT_EQ(Text(), before);
        // Only the saves at the end fail, each with an error box.
        const std::vector<std::string> others = Prompt_.Others();
        EXPECT_FALSE(others.empty());
        for (const std::string& box : others) {
            EXPECT_EQ(box.rfind("Error: ", 0), 0u) << box;
            EXPECT_EQ(box.find("Project open error"), std::string::npos) << box;
        }
    }
}

// Another instance of the program saves its settings while this one asks whether to
// associate the survey extension; the answer is saved without taking the other's values away.
TEST_F(SettingsFileTest, AnotherInstancesSaveDuringTheAssociationQuestionIsKept)
{
    Put("[" + Root + "Statistics]\nDecPlacesPct=int:2\n");
    Prompt_.WhileShown = [&](const std::string& text) {
        if (text.find("are not associated") == std::string::npos)
            return;
        // The other program reads and writes the file on its own.
        TQORRegistry other(std::make_shared<TQORSettingsFile>(File().string()));
        ASSERT_TRUE(other.OpenKey(Root, "Surveys\\Other", true));
        other.WriteString("Language", "plk");
        other.CloseKey();
    };
    RunRecorded([](TMURAppForm&) {}, false);
    FreeApp();
    TQORRegistry after(std::make_shared<TQORSettingsFile>(File().string()));
    ASSERT_TRUE(after.OpenKey(Root, "Surveys\\Other", false));
    EXPECT_EQ(after.ReadString("Language", ""), "plk");
    after.CloseKey();
    ASSERT_TRUE(after.OpenKey(Root, "FileTypes", false));
    EXPECT_FALSE(after.ReadBool(".wsv", true));
}

} // namespace
