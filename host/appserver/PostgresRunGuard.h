#pragma once
// Runs one statement as the embedded engine would: a query can change nothing (it runs in a
// read-only transaction, so a writing function in it fails), and a statement that fails inside
// an open transaction undoes only itself (a savepoint), leaving the transaction usable.
#include "host/appserver/PostgresConnection.h"

namespace appserver {

class PostgresRunGuard {
public:
  PostgresRunGuard(PostgresConnection& connection, bool query);
  // Undoes the statement unless finished; never throws.
  ~PostgresRunGuard();
  void finish();
  PostgresRunGuard(const PostgresRunGuard&) = delete;
  PostgresRunGuard& operator=(const PostgresRunGuard&) = delete;

private:
  enum class Scope { None, Transaction, Savepoint };

  PostgresConnection& connection_;
  Scope scope_ = Scope::None;
};

} // namespace appserver
