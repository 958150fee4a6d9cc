/*
 * Routes each box and input dialog to the one installed prompt object, with a console prompt as
 * the fallback. The helper functions translate text and caption first and then go through the free
 * ShowMsgBox, so a prompt receives finished text. The installed prompt is a single process-wide
 * pointer without a lock. A scripted prompt keeps two queues, one for message boxes and one for
 * input dialogs; each call takes the front entry, checks it and records what was shown.
 */
#include "framework/prompt.h"

#include "framework/kernel.h"
#include "framework/lang.h"

#include <cstdio>

namespace {

// Returns a reference to the pointer, so that SetUserPrompt can assign through it. Null stands for
// the console prompt.
IQORUserPrompt*& CurrentPrompt()
{
    static IQORUserPrompt* prompt = nullptr;
    return prompt;
}

// For messages that still hold both languages. Text that is already translated goes to ShowMsgBox
// directly, or it would pass through Tr twice.
int ShowTranslated(const std::string& message, const char* caption, unsigned flags)
{
    return ShowMsgBox(Tr(message), Tr(caption), flags);
}

std::string ButtonName(int button)
{
    switch (button) {
    case QORIdOK: return "OK";
    case QORIdCancel: return "Cancel";
    case QORIdYes: return "Yes";
    case QORIdNo: return "No";
    default: return std::to_string(button);
    }
}

} // namespace

// The caller keeps the returned pointer to put it back later, which lets TQORScopedPrompt objects
// nest. The new prompt must outlive its installation, since only its address is stored.
IQORUserPrompt* SetUserPrompt(IQORUserPrompt* prompt)
{
    IQORUserPrompt* old = CurrentPrompt();
    CurrentPrompt() = prompt;
    return old;
}

IQORUserPrompt& GetUserPrompt()
{
    static TQORConsolePrompt console;
    IQORUserPrompt* prompt = CurrentPrompt();
    return prompt ? *prompt : console;
}

int ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags)
{
    return GetUserPrompt().ShowMsgBox(text, caption, flags);
}

int ShowErrorBox(const std::string& message)
{
    return ShowTranslated(message, "<PLK>Błąd<ENU>Error", QORMB_OK | QORMB_IconExclamation);
}

int ShowWarningBox(const std::string& message)
{
    return ShowTranslated(message, "<PLK>Ostrzeżenie<ENU>Warning", QORMB_OK | QORMB_IconStop);
}

int AskYesNoCancel(const std::string& message)
{
    return ShowTranslated(message, "<PLK>Potwierdź<ENU>Confirm", QORMB_YesNoCancel | QORMB_IconQuestion);
}

int AskYesNo(const std::string& message)
{
    return ShowTranslated(message, "<PLK>Potwierdź<ENU>Confirm", QORMB_YesNo | QORMB_IconQuestion);
}

int ShowInfoBox(const std::string& message)
{
    return ShowTranslated(message, "<PLK>Informacja<ENU>Information", QORMB_OK | QORMB_IconInformation);
}

int ShowFileErrorBox(const char* text, const std::string& fileName, const std::string& error)
{
    // Tr runs before the places are filled, so a file name or error text that happens to contain
    // language marks is shown as it is.
    return ShowMsgBox(FillPlaceholders(Tr(text), {fileName, error}), Tr("<PLK>Błąd<ENU>Error"),
                      QORMB_OK | QORMB_IconExclamation);
}

bool MsgBoxHasButton(unsigned flags, int button)
{
    // The icon bits are masked off first: 0x24 (Yes/No with a question mark) & 0x0F gives 0x04,
    // the Yes/No set. An unknown button set has no buttons at all.
    switch (flags & QORMB_ButtonMask) {
    case QORMB_OK: return button == QORIdOK;
    case QORMB_YesNoCancel: return button == QORIdYes || button == QORIdNo || button == QORIdCancel;
    case QORMB_YesNo: return button == QORIdYes || button == QORIdNo;
    default: return false;
    }
}

int TQORConsolePrompt::ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // The order matters: OK and then Cancel are tried before No, so a Yes/No/Cancel box is
    // cancelled and a Yes/No box is answered No, never Yes.
    if (MsgBoxHasButton(flags, QORIdOK))
        return QORIdOK;
    if (MsgBoxHasButton(flags, QORIdCancel))
        return QORIdCancel;
    return QORIdNo;
}

int IQORUserPrompt::ShowInputDialog(const std::string& caption, const std::string& prompt,
                                    std::string& value, bool allowEmpty)
{
    (void)caption;
    (void)prompt;
    (void)value;
    (void)allowEmpty;
    return QORIdCancel;
}

int ShowInputDialog(const std::string& caption, const std::string& prompt, std::string& value,
                    bool allowEmpty)
{
    return GetUserPrompt().ShowInputDialog(Tr(caption), Tr(prompt), value, allowEmpty);
}

TQORScriptedPrompt& TQORScriptedPrompt::AnswerInput(std::string value)
{
    // Inputs wait in a queue of their own, so the script does not check how input dialogs and
    // message boxes are interleaved.
    Inputs_.push_back({true, std::move(value)});
    return *this;
}

TQORScriptedPrompt& TQORScriptedPrompt::CancelInput()
{
    Inputs_.push_back({false, {}});
    return *this;
}

int TQORScriptedPrompt::ShowInputDialog(const std::string& caption, const std::string& prompt,
                                        std::string& value, bool allowEmpty)
{
    if (Inputs_.empty())
        throw EQORUnexpectedPrompt("unexpected input dialog \"" + caption + "\": " + prompt);
    // The entry leaves the queue before it is checked, so one that fails is used up and does not
    // appear in Shown.
    TScriptedInput next = Inputs_.front();
    Inputs_.pop_front();
    if (!next.OK) {
        Shown_.push_back({prompt, caption, 0, QORIdCancel});
        return QORIdCancel;
    }
    if (next.Value.empty() && !allowEmpty)
        throw EQORUnexpectedPrompt("input dialog \"" + caption + "\" does not accept an empty text");
    // Written only once the answer is accepted; a cancelled or refused dialog leaves the caller's
    // text alone.
    value = next.Value;
    Shown_.push_back({prompt, caption, 0, QORIdOK});
    return QORIdOK;
}

TQORScriptedPrompt& TQORScriptedPrompt::Answer(int button, std::string expectedFragment)
{
    Script_.push_back({button, std::move(expectedFragment)});
    return *this;
}

int TQORScriptedPrompt::ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags)
{
    if (Script_.empty())
        throw EQORUnexpectedPrompt("unexpected message box \"" + caption + "\": " + text);
    TScripted next = Script_.front();
    Script_.pop_front();
    // The fragment is sought in the text as the prompt receives it, after translation, so it must
    // be in the language in use.
    if (!next.Fragment.empty() && text.find(next.Fragment) == std::string::npos)
        throw EQORUnexpectedPrompt("message box \"" + caption + "\" without the expected text \"" +
                                   next.Fragment + "\": " + text);
    if (!MsgBoxHasButton(flags, next.Button))
        throw EQORUnexpectedPrompt("message box \"" + caption + "\" has no button " +
                                   ButtonName(next.Button) + ": " + text);
    Shown_.push_back({text, caption, flags, next.Button});
    return next.Button;
}
