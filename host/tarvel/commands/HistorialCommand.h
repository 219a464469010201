#pragma once
// "tarvel historial": the company's marking runs, newest first, as a table or as CSV.
#include <CLI/CLI.hpp>

#include "host/tarvel/commands/Command.h"

namespace tarvel {

void addHistorialCommand(CLI::App& app, CommandAction& action);

} // namespace tarvel
