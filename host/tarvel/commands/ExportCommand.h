#pragma once
// "tarvel export": loads the module and drives its form as a person would, answering its
// dialogs from the options, then reports what the written file holds.
#include <CLI/CLI.hpp>

#include "host/tarvel/commands/Command.h"

namespace tarvel {

void addExportCommand(CLI::App& app, CommandAction& action);

} // namespace tarvel
