/*
 * Runs the message box helpers against a scripted prompt and checks the caption, text and flags
 * they pass on and the answer they return. A scope object installs the prompt, answers are queued
 * before the box is called, and the shown boxes are read back afterwards. The remaining tests
 * cover how strict the scripted prompt is, how nested scopes restore the earlier prompt, and what
 * the console prompt answers.
 */
#include "framework/prompt.h"

#include "support/lang_fixture.h"

#include <gtest/gtest.h>

namespace {

struct TBoxCase {
    const char* Name;
    int (*Box)(const std::string&);
    const char* CaptionENU;
    const char* CaptionPLK;
    unsigned Flags;
    // Both the scripted reply and the expected return value, so it must be a button this box
    // offers.
    int Answer;
};

const TBoxCase BoxCases[] = {
    {"error", ShowErrorBox, "Error", "Błąd", 0x30, QORIdOK},
    {"warning", ShowWarningBox, "Warning", "Ostrzeżenie", 0x10, QORIdOK},
    {"yes/no/cancel", AskYesNoCancel, "Confirm", "Potwierdź", 0x23, QORIdCancel},
    {"yes/no", AskYesNo, "Confirm", "Potwierdź", 0x24, QORIdNo},
    {"info", ShowInfoBox, "Information", "Informacja", 0x40, QORIdOK},
};

TEST(MessageBoxes, CaptionFlagsAndTranslatedTextInBothLanguages)
{
    for (const TBoxCase& c : BoxCases) {
        for (const char* lang : {"enu", "plk"}) {
            SCOPED_TRACE(std::string(c.Name) + " " + lang);
            ScopedLanguage language(lang);
            // A fresh prompt for each language keeps the count of shown boxes at one per pass.
            TQORScriptedPrompt prompt;
            TQORScopedPrompt installed(prompt);
            prompt.Answer(c.Answer);
            // The literal holds a backslash followed by n, not a line feed; the shown text must
            // have CR LF there.
            EXPECT_EQ(c.Box("<PLK>Pierwsza\\nDruga<ENU>First\\nSecond"), c.Answer);
            ASSERT_EQ(prompt.Shown().size(), 1u);
            const bool plk = std::string(lang) == "plk";
            EXPECT_EQ(prompt.Shown()[0].Caption, plk ? c.CaptionPLK : c.CaptionENU);
            EXPECT_EQ(prompt.Shown()[0].Text, plk ? "Pierwsza\r\nDruga" : "First\r\nSecond");
            EXPECT_EQ(prompt.Shown()[0].Flags, c.Flags);
        }
    }
}

TEST(MessageBoxes, PlainTextIsShownUnchanged)
{
    for (const char* lang : {"enu", "plk"}) {
        ScopedLanguage language(lang);
        TQORScriptedPrompt prompt;
        TQORScopedPrompt installed(prompt);
        prompt.Answer(QORIdOK);
        // The lone "<" must not be mistaken for the start of a language tag.
        ShowInfoBox("Plain text: 5 < 7");
        EXPECT_EQ(prompt.Shown().at(0).Text, "Plain text: 5 < 7");
    }
}

TEST(ScriptedPrompt, FailsOnBoxesItDidNotExpect)
{
    ScopedLanguage language("enu");
    TQORScriptedPrompt prompt;
    TQORScopedPrompt installed(prompt);
    // Nothing scripted.
    EXPECT_THROW(AskYesNo("Unexpected?"), EQORUnexpectedPrompt);
    // An answer the box has no button for.
    prompt.Answer(QORIdCancel);
    EXPECT_THROW(AskYesNo("No cancel here"), EQORUnexpectedPrompt);
    // A text without the expected fragment.
    prompt.Answer(QORIdYes, "Save");
    EXPECT_THROW(AskYesNo("Delete the file?"), EQORUnexpectedPrompt);
    prompt.Answer(QORIdYes, "Save");
    EXPECT_EQ(AskYesNo("Save the file?"), QORIdYes);
    // Three answers were queued and two of them went to refused boxes, so zero left means a
    // refused box uses up its answer too.
    EXPECT_EQ(prompt.Remaining(), 0u);
}

TEST(ScriptedPrompt, ScopeRestoresThePreviousPrompt)
{
    TQORScriptedPrompt outer, inner;
    TQORScopedPrompt a(outer);
    {
        TQORScopedPrompt b(inner);
        EXPECT_EQ(&GetUserPrompt(), &inner);
    }
    EXPECT_EQ(&GetUserPrompt(), &outer);
}

TEST(ConsolePrompt, AnswersWithoutWaiting)
{
    TQORConsolePrompt console;
    // A box with a cancel button is answered with cancel, and a plain yes/no box with no.
    EXPECT_EQ(console.ShowMsgBox("t", "c", QORMB_OK | QORMB_IconExclamation), QORIdOK);
    EXPECT_EQ(console.ShowMsgBox("t", "c", QORMB_YesNoCancel), QORIdCancel);
    EXPECT_EQ(console.ShowMsgBox("t", "c", QORMB_YesNo), QORIdNo);
}

} // namespace
