/*
 * Turns a failed SQLite call into an EngineError that carries an explained message, the kind of
 * failure and the plain detail.
 */
#include "host/appserver/SqliteErrors.h"

#include <sqlite3.h>

#include "host/appserver/EngineFailure.h"
#include "host/appserver/EngineMessages.h"

namespace appserver {

namespace {

QString fileOf(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  return QString::fromUtf8(file ? file : "");
}

} // namespace

void fail(sqlite3* db, const QString& context, const QString& engineText) {
  const QString detail =
      context.isEmpty() ? engineText : context + QStringLiteral(": ") + engineText;
  // The code belongs to the connection's latest failure, so fail() has to run before another call
  // on this handle replaces it.
  const int code = sqlite3_extended_errcode(db);
  throw EngineError(withDetail(explainSqlite(code, engineText, fileOf(db)), detail),
                    sqliteFailure(code), detail);
}

void fail(sqlite3* db, const QString& context) {
  fail(db, context, QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace appserver
