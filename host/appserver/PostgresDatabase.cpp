#include "host/appserver/PostgresDatabase.h"

#include <libpq-fe.h>

#include "host/appserver/EngineFailure.h"
#include "host/appserver/PostgresStatement.h"
#include "platform/rtl/Exception.h"

namespace appserver {

PostgresDatabase::PostgresDatabase(const ConnectionValues& values)
    : connection_(values), lockWaitMilliseconds_(values.lockWaitMilliseconds) {}

PostgresDatabase::~PostgresDatabase() = default;

ScopedStatement PostgresDatabase::prepare(const QString& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    const QByteArray name = "tarvel_" + QByteArray::number(++prepared_);
    it = statements_.insert(sql, std::make_shared<PostgresStatement>(connection_, sql, name));
  }
  (*it)->reset();
  return ScopedStatement(**it);
}

void PostgresDatabase::execute(const QString& sql) {
  connection_.run(sql);
}

void PostgresDatabase::executeScript(const QString& script) {
  connection_.run(script);
}

// The server only warns about a misplaced BEGIN, COMMIT or ROLLBACK; the embedded engine fails,
// and so do we.
void PostgresDatabase::begin() {
  start(QStringLiteral("BEGIN"));
}

void PostgresDatabase::beginSnapshot() {
  start(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
}

void PostgresDatabase::start(const QString& statement) {
  if (connection_.inTransaction())
    throw rtl::Exception(QStringLiteral("Ya hay una transacción en curso"));
  connection_.run(statement);
}

// A write waits for another program's locks as long as on the embedded engine, and no longer;
// meanwhile an interrupt cancels it.
void PostgresDatabase::beginWrite() {
  start(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ; SET LOCAL lock_timeout = %1")
            .arg(lockWaitMilliseconds_));
  connection_.cancelOn(interrupts_);
}

// A transaction in which a command failed ends in a rollback; the server reports it as a
// successful COMMIT, so it is told apart here. A COMMIT sent on a live connection and answered
// by none may have taken effect: its outcome is unknown.
void PostgresDatabase::commit() {
  requireTransaction();
  connection_.cancelOn(-1);
  const bool failed = connection_.failedTransaction();
  try {
    connection_.run(QStringLiteral("COMMIT"));
  } catch (const EngineError& e) {
    if (failed || PQstatus(connection_.handle()) != CONNECTION_BAD)
      throw;
    throw EngineError(commitOutcomeUnknown(e.detail), EngineFailure::OutcomeUnknown, e.detail);
  }
  if (failed)
    throw rtl::Exception(
        QStringLiteral("La transacción se deshizo porque una de sus sentencias falló"));
}

void PostgresDatabase::rollback() {
  connection_.cancelOn(-1);
  requireTransaction();
  connection_.run(QStringLiteral("ROLLBACK"));
}

void PostgresDatabase::requireTransaction() {
  if (!connection_.inTransaction())
    throw rtl::Exception(QStringLiteral("No hay una transacción en curso"));
}

} // namespace appserver
