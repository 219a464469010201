#pragma once
// "tarvel deshacer": returns the movements of one marking run to pending, after showing them
// and, on a terminal, asking.
#include <CLI/CLI.hpp>

#include "host/tarvel/commands/Command.h"

namespace tarvel {

void addDeshacerCommand(CLI::App& app, CommandAction& action);

} // namespace tarvel
