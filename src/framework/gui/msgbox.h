#pragma once
// The message boxes on screen: the user-prompt service built on QMessageBox.
#include "framework/prompt.h"

#include <QMessageBox>

// A modal box owned by the active window. A box without Cancel cannot be closed with Esc or
// the window's close button; one with Cancel answers Cancel to both.
class TQORQtUserPrompt : public IQORUserPrompt {
public:
    int ShowMsgBox(const std::string& text, const std::string& caption, unsigned flags) override;
    // A QInputDialog ("QORInputDialog") owned by the active window; without allowEmpty an
    // empty text is asked for again.
    int ShowInputDialog(const std::string& caption, const std::string& prompt, std::string& value,
                        bool allowEmpty) override;
};

// The icon for the flags: the error box has the exclamation mark, the warning box the stop sign.
QMessageBox::Icon MsgBoxIcon(unsigned flags);
