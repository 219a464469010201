/*
 * Turns the command line's choice of database, a SQLite file or a server, into the values the
 * module and the host's own connection use. validate has to run first, because the conversions
 * take the server whenever one is chosen and otherwise trust dbFile.
 */
#include "host/tarvel/ConnectionOptions.h"

#include <QFile>
#include <QFileInfo>

namespace tarvel {

void ConnectionOptions::addTo(CLI::App& command) {
  command.add_option("--db", dbFile, "Base de datos SQLite (archivo)");
  addServerOptions(command, server);
}

void ConnectionOptions::validate() const {
  // Equal sides mean both sources were given (false == false) or neither was (true == true);
  // exactly one passes.
  if (dbFile.empty() == !server.chosen())
    throw CLI::ValidationError("--db", "indique --db ARCHIVO o --servidor HOST:PUERTO con --base");
  if (!server.chosen() && !QFileInfo(QFile::decodeName(dbFile.c_str())).isFile())
    throw CLI::ValidationError("--db", "no existe la base de datos " + dbFile);
}

appserver::ConnectionValues ConnectionOptions::databaseValues() const {
  if (server.chosen())
    return connectionValues(server);
  appserver::ConnectionValues c;
  c.protocol = QStringLiteral("sqlite");
  c.alias = QFileInfo(QFile::decodeName(dbFile.c_str())).absoluteFilePath();
  return c;
}

LoadValues ConnectionOptions::loadValues() const {
  // The company stays unset here; the callers fill it in.
  LoadValues v;
  const appserver::ConnectionValues c = databaseValues();
  v.protocol = c.protocol;
  v.alias = c.alias;
  v.server = c.server;
  v.user = c.user;
  v.password = c.password;
  return v;
}

appserver::ConnectionValues connectionOf(const LoadValues& v) {
  appserver::ConnectionValues c;
  c.protocol = v.protocol;
  c.alias = v.alias;
  c.server = v.server;
  c.user = v.user;
  c.password = v.password;
  return c;
}

} // namespace tarvel
