/*
 * Sorts the engines' own error codes into the few kinds the state update reacts to; codes without
 * a kind become Other, and neither mapping yields OutcomeUnknown.
 */
#include "host/appserver/EngineFailure.h"

#include <sqlite3.h>

#include "host/appserver/EngineMessages.h"

namespace appserver {

EngineFailure postgresFailure(const QString& sqlState) {
  if (sqlState == QLatin1String("55P03") || sqlState == QLatin1String("40P01"))
    return EngineFailure::Locked;
  if (sqlState == QLatin1String("57014"))
    return EngineFailure::Cancelled;
  if (sqlState == QLatin1String("40001"))
    return EngineFailure::Conflict;
  return EngineFailure::Other;
}

EngineFailure sqliteFailure(int resultCode) {
  // The low byte of an extended SQLite code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives
  // 5, which is SQLITE_BUSY.
  switch (resultCode & 0xff) {
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return EngineFailure::Locked;
  case SQLITE_INTERRUPT:
    return EngineFailure::Cancelled;
  default:
    return EngineFailure::Other;
  }
}

QString commitOutcomeUnknown(const QString& detail) {
  return withDetail(QStringLiteral("No se sabe si la base de datos guardó los cambios: la "
                                   "confirmación se envió y falló sin respuesta clara."),
                    detail);
}

} // namespace appserver
