/*
 * Turns an engine's failure into Spanish advice for the user. SQLite failures are told apart by
 * result code, PostgreSQL statements by SQLSTATE, and failed connections by the wording of the
 * error text. Both engines share the helpers for a missing table and a lock, which keeps their
 * advice alike. An empty explanation makes withDetail pass on the detail alone.
 */
#include "host/appserver/EngineMessages.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace appserver {

namespace {

QString notOfTheSuite(const QString& where, const QString& table) {
  // Both values go in with one arg call, so a file name that itself contains "%2" is not filled in
  // again.
  return QStringLiteral("%1 no es una base de datos de la suite Tarvel: le falta la tabla %2. "
                        "Elija la base de datos de nómina (tarvel demo-db crea una de prueba).")
      .arg(where, table);
}

QString lockedBy(const QString& where) {
  return QStringLiteral("%1 está bloqueada: otro programa la está modificando. Espere a que "
                        "termine y vuelva a intentarlo.")
      .arg(where);
}

// "no such table: GN_EMPRE" or "relation \"gn_empre\" does not exist": the table's name.
QString missingTable(const QString& engineText) {
  // The patterns are English wording: a text in another language gives no match, hence an empty
  // name.
  static const QRegularExpression pattern(
      QStringLiteral("no such table: (\\S+)|relation \"([^\"]+)\" does not exist"));
  const QRegularExpressionMatch m = pattern.match(engineText);
  if (!m.hasMatch())
    return {};
  // Only the group of the alternative that matched holds text. Upper case undoes PostgreSQL's
  // folding of unquoted names: gn_empre is shown as GN_EMPRE.
  return (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toUpper();
}

} // namespace

QString withDetail(const QString& explanation, const QString& detail) {
  return explanation.isEmpty() ? detail : explanation + QStringLiteral("\nDetalle: ") + detail;
}

QString explainSqlite(int resultCode, const QString& engineText, const QString& file) {
  const QString where = QStringLiteral("La base de datos %1").arg(file);
  switch (resultCode & 0xff) {
  case SQLITE_NOTADB:
    return QStringLiteral("El archivo %1 no es una base de datos. Elija el archivo de la base de "
                          "datos de nómina.")
        .arg(file);
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return lockedBy(where);
  case SQLITE_READONLY:
    return QStringLiteral("La base de datos es de solo lectura. Pida permiso de escritura sobre "
                          "el archivo y su carpeta.");
  case SQLITE_CANTOPEN:
    return QStringLiteral("No se pudo abrir la base de datos %1. Revise que el archivo exista y "
                          "que tenga permiso para leerlo y escribirlo.")
        .arg(file);
  case SQLITE_ERROR: {
    // SQLITE_ERROR also covers faults such as bad syntax, so only the text can show that a table
    // is missing.
    const QString table = missingTable(engineText);
    return table.isEmpty() ? QString() : notOfTheSuite(where, table);
  }
  default:
    return {};
  }
}

QString explainPostgresConnect(const QString& engineText, const QString& database,
                               const QString& server) {
  const auto says = [&](const char* text) {
    return engineText.contains(QLatin1String(text), Qt::CaseInsensitive);
  };
  QString explanation;
  // The first match wins: a text reporting one address refused and another rejecting the password
  // gives the password advice.
  if (says("password authentication failed") || says("no password supplied"))
    explanation = QStringLiteral("El servidor %1 no aceptó el usuario o la clave. Revise el "
                                 "usuario y la clave (TARVEL_CLAVE o la que escribió).")
                      .arg(server);
  else if (says("database \"") && says("does not exist"))
    explanation = QStringLiteral("La base %1 no existe en el servidor %2. Revise el nombre "
                                 "dado en --base.")
                      .arg(database, server);
  else if (says("could not translate host name"))
    explanation = QStringLiteral("No se encuentra el servidor %1. Revise el nombre dado en "
                                 "--servidor.")
                      .arg(server);
  else if (says("Connection refused") || says("timeout expired") ||
           says("No such file or directory") || says("could not connect"))
    explanation = QStringLiteral("El servidor %1 no responde. Compruebe que PostgreSQL esté en "
                                 "marcha en esa dirección y puerto, y que la red llegue a él.")
                      .arg(server);
  else
    explanation =
        QStringLiteral("No se pudo conectar con la base de datos %1 en %2.").arg(database, server);
  // Never empty, unlike the other two explanations: unrecognized wording gets the general
  // sentence.
  return explanation;
}

QString explainPostgresStatement(const QString& sqlState, const QString& engineText) {
  const QString where = QStringLiteral("La base de datos");
  const QString table = missingTable(engineText);
  // 42P01 also covers a missing FROM-clause entry, whose text yields no table name; that case ends
  // with no explanation.
  if (sqlState == QLatin1String("42P01") && !table.isEmpty())
    return notOfTheSuite(where, table);
  // The same two states that postgresFailure sorts as Locked; a change to one list belongs in
  // both, or message and kind disagree.
  if (sqlState == QLatin1String("55P03") || sqlState == QLatin1String("40P01"))
    return lockedBy(where);
  if (sqlState == QLatin1String("25006"))
    return QStringLiteral("La base de datos es de solo lectura. Pida permiso de escritura a quien "
                          "administra el servidor.");
  return {};
}

} // namespace appserver
