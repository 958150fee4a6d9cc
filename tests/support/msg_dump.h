#pragma once
// Message lists written out as one line, so that a test compares what was reported (and
// where) with one string.
#include "deflang/messages.h"

#include <functional>
#include <string>

// Names a plain message: one of TQORMsg's own class, whose class name tells nothing.
using TMsgNamer = std::function<std::string(const TQORMsg&)>;

// The part of the message class's name after its last "_" ("TMUVMsgError_UnknownKey" gives
// "UnknownKey"); a plain message is named by plainName when one is given.
inline std::string MsgName(const TQORMsg& m, const TMsgNamer& plainName = {})
{
    if (plainName && &m.GetClass() == &TQORMsg::Class)
        return plainName(m);
    const std::string name(m.GetClass().Name);
    return name.substr(name.rfind('_') + 1);
}

// The messages as "Name@line:col", separated by spaces.
inline std::string DumpMsgs(const TQORMsgList& list, const TMsgNamer& plainName = {})
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        const TQORMsg& m = *list.GetMsg(i);
        if (!s.empty())
            s += ' ';
        s += MsgName(m, plainName) + "@" + std::to_string(m.GetPos().Line) + ":" +
             std::to_string(m.GetPos().Col);
    }
    return s;
}

// The messages' names alone, separated by spaces.
inline std::string MsgNames(const TQORMsgList& list, const TMsgNamer& plainName = {})
{
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        s += (s.empty() ? "" : " ") + MsgName(*list.GetMsg(i), plainName);
    return s;
}

// A plain message named by the first two words of its text.
inline std::string FirstTwoWords(const TQORMsg& m)
{
    const std::string text = m.GetText();
    return text.substr(0, text.find(' ', text.find(' ') + 1));
}

// The messages one a line, as "code line: text".
inline std::string MsgLines(const TQORMsgList& list)
{
    std::string text;
    for (int i = 0; i < list.Count(); ++i) {
        const TQORMsg* msg = list.GetMsg(i);
        text += msg->GetCodeText() + " " + std::to_string(msg->GetPos().Line) + ": " + msg->GetText() + "\n";
    }
    return text;
}
