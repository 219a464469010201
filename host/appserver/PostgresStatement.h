#pragma once
// A statement prepared on the PostgreSQL server, its parameters sent as text. A query's rows are
// read as they arrive, one at a time; any other statement's result is read at once.
#include <QByteArray>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/appserver/Database.h"
#include "host/appserver/PostgresConnection.h"
#include "host/appserver/PostgresTypes.h"

namespace appserver {

class PostgresStatement : public Statement {
public:
  // The name is the server-side name of the prepared statement, unique in the session.
  PostgresStatement(PostgresConnection& connection, const QString& sql, const QByteArray& name);

  const QStringList& parameterNames() const override { return names_; }
  void bind(int index, const rtl::Variant& value) override;
  bool next() override;
  int columnCount() const override { return static_cast<int>(columns_.size()); }
  ColumnInfo column(int index) const override { return columns_.at(static_cast<size_t>(index)); }
  rtl::Variant value(int index) const override;
  void appendValue(int index, db::RowBuilder& row) const override;
  long long rowsAffected() const override;
  bool readOnly() const override { return query_; }
  void reset() noexcept override;

private:
  void describe();
  int send(pg_conn* conn) const;
  PostgresResult run();
  bool nextRow();
  PostgresResult fetch(const QString& context);

  PostgresConnection& connection_;
  QByteArray name_;
  QStringList names_;
  bool query_ = false;
  std::vector<ColumnInfo> columns_;
  std::vector<std::optional<QByteArray>> values_;
  PostgresResult result_;
  int row_ = -1;
  mutable PostgresScratch scratch_; // kept from value to value while rows are packed
  std::deque<PostgresResult> held_; // rows read for us while another command ran
  bool streaming_ = false;          // a query's rows are being read
  bool lastResult_ = false;         // result_ is the query's last
};

} // namespace appserver
