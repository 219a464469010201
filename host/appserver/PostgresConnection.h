#pragma once
// One session with a PostgreSQL server through libpq. Every failure of the session becomes an
// rtl::Exception here. The password goes to libpq as a parameter of its own and into no text:
// neither libpq's nor the server's messages quote it, and ours name only the database and the
// server, so no message needs anything taken out of it.
#include <QString>
#include <deque>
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

struct SessionDeleter {
  void operator()(pg_conn* conn) const;
};
using PostgresSession = std::unique_ptr<pg_conn, SessionDeleter>;

class PostgresConnection {
public:
  explicit PostgresConnection(const ConnectionValues& values);
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  // The session, free for a command of its own (open rows are settled first).
  pg_conn* handle() {
    settle();
    return conn_.get();
  }
  // Inside a transaction that begin() opened (also when a statement in it failed).
  bool inTransaction();
  // Inside a transaction in which a statement failed.
  bool failedTransaction();
  // Runs commands without parameters (several may be given, separated by ";").
  void run(const QString& sql);
  // Runs a command as it stands, with no statement scope around it (a savepoint would make it
  // a subtransaction's), and gives the first value of its answer as text.
  QString textOf(const QString& sql);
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
  // last row the reader's rows are open; any other command on the connection first reads what is
  // left of them into held, where the reader goes on from (its rows: a row result each, then the
  // last result or the failure).
  void startRows(const std::function<int(pg_conn*)>& send, const QString& context,
                 std::deque<PostgresResult>& held);
  // True while the reader that holds these results still has its rows open on the session.
  bool rowsOpenFor(const std::deque<PostgresResult>& held) const;
  // The next result of the open rows: one row, or the last one (PGRES_TUPLES_OK, the scope then
  // closed). A failure undoes the scope and raises with the context.
  PostgresResult nextRow(const QString& context);
  // Reads and drops what is left of the open rows, for a reader that stops early.
  void finishRows();
  // The result when it reports success; otherwise raises with the context and the reason.
  PostgresResult check(PostgresResult result, const QString& context) const;
  [[noreturn]] void fail(const QString& context, const pg_result* result) const;
  // Waits for results watching the descriptor (Database::cancelWritesOn); -1 stops watching.
  void cancelOn(int descriptor) { interrupts_ = descriptor; }

private:
  PostgresResult nextResult();
  // The last result of what was sent, as PQexec gives it; none when nothing was sent.
  PostgresResult lastResult(bool sent);
  void cancelStatement();
  std::vector<PostgresResult> pipeline(const std::vector<const char*>& before,
                                       const std::function<int(pg_conn*)>& send, const char* after);
  void undo(const char* commands);
  // Reads up to the pipeline's sync point and leaves pipeline mode.
  void endPipeline();
  [[noreturn]] void abandonRows(const QString& context, const pg_result* result);
  // The next row result, or the last result or the failure, which close the rows.
  PostgresResult readRow(bool& failed);
  void settle();

  PostgresSession conn_;
  const char* rowsAfter_ = nullptr; // the open rows' closing command and undo
  const char* rowsUndo_ = nullptr;
  std::deque<PostgresResult>* rowsHeld_ = nullptr; // where the open rows' reader takes them
  bool rowsOpen_ = false;
  int interrupts_ = -1;
};

} // namespace appserver
