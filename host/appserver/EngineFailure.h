#pragma once
// Failures of an engine that the state update must tell apart: the update waited too long for
// another program's lock, was cancelled by the user, lost to a concurrent transaction, or was
// committed without an answer, so that nobody knows whether it took effect.
#include "host/appserver/AppServerExport.h"
#include "platform/rtl/Exception.h"

namespace appserver {

enum class EngineFailure { Other, Locked, Cancelled, Conflict, OutcomeUnknown };

struct APPSERVER_EXPORT EngineError : rtl::Exception {
  EngineError(const QString& message, EngineFailure failure, const QString& detail)
      : rtl::Exception(message), failure(failure), detail(detail) {}
  EngineFailure failure;
  QString detail; // the engine's own words, with what was being done
};

// By SQLSTATE (PostgreSQL) or by result code (SQLite).
EngineFailure postgresFailure(const QString& sqlState);
EngineFailure sqliteFailure(int resultCode);

// The message of a commit that was sent and got no answer, or a failure after it took effect.
QString commitOutcomeUnknown(const QString& detail);

} // namespace appserver
