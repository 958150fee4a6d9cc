// Test mode, the Esc stop, progress and the scripted input dialog.
#include "framework/prompt.h"
#include "framework/services.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>


namespace {

class TCountingAbort : public IQORAbortCheck {
public:
    int StopAt = 0;
    int Asked = 0;
    bool AbortRequested() override { return ++Asked == StopAt; }
};

class TRecordingProgress : public IQORProgressSink {
public:
    std::vector<std::string> Events;
    void StartProgress(const std::string& text, int minimum, int maximum) override
    {
        Events.push_back("start " + text + " " + std::to_string(minimum) + ".." + std::to_string(maximum));
    }
    void SetProgressPos(int position) override { Events.push_back("pos " + std::to_string(position)); }
    void EndProgress() override { Events.push_back("end"); }
};

TEST(Services, EscStopsOnlyWhenTheInstalledCheckAsks)
{
    EXPECT_FALSE(PeekEscKey());
    EXPECT_NO_THROW(CheckEscKey());
    TCountingAbort check;
    check.StopAt = 2;
    {
        TQORScopedAbortCheck scoped(check);
        EXPECT_NO_THROW(CheckEscKey());
        EXPECT_THROW(CheckEscKey(), EEscKeyPressed);
        EXPECT_NO_THROW(CheckEscKey());
    }
    EXPECT_FALSE(PeekEscKey());
    EXPECT_EQ(check.Asked, 3);
}

TEST(Services, ProgressReachesTheInstalledSinkTranslated)
{
    ScopedLanguage english("enu");
    StartProgress("<PLK>Liczę<ENU>Computing", 0, 9); // no sink: nothing
    TRecordingProgress sink;
    {
        TQORScopedProgressSink scoped(sink);
        StartProgress("<PLK>Liczę<ENU>Computing", 0, 9);
        SetProgressPos(4);
        EndProgress();
    }
    SetProgressPos(5);
    EXPECT_EQ(sink.Events, (std::vector<std::string>{"start Computing 0..9", "pos 4", "end"}));
}

TEST(Services, TestModeIsOffUntilSet)
{
    EXPECT_FALSE(TestMode());
    SetTestMode(true);
    EXPECT_TRUE(TestMode());
    SetTestMode(false);
}

TEST(Services, ScriptedInputDialog)
{
    ScopedLanguage english("enu");
    TQORScriptedPrompt script;
    script.AnswerInput("Mine").CancelInput().AnswerInput("");
    TQORScopedPrompt scoped(script);
    std::string value = "old";
    EXPECT_EQ(ShowInputDialog("<PLK>Nazwa<ENU>Name", "<PLK>Podaj<ENU>Enter", value, false), QORIdOK);
    EXPECT_EQ(value, "Mine");
    EXPECT_EQ(ShowInputDialog("Name", "Enter", value, false), QORIdCancel);
    EXPECT_EQ(value, "Mine");
    EXPECT_THROW(ShowInputDialog("Name", "Enter", value, false), EQORUnexpectedPrompt);
    EXPECT_THROW(ShowInputDialog("Name", "Enter", value, true), EQORUnexpectedPrompt);
    ASSERT_GE(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Caption, "Name");
    // The console prompt cancels.
    TQORConsolePrompt console;
    TQORScopedPrompt consoleScope(console);
    EXPECT_EQ(ShowInputDialog("Name", "Enter", value, true), QORIdCancel);
}

} // namespace
