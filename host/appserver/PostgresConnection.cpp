#include "host/appserver/PostgresConnection.h"

#include <cerrno>
#include <libpq-fe.h>
#include <poll.h>
#include <vector>

#include "host/appserver/EngineFailure.h"
#include "host/appserver/EngineMessages.h"
#include "host/appserver/PostgresScope.h"
#include "platform/rtl/Exception.h"

namespace appserver {

namespace {

struct ServerAddress {
  QByteArray host;
  QByteArray port;
};

// "host", "host:port", "[v6 address]:port", "/socket/folder" or "/socket/folder:port".
ServerAddress addressOf(const QString& server) {
  const QString s = server.trimmed();
  const qsizetype close = s.startsWith(u'[') ? s.indexOf(u']') : -1;
  if (close > 0) {
    const QString rest = s.mid(close + 1);
    return {s.mid(1, close - 1).toUtf8(),
            rest.startsWith(u':') ? rest.mid(1).toUtf8() : QByteArray()};
  }
  const qsizetype colon = s.indexOf(u':');
  if (colon > 0 && s.lastIndexOf(u':') == colon) // a bare v6 address has several
    return {s.left(colon).toUtf8(), s.mid(colon + 1).toUtf8()};
  return {s.toUtf8(), {}};
}

// Session settings that the value conversions rely on: ISO date-times, exact floats, UTF-8.
const char* const kOptions =
    "-c DateStyle=ISO -c extra_float_digits=3 -c client_min_messages=warning";

QString serverName(const QString& server) {
  return server.trimmed().isEmpty() ? QStringLiteral("el servidor local") : server.trimmed();
}

} // namespace

void ResultDeleter::operator()(pg_result* result) const {
  PQclear(result);
}

void SessionDeleter::operator()(pg_conn* conn) const {
  PQfinish(conn);
}

PostgresConnection::PostgresConnection(const ConnectionValues& values) {
  if (values.alias.trimmed().isEmpty())
    throw rtl::Exception(QStringLiteral("No se ha indicado la base de datos"));
  const ServerAddress address = addressOf(values.server);
  const QByteArray database = values.alias.trimmed().toUtf8();
  const QByteArray user = values.user.toUtf8();
  const QByteArray password = values.password.toUtf8();
  std::vector<const char*> keys;
  std::vector<const char*> settings;
  const auto add = [&](const char* key, const char* value) {
    if (value && *value) {
      keys.push_back(key);
      settings.push_back(value);
    }
  };
  add("host", address.host.constData());
  add("port", address.port.constData());
  add("dbname", database.constData());
  add("user", user.constData());
  add("password", password.constData());
  add("client_encoding", "UTF8");
  add("application_name", "tarvel");
  add("connect_timeout", "10");
  add("options", kOptions);
  keys.push_back(nullptr);
  settings.push_back(nullptr);
  // The database name is only a name: never read as connection settings.
  // A failed connection is closed too, by its owner, when the constructor throws.
  conn_.reset(PQconnectdbParams(keys.data(), settings.data(), 0));
  if (PQstatus(conn_.get()) == CONNECTION_OK)
    return;
  const QString reason = QString::fromUtf8(PQerrorMessage(conn_.get())).simplified();
  const QString server = serverName(values.server);
  throw rtl::Exception(
      withDetail(explainPostgresConnect(reason, values.alias.trimmed(), server), reason));
}

bool PostgresConnection::inTransaction() {
  settle();
  const PGTransactionStatusType status = PQtransactionStatus(conn_.get());
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool PostgresConnection::failedTransaction() {
  settle();
  return PQtransactionStatus(conn_.get()) == PQTRANS_INERROR;
}

void PostgresConnection::run(const QString& sql) {
  settle();
  check(PostgresResult(PQexec(conn_.get(), sql.toUtf8().constData())), {});
}

QString PostgresConnection::textOf(const QString& sql) {
  settle();
  const PostgresResult result =
      check(PostgresResult(PQexec(conn_.get(), sql.toUtf8().constData())), {});
  if (PQntuples(result.get()) < 1 || PQnfields(result.get()) < 1)
    return {};
  return QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
}

PostgresResult PostgresConnection::prepare(const QByteArray& name, const QByteArray& sql) {
  settle();
  return lastResult(PQsendPrepare(conn_.get(), name.constData(), sql.constData(), 0, nullptr) == 1);
}

PostgresResult PostgresConnection::describePrepared(const QByteArray& name) {
  settle();
  return lastResult(PQsendDescribePrepared(conn_.get(), name.constData()) == 1);
}

PostgresResult PostgresConnection::lastResult(bool sent) {
  PostgresResult last;
  while (sent) {
    PostgresResult r = nextResult();
    if (!r)
      break;
    last = std::move(r);
  }
  return last;
}

PostgresResult PostgresConnection::runScoped(bool query, const std::function<int(pg_conn*)>& send,
                                             const QString& context) {
  settle();
  const PostgresScope scope = statementScope(inTransaction(), query);
  std::vector<PostgresResult> results = pipeline(scope.before, send, scope.after);
  for (const PostgresResult& r : results) {
    const ExecStatusType status = PQresultStatus(r.get());
    if (!r || (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)) {
      undo(scope.undo);
      fail(context, r.get());
    }
  }
  return std::move(results.at(scope.before.size()));
}

// The commands go out together and their results come back together: one round trip. After a
// failure the server skips the rest up to the sync point, and reports them as aborted.
std::vector<PostgresResult> PostgresConnection::pipeline(const std::vector<const char*>& before,
                                                         const std::function<int(pg_conn*)>& send,
                                                         const char* after) {
  const auto command = [this](const char* sql) {
    return PQsendQueryParams(conn_.get(), sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
  };
  bool sent = PQenterPipelineMode(conn_.get()) == 1;
  for (const char* sql : before)
    sent = sent && command(sql) == 1;
  sent = sent && send(conn_.get()) == 1;
  if (after)
    sent = sent && command(after) == 1;
  sent = sent && PQpipelineSync(conn_.get()) == 1;
  const size_t expected = before.size() + 1 + (after ? 1 : 0);
  std::vector<PostgresResult> results;
  PostgresResult first; // of the command whose results are being read
  while (sent && results.size() < expected) {
    PostgresResult r = nextResult();
    if (!r) { // the end of one command's results
      results.push_back(std::move(first));
      first.reset();
    } else if (!first) {
      first = std::move(r);
    } // a later result of the same command is dropped
  }
  while (sent) { // up to the sync point
    PostgresResult r = nextResult();
    sent = r && PQresultStatus(r.get()) != PGRES_PIPELINE_SYNC;
  }
  PQexitPipelineMode(conn_.get());
  results.resize(expected); // a command that got no answer counts as failed
  return results;
}

// While a write waits (for a lock, say), an interrupt cancels its statement on the server, which
// then answers with the cancellation; the descriptor is let go then, as the host reads it later.
PostgresResult PostgresConnection::nextResult() {
  if (interrupts_ >= 0)
    PQflush(conn_.get()); // what is waited for must have left; PQgetResult would send it itself
  while (interrupts_ >= 0 && PQisBusy(conn_.get())) {
    pollfd watched[] = {{PQsocket(conn_.get()), POLLIN, 0}, {interrupts_, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (watched[1].revents != 0) {
      cancelStatement();
      interrupts_ = -1;
    } else if (PQconsumeInput(conn_.get()) == 0) {
      break;
    }
  }
  return PostgresResult(PQgetResult(conn_.get()));
}

void PostgresConnection::cancelStatement() {
  PGcancel* cancel = PQgetCancel(conn_.get());
  if (!cancel)
    return;
  char error[256];
  PQcancel(cancel, error, sizeof error); // a failed request leaves the wait to its time limit
  PQfreeCancel(cancel);
}

void PostgresConnection::startRows(const std::function<int(pg_conn*)>& send, const QString& context,
                                   std::deque<PostgresResult>& held) {
  settle();
  const PostgresScope scope = statementScope(inTransaction(), true);
  const auto command = [this](const char* sql) {
    return PQsendQueryParams(conn_.get(), sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
  };
  bool sent = PQenterPipelineMode(conn_.get()) == 1;
  for (const char* sql : scope.before)
    sent = sent && command(sql) == 1;
  sent = sent && send(conn_.get()) == 1;
  if (scope.after)
    sent = sent && command(scope.after) == 1;
  sent = sent && PQpipelineSync(conn_.get()) == 1;
  rowsAfter_ = scope.after;
  rowsUndo_ = scope.undo;
  rowsHeld_ = &held;
  rowsOpen_ = true;
  if (!sent)
    abandonRows(context, nullptr);
  for (size_t i = 0; i < scope.before.size(); ++i) { // each gives one result, then none
    PostgresResult r = nextResult();
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      abandonRows(context, r.get());
    nextResult();
  }
  PQsetSingleRowMode(conn_.get()); // refused, the rows come in one result, as without it
}

bool PostgresConnection::rowsOpenFor(const std::deque<PostgresResult>& held) const {
  return rowsOpen_ && rowsHeld_ == &held;
}

PostgresResult PostgresConnection::nextRow(const QString& context) {
  bool failed = false;
  PostgresResult r = readRow(failed);
  if (failed)
    fail(context, r.get());
  return r;
}

PostgresResult PostgresConnection::readRow(bool& failed) {
  PostgresResult r = nextResult();
  ExecStatusType status = PQresultStatus(r.get());
  failed = !r || (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK);
  if (!failed && status == PGRES_SINGLE_TUPLE)
    return r;
  if (!failed) {
    nextResult(); // none: the end of the query's results
    if (rowsAfter_) {
      PostgresResult closing = nextResult();
      status = PQresultStatus(closing.get());
      failed = !closing || status != PGRES_COMMAND_OK;
      if (failed)
        r = std::move(closing);
      else
        nextResult();
    }
  }
  if (failed && !r) // the session's own reason, kept before leaving the pipeline changes it
    r.reset(PQmakeEmptyPGresult(conn_.get(), PGRES_FATAL_ERROR));
  endPipeline();
  if (failed)
    undo(rowsUndo_);
  return r;
}

// Another command needs the session: the reader's rows are read to their end and kept for it, so
// it goes on as if nothing had come between (as a half-read statement does on the embedded
// engine).
void PostgresConnection::settle() {
  if (!rowsOpen_)
    return;
  std::deque<PostgresResult>& held = *rowsHeld_;
  for (bool last = false; !last;) {
    bool failed = false;
    PostgresResult r = readRow(failed);
    last = failed || PQresultStatus(r.get()) == PGRES_TUPLES_OK;
    held.push_back(std::move(r));
  }
}

void PostgresConnection::finishRows() {
  if (rowsOpen_)
    endPipeline();
}

void PostgresConnection::endPipeline() {
  // A none follows every command's results; two in a row mean the session gives nothing more.
  for (int nones = 0; nones < 2;) {
    PostgresResult r = nextResult();
    if (!r) {
      ++nones;
      continue;
    }
    nones = 0;
    if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC)
      break;
  }
  PQexitPipelineMode(conn_.get());
  rowsOpen_ = false;
  rowsHeld_ = nullptr;
}

void PostgresConnection::abandonRows(const QString& context, const pg_result* result) {
  const QString message = [&] {
    try {
      fail(context, result);
    } catch (const rtl::Exception& e) {
      return e.message();
    }
  }();
  endPipeline();
  undo(rowsUndo_);
  throw rtl::Exception(message);
}

// The statement's own error is the one to report; a failing undo (a lost connection, say)
// would only hide it.
void PostgresConnection::undo(const char* commands) {
  if (commands && PQtransactionStatus(conn_.get()) == PQTRANS_INERROR)
    PostgresResult(PQexec(conn_.get(), commands));
}

PostgresResult PostgresConnection::check(PostgresResult result, const QString& context) const {
  const ExecStatusType status = PQresultStatus(result.get());
  if (result &&
      (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY))
    return result;
  fail(context, result.get());
}

void PostgresConnection::fail(const QString& context, const pg_result* result) const {
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  if (!primary && result)
    primary = PQresultErrorMessage(result);
  if (!primary || !*primary)
    primary = PQerrorMessage(conn_.get());
  QString reason = QString::fromUtf8(primary).simplified();
  if (const char* detail = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr)
    reason += QStringLiteral(" (%1)").arg(QString::fromUtf8(detail).simplified());
  if (reason.isEmpty())
    reason = QStringLiteral("el servidor no respondió");
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const QString explanation =
      explainPostgresStatement(QString::fromLatin1(state ? state : ""), reason);
  const QString detail = context.isEmpty() ? reason : context + QStringLiteral(": ") + reason;
  throw EngineError(withDetail(explanation, detail),
                    postgresFailure(QString::fromLatin1(state ? state : "")), detail);
}

} // namespace appserver
