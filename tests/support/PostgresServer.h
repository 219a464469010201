#pragma once
// The throwaway PostgreSQL cluster of the tests, listening only on a Unix socket in a private
// folder. Under ctest one cluster serves the whole run (started and stopped by the run's
// fixture, named by TARVEL_TEST_PG_CLUSTER); a test program started by hand gets one of its own,
// stopped and removed when it ends. Each test case still gets a database of its own.
// As root the server runs as the server package's "postgres" user, since it refuses root.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "host/appserver/Database.h"

class PostgresServer {
public:
  static PostgresServer& instance();
  ~PostgresServer();

  // The run's shared cluster in folder, left running when this process ends.
  static void startShared(const QString& folder);
  static void stopShared(const QString& folder);

  // A new database holding the server schema, owned by the test role.
  QString createDatabase();
  // A new database holding a copy of another, to which no one may be connected.
  QString copyDatabase(const QString& from);
  void dropDatabase(const QString& name);

  // A new login role with the password given, as written (any characters).
  QString createRole(const QString& password);
  // The server's log, where what the server records of every session goes.
  QString logFile() const { return folder_ + QStringLiteral("/server.log"); }

  // "socket folder:port", as the host hands a server over.
  QString server() const;
  // The test role: it logs in with a password, as a payroll department's users do.
  QString user() const { return QStringLiteral("tarvel_prueba"); }
  const QString& password() const { return password_; }
  appserver::ConnectionValues connectionValues(const QString& database) const;

private:
  enum class Lifetime { Process, Run };
  PostgresServer(const QString& folder, Lifetime lifetime);
  explicit PostgresServer(const QString& sharedFolder); // attaches to the run's cluster

  void initialise();
  void start(Lifetime lifetime);
  void connectAdmin();
  void createTemplate();
  void writeDescription() const;
  QString logTail() const;

  std::optional<QTemporaryDir> ownDir_;
  QString folder_;
  QString binDir_;
  QString password_;
  QProcess postmaster_;
  std::unique_ptr<appserver::Database> admin_;
  int databases_ = 0;
  int roles_ = 0;
};
