#pragma once
// The embedded engine: an SQLite database file through the SQLite C API.
#include <QHash>
#include <memory>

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
  // The engine's connection, for what the statements cannot say (UpdateCheck's row feed).
  sqlite3* handle() const { return db_.get(); }

private:
  // Runs statements without parameters; a failure carries the context before the engine's text.
  void run(const QString& sql, const QString& context);

  // Before the statements: they are finalized before it is closed.
  SqliteConnection db_;
  QHash<QString, std::shared_ptr<Statement>> statements_;
  int lockWaitMilliseconds_;
  int interrupts_ = -1;
};

} // namespace appserver
