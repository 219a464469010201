/*
 * Picks the commands by case: none for a write, a savepoint for a query inside a transaction, a
 * read-only transaction outside one.
 */
#include "host/appserver/PostgresScope.h"

namespace appserver {

PostgresScope statementScope(bool inTransaction, bool query) {
  if (!query)
    return {};
  if (inTransaction)
    return {{"SAVEPOINT tarvel_consulta", "SET TRANSACTION READ ONLY"},
            "RELEASE SAVEPOINT tarvel_consulta",
            "ROLLBACK TO SAVEPOINT tarvel_consulta; RELEASE SAVEPOINT tarvel_consulta"};
  return {{"BEGIN READ ONLY"}, "COMMIT", "ROLLBACK"};
}

} // namespace appserver
