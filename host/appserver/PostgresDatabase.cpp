#include "host/appserver/PostgresDatabase.h"

#include <QRegularExpression>
#include <libpq-fe.h>

#include "host/appserver/EngineFailure.h"
#include "host/appserver/PostgresStatement.h"
#include "platform/rtl/Exception.h"

namespace appserver {

PostgresDatabase::PostgresDatabase(const ConnectionValues& values)
    : values_(values), connection_(values), lockWaitMilliseconds_(values.lockWaitMilliseconds) {}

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

std::unique_ptr<PostgresDatabase> PostgresDatabase::readerOfThisSnapshot() {
  requireTransaction();
  const QString snapshot = connection_.textOf(QStringLiteral("SELECT pg_export_snapshot()"));
  // The server names snapshots in hexadecimal digits and dashes; the name goes into a command.
  static const QRegularExpression name(QStringLiteral("^[0-9A-Fa-f-]+$"));
  if (!name.match(snapshot).hasMatch())
    throw rtl::Exception(
        QStringLiteral("El servidor no dio una instantánea válida: %1").arg(snapshot));
  auto reader = std::make_unique<PostgresDatabase>(values_);
  reader->start(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; "
                               "SET TRANSACTION SNAPSHOT '%1'")
                    .arg(snapshot));
  reader->connection_.cancelOn(interrupts_); // the stop ends its reading too
  return reader;
}

void PostgresDatabase::requireTransaction() {
  if (!connection_.inTransaction())
    throw rtl::Exception(QStringLiteral("No hay una transacción en curso"));
}

} // namespace appserver
