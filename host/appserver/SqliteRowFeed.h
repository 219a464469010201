#pragma once
// While it lives, one SQLite connection has the SQL function tarvel_fila(value, ...): each call
// adds its arguments, read as the given column types say (as a statement's values are read),
// to a digest as one row, and is true. Placed in an update's condition, it is called with the
// values every row the update changes had before it, within the update's own walk.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "host/appserver/Database.h"
#include "platform/db/RowDigest.h"

struct sqlite3;

namespace appserver {

class SqliteRowFeed {
public:
  SqliteRowFeed(sqlite3* db, std::vector<ColumnType> types);
  ~SqliteRowFeed();
  SqliteRowFeed(const SqliteRowFeed&) = delete;
  SqliteRowFeed& operator=(const SqliteRowFeed&) = delete;

  // The call that feeds these columns, to put in a condition.
  static QString call(const QStringList& columns);
  // The rows fed so far.
  const db::RowDigest& digest() const;

  struct Context;

private:
  sqlite3* db_;
  Context* context_; // owned by the connection's function, which frees it when removed
};

} // namespace appserver
