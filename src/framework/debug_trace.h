#pragma once
// The debug-trace hook that every module calls at its finalisation with its name followed by
// ".finalization..." and level 0. It records nothing in this system.
#include <string>

void DebugTrace(const std::string& text, int level);
// Whether DebugTrace records anything: callers build costly texts only when it does. False in
// this system.
bool DebugTraceOn();
