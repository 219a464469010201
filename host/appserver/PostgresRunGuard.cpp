/*
 * Brackets a statement with transaction commands: the constructor opens a scope, finish() keeps
 * the work, and destruction without finish() rolls it back.
 */
#include "host/appserver/PostgresRunGuard.h"

namespace appserver {

PostgresRunGuard::PostgresRunGuard(PostgresConnection& connection, bool query)
    : connection_(connection) {
  if (connection_.inTransaction()) {
    connection_.run(query ? QStringLiteral("SAVEPOINT tarvel_sentencia; SET TRANSACTION READ ONLY")
                          : QStringLiteral("SAVEPOINT tarvel_sentencia"));
    scope_ = Scope::Savepoint;
  } else if (query) {
    // A write outside a transaction reaches neither branch: its scope stays None, and the server
    // commits it by itself.
    connection_.run(QStringLiteral("BEGIN READ ONLY"));
    scope_ = Scope::Transaction;
  }
}

PostgresRunGuard::~PostgresRunGuard() {
  try {
    // ROLLBACK TO undoes the work but keeps the savepoint itself, so the RELEASE is needed to
    // remove it.
    if (scope_ == Scope::Savepoint)
      connection_.run(QStringLiteral(
          "ROLLBACK TO SAVEPOINT tarvel_sentencia; RELEASE SAVEPOINT tarvel_sentencia"));
    else if (scope_ == Scope::Transaction)
      connection_.run(QStringLiteral("ROLLBACK"));
  } catch (...) {
    // A destructor must not throw; the statement's own error is already on its way.
  }
}

void PostgresRunGuard::finish() {
  if (scope_ == Scope::Savepoint)
    connection_.run(QStringLiteral("RELEASE SAVEPOINT tarvel_sentencia"));
  else if (scope_ == Scope::Transaction)
    connection_.run(QStringLiteral("COMMIT"));
  // Reached only when the closing command succeeded; after a failure the destructor still undoes.
  scope_ = Scope::None;
}

} // namespace appserver
