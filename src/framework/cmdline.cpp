/*
 * The arguments live in one function-local static behind Args(), built on first use; both setters
 * replace the whole list, and the getter hands out a reference to it.
 */
#include "framework/cmdline.h"

namespace {
std::vector<std::string>& Args()
{
    static std::vector<std::string> args;
    return args;
}
} // namespace

void SetCommandLineArgs(std::vector<std::string> args) { Args() = std::move(args); }

void SetCommandLineArgs(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    Args() = std::move(args);
}

const std::vector<std::string>& GetCommandLineArgs() { return Args(); }
