#pragma once
// Where the data is: an SQLite file (--db) or a PostgreSQL database (the server options).
#include <CLI/CLI.hpp>
#include <string>

#include "host/tarvel/connection/ModuleLoader.h"
#include "host/tarvel/connection/ServerTarget.h"

namespace tarvel {

struct ConnectionOptions {
  std::string dbFile;
  ServerTarget server;

  void addTo(CLI::App& command);
  // Fails with a usage message when neither or both are given, or the file is missing.
  void validate() const;
  // The protocol, alias, server, user and password of a load; may prompt for the password.
  LoadValues loadValues(const PasswordAsker& ask = askOnTerminal) const;
  // The same values for a connection of the host's own to the server.
  appserver::ConnectionValues databaseValues(const PasswordAsker& ask = askOnTerminal) const;
};

} // namespace tarvel
