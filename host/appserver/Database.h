#pragma once
// One connection to the server's database engine. The application server is the only code that
// speaks SQL; every value reaches the engine as a bound parameter.
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

#include "host/appserver/AppServerExport.h"
#include "platform/db/Row.h"
#include "platform/rtl/Variant.h"

namespace appserver {

// How to reach the database: the host's connection values.
struct ConnectionValues {
  QString protocol; // "sqlite" (default) or "postgresql"
  QString alias;    // sqlite: the database file; postgresql: the database name
  QString server;   // postgresql: host[:port] (a host beginning with "/" is a socket folder)
  QString user;
  QString password;    // handed to the driver only
  bool create = false; // sqlite: create the file when missing (demo databases only)
  // How long a write waits for another program's lock before it gives up.
  int lockWaitMilliseconds = 5000;
};

// Column types the data layer knows; text sizes come with them.
enum class ColumnType { SmallInt, Integer, Double, DateTime, FixedText, Text, Unknown };

struct ColumnInfo {
  QString name;
  ColumnType type = ColumnType::Unknown;
  int size = 0; // characters, for text
};

// A prepared statement. Parameters are the ":NAME" marks of the text, in order of first
// appearance; a name used twice is one parameter.
class APPSERVER_EXPORT Statement {
public:
  virtual ~Statement() = default;
  virtual const QStringList& parameterNames() const = 0;
  virtual void bind(int index, const rtl::Variant& value) = 0;
  // Runs (first call) or advances; true while a row is available.
  virtual bool next() = 0;
  virtual int columnCount() const = 0;
  virtual ColumnInfo column(int index) const = 0;
  // Fixed text arrives without trailing blanks, date-times as Date variants.
  virtual rtl::Variant value(int index) const = 0;
  // The same value added to a row being packed; an engine may skip the variant.
  virtual void appendValue(int index, db::RowBuilder& row) const { row.add(value(index)); }
  virtual long long rowsAffected() const = 0;
  // True when running it cannot change the database.
  virtual bool readOnly() const = 0;
  // Back to the state after prepare, bindings kept, ready to run again; rows not read are
  // dropped.
  virtual void reset() noexcept = 0;
};

// A statement as prepare hands it out: when the handle goes out of scope the statement is reset,
// whether its rows were read to the end, half-read, or it failed, so it never holds its
// connection.
class APPSERVER_EXPORT ScopedStatement {
public:
  explicit ScopedStatement(Statement& statement) : statement_(&statement) {}
  ScopedStatement(ScopedStatement&& other) noexcept
      : statement_(std::exchange(other.statement_, nullptr)) {}
  ScopedStatement& operator=(ScopedStatement&& other) noexcept {
    std::swap(statement_, other.statement_);
    return *this;
  }
  ScopedStatement(const ScopedStatement&) = delete;
  ScopedStatement& operator=(const ScopedStatement&) = delete;
  ~ScopedStatement() {
    if (statement_)
      statement_->reset();
  }

  Statement* operator->() const { return statement_; }
  Statement& operator*() const { return *statement_; }

private:
  Statement* statement_;
};

class APPSERVER_EXPORT Database {
public:
  // Opens the engine the protocol names; failures raise rtl::Exception, whose message is built
  // from no connection value but the database and the server. (DatabaseOpening.cpp: the one
  // place that knows the engines.)
  static std::unique_ptr<Database> open(const ConnectionValues& values);
  virtual ~Database() = default;

  virtual QString engine() const = 0;
  // Prepared once per text and kept: the same text gives the same statement, reset.
  virtual ScopedStatement prepare(const QString& sql) = 0;
  // A statement run once, with no parameters and no rows (schema scripts, one statement).
  virtual void execute(const QString& sql) = 0;
  // Runs a script of several statements separated by ";" (schema files only).
  virtual void executeScript(const QString& script) = 0;
  virtual void begin() = 0;
  // A transaction that reads the rows it will then change: what it reads stays as read until
  // it ends (the embedded engine takes its write lock at once; the server engine keeps one
  // snapshot and fails a write to a row another transaction changed since).
  virtual void beginWrite() = 0;
  // A read-only transaction, ended by commit or rollback: every statement in it sees the data
  // as they stood at its first read.
  virtual void beginSnapshot() = 0;
  // A failure whose outcome nobody knows (the answer lost, the log's sync failed after the
  // write) raises EngineError with EngineFailure::OutcomeUnknown; any other leaves the
  // transaction open for rollback or already undone.
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // While a write transaction waits for the server, the descriptor becoming readable (an
  // interrupt the host reads as data) cancels the waiting statement; -1 stops watching.
  virtual void cancelWritesOn(int /*descriptor*/) {}
};

// Rolls back on destruction unless committed.
class APPSERVER_EXPORT Transaction {
public:
  enum class Intent { Any, ReadThenWrite };
  explicit Transaction(Database& db, Intent intent = Intent::Any) : db_(db) {
    intent == Intent::ReadThenWrite ? db_.beginWrite() : db_.begin();
  }
  ~Transaction();
  void commit();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

private:
  Database& db_;
  bool done_ = false;
};

// The schema DDL for an engine ("sqlite" or "postgresql").
APPSERVER_EXPORT QString schemaScript(const QString& engine);
// Creates the schema's tables in an empty database.
APPSERVER_EXPORT void createSchema(Database& db);
// Adds to an existing database the tables that came after its schema; harmless when it has them.
APPSERVER_EXPORT void upgradeSchema(Database& db);

} // namespace appserver
