#pragma once
// What an update can carry in EjecutarSQL's second argument: the digest of the rows the client
// holds and the columns it was taken over. The server then changes rows only when the rows the
// update would change are exactly those, in number and in content.
#include <QString>
#include <QStringList>
#include <optional>

#include "host/appserver/Database.h"
#include "host/appserver/SqliteDatabase.h"
#include "platform/db/RowDigest.h"

namespace appserver {

class UpdateCheck {
public:
  // The argument is an array: the digest's text, then the column names. Nothing for an empty
  // one (the plain update); anything else raises.
  static std::optional<UpdateCheck> from(const rtl::Variant& argument);

  // Runs the update in its transaction (Intent::ReadThenWrite: what is read stays as read),
  // with the values of its parameters (items of the first argument, the statement first) bound
  // by name. Raises, for the caller to roll back, when the rows it changed were not the
  // client's, in number and in content as they were before it.
  void run(Database& db, const QString& update, const QStringList& parameterNames,
           const rtl::VariantArray& values) const;

private:
  // The embedded engine: the update's own walk feeds the digest, through a function in its
  // condition that sees each row before it changes.
  void runFeeding(SqliteDatabase& db, const QString& update, const QStringList& names,
                  const rtl::VariantArray& values) const;
  // Any engine: the rows its condition selects are read first, then it runs.
  void runAfterReading(Database& db, const QString& update, const QStringList& names,
                       const rtl::VariantArray& values) const;
  void compare(const db::RowDigest& held) const;
  void verifyChanged(long long changed) const;

  UpdateCheck(db::RowDigest digest, QStringList columns)
      : digest_(std::move(digest)), columns_(std::move(columns)) {}

  db::RowDigest digest_;
  QStringList columns_;
};

} // namespace appserver
