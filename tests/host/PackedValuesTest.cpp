// The value a row is packed with is the value the statement gives, with the same refusals: a
// reader of packets and a reader of values see the same data, texts beyond ASCII and beyond
// Latin-1 among them.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "tests/support/Engines.h"

namespace {

struct Case {
  const char* column; // or an expression
  const char* literal;
  bool refused = false;
};

std::string outcome(const std::function<rtl::Variant()>& read) {
  try {
    const rtl::Variant v = read();
    return QStringLiteral("%1 %2").arg(static_cast<int>(v.kind())).arg(v.toString()).toStdString();
  } catch (const rtl::Exception& e) {
    return rtl::messageOf(e).toStdString();
  }
}

// The case's value alone in the table, read both ways from one row of the statement.
void expectPackedAsRead(appserver::Database& db, const Case& c) {
  SCOPED_TRACE(std::string(c.column) + " = " + c.literal);
  const QString column = QString::fromLatin1(c.column).section(u' ', 0, 0);
  db.execute(QStringLiteral("DELETE FROM VALORES"));
  db.execute(QStringLiteral("INSERT INTO VALORES (%1) VALUES (%2)")
                 .arg(column, QString::fromUtf8(c.literal)));
  appserver::ScopedStatement read =
      db.prepare(QStringLiteral("SELECT %1 FROM VALORES").arg(QString::fromUtf8(c.column)));
  ASSERT_TRUE(read->next());
  const std::string asValue = outcome([&] { return read->value(0); });
  const std::string asPacked = outcome([&] {
    db::RowBuilder row;
    read->appendValue(0, row);
    return row.build().at(0);
  });
  EXPECT_EQ(asPacked, asValue);
  EXPECT_EQ(asValue.starts_with("Valor no válido"), c.refused) << asValue;
  while (read->next()) {
  }
}

void createTable(appserver::Database& db) {
  db.execute(QStringLiteral("CREATE TABLE VALORES (PEQ SMALLINT, ENT INTEGER, "
                            "NUM DOUBLE PRECISION, FEC TIMESTAMP, TXT VARCHAR(40), FIJ CHAR(20))"));
}

class PackedValues : public ::testing::TestWithParam<Engine> {};

TEST_P(PackedValues, APackedValueIsTheValue) {
  TestDatabase tdb(GetParam());
  createTable(tdb.db());
  const Case cases[] = {
      {"PEQ", "-32768"},
      {"ENT", "2147483647"},
      {"NUM", "-0.25"},
      {"FEC", "'2024-03-15 10:20:30'"},
      {"FEC", "'2024-03-15 00:00:00'"},
      {"FEC", "'2024-03-15 10:20:30.25'"},
      {"FEC", "NULL"},
      {"TXT", "''"},
      {"TXT", "' con blancos  '"},
      {"TXT", "'Causación nómina SUELDO BÁSICO'"},
      {"TXT", "'Nómina – señor €'"},
      {"TXT", "NULL"},
      {"FIJ", "'510533'"},
      {"FIJ", "'  Provisión mensual'"},
      {"FIJ", "'€ al final'"},
      {"FIJ", "''"},
      {"FIJ", "NULL"},
      {"TXT || ' más'", "'año'"},
  };
  for (const Case& c : cases)
    expectPackedAsRead(tdb.db(), c);
}

INSTANTIATE_TEST_SUITE_P(Engines, PackedValues, bothEngines(), engineName);

// The embedded engine keeps whatever it is given, so its values are checked as they are read:
// a packed one as much as any.
TEST(PackedValues, OnTheEmbeddedEngineAValueNotOfItsColumnsTypeIsRefusedAsWhenRead) {
  TestDatabase tdb(Engine::Sqlite);
  createTable(tdb.db());
  const Case cases[] = {
      {"PEQ", "'12'"},
      {"PEQ", "'doce'", true},
      {"PEQ", "40000", true},
      {"ENT", "3.5", true},
      {"ENT", "4294967296", true},
      {"ENT", "x'41'", true},
      {"NUM", "7"},
      {"NUM", "'1,5'", true},
      {"FEC", "'2024-03-15 10:20:30'"},
      {"FEC", "'2024-03-15 10:20:30'"}, // the same date-time again, then others after it
      {"FEC", "''", true},
      {"FEC", "'2024-03-15 10:20:30'"},
      {"FEC", "'2024-03-15'"},
      {"FEC", "'2024-03-15T10:20:30.25'"},
      {"FEC", "'2024-03-15xyz'", true},
      {"FEC", "'2024-02-30'", true},
      {"FEC", "45000", true},
      {"FEC AS F", "''", true}, // the first date-time a statement reads
      {"TXT", "12"},
      {"TXT", "2.5"},
      {"FIJ", "'510533        '"},
      {"FIJ", "'€ al final   '"},
      {"ENT * 2", "21"},
      {"NUM + 0.5", "1"},
  };
  for (const Case& c : cases)
    expectPackedAsRead(tdb.db(), c);
}

} // namespace
