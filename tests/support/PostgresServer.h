#pragma once
// A throwaway PostgreSQL cluster for one test program: created on first use in a private
// folder, listening only on a Unix socket there, stopped and removed when the program ends.
// As root it runs as the server package's "postgres" user, since the server refuses root.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "host/appserver/Database.h"

class PostgresServer {
public:
  static PostgresServer& instance();
  ~PostgresServer();

  // A new database holding the server schema, owned by the test role.
  QString createDatabase();
  void dropDatabase(const QString& name);

  // "socket folder:port", as the host hands a server over.
  QString server() const;
  // The test role: it logs in with a password, as a payroll department's users do.
  QString user() const { return QStringLiteral("tarvel_prueba"); }
  const QString& password() const { return password_; }
  appserver::ConnectionValues connectionValues(const QString& database) const;

private:
  PostgresServer();
  void initialise();
  void start();
  void waitUntilReady();
  void createTemplate();
  QString logTail() const;

  QTemporaryDir dir_;
  QString binDir_;
  QString password_;
  QProcess postmaster_;
  std::unique_ptr<appserver::Database> admin_;
  int databases_ = 0;
};
