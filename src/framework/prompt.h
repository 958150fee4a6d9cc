#pragma once
// The five standard message boxes and the user-prompt service behind them.
//
// Every box takes a bilingual message, translates it into the current language ("\n" becomes
// a line break), adds its own bilingual caption, buttons and icon and returns the identifier
// of the pressed button. The boxes are shown by whichever IQORUserPrompt is installed: the GUI
// installs one built on Qt message boxes, tests install a TQORScriptedPrompt.
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

// Button identifiers, numbered as the operating system's message boxes number them.
constexpr int QORIdOK = 1;
constexpr int QORIdCancel = 2;
constexpr int QORIdYes = 6;
constexpr int QORIdNo = 7;

// Message-box flags: one button set plus one icon.
constexpr unsigned QORMB_OK = 0x00;
constexpr unsigned QORMB_YesNoCancel = 0x03;
constexpr unsigned QORMB_YesNo = 0x04;
constexpr unsigned QORMB_IconStop = 0x10;
constexpr unsigned QORMB_IconQuestion = 0x20;
constexpr unsigned QORMB_IconExclamation = 0x30;
constexpr unsigned QORMB_IconInformation = 0x40;
constexpr unsigned QORMB_ButtonMask = 0x0F;
constexpr unsigned QORMB_IconMask = 0xF0;

class IQORUserPrompt {
public:
    virtual ~IQORUserPrompt() = default;
    // Shows an already translated text under an already translated caption with the buttons
    // and icon of the flags; returns the pressed button's identifier.
    virtual int ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // A one-line input dialog with the (translated) caption and prompt, starting with the
    // value; answers QORIdOK with the edited value, or QORIdCancel leaving the value as it was.
    // Without allowEmpty an empty text is not accepted. The base answers QORIdCancel.
    virtual int ShowInputDialog(const std::string& caption, const std::string& prompt,
                                std::string& value, bool allowEmpty);
};

// Installs the prompt that the boxes use (not owned; nullptr restores the console prompt)
// and returns the one installed before.
IQORUserPrompt* SetUserPrompt(IQORUserPrompt* prompt);
IQORUserPrompt& GetUserPrompt();

int ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags);

int ShowErrorBox(const std::string& message);    // "Error", OK, exclamation mark
int ShowWarningBox(const std::string& message);  // "Warning", OK, stop sign
int AskYesNoCancel(const std::string& message);  // "Confirm", Yes/No/Cancel, question mark
int AskYesNo(const std::string& message);        // "Confirm", Yes/No, question mark
int ShowInfoBox(const std::string& message);     // "Information", OK, information
// The error box of a file: the bilingual text, translated, with its two "%s" places filled by
// the file name and the error text, which are not translated again.
int ShowFileErrorBox(const char* text, const std::string& fileName, const std::string& error);
// The input dialog of the installed prompt; caption and prompt are translated first.
int ShowInputDialog(const std::string& caption, const std::string& prompt, std::string& value,
                    bool allowEmpty);

// The prompt used when no other is installed: writes the box to standard error and answers
// without waiting, OK for a plain box, Cancel where the box has it, otherwise No.
class TQORConsolePrompt : public IQORUserPrompt {
public:
    int ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags) override;
};

// Raised by a scripted prompt when a box appears that the script did not expect.
class EQORUnexpectedPrompt : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A prompt for tests that answers from a script. Each box takes the next scripted answer;
// a box beyond the script, an answer the box has no button for, or a text without the
// expected fragment raises EQORUnexpectedPrompt, so a test fails instead of blocking.
class TQORScriptedPrompt : public IQORUserPrompt {
public:
    struct TShown {
        std::string Text;
        std::string Caption;
        unsigned Flags = 0;
        int Answer = 0;
    };

    // Adds an answer; when the fragment is not empty the box's text must contain it.
    TQORScriptedPrompt& Answer(int button, std::string expectedFragment = {});

    int ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags) override;

    // Adds an answer of the next input dialog: OK with the value, or Cancel (no value).
    TQORScriptedPrompt& AnswerInput(std::string value);
    TQORScriptedPrompt& CancelInput();
    // Takes the next scripted input; an input dialog beyond the script, or an empty answer
    // where empty text is not allowed, raises EQORUnexpectedPrompt.
    int ShowInputDialog(const std::string& caption, const std::string& prompt, std::string& value,
                        bool allowEmpty) override;

    const std::vector<TShown>& Shown() const { return Shown_; }
    size_t Remaining() const { return Script_.size() + Inputs_.size(); }

private:
    struct TScriptedInput {
        bool OK;
        std::string Value;
    };
    std::deque<TScriptedInput> Inputs_;

    struct TScripted {
        int Button;
        std::string Fragment;
    };
    std::deque<TScripted> Script_;
    std::vector<TShown> Shown_;
};

// Installs a prompt for the lifetime of the object and restores the previous one.
class TQORScopedPrompt {
public:
    explicit TQORScopedPrompt(IQORUserPrompt& prompt) : Saved_(SetUserPrompt(&prompt)) {}
    ~TQORScopedPrompt() { SetUserPrompt(Saved_); }
    TQORScopedPrompt(const TQORScopedPrompt&) = delete;
    TQORScopedPrompt& operator=(const TQORScopedPrompt&) = delete;

private:
    IQORUserPrompt* Saved_;
};

// Whether the flags' button set contains the button.
bool MsgBoxHasButton(unsigned flags, int button);
