// The journal mode of the embedded engine's files: the server makes new files with a
// write-ahead log and leaves the mode of a file that already exists as it is.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "host/appserver/Database.h"

namespace {

std::unique_ptr<appserver::Database> openFile(const QString& path, bool create) {
  appserver::ConnectionValues values;
  values.protocol = QStringLiteral("sqlite");
  values.alias = path;
  values.create = create;
  return appserver::Database::open(values);
}

QString journalMode(appserver::Database& db) {
  appserver::Statement& pragma = db.prepare(QStringLiteral("PRAGMA journal_mode"));
  const QString mode = pragma.next() ? pragma.value(0).toString() : QString();
  pragma.reset();
  return mode;
}

TEST(SqliteDatabase, MakesNewFilesWithAWriteAheadLogAndKeepsTheModeOfOthers) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("datos.db"));
  {
    auto made = openFile(path, true);
    EXPECT_EQ(journalMode(*made), QStringLiteral("wal"));
    made->execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
  }
  for (bool create : {false, true}) {
    auto reopened = openFile(path, create);
    EXPECT_EQ(journalMode(*reopened), QStringLiteral("delete")) << "create " << create;
  }
}

} // namespace
