// The value a row is packed with is the value the statement gives, on both engines: a reader of
// packets and a reader of values see the same data, texts beyond ASCII and beyond Latin-1 among
// them.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "tests/support/Engines.h"

namespace {

class PackedValues : public ::testing::TestWithParam<Engine> {};

QString outcome(const std::function<rtl::Variant()>& read) {
  try {
    const rtl::Variant v = read();
    return QStringLiteral("%1 %2").arg(static_cast<int>(v.kind())).arg(v.toString());
  } catch (const rtl::Exception& e) {
    return rtl::messageOf(e);
  }
}

TEST_P(PackedValues, APackedValueIsTheValue) {
  TestDatabase tdb(GetParam());
  appserver::Database& db = tdb.db();
  db.execute(QStringLiteral("CREATE TABLE VALORES (PEQ SMALLINT, ENT INTEGER, "
                            "NUM DOUBLE PRECISION, FEC TIMESTAMP, TXT VARCHAR(40), FIJ CHAR(20))"));
  const struct {
    const char* column; // or an expression
    const char* literal;
  } cases[] = {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.literal);
    const QString column = QString::fromLatin1(c.column).section(u' ', 0, 0);
    db.execute(QStringLiteral("DELETE FROM VALORES"));
    db.execute(QStringLiteral("INSERT INTO VALORES (%1) VALUES (%2)")
                   .arg(column, QString::fromUtf8(c.literal)));
    appserver::Statement& read =
        db.prepare(QStringLiteral("SELECT %1 FROM VALORES").arg(QString::fromUtf8(c.column)));
    ASSERT_TRUE(read.next());
    const QString asValue = outcome([&] { return read.value(0); });
    const QString asPacked = outcome([&] {
      db::RowBuilder row;
      read.appendValue(0, row);
      return row.build().at(0);
    });
    EXPECT_EQ(asPacked.toStdString(), asValue.toStdString());
    EXPECT_FALSE(asValue.startsWith(QStringLiteral("Valor no válido")));
    while (read.next()) {
    }
    read.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, PackedValues, bothEngines(), engineName);

} // namespace
