#pragma once
// The company whose data a command works on: --empresa CODE, as every command that reads or
// marks movements names it.
#include <CLI/CLI.hpp>

namespace tarvel {

// Adds the option; the command makes it required or gives its default.
CLI::Option* addCompanyOption(CLI::App& command, int& company);

} // namespace tarvel
