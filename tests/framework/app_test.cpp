/*
 * Runs fake applications through RunApplication and checks which steps are called, in what order,
 * and what becomes of the object afterwards. The fake writes each step to a log kept outside the
 * object, so that even its destruction can be checked. Further tests cover the version check with
 * its hook, prompt and exit handler, the translation of exception messages at display, and a
 * process that ends while the application is still running. The application object, hook and exit
 * handler are global state, so the fixture and the tests put them back.
 */
#include "framework/app.h"

#include "framework/kernel.h"
#include "framework/prompt.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the fake application did, in order; survives the object.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// RunApplication creates the object itself from the class it is given, so a test never has an
// instance to set up beforehand. The settings are therefore static and must be made before the
// run.
class TFakeApp : public TQORApp {
public:
    static inline std::string FailIn; // "Init", "Run" or "Done"
    static inline bool ThrowNonStd = false;
    // Numbers the objects, so that the log tells a second one (create2) from the first.
    static inline int Created = 0;

    TFakeApp() { Log().push_back("create" + std::to_string(++Created)); }
    ~TFakeApp() override { Log().push_back("free"); }

    void HandleException(const std::exception& e) override
    {
        Log().push_back(std::string("handle:") + e.what());
    }
    void Init() override { Step("Init"); }
    void Run() override { Step("Run"); }
    void Done() override { Step("Done"); }
    std::string GetInfo(TQORAppInfoKind kind) const override
    {
        return kind == QORInfo_Version ? "2.13" : "";
    }

private:
    // The name is logged before the throw, so a failing step still appears in the log, ahead of
    // the handler's entry. An empty FailIn matches no step.
    void Step(const std::string& name)
    {
        Log().push_back(name);
        if (FailIn == name) {
            // An int does not derive from std::exception, so a handler for that type cannot catch
            // it.
            if (ThrowNonStd)
                throw 42;
            throw std::runtime_error("broken " + name);
        }
    }
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The object goes first: freeing it adds "free" to the log, which would otherwise be left
        // over in the log just cleared.
        FreeApp();
        Log().clear();
        TFakeApp::FailIn.clear();
        TFakeApp::ThrowNonStd = false;
        TFakeApp::Created = 0;
    }
    void TearDown() override
    {
        FreeApp();
        // A hook may hold references to a test's local variables, so it must not outlive the test.
        SetVersionCheckHook(nullptr);
    }
};

TEST_F(AppTest, RunsInitRunDoneAndKeepsTheObject)
{
    EXPECT_EQ(RunApplication(AppClassOf<TFakeApp>()), QORExit_OK);
    // There is no "free" at the end: the object stays reachable through GetApp until FreeApp or
    // the next run.
    EXPECT_EQ(Log(), (std::vector<std::string>{"create1", "Init", "Run", "Done"}));
    ASSERT_NE(GetApp(), nullptr);
    FreeApp();
    EXPECT_EQ(GetApp(), nullptr);
    EXPECT_EQ(Log().back(), "free");
}

TEST_F(AppTest, AnEscapingExceptionGoesToTheHandlerAndEndsWithFailure)
{
    // A failing step ends the sequence: after Init fails, neither Run nor Done is called, and the
    // handler's entry is the last.
    const struct {
        const char* FailIn;
        std::vector<std::string> Expected;
    } cases[] = {
        {"Init", {"create1", "Init", "handle:broken Init"}},
        {"Run", {"create1", "Init", "Run", "handle:broken Run"}},
        {"Done", {"create1", "Init", "Run", "Done", "handle:broken Done"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FailIn);
        // Called by hand because the framework runs it once per test, while each case needs an
        // empty log and a count that starts again at create1.
        SetUp();
        TFakeApp::FailIn = c.FailIn;
        EXPECT_NE(RunApplication(AppClassOf<TFakeApp>()), QORExit_OK);
        EXPECT_EQ(Log(), c.Expected);
    }
}

TEST_F(AppTest, ObjectsThatAreNoExceptionsPassOn)
{
    TFakeApp::FailIn = "Run";
    TFakeApp::ThrowNonStd = true;
    EXPECT_THROW(RunApplication(AppClassOf<TFakeApp>()), int);
}

TEST_F(AppTest, ASecondRunFreesTheFirstObjectBeforeCreatingTheNext)
{
    RunApplication(AppClassOf<TFakeApp>());
    RunApplication(AppClassOf<TFakeApp>());
    EXPECT_EQ(Log(), (std::vector<std::string>{"create1", "Init", "Run", "Done", "free", "create2",
                                               "Init", "Run", "Done"}));
}

TEST_F(AppTest, VersionCheckFailureShowsTheErrorAndExitsWithFive)
{
    ScopedLanguage language("enu");
    // Leaves an application object behind for the GetApp calls below.
    RunApplication(AppClassOf<TFakeApp>());
    std::vector<int> exits;
    // With this handler in place the exit code is recorded and the test process goes on.
    TQORProcessExitHandler saved = SetProcessExitHandler([&](int code) { exits.push_back(code); });
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);

    std::string seenVersion;
    SetVersionCheckHook([&](const TQORAppInfoFunc& info) {
        seenVersion = info(QORInfo_Version);
        throw EVerErr("<PLK>Wersja wygasła<ENU>Version expired");
    });
    // The answer has to be queued before the check, which shows its message and waits for one.
    prompt.Answer(QORIdOK);
    CheckAppVersion(*GetApp());
    EXPECT_EQ(seenVersion, "2.13");
    EXPECT_EQ(exits, std::vector<int>{QORExit_VersionCheck});
    ASSERT_EQ(prompt.Shown().size(), 1u);
    EXPECT_EQ(prompt.Shown()[0].Text, "Version expired");
    EXPECT_EQ(prompt.Shown()[0].Caption, "Error");

    // Any other exception is not the check's business.
    SetVersionCheckHook([](const TQORAppInfoFunc&) { throw std::runtime_error("other"); });
    EXPECT_THROW(CheckAppVersion(*GetApp()), std::runtime_error);
    // Without a hook nothing happens.
    SetVersionCheckHook(nullptr);
    CheckAppVersion(*GetApp());
    // Still the single exit from the expired version; neither later call added one.
    EXPECT_EQ(exits.size(), 1u);
    // The handler refers to the local vector exits, so the former one has to be back before the
    // test returns.
    SetProcessExitHandler(saved);
}

TEST(ExceptionMessage, TranslatesSystemExceptionsAtDisplay)
{
    // The exception keeps both languages and the argument. The choice is made when the message is
    // asked for, so the same object reads as Polish in the inner block and as English after it.
    EQORException e("<PLK>Zły plik %s<ENU>Bad file %s", {"a.wsv"});
    {
        ScopedLanguage language("plk");
        EXPECT_EQ(ExceptionMessage(e), "Zły plik a.wsv");
    }
    ScopedLanguage language("enu");
    EXPECT_EQ(ExceptionMessage(e), "Bad file a.wsv");
    EXPECT_EQ(ExceptionMessage(std::runtime_error("plain")), "plain");
}

// Storage that comes into being while the application runs, as the hooks its windows install
// do; its destructor runs among the exit handlers before that of anything made earlier.
std::unique_ptr<int>& LateHook()
{
    static std::unique_ptr<int> hook;
    return hook;
}

class TExitingApp : public TFakeApp {
public:
    // Reads through the late hook, and a wrong value ends the process at once with 3, a code the
    // test tells apart from the expected 0.
    ~TExitingApp() override
    {
        if (*LateHook() != 7)
            std::_Exit(3);
    }
    // The toolkit ends the process with exit() when its display connection breaks.
    void Run() override
    {
        // The hook is first touched here, after the application object exists, which puts its
        // destruction early among the exit handlers.
        LateHook() = std::make_unique<int>(7);
        std::exit(0);
    }
};

// A process ended by exit() while the application runs does not free the application object
// from the exit handlers: its destructor would reach hooks whose storage is gone by then.
TEST_F(AppTest, AnExitWhileRunningLeavesTheObjectAlone)
{
    // The statement runs in a child process, so the exit does not end the test program.
    EXPECT_EXIT(RunApplication(AppClassOf<TExitingApp>()), ::testing::ExitedWithCode(0), "");
}

} // namespace
