#pragma once
// "tarvel gui": the host window for a person, with the module's form embedded.
#include <CLI/CLI.hpp>

#include "host/tarvel/commands/Command.h"

namespace tarvel {

void addGuiCommand(CLI::App& app, CommandAction& action);

} // namespace tarvel
