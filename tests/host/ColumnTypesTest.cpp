// A value that its column's type cannot hold never reaches a reader as some other value: the
// server engine refuses it when it is written, the embedded one (which keeps what it is given)
// when it is read.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "tests/support/Engines.h"

namespace {

class ColumnTypes : public ::testing::TestWithParam<Engine> {};

rtl::Variant readBack(appserver::Database& db, const QString& sql) {
  appserver::ScopedStatement read = db.prepare(sql);
  if (!read->next())
    throw std::logic_error("no row");
  const rtl::Variant value = read->value(0);
  return value;
}

TEST_P(ColumnTypes, AValueNotOfItsColumnsTypeIsAnErrorNotAGuess) {
  TestDatabase tdb(GetParam());
  appserver::Database& db = tdb.db();
  db.execute(
      QStringLiteral("CREATE TABLE TIPOS (ENT INTEGER, NUM DOUBLE PRECISION, FEC TIMESTAMP)"));
  const struct {
    const char* column;
    const char* literal;
  } cases[] = {
      {"ENT", "'doce'"},          {"ENT", "'12abc'"},    {"NUM", "'uno'"},
      {"FEC", "'2024-03-15xyz'"}, {"ENT", "4294967296"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.literal);
    db.execute(QStringLiteral("DELETE FROM TIPOS"));
    EXPECT_THROW(
        {
          db.execute(QStringLiteral("INSERT INTO TIPOS (%1) VALUES (%2)")
                         .arg(QLatin1String(c.column), QLatin1String(c.literal)));
          readBack(db, QStringLiteral("SELECT %1 FROM TIPOS").arg(QLatin1String(c.column)));
        },
        rtl::Exception);
  }
  // The server engine's bigint (a count, a sum) beyond 32 bits is not cut down either.
  if (GetParam() == Engine::Postgres) {
    EXPECT_EQ(readBack(db, QStringLiteral("SELECT CAST(2147483647 AS BIGINT)")).toInt64(),
              2147483647);
    try {
      readBack(db, QStringLiteral("SELECT CAST(4294967296 AS BIGINT) AS n"));
      ADD_FAILURE() << "read without an error";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(rtl::messageOf(e),
                QStringLiteral("Valor no válido en la columna n: '4294967296' no es un número "
                               "entero del tamaño de la columna"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ColumnTypes, bothEngines(), engineName);

} // namespace
