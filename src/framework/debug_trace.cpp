/*
 * Turns tracing into a no-op: calls do nothing and the query answers false.
 */
#include "framework/debug_trace.h"

void DebugTrace(const std::string& /*text*/, int /*level*/) {}

bool DebugTraceOn() { return false; }
