/*
 * Turns three command-line options into the connection values for a PostgreSQL database.
 * addServerOptions binds the options to a ServerTarget, parsing fills it, and connectionValues
 * then converts it and obtains the password. The target must therefore outlive the parsing.
 */
#include "host/tarvel/connection/ServerTarget.h"

#include "host/tarvel/connection/OptionChecks.h"

namespace tarvel {

CLI::Option* addServerOptions(CLI::App& command, ServerTarget& target) {
  CLI::Option* server = command
                            .add_option("--servidor", target.server,
                                        "Servidor PostgreSQL (HOST:PUERTO o carpeta del socket)")
                            ->check(serverAddress())
                            ->type_name("HOST:PUERTO");
  CLI::Option* database =
      command.add_option("--base", target.database, "Base de datos del servidor");
  CLI::Option* user = command.add_option("--usuario", target.user, "Usuario del servidor");
  // With these links no one or two of the options pass alone: --base or --usuario demands
  // --servidor, which demands both.
  server->needs(database)->needs(user);
  database->needs(server);
  user->needs(server);
  return server;
}

appserver::ConnectionValues connectionValues(const ServerTarget& target, const PasswordAsker& ask) {
  appserver::ConnectionValues values;
  values.protocol = QStringLiteral("postgresql");
  values.server = QString::fromStdString(target.server);
  // The database name travels in the alias field.
  values.alias = QString::fromStdString(target.database);
  values.user = QString::fromStdString(target.user);
  values.password = serverPassword(values.user, ask);
  return values;
}

} // namespace tarvel
