#pragma once
// "tarvel demo-db FILE" (or a PostgreSQL database with --servidor, --base and --usuario):
// creates the server's tables and fills them with the demo data.
#include <CLI/CLI.hpp>

#include "host/tarvel/commands/Command.h"

namespace tarvel {

void addDemoDbCommand(CLI::App& app, CommandAction& action);

} // namespace tarvel
