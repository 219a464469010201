#include "host/appserver/SqliteDatabase.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <poll.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "host/appserver/EngineFailure.h"
#include "host/appserver/EngineMessages.h"
#include "host/appserver/SqliteErrors.h"
#include "host/appserver/SqliteStatement.h"
#include "platform/rtl/Exception.h"

namespace appserver {

namespace {

struct LockWait {
  int interrupts;
  int limitMilliseconds;
  bool interrupted = false;
};

// The engine's busy handler: one more short wait, watching the interrupt, until the limit.
int waitForLock(void* data, int attempt) {
  constexpr int kStepMilliseconds = 10;
  auto& wait = *static_cast<LockWait*>(data);
  if (attempt * kStepMilliseconds >= wait.limitMilliseconds)
    return 0;
  pollfd interrupt{wait.interrupts, POLLIN, 0};
  if (::poll(&interrupt, 1, kStepMilliseconds) > 0) {
    wait.interrupted = true;
    return 0;
  }
  return 1;
}

const QString kBeginContext = QStringLiteral("Error al iniciar la transacción");

// What the engine's commit hook asks, and what it was answered.
struct CommitVote {
  const std::function<bool()>& approve;
  bool asked = false;
  bool approved = false;
};

// Non-zero turns the commit into a rollback.
int voteOnCommit(void* data) {
  auto& vote = *static_cast<CommitVote*>(data);
  vote.asked = true;
  vote.approved = vote.approve();
  return vote.approved ? 0 : 1;
}

// The write lock not given, or a database that takes no writes.
bool isNoWriteAccess(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_READONLY;
}

// The file a path names now (device and inode), to tell it from another put there later.
std::optional<std::pair<unsigned long long, unsigned long long>> fileAt(const QString& path) {
  struct stat st {};
  if (::stat(path.toUtf8().constData(), &st) != 0)
    return std::nullopt;
  return std::pair<unsigned long long, unsigned long long>(st.st_dev, st.st_ino);
}

// The busy handler points at a wait on the caller's stack: the plain timeout comes back however
// the wait ends, so the engine never keeps that pointer.
struct PlainBusyTimeout {
  sqlite3* db;
  int milliseconds;
  ~PlainBusyTimeout() { sqlite3_busy_timeout(db, milliseconds); }
};

} // namespace

SqliteDatabase::SqliteDatabase(const ConnectionValues& values)
    : lockWaitMilliseconds_(values.lockWaitMilliseconds) {
  const QString path = values.alias;
  if (path.isEmpty())
    throw rtl::Exception(QStringLiteral("No se ha indicado el archivo de la base de datos"));
  const bool exists = QFileInfo::exists(path);
  if (!values.create && !exists)
    throw rtl::Exception(QStringLiteral("No existe la base de datos: %1").arg(path));
  // One connection is used by one thread (the user-interface thread), so the engine's own
  // mutex around every call is left out.
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (values.create ? SQLITE_OPEN_CREATE : 0);
  // Held at once: a handle is given back even when the open fails, and must be closed then too.
  sqlite3* opened = nullptr;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &opened, flags, nullptr);
  db_.reset(opened);
  if (rc != SQLITE_OK) {
    const QString reason = db_ ? QString::fromUtf8(sqlite3_errmsg(db_.get())) : QString();
    throw rtl::Exception(
        withDetail(explainSqlite(rc, reason, path),
                   QStringLiteral("No se pudo abrir la base de datos %1: %2").arg(path, reason)));
  }
  file_ = fileAt(path);
  sqlite3_busy_timeout(db_.get(), lockWaitMilliseconds_);
  sqlite3_extended_result_codes(db_.get(), 1);
  // A file made here keeps its changes in a write-ahead log: every request is a read transaction
  // of its own, and one of a log needs a third of the system calls of one of a rollback journal
  // (readers and the writer no longer block each other either). An existing file keeps its mode.
  if (!exists)
    execute(QStringLiteral("PRAGMA journal_mode = WAL"));
}

ScopedStatement SqliteDatabase::prepare(const QString& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end())
    it = statements_.insert(sql, std::make_shared<SqliteStatement>(db_.get(), sql));
  (*it)->reset();
  return ScopedStatement(**it);
}

// A failed COMMIT that left the transaction open changed nothing (the caller rolls back); one
// that ended it (an I/O error while the log was written or synced) may have taken effect.
void SqliteDatabase::commit() {
  try {
    execute(QStringLiteral("COMMIT"));
  } catch (const EngineError& e) {
    if (sqlite3_get_autocommit(db_.get()) == 0)
      throw;
    throw EngineError(commitOutcomeUnknown(e.detail), EngineFailure::OutcomeUnknown, e.detail);
  }
}

void SqliteDatabase::execute(const QString& sql) {
  run(sql, {});
}

// The write lock is waited for as long as any lock, and while an interrupt is watched the wait
// ends at it too, as a cancellation.
void SqliteDatabase::beginWrite() {
  waitingForLock([this] { run(QStringLiteral("BEGIN IMMEDIATE"), kBeginContext); });
}

void SqliteDatabase::waitingForLock(const std::function<void()>& work) {
  if (interrupts_ < 0)
    return work();
  LockWait wait{interrupts_, lockWaitMilliseconds_};
  sqlite3_busy_handler(db_.get(), waitForLock, &wait);
  const PlainBusyTimeout restore{db_.get(), lockWaitMilliseconds_};
  try {
    work();
  } catch (const EngineError& e) {
    if (!wait.interrupted)
      throw;
    throw EngineError(e.message(), EngineFailure::Cancelled, e.detail);
  }
}

bool SqliteDatabase::inTransaction() const {
  return sqlite3_get_autocommit(db_.get()) == 0;
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::anotherConnection() const {
  const char* file = sqlite3_db_filename(db_.get(), "main");
  if (!file || !*file)
    return nullptr;
  ConnectionValues values;
  values.alias = QString::fromUtf8(file);
  values.lockWaitMilliseconds = lockWaitMilliseconds_;
  // A file moved in at the path since (a copy put in place of the database) is not this one.
  if (!file_ || fileAt(values.alias) != file_)
    return nullptr;
  auto other = std::make_unique<SqliteDatabase>(values);
  return other->file_ == file_ ? std::move(other) : nullptr;
}

// The engine asks the hook once it holds every lock the commit needs (a rollback journal's
// waits for readers first): a lock not given before then, or a database that takes no writes,
// is told as the transaction's beginning, and undoes everything. A failure once the hook said
// yes may come after the commit was written.
bool SqliteDatabase::runAlone(Statement& stmt, const std::function<bool()>& approve) {
  if (inTransaction())
    throw rtl::Exception(
        QStringLiteral("Una sentencia que es su propia transacción no puede ir dentro de otra"));
  CommitVote vote{approve};
  sqlite3_commit_hook(db_.get(), voteOnCommit, &vote);
  const auto unhook = qScopeGuard([this] { sqlite3_commit_hook(db_.get(), nullptr, nullptr); });
  bool refused = false;
  waitingForLock([&] {
    try {
      while (stmt.next()) {
      }
    } catch (const EngineError& e) {
      if (!vote.asked && isNoWriteAccess(sqlite3_extended_errcode(db_.get())))
        fail(db_.get(), kBeginContext);
      if (vote.approved)
        throw EngineError(commitOutcomeUnknown(e.detail), EngineFailure::OutcomeUnknown, e.detail);
      if (!vote.asked)
        throw;
      refused = true;
    }
  });
  return !refused;
}

void SqliteDatabase::run(const QString& sql, const QString& context) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_.get(), sql.toUtf8().constData(), nullptr, nullptr, &error);
  const SqliteText message(error);
  if (rc != SQLITE_OK)
    fail(db_.get(), context,
         QString::fromUtf8(message ? message.get() : sqlite3_errmsg(db_.get())));
}

void SqliteDatabase::executeScript(const QString& script) {
  execute(script);
}

} // namespace appserver
