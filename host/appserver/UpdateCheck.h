#pragma once
// What an update can carry in EjecutarSQL's second argument: the digest of the rows the client
// holds and the columns it was taken over. The server then changes rows only when the rows the
// update would change are exactly those, in number and in content.
#include <QString>
#include <QStringList>
#include <optional>

#include "host/appserver/Database.h"
#include "host/appserver/PostgresDatabase.h"
#include "host/appserver/SqliteDatabase.h"
#include "host/appserver/SqliteSideReading.h"
#include "platform/db/RowDigest.h"

namespace appserver {

class UpdateCheck {
public:
  // The argument is an array: the digest's text, then the column names. Nothing for an empty
  // one (the plain update); anything else raises.
  static std::optional<UpdateCheck> from(const rtl::Variant& argument);

  // Whether the update commits by itself, its check asked by the commit: on the embedded engine
  // when no trigger can change rows inside it. Otherwise it runs inside the caller's write
  // transaction (Intent::ReadThenWrite: what is read stays as read).
  static bool runsAlone(Database& db);

  // Runs the update, with the values of its parameters (items of the first argument, the
  // statement first) bound by name: in the caller's transaction, or alone outside any where
  // runsAlone() says so. Raises, having changed nothing (the caller rolls back its transaction),
  // when the rows it would change are not the client's, in number and in content as they were
  // before it. Gives the rows it changed when it committed alone: then nothing else changed rows
  // inside its transaction, and the database holds exactly those as the update left them.
  std::optional<long long> run(Database& db, const QString& update,
                               const QStringList& parameterNames,
                               const rtl::VariantArray& values) const;

private:
  // Where the embedded engine's update commits: as a transaction of its own, its check asked
  // by the commit; or inside the caller's transaction, which commits after the check.
  enum class Commit { Alone, Outside };
  // The embedded engine inside the caller's transaction, or alone where no second connection can
  // read beside it: the update's own walk feeds the digest, through a function in its condition
  // that sees each row before it changes.
  std::optional<long long> runFeeding(SqliteDatabase& db, const QString& update,
                                      const QStringList& names, const rtl::VariantArray& values,
                                      Commit commit) const;
  // The embedded engine alone on a write-ahead log: the rows its condition selects are read on a
  // second connection while it runs, and its commit waits for them. The update then decodes no
  // checked column itself.
  std::optional<long long> runBesideReading(SqliteDatabase& db, SqliteSideReading& side,
                                            const QString& update, const QStringList& names,
                                            const rtl::VariantArray& values) const;
  // The server engine, in the caller's transaction: the rows its condition selects are read on a
  // second connection in the same snapshot while it runs. A row another transaction changed since
  // fails the update itself.
  void runBesideSnapshot(PostgresDatabase& db, const QString& update, const QStringList& names,
                         const rtl::VariantArray& values) const;
  bool agrees(const db::RowDigest& held) const;
  void compare(const db::RowDigest& held) const;
  void verifyChanged(long long changed) const;

  UpdateCheck(db::RowDigest digest, QStringList columns)
      : digest_(std::move(digest)), columns_(std::move(columns)) {}

  db::RowDigest digest_;
  QStringList columns_;
};

} // namespace appserver
