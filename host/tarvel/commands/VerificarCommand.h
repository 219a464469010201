#pragma once
// "tarvel verificar ARCHIVO": checks any interface file without a database; exits 0 when it is
// well formed, 5 when it is but does not balance, 6 when it is not. With a database it also
// tells which recorded marking run delivered exactly this file, and exits 7 when none did.
#include <CLI/CLI.hpp>

#include "host/tarvel/commands/Command.h"

namespace tarvel {

void addVerificarCommand(CLI::App& app, CommandAction& action);

} // namespace tarvel
