#pragma once
// What a subcommand leaves for main once the command line is parsed: the work to run, which
// gives the process's exit code.
#include <functional>

namespace tarvel {

using CommandAction = std::function<int()>;

// The exit code of a command line that cannot run: an unknown or missing option, a bad value.
constexpr int kBadUsage = 2;
// The interface file checks: the debits and credits differ; the file is not well formed.
constexpr int kUnbalanced = 5;
constexpr int kMalformed = 6;
// With a database: no recorded marking run delivered the file checked.
constexpr int kNotDelivered = 7;

} // namespace tarvel
