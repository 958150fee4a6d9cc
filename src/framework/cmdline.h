#pragma once
// The process's command-line arguments, kept once at start-up so that every
// module can look at them (the language switch is read on every access).
#include <string>
#include <vector>

// Stores the arguments after the program name.
void SetCommandLineArgs(std::vector<std::string> args);
void SetCommandLineArgs(int argc, const char* const* argv);
const std::vector<std::string>& GetCommandLineArgs();
