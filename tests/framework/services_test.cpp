// Test mode, the Esc stop and the scripted input dialog.
#include "framework/prompt.h"
#include "framework/services.h"
#include "support/lang_fixture.h"

#include <gtest/gtest.h>


namespace {

class TCountingAbort : public IQORAbortCheck {
public:
    // Asked is raised before the comparison, so the default 0 never matches. With 2, the first
    // question gives false, the second true and the third false again.
    int StopAt = 0;
    int Asked = 0;
    bool AbortRequested() override { return ++Asked == StopAt; }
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
    // The scoped object is gone, so this question no longer reaches the check and Asked stays at
    // 3.
    EXPECT_FALSE(PeekEscKey());
    EXPECT_EQ(check.Asked, 3);
}

TEST(Services, TestModeIsOffUntilSet)
{
    EXPECT_FALSE(TestMode());
    SetTestMode(true);
    EXPECT_TRUE(TestMode());
    // Put back because the flag lives outside this test and would carry over into later ones.
    SetTestMode(false);
}

TEST(Services, ScriptedInputDialog)
{
    ScopedLanguage english("enu");
    TQORScriptedPrompt script;
    // The answers are taken in order, one for each dialog, so the calls below must keep this
    // sequence.
    script.AnswerInput("Mine").CancelInput().AnswerInput("");
    TQORScopedPrompt scoped(script);
    std::string value = "old";
    EXPECT_EQ(ShowInputDialog("<PLK>Nazwa<ENU>Name", "<PLK>Podaj<ENU>Enter", value, false), QORIdOK);
    EXPECT_EQ(value, "Mine");
    EXPECT_EQ(ShowInputDialog("Name", "Enter", value, false), QORIdCancel);
    // A cancelled dialog leaves the caller's text as it was.
    EXPECT_EQ(value, "Mine");
    // The queued empty text meets false as the last argument and raises; the next call raises even
    // with true.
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
