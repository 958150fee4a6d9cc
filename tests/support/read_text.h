#pragma once
// Reading definition text in the tests: a scanner over the text, standing on its first token,
// handed to a reader that runs until it ends or a fatal message stops it.
#include "deflang/def_scanner.h"
#include "deflang/messages.h"

#include <functional>
#include <string>

// Scans the text (its messages go to the list) and hands the scanner, on its first token, to
// read. Answers whether a fatal message stopped reading.
inline bool ReadText(const std::string& text, TQORMsgList& messages, const std::function<void(TMUVScanner&)>& read)
{
    auto scanner = TQORScanner::CreateFromText<TMUVScanner>(text, &messages);
    scanner->NextToken();
    try {
        read(*scanner);
    } catch (const EMsgList_FatalError&) {
        return true;
    }
    return false;
}
