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

} // namespace
