#pragma once
// A statement prepared on an SQLite connection; its rows are read as the engine steps to them.
#include <QByteArray>
#include <QStringList>
#include <string>
#include <vector>

#include "host/appserver/Database.h"
#include "host/appserver/SqliteHandles.h"
#include "platform/rtl/DateTime.h"

struct sqlite3_value;

namespace appserver {

class SqliteStatement : public Statement {
public:
  SqliteStatement(sqlite3* db, const QString& sql);

  const QStringList& parameterNames() const override { return names_; }
  void bind(int index, const rtl::Variant& v) override;
  bool next() override;
  int columnCount() const override { return static_cast<int>(columns_.size()); }
  // Expression columns have no declared type; their first value tells.
  ColumnInfo column(int index) const override;
  rtl::Variant value(int index) const override;
  // The same value packed without a variant on the way, with the same checks.
  void appendValue(int index, db::RowBuilder& row) const override;
  long long rowsAffected() const override { return changes_; }
  bool readOnly() const override;
  void reset() noexcept override;

private:
  void readColumns();
  // The engine keeps whatever it is given; a value its column's type cannot hold is an error,
  // never a number or a date guessed from it.
  [[noreturn]] void failValue(int index, sqlite3_value* v, const QString& expected) const;
  long long wholeNumber(int index, sqlite3_value* v, int type, long long low, long long high) const;
  double realNumber(int index, sqlite3_value* v, int type) const;
  // Rows in date order repeat a date-time row after row: the last one read is not read again.
  rtl::TDateTime dateTime(int index, sqlite3_value* v, int type) const;

  sqlite3* db_;
  SqlitePrepared stmt_;
  QStringList names_;
  std::vector<QByteArray> texts_; // the text bound to each parameter
  std::vector<ColumnInfo> columns_;
  mutable std::string latin1_; // room for a text's characters on their way into a row
  mutable struct {
    std::string text; // empty: none read yet
    rtl::TDateTime value = 0;
  } lastDate_;
  long long changes_ = 0;
};

} // namespace appserver
