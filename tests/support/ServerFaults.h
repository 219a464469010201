#pragma once
// Real faults of the server's database for the tests of the state update: in each the engine
// itself refuses the update, nothing is faked above it.
#include <QString>

#include "host/appserver/Database.h"
#include "tests/support/TestDatabase.h"

// The account whose movements the engine refuses to update.
inline const QString kBlockedAccount = QStringLiteral("BLOQUEADA");

// A trigger refuses, with the text "movimiento bloqueado", every update of a movement of
// kBlockedAccount; the statement's other rows are changed before it fires.
inline void blockUpdatesOfBlockedAccount(TestDatabase& database) {
  if (database.engine() == Engine::Sqlite) {
    database.db().execute(QStringLiteral(
        "CREATE TRIGGER NM_NCMOV_BLOQUEO BEFORE UPDATE ON NM_NCMOV "
        "WHEN OLD.COD_CUEN = 'BLOQUEADA' BEGIN SELECT RAISE(ABORT, 'movimiento bloqueado'); END"));
    return;
  }
  database.db().execute(
      QStringLiteral("CREATE FUNCTION nm_ncmov_bloqueo() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$ BEGIN RAISE EXCEPTION 'movimiento bloqueado'; END $$"));
  database.db().execute(
      QStringLiteral("CREATE TRIGGER nm_ncmov_bloqueo BEFORE UPDATE ON NM_NCMOV FOR EACH ROW "
                     "WHEN (OLD.COD_CUEN = 'BLOQUEADA') EXECUTE FUNCTION nm_ncmov_bloqueo()"));
}

inline QString blockedReason() {
  return QStringLiteral("Error al ejecutar la sentencia: movimiento bloqueado");
}

// The server's own connection may read but no longer write, as on a database opened read-only
// (file permissions cannot show it: the tests run as root).
inline void makeReadOnly(appserver::Database& serverDatabase) {
  serverDatabase.execute(serverDatabase.engine() == QLatin1String("sqlite")
                             ? QStringLiteral("PRAGMA query_only = ON")
                             : QStringLiteral("SET default_transaction_read_only = on"));
}

// What is wrong and what to do, then the engine's words. A checked update's transaction cannot
// even begin on the embedded engine; on the server engine the update itself fails.
inline QString readOnlyReason(Engine engine, bool checked) {
  if (engine == Engine::Sqlite)
    return QStringLiteral("La base de datos es de solo lectura. Pida permiso de escritura "
                          "sobre el archivo y su carpeta.\nDetalle: %1: attempt to write a "
                          "readonly database")
        .arg(checked ? QStringLiteral("Error al iniciar la transacción")
                     : QStringLiteral("Error al ejecutar la sentencia"));
  return QStringLiteral("La base de datos es de solo lectura. Pida permiso de escritura a "
                        "quien administra el servidor.\nDetalle: Error al ejecutar la "
                        "sentencia: cannot execute UPDATE in a read-only transaction");
}
