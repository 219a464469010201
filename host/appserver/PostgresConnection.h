#pragma once
// One session with a PostgreSQL server through libpq. Every failure of the session becomes an
// rtl::Exception here, with the password taken out of the message.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "host/appserver/Database.h"

struct pg_conn;
struct pg_result;

namespace appserver {

struct ResultDeleter {
  void operator()(pg_result* result) const;
};
using PostgresResult = std::unique_ptr<pg_result, ResultDeleter>;

class PostgresConnection {
public:
  explicit PostgresConnection(const ConnectionValues& values);
  ~PostgresConnection();
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  pg_conn* handle() const { return conn_; }
  // Inside a transaction that begin() opened (also when a statement in it failed).
  bool inTransaction() const;
  // Runs commands without parameters (several may be given, separated by ";").
  void run(const QString& sql);
  // PQprepare and PQdescribePrepared, waiting as every statement waits (cancelOn).
  PostgresResult prepare(const QByteArray& name, const QByteArray& sql);
  PostgresResult describePrepared(const QByteArray& name);
  // Sends one statement (send queues it on the connection) between the commands of its scope
  // (PostgresScope.h), all in one round trip, and returns its result; a failure undoes the
  // scope and raises with the context.
  PostgresResult runScoped(bool query, const std::function<int(pg_conn*)>& send,
                           const QString& context);
  // A query's rows as they arrive, one result a row where the server allows it, so that a large
  // answer is never held whole; the commands of its scope go in the same round trip. Until the
  // last row (or finishRows) the connection serves nothing else.
  void startRows(const std::function<int(pg_conn*)>& send, const QString& context);
  // The next result: one row, or the last one (PGRES_TUPLES_OK, the scope then closed). A
  // failure undoes the scope and raises with the context.
  PostgresResult nextRow(const QString& context);
  // Reads and drops what is left of the rows, for a reader that stops early.
  void finishRows();
  // The result when it reports success; otherwise raises with the context and the reason.
  PostgresResult check(PostgresResult result, const QString& context) const;
  [[noreturn]] void fail(const QString& context, const pg_result* result) const;
  // Waits for results watching the descriptor (Database::cancelWritesOn); -1 stops watching.
  void cancelOn(int descriptor) { interrupts_ = descriptor; }

private:
  pg_result* nextResult();
  // The last result of what was sent, as PQexec gives it; none when nothing was sent.
  PostgresResult lastResult(bool sent);
  void cancelStatement();
  std::vector<PostgresResult> pipeline(const std::vector<const char*>& before,
                                       const std::function<int(pg_conn*)>& send, const char* after);
  void undo(const char* commands);
  // Reads up to the pipeline's sync point and leaves pipeline mode.
  void endPipeline();
  [[noreturn]] void abandonRows(const QString& context, const pg_result* result);
  QString withoutPassword(QString message) const;

  pg_conn* conn_ = nullptr;
  const char* rowsAfter_ = nullptr; // the open rows' closing command and undo
  const char* rowsUndo_ = nullptr;
  bool rowsOpen_ = false;
  int interrupts_ = -1;
};

} // namespace appserver
