#pragma once
// A PostgreSQL database named on the command line: --servidor HOST:PORT --base NAME
// --usuario USER. Commands that can work on a server instead of a file share these options.
#include <CLI/CLI.hpp>
#include <string>

#include "host/appserver/Database.h"
#include "host/tarvel/application/PasswordPrompt.h"

namespace tarvel {

struct ServerTarget {
  std::string server;
  std::string database;
  std::string user;

  bool chosen() const { return !server.empty(); }
};

// Adds the three options; each needs the others. Returns the --servidor option.
CLI::Option* addServerOptions(CLI::App& command, ServerTarget& target);

// The connection values, the password read as PasswordPrompt.h says.
appserver::ConnectionValues connectionValues(const ServerTarget& target,
                                             const PasswordAsker& ask = askOnTerminal);

} // namespace tarvel
