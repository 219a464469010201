#pragma once
// The server engine: a PostgreSQL database through libpq. The connection values name the
// server (host[:port]), the database (alias), and the login (user and password).
#include <QHash>
#include <memory>

#include "host/appserver/Database.h"
#include "host/appserver/PostgresConnection.h"

namespace appserver {

class PostgresStatement;

class PostgresDatabase : public Database {
public:
  explicit PostgresDatabase(const ConnectionValues& values);
  ~PostgresDatabase() override;

  QString engine() const override { return QStringLiteral("postgresql"); }
  ScopedStatement prepare(const QString& sql) override;
  void execute(const QString& sql) override;
  void executeScript(const QString& script) override;
  void begin() override;
  // One snapshot for the whole transaction: a write sees exactly the rows its reads saw, and
  // fails when another transaction changed one of them since.
  void beginWrite() override;
  void beginSnapshot() override;
  void commit() override;
  void rollback() override;
  void cancelWritesOn(int descriptor) override { interrupts_ = descriptor; }
  // A second connection whose read-only transaction has this one's snapshot: what it reads is
  // what this transaction read or would read, whatever it changes meanwhile. Only inside a
  // transaction of this connection that has not written yet.
  std::unique_ptr<PostgresDatabase> readerOfThisSnapshot();

private:
  void requireTransaction();
  void start(const QString& statement);

  ConnectionValues values_; // for a second connection
  PostgresConnection connection_;
  QHash<QString, std::shared_ptr<PostgresStatement>> statements_;
  int prepared_ = 0;
  int lockWaitMilliseconds_;
  int interrupts_ = -1;
};

} // namespace appserver
