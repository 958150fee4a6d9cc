// The unattended test runs of the command line inside a whole start of the program, in a
// temporary folder that is the current folder and holds Data/demo/demo.wsv and a reference
// report of it.
#include "main_form_fixture.h"
#include "rep_window_fixture.h"

#include "framework/gui/app_instances.h"
#include "framework/services.h"
#include "shell/testgen/test_run.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class TestRunTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        fs::create_directories(Root_ / "Data" / "demo");
        fs::copy_file(Demo_, Root_ / "Data" / "demo" / "demo.wsv");
        SavedFolder_ = fs::current_path();
        fs::current_path(Root_);
    }
    void TearDown() override
    {
        fs::current_path(SavedFolder_);
        SetTestMode(false);
        TMainFormTest::TearDown();
    }

    // A reference report of the survey with one calculated analysis (sex by age group).
    static void WriteReference(const std::string& name)
    {
        TQORMsgList messages(100, 100);
        std::unique_ptr<TMURSurvey> survey = OpenSurvey("Data/demo/demo.wsv", messages);
        ASSERT_TRUE(survey->AfterOpen());
        TMURRep report(survey.get());
        AddTestAnalysis(report, 1, 1, false);
        fs::create_directories("Reports/Reference/demo");
        report.SaveToFile("Reports/Reference/demo/" + name);
    }

    // The program run with the command line; the exit code its process would end with.
    static int RunProgram(const std::vector<std::string>& args)
    {
        SetCommandLineArgs(args);
        TMURTestRunPrompt prompt;
        TQORScopedPrompt installed(prompt);
        const int code = MURTestRunExitCode(RunApplication(AppClassOf<TMURApp>()));
        FreeApp();
        return code;
    }

    static std::string ReadText(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    fs::path SavedFolder_;
};

// The fifth argument is the survey's language: the survey's own texts (its name, its
// questions and answers) are exported in it, whatever the program's language.
TEST_F(TestRunTest, TheSurveyTextsFollowTheSurveyLanguageArgument)
{
    WriteReference("demo-1.wrp");
    const struct {
        const char* Language;
        std::vector<std::string> Texts;
        std::vector<std::string> OtherTexts;
    } cases[] = {
        {"enu", {"Survey: Demo survey 2024", "female"}, {"Badanie demonstracyjne", "kobieta"}},
        {"plk", {"Survey: Badanie demonstracyjne 2024", "kobieta"}, {"Demo survey", "female"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        EXPECT_EQ(RunProgram({c.Language, "-testAAA", "demo", "enu", c.Language, "demo"}), 0);
        const std::string text = ReadText(fs::path("Reports") / c.Language / "demo" / "demo-1.txt");
        ASSERT_FALSE(text.empty());
        for (const std::string& expected : c.Texts)
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        for (const std::string& other : c.OtherTexts)
            EXPECT_EQ(text.find(other), std::string::npos) << other << "\n" << text;
    }
}

// A test run is a program of its own even while the program runs for the user: it hands its
// switches to no running program (which would take them for files while the run ended at once
// with success and exported nothing), and a later start does not hand its files to the run.
TEST_F(TestRunTest, ATestRunBesideARunningProgramRunsItselfAndIsNoPlaceToHandFilesTo)
{
    WriteReference("demo-1.wrp");
    TQORAppInstances running(TQORAppInstances::DefaultName());
    ASSERT_TRUE(running.Listen());
    QStringList received;
    QObject::connect(&running, &TQORAppInstances::CmdLineReceived,
                     [&received](const QStringList& args) { received += args; });
    std::vector<int> exits;
    const TQORProcessExitHandler saved = SetProcessExitHandler([&exits](int code) {
        exits.push_back(code);
        if (QWidget* main = FindTopLevel("TMURAppForm"))
            main->close();
    });
    // Where the run listens, looked at once its window is made.
    QString runSocket;
    QTimer::singleShot(0, [&runSocket] {
        if (auto* main = dynamic_cast<TQORAppGUIForm*>(FindTopLevel("TMURAppForm")))
            if (main->Instances() && main->Instances()->IsListening())
                runSocket = main->Instances()->ServerPath();
    });
    const int code = RunProgram({"out", "-testAAA", "demo", "enu", "enu", "demo"});
    QApplication::processEvents();
    SetProcessExitHandler(saved);

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(received.isEmpty()) << received.join(' ').toStdString();
    EXPECT_FALSE(ReadText("Reports/out/demo/demo-1.txt").empty());
    EXPECT_FALSE(runSocket.isEmpty());
    EXPECT_NE(runSocket, running.ServerPath());
}

} // namespace
