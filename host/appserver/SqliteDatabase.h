#pragma once
// The embedded engine: an SQLite database file through the SQLite C API.
#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "host/appserver/Database.h"
#include "host/appserver/SqliteHandles.h"

namespace appserver {

class SqliteDatabase : public Database {
public:
  explicit SqliteDatabase(const ConnectionValues& values);

  QString engine() const override { return QStringLiteral("sqlite"); }
  ScopedStatement prepare(const QString& sql) override;
  void execute(const QString& sql) override;
  void executeScript(const QString& script) override;
  void begin() override { execute(QStringLiteral("BEGIN")); }
  // No other connection writes until this one ends.
  void beginWrite() override;
  // Deferred: it takes no lock until the first read, and in a write-ahead log it blocks no writer.
  void beginSnapshot() override { execute(QStringLiteral("BEGIN DEFERRED")); }
  void commit() override;
  void rollback() override { execute(QStringLiteral("ROLLBACK")); }
  void cancelWritesOn(int descriptor) override { interrupts_ = descriptor; }
  // Runs the statement as a transaction of its own, outside any other: its write lock is waited
  // for as beginWrite() waits, and a failure to take it is told as beginWrite() tells it.
  // `approve` is asked once every row is changed, before anything is committed; refused, every
  // change is undone and this returns false. Run so, the engine keeps no second journal to undo
  // the statement alone inside a longer transaction.
  bool runAlone(Statement& stmt, const std::function<bool()>& approve);
  bool inTransaction() const;
  // A second connection to the same file, waiting for locks as this one does; nothing for a
  // database without a file, or when its path names another file by now.
  std::unique_ptr<SqliteDatabase> anotherConnection() const;
  // The engine's connection, for what the statements cannot say (UpdateCheck's row feed).
  sqlite3* handle() const { return db_.get(); }

private:
  // Runs statements without parameters; a failure carries the context before the engine's text.
  void run(const QString& sql, const QString& context);
  // Runs `work` while the write lock is waited for as beginWrite() waits for it.
  void waitingForLock(const std::function<void()>& work);

  // Before the statements: they are finalized before it is closed.
  SqliteConnection db_;
  QHash<QString, std::shared_ptr<Statement>> statements_;
  int lockWaitMilliseconds_;
  int interrupts_ = -1;
  // The file the path named once it was opened (device and inode), when it could be told.
  std::optional<std::pair<unsigned long long, unsigned long long>> file_;
};

} // namespace appserver
