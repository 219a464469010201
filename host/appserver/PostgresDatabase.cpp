#include "host/appserver/PostgresDatabase.h"

#include <libpq-fe.h>

#include "host/appserver/PostgresStatement.h"
#include "platform/rtl/Exception.h"

namespace appserver {

PostgresDatabase::PostgresDatabase(const ConnectionValues& values) : connection_(values) {}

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

void PostgresDatabase::beginWrite() {
  start(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
}

// A transaction in which a command failed ends in a rollback; the server reports it as a
// successful COMMIT, so it is told apart here.
void PostgresDatabase::commit() {
  requireTransaction();
  const bool failed = connection_.failedTransaction();
  connection_.run(QStringLiteral("COMMIT"));
  if (failed)
    throw rtl::Exception(
        QStringLiteral("La transacción se deshizo porque una de sus sentencias falló"));
}

void PostgresDatabase::rollback() {
  requireTransaction();
  connection_.run(QStringLiteral("ROLLBACK"));
}

void PostgresDatabase::requireTransaction() {
  if (!connection_.inTransaction())
    throw rtl::Exception(QStringLiteral("No hay una transacción en curso"));
}

} // namespace appserver
