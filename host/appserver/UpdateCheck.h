#pragma once
// What an update can carry in EjecutarSQL's second argument: the digest of the rows the client
// holds and the columns it was taken over. The server then changes rows only when the rows the
// update would change are exactly those, in number and in content.
#include <QString>
#include <QStringList>
#include <optional>

#include "host/appserver/Database.h"
#include "platform/db/RowDigest.h"

namespace appserver {

class UpdateCheck {
public:
  // The argument is an array: the digest's text, then the column names. Nothing for an empty
  // one (the plain update); anything else raises.
  static std::optional<UpdateCheck> from(const rtl::Variant& argument);

  // In the update's transaction (Intent::ReadThenWrite: what is read stays as read), before it
  // runs: reads the rows its condition selects, with the values of the update's parameters
  // (items of the first argument, the statement first) bound by name, and raises when they are
  // not the client's.
  void verify(Database& db, const QString& update, const QStringList& parameterNames,
              const rtl::VariantArray& values) const;
  // After it ran: it changed as many rows as were checked.
  void verifyChanged(long long changed) const;

private:
  UpdateCheck(db::RowDigest digest, QStringList columns)
      : digest_(std::move(digest)), columns_(std::move(columns)) {}

  db::RowDigest digest_;
  QStringList columns_;
};

} // namespace appserver
