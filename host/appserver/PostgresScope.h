#pragma once
// The commands around one statement. A query can change nothing, as on the embedded engine: it
// runs in a read-only transaction, so even a function that writes fails; inside an open
// transaction that is a savepoint made read-only, after which the transaction writes again.
// A writing statement gets no savepoint: a transaction of many would overflow the server's
// cache of subtransactions and slow every session; so on this engine a failed statement fails
// its whole transaction (commit then raises) where the embedded one undoes only the statement.
#include <vector>

namespace appserver {

struct PostgresScope {
  std::vector<const char*> before; // sent ahead of the statement
  const char* after = nullptr;     // sent after it, when it succeeds
  const char* undo = nullptr;      // run when it failed inside the scope
};

PostgresScope statementScope(bool inTransaction, bool query);

} // namespace appserver
