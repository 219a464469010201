#pragma once
// A throwaway database for one test, on either engine: a fresh SQLite file or a fresh database
// of the test program's PostgreSQL cluster, both with the server schema, rows inserted by the
// test itself so the reader sees the data that makes the case.
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>

#include "host/appserver/Database.h"

enum class Engine { Sqlite, Postgres };

class TestDatabase {
public:
  explicit TestDatabase(Engine engine = Engine::Sqlite);
  ~TestDatabase();

  Engine engine() const { return engine_; }
  // The SQLite file; empty on PostgreSQL.
  const QString& path() const { return path_; }
  // What the host hands over at load to reach this database.
  appserver::ConnectionValues connectionValues() const;
  appserver::Database& db() { return *db_; }

  // Runs one statement with positional values for its ":NAME" marks, in order.
  void exec(const QString& sql, std::initializer_list<rtl::Variant> values = {});
  // A single value of a query (first column of the first row), for checks.
  rtl::Variant scalar(const QString& sql, std::initializer_list<rtl::Variant> values = {});

  // Shorthands for the rows fixtures need most.
  void addCompany(int code, const QString& name = QStringLiteral("EMPRESA DE PRUEBA"));

private:
  Engine engine_;
  QTemporaryDir dir_;
  QString path_;
  QString name_; // the PostgreSQL database
  std::unique_ptr<appserver::Database> db_;
};

// A date-time value of the scale from its parts.
rtl::Variant dt(int y, int m, int d, int h = 0, int n = 0, int s = 0);
