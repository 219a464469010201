/*
 * Turns the database options into connection values, for the module's load or the host's own
 * connection. validate belongs first: databaseValues itself neither checks that the file exists
 * nor objects to both sources, and simply prefers the server.
 */
#include "host/tarvel/connection/ConnectionOptions.h"

#include <QFile>
#include <QFileInfo>

namespace tarvel {

void ConnectionOptions::addTo(CLI::App& command) {
  command.add_option("--db", dbFile, "Base de datos SQLite (archivo)");
  addServerOptions(command, server);
}

void ConnectionOptions::validate() const {
  // Equal sides mean neither or both: true == true with nothing given, false == false with a file
  // and a server.
  if (dbFile.empty() == !server.chosen())
    throw CLI::ValidationError("--db", "indique --db ARCHIVO o --servidor HOST:PUERTO con --base");
  if (!server.chosen() && !QFileInfo(QFile::decodeName(dbFile.c_str())).isFile())
    throw CLI::ValidationError("--db", "no existe la base de datos " + dbFile +
                                           "; revise la ruta, o cree una de prueba con "
                                           "tarvel demo-db");
}

appserver::ConnectionValues ConnectionOptions::databaseValues(const PasswordAsker& ask) const {
  if (server.chosen())
    return connectionValues(server, ask);
  appserver::ConnectionValues c;
  c.protocol = QStringLiteral("sqlite");
  c.alias = QFileInfo(QFile::decodeName(dbFile.c_str())).absoluteFilePath();
  return c;
}

LoadValues ConnectionOptions::loadValues(const PasswordAsker& ask) const {
  LoadValues v;
  v.connection = databaseValues(ask);
  return v;
}

} // namespace tarvel
