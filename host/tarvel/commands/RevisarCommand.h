#pragma once
// "tarvel revisar": the export run into a file of its own, to see its control totals before
// anything is marked or delivered; the file is deleted afterwards.
#include <CLI/CLI.hpp>

#include "host/tarvel/commands/Command.h"

namespace tarvel {

void addRevisarCommand(CLI::App& app, CommandAction& action);

} // namespace tarvel
