// The journal mode of the embedded engine's files: the server makes new files with a
// write-ahead log and leaves the mode of a file that already exists as it is.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "host/appserver/Database.h"
#include "platform/rtl/Exception.h"

namespace {

std::unique_ptr<appserver::Database> openFile(const QString& path, bool create) {
  appserver::ConnectionValues values;
  values.protocol = QStringLiteral("sqlite");
  values.alias = path;
  values.create = create;
  return appserver::Database::open(values);
}

QString journalMode(appserver::Database& db) {
  appserver::ScopedStatement pragma = db.prepare(QStringLiteral("PRAGMA journal_mode"));
  const QString mode = pragma->next() ? pragma->value(0).toString() : QString();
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

// The engine hands back a connection even when it cannot open the file; the failure is the
// person's to act on, and the connection is closed with it.
TEST(SqliteDatabase, AFileThatCannotBeMadeIsAClearError) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("no-existe/datos.db"));
  try {
    openFile(path, true);
    FAIL() << "opened";
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(
        e.message().startsWith(QStringLiteral("No se pudo abrir la base de datos %1.").arg(path)))
        << e.message().toStdString();
  }
}

} // namespace

namespace {

// Values that the engine keeps as given but that their column's declared type cannot hold.
TEST(SqliteDatabase, AValueThatIsNotOfItsColumnsTypeIsAnErrorNamingTableColumnAndValue) {
  QTemporaryDir dir;
  auto db = openFile(dir.filePath(QStringLiteral("tipos.db")), true);
  db->execute(QStringLiteral(
      "CREATE TABLE T (PEQ SMALLINT, ENT INTEGER, NUM DOUBLE, FEC TIMESTAMP, TXT VARCHAR(9))"));
  const struct {
    const char* column;
    const char* literal;
    const char* shown; // '' when the value is good
  } cases[] = {
      {"PEQ", "'12'", ""},
      {"PEQ", "'doce'", "doce"},
      {"PEQ", "40000", "40000"},
      {"ENT", "3.0", ""},
      {"ENT", "3.5", "3.5"},
      {"ENT", "'12abc'", "12abc"},
      {"ENT", "4294967296", "4294967296"},
      {"ENT", "x'41'", "A"},
      {"NUM", "7", ""},
      {"NUM", "'1,5'", "1,5"},
      {"FEC", "'2024-03-15'", ""},
      {"FEC", "'2024-03-15T10:20:30.25'", ""},
      {"FEC", "'2024-03-15xyz'", "2024-03-15xyz"},
      {"FEC", "'2024-03-15 10:20'", "2024-03-15 10:20"},
      {"FEC", "'2024-02-30'", "2024-02-30"},
      {"FEC", "'2024-03-15 24:00:00'", "2024-03-15 24:00:00"},
      {"FEC", "45000", "45000"},
      {"TXT", "12", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.literal);
    db->execute(QStringLiteral("DELETE FROM T"));
    db->execute(QStringLiteral("INSERT INTO T (%1) VALUES (%2)")
                    .arg(QLatin1String(c.column), QLatin1String(c.literal)));
    appserver::ScopedStatement read =
        db->prepare(QStringLiteral("SELECT %1 FROM T").arg(QLatin1String(c.column)));
    ASSERT_TRUE(read->next());
    if (*c.shown == '\0') {
      EXPECT_FALSE(read->value(0).isEmptyOrNull());
    } else {
      try {
        read->value(0);
        ADD_FAILURE() << "read without an error";
      } catch (const rtl::Exception& e) {
        EXPECT_EQ(rtl::messageOf(e).left(rtl::messageOf(e).indexOf(QStringLiteral("' no es")) + 7),
                  QStringLiteral("Valor no válido en la tabla T, columna %1: '%2' no es")
                      .arg(QLatin1String(c.column), QString::fromUtf8(c.shown)));
      }
    }
  }
}

} // namespace
