// The application server on both engines: the same rows, field types and failures from one set
// of cases.
#include <gtest/gtest.h>

#include <functional>
#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/appserver/AppServer.h"
#include "host/appserver/PostgresDatabase.h"
#include "platform/db/RowDigest.h"
#include "platform/rtl/Exception.h"
#include "tests/support/Engines.h"

using db::FieldType;
using rtl::Variant;

namespace {

// One named argument of a test query. The name is a borrowed pointer, in practice a string
// literal, read as UTF-8.
struct Value {
  const char* name;
  Variant value;
};

// Runs f and gives back the text of the rtl::Exception it throws. A run that throws nothing yields
// a fixed marker, so a comparison with an expected message fails readably. An exception of another
// type is not caught and fails the test itself.
QString messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.message();
  }
  return QStringLiteral("(no error)");
}

// Builds the parameter list in the order given, one entry per value, without dropping or merging
// repeated names.
db::TParams paramsOf(const std::vector<Value>& values) {
  db::TParams params;
  for (const Value& v : values)
    params.Add(db::TParam(QString::fromUtf8(v.name))).SetValue(v.value);
  return params;
}

// The fixture runs each case once per engine, with a new database object and server each time.
// Test data is written through db and read through server. These are two sessions on the same
// database, so a check through one shows what the other has committed.
class AppServerTest : public ::testing::TestWithParam<Engine> {
protected:
  // The members are built before this body, so db is ready here. Companies 1 and 2 are the rows
  // that later counts start from: 2 in GN_EMPRE before a test adds its own.
  AppServerTest() {
    db.addCompany(1);
    db.addCompany(2, QStringLiteral("OTRA"));
    server =
        std::make_unique<appserver::AppServer>(appserver::Database::open(db.connectionValues()));
  }

  // With sql left empty the provider runs its own statement; DtsPGeneral is the one that is handed
  // its text.
  db::DataPacket records(const char* provider, const std::vector<Value>& values = {},
                         const QString& sql = {}) {
    return server->GetRecords(QString::fromUtf8(provider), sql, paramsOf(values));
  }
  db::DataPacket query(const QString& sql, const std::vector<Value>& values = {}) {
    return records("DtsPGeneral", values, sql);
  }
  // Adds an account of company 1. The SUB_CUE columns are not given, and lookups that pass empty
  // text for them still find the row, reading them back as empty text.
  void account(int cont, const char* cuenta, const char* nombre, const char* base) {
    db.exec(
        QStringLiteral("INSERT INTO NM_NCMCO (COD_EMPR, COD_CONT, COD_CUEN, NOM_CUEN, MAN_BASE) "
                       "VALUES (1, :CONT, :CUEN, :NOM, :BASE)"),
        {Variant::int16(cont), Variant(QString::fromUtf8(cuenta)),
         Variant(QString::fromUtf8(nombre)), Variant(QString::fromUtf8(base))});
  }
  // Adds a movement of company 1 in state 'P', the state that the update in StateUpdate selects
  // on.
  void movement(Variant date, const char* account = "5105") {
    db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, COD_CUEN, EST_MOVI) "
                           "VALUES (1, :F, :C, 'P')"),
            {date, Variant(QString::fromUtf8(account))});
  }
  // Counts through db's session, so rows the server wrote are counted only once committed. The
  // table name goes into the text because an identifier cannot be bound as a parameter; callers
  // pass literals.
  long long count(const char* table) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table)))
        .toInt64();
  }

  // Declared before server, so it is built first and destroyed last: the server lets go of its
  // connection while the database object still exists.
  TestDatabase db{GetParam()};
  std::unique_ptr<appserver::AppServer> server;
};

// Finds a column whatever the case of its name, since PostgreSQL folds unquoted names to lower
// case. The result refers into packet, which must outlive it. With a repeated name the first
// column wins.
const db::FieldDef& field(const db::DataPacket& packet, const char* name) {
  for (const db::FieldDef& f : packet.fields)
    if (f.name.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
      return f;
  throw std::runtime_error(std::string("no field ") + name);
}

// Cell c of a row belongs to field c of the packet, so the index found among the fields is used on
// the row.
Variant valueOf(const db::DataPacket& packet, size_t row, const char* name) {
  for (size_t c = 0; c < packet.fields.size(); ++c)
    if (packet.fields[c].name.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
      return packet.rows.at(row).at(c);
  throw std::runtime_error(std::string("no field ") + name);
}

// What one column of a provider's answer must look like: its declared type and the value it holds
// in row 0.
struct FieldCheck {
  const char* name;
  FieldType type;
  // Compared only when type is String; the other entries put 0 here.
  int size; // text only
  bool fixed;
  Variant first; // value in the first row
};

// One provider call and the shape of its answer.
struct ProviderCase {
  const char* provider;
  std::vector<Value> params;
  // Counts all the columns returned, while fields below may check just some of them. DtsPNmParco
  // has 36 and five are looked at.
  size_t fieldCount;
  size_t rowCount;
  std::vector<FieldCheck> fields;
};

// The rows are inserted so that a missing filter or sort shows up as a wrong count or a wrong
// first row, and short texts in fixed-width columns must come back without their padding.
TEST_P(AppServerTest, EveryHeldProviderReturnsItsFieldsTypedAndTrimmed) {
  // 70000 does not fit in 16 bits (the limit is 32767), so CAS_CONT comes back right only if it is
  // carried as a 32-bit integer.
  db.exec(QStringLiteral("INSERT INTO NM_PARCO (cod_empr, cod_pens, act_usua, act_hora, act_esta, "
                         "CAS_CONT, COD_RMPL) VALUES (1, 11, 'ANA', :H, 'M', 70000, 9)"),
          {dt(2024, 3, 1, 8, 30)});
  // Concept 13 is there to be left out: the call asks for 12 and expects one row.
  db.exec(QStringLiteral("INSERT INTO NM_CONCE VALUES (1, 12, 'SUELDO'), (1, 13, 'OTRO')"));
  // Three rows go in and two are expected, as the last belongs to company 2. The first row
  // expected is 'P' 7 although 'S' 5 is inserted before it, so the check depends on the provider's
  // own order.
  db.exec(QStringLiteral("INSERT INTO NM_BEPRO VALUES (1, 'S', 5, 'SALUD UNO', 'E', 20), "
                         "(1, 'P', 7, 'PENSION', 'E', 21), (2, 'A', 1, 'OTRA', 'E', 1)"));
  // Contract 3 goes in before contract 1, yet DtsPNmNcmco must give contract 1 first. The
  // differing MAN_BASE tells the two rows apart: DtsPNcmco, asked for contract 3, must answer 'S'
  // and not 'N'.
  account(3, "5105", "SUELDOS", "S");
  account(1, "5105", "SUELDOS", "N");
  // A different account, which the lookups of 5105 must not return; with it, DtsPNmNcmco would
  // give three rows instead of two.
  account(1, "2505", "SALARIOS POR PAGAR", "N");
  db.exec(QStringLiteral("INSERT INTO NM_PADEF VALUES (1, 4)"));
  // Parameter names are part of each provider's interface and differ between them (CODEMPR,
  // PSM_COD_EMPR, PSMCOD_EMPR, P_COD_EMPR), so they are written out in each case.
  const std::vector<ProviderCase> cases = {
      {"DtsPGnEmpre",
       {},
       2,
       2,
       {{"COD_EMPR", FieldType::SmallInt, 0, false, Variant::int16(1)},
        {"NOM_EMPR", FieldType::String, 60, false, Variant("EMPRESA DE PRUEBA")}}},
      {"DtsPNmParco",
       {{"CODEMPR", Variant::int16(1)}},
       36,
       1,
       {{"cod_pens", FieldType::SmallInt, 0, false, Variant::int16(11)},
        {"act_usua", FieldType::String, 8, true, Variant("ANA")},
        {"act_hora", FieldType::DateTime, 0, false, dt(2024, 3, 1, 8, 30)},
        {"CAS_CONT", FieldType::Integer, 0, false, Variant::int32(70000)},
        {"COD_RMPL", FieldType::SmallInt, 0, false, Variant::int16(9)}}},
      {"DtsPNmConce",
       {{"PSM_COD_EMPR", Variant::int16(1)}, {"PSM_COD_CONC", Variant::int16(12)}},
       2,
       1,
       {{"NOM_CONC", FieldType::String, 40, true, Variant("SUELDO")}}},
      {"DtsPNmBepro",
       {{"CODEMPR", Variant::int16(1)}},
       5,
       2,
       {{"IND_PROV", FieldType::String, 1, true, Variant("P")},
        {"COD_PROV", FieldType::SmallInt, 0, false, Variant::int16(7)},
        {"NOM_PROV", FieldType::String, 40, true, Variant("PENSION")}}},
      {"DtsPNmNcmco",
       {{"PSMCOD_EMPR", Variant::int16(1)},
        {"PSTCOD_CUEN", Variant("5105")},
        {"PSTSUB_CUE1", Variant("")},
        {"PSTSUB_CUE2", Variant("")},
        {"PSTSUB_CUE3", Variant("")},
        {"PSTSUB_CUE4", Variant("")},
        {"PSTSUB_CUE5", Variant("")}},
       10,
       2,
       {{"COD_CONT", FieldType::SmallInt, 0, false, Variant::int16(1)},
        {"SUB_CUE1", FieldType::String, 20, true, Variant("")},
        {"NOM_CUEN", FieldType::String, 60, true, Variant("SUELDOS")},
        {"MAN_BASE", FieldType::String, 1, true, Variant("N")}}},
      {"DtsPNmPadef",
       {{"P_COD_EMPR", Variant::int16(1)}},
       1,
       1,
       {{"COD_RTBO", FieldType::SmallInt, 0, false, Variant::int16(4)}}},
      {"DtsPNcmco",
       {{"PSMCOD_EMPR", Variant::int16(1)},
        {"PSMCOD_CONT", Variant::int16(3)},
        {"PSTCOD_CUEN", Variant("5105")},
        {"PSTSUB_CUE1", Variant("")},
        {"PSTSUB_CUE2", Variant("")},
        {"PSTSUB_CUE3", Variant("")},
        {"PSTSUB_CUE4", Variant("")},
        {"PSTSUB_CUE5", Variant("")}},
       1,
       1,
       {{"MAN_BASE", FieldType::String, 1, true, Variant("S")}}},
  };
  for (const ProviderCase& c : cases) {
    SCOPED_TRACE(c.provider);
    const db::DataPacket packet = records(c.provider, c.params);
    EXPECT_EQ(packet.fields.size(), c.fieldCount);
    // Stops the test on a mismatch, because the checks below read row 0. The field count above may
    // fail and let the rest go on.
    ASSERT_EQ(packet.rows.size(), c.rowCount);
    for (const FieldCheck& f : c.fields) {
      SCOPED_TRACE(f.name);
      const db::FieldDef& def = field(packet, f.name);
      EXPECT_EQ(def.type, f.type);
      EXPECT_EQ(def.fixed, f.fixed);
      if (f.type == FieldType::String) {
        EXPECT_EQ(def.size, f.size);
      }
      // valueOf returns by value; binding it to a const reference keeps the temporary alive to the
      // end of the loop body.
      const Variant& v = valueOf(packet, 0, f.name);
      // The kind is compared on its own, so the check does not depend on whether Variant equality
      // tells an int16 from an int32.
      EXPECT_EQ(v.kind(), f.first.kind());
      EXPECT_EQ(v, f.first) << v.toString().toStdString();
    }
  }
}

// The account code reaches the statement as a bound value. Text that would change the statement if
// it were pasted in must be compared literally, so it finds just the row that holds exactly that
// text.
TEST_P(AppServerTest, TextHoldingQuotesOrSemicolonsIsOnlyData) {
  account(1, "o'x;--", "CON COMILLAS", "S");
  account(1, "5105", "SUELDOS", "N");
  const auto lookup = [&](const char* cuenta) {
    return records("DtsPNmNcmco", {{"PSMCOD_EMPR", Variant::int16(1)},
                                   {"PSTCOD_CUEN", Variant(cuenta)},
                                   {"PSTSUB_CUE1", Variant("")},
                                   {"PSTSUB_CUE2", Variant("")},
                                   {"PSTSUB_CUE3", Variant("")},
                                   {"PSTSUB_CUE4", Variant("")},
                                   {"PSTSUB_CUE5", Variant("")}});
  };
  const db::DataPacket found = lookup("o'x;--");
  ASSERT_EQ(found.rows.size(), 1u);
  EXPECT_EQ(valueOf(found, 0, "NOM_CUEN"), Variant("CON COMILLAS"));
  // Pasted into the statement, this text would make the condition true for other rows; as a value
  // it equals no account code, so nothing is found.
  EXPECT_TRUE(lookup("' OR '1'='1").rows.empty());
  EXPECT_TRUE(lookup("5105'; DELETE FROM NM_NCMCO; --").rows.empty());
  // Both accounts are still there, so the DELETE inside the last lookup's text did not run.
  EXPECT_EQ(count("NM_NCMCO"), 2);
}

// Both ends of BETWEEN are included. Of five movements, the ones at 10:29:59 on the 5th and
// 10:30:01 on the 6th fall one second outside, which leaves three.
TEST_P(AppServerTest, DateTimesCompareWithBoundValuesToTheSecond) {
  movement(dt(2024, 1, 5, 10, 29, 59));
  movement(dt(2024, 1, 5, 10, 30, 0));
  // Midnight lies inside the range and must read back equal to a date given without a time.
  movement(dt(2024, 1, 6, 0, 0, 0));
  movement(dt(2024, 1, 6, 10, 30, 0));
  movement(dt(2024, 1, 6, 10, 30, 1));
  const db::DataPacket packet =
      query(QStringLiteral("SELECT FEC_PROC FROM NM_NCMOV WHERE FEC_PROC BETWEEN :FECINIC AND "
                           ":FECFINA ORDER BY FEC_PROC"),
            {{"FECINIC", dt(2024, 1, 5, 10, 30)}, {"FECFINA", dt(2024, 1, 6, 10, 30)}});
  ASSERT_EQ(packet.rows.size(), 3u);
  EXPECT_EQ(packet.fields[0].type, FieldType::DateTime);
  EXPECT_EQ(packet.rows[0][0], dt(2024, 1, 5, 10, 30));
  EXPECT_EQ(packet.rows[1][0], dt(2024, 1, 6));
  EXPECT_EQ(packet.rows[2][0], dt(2024, 1, 6, 10, 30));
}

// One row gathers the values on which engines tend to differ: a count, a null, blanks around a
// text, a decimal fraction and an empty text.
TEST_P(AppServerTest, FreeQueryGivesTheSameTypesAndValuesOnBothEngines) {
  // COD_TERC is null and OBS_ERVA is empty text; the checks below require that the two stay
  // distinct. COD_CUEN carries blanks on both sides, and the trailing ones alone are dropped.
  db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, COD_TERC, COD_CUEN, VAL_TRAN, "
                         "OBS_ERVA, EST_MOVI) VALUES (1, :F, NULL, '  51 05  ', 0.1, '', 'P')"),
          {dt(2024, 1, 5)});
  const db::DataPacket packet = query(
      QStringLiteral("SELECT COUNT(*) AS N, COD_TERC, COD_CUEN, VAL_TRAN, OBS_ERVA FROM NM_NCMOV "
                     "WHERE EST_MOVI = :E GROUP BY COD_TERC, COD_CUEN, VAL_TRAN, OBS_ERVA"),
      {{"E", Variant("P")}});
  ASSERT_EQ(packet.rows.size(), 1u);
  // PostgreSQL counts in 64 bits, yet the field must be a plain Integer, so that clients meet one
  // type on both engines.
  EXPECT_EQ(field(packet, "N").type, FieldType::Integer);
  EXPECT_EQ(valueOf(packet, 0, "N"), Variant::int32(1));
  EXPECT_TRUE(valueOf(packet, 0, "COD_TERC").isNull());
  EXPECT_EQ(valueOf(packet, 0, "COD_CUEN"), Variant("  51 05")); // leading blanks are data
  EXPECT_EQ(valueOf(packet, 0, "VAL_TRAN").toDouble(), 0.1);     // exact, not rounded to text
  EXPECT_EQ(valueOf(packet, 0, "OBS_ERVA"), Variant(""));
}

// A database without the suite's tables (a wrong file chosen, an empty base) says so and what to
// do, in the same words on both engines, the engine's own text after it.
TEST_P(AppServerTest, AMissingTableSaysTheDatabaseIsNotOfTheSuite) {
  // Dropped through db after the server has already connected, so the fault is met when the query
  // runs and not at login.
  db.exec(QStringLiteral("DROP TABLE GN_EMPRE"));
  try {
    query(QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE"));
    // FAIL records the failure and returns from the test, so the handler below does not mistake it
    // for the server's exception.
    FAIL() << "the query ran";
  } catch (const rtl::Exception& e) {
    const QString message = e.message();
    EXPECT_TRUE(message.contains(QLatin1String(
        "no es una base de datos de la suite Tarvel: le falta la tabla GN_EMPRE. Elija la base")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("\nDetalle: "))) << message.toStdString();
  }
}

// A second program holding the file's write lock: once the engine stops waiting, the message
// says the database is locked and what to do, the engine's words after it.
TEST(SqliteLock, AWriteWhileAnotherProgramWritesSaysTheDatabaseIsLocked) {
  // Without an engine argument this is a SQLite database, whose lock covers the whole file.
  TestDatabase db;
  db.addCompany(1);
  auto other = appserver::Database::open(db.connectionValues());
  // Stays open and uncommitted to the end of the test, so the lock is still held when db tries to
  // write. It is declared after other and so ends before that connection closes.
  appserver::Transaction holding(*other);
  other->execute(QStringLiteral("UPDATE GN_EMPRE SET NOM_EMPR = 'OTRO'"));
  try {
    db.exec(QStringLiteral("UPDATE GN_EMPRE SET NOM_EMPR = 'ESTE'"));
    FAIL() << "the write went through";
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(e.message().startsWith(
        QStringLiteral("La base de datos %1 está bloqueada: otro programa la está modificando. "
                       "Espere a que termine y vuelva a intentarlo.\nDetalle: ")
            .arg(db.path())))
        << e.message().toStdString();
    EXPECT_TRUE(e.message().endsWith(QLatin1String("database is locked")))
        << e.message().toStdString();
  }
}

// DtsPGeneral takes free text, so each of these statements must be refused. An rtl::Exception is
// enough: the reason may differ by engine, as SQLite has no nextval and no SELECT INTO in the
// first place.
TEST_P(AppServerTest, AQueryCanChangeNothing) {
  const char* writing[] = {
      "DELETE FROM GN_EMPRE",
      "UPDATE GN_EMPRE SET NOM_EMPR = 'X'",
      "WITH d AS (DELETE FROM GN_EMPRE RETURNING COD_EMPR) SELECT COD_EMPR FROM d",
      "SELECT COD_EMPR INTO COPIA FROM GN_EMPRE",
      "SELECT nextval('nm_ncmov_id_movi_seq')", // a function that writes
      "SELECT COD_EMPR FROM GN_EMPRE; DELETE FROM GN_EMPRE",
  };
  for (const char* sql : writing) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(query(QString::fromUtf8(sql)), rtl::Exception);
  }
  // The exceptions alone would not show that nothing was written. The count covers the deletes,
  // and the name read next covers the update to 'X'.
  EXPECT_EQ(count("GN_EMPRE"), 2);
  EXPECT_EQ(query(QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 2")).rows.at(0)[0],
            Variant("OTRA"));
}

TEST_P(AppServerTest, FailuresAreExceptionsWithTheReason) {
  EXPECT_EQ(messageOf([&] { records("DtsPNoExiste"); }),
            QStringLiteral("El servidor no tiene el proveedor DtsPNoExiste"));
  // Compared without regard to case, because PostgreSQL reports the unquoted name in lower case.
  EXPECT_TRUE(messageOf([&] {
                query(QStringLiteral("SELECT NO_COLUMN FROM GN_EMPRE"));
              }).contains(QLatin1String("no_column"), Qt::CaseInsensitive));
  // Called without its parameter: a missing value is an error that names it, and is not taken as
  // null.
  EXPECT_EQ(messageOf([&] { records("DtsPNmPadef"); }),
            QStringLiteral("Falta el valor del parámetro P_COD_EMPR"));
  // A text with just blanks and a comment counts as empty.
  EXPECT_EQ(messageOf([&] { query(QStringLiteral("  -- nada\n")); }),
            QStringLiteral("La sentencia está vacía"));
  // After failures the server still answers.
  EXPECT_EQ(records("DtsPGnEmpre").rows.size(), 2u);
}

TEST_P(AppServerTest, AMissingDatabaseIsAClearError) {
  appserver::ConnectionValues values = db.connectionValues();
  // The alias is a file path for SQLite and a database name for PostgreSQL. The message must
  // contain it either way, so the user can see which one was sought.
  values.alias = GetParam() == Engine::Sqlite ? QStringLiteral("/nonexistent/folder/none.db")
                                              : QStringLiteral("no_existe");
  try {
    appserver::Database::open(values);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(e.message().contains(values.alias)) << e.message().toStdString();
  }
}

// The transaction is opened on the server's own session, so query runs inside it and sees the
// uncommitted company 3: two from the fixture and one added make three.
TEST_P(AppServerTest, AQueryInATransactionSeesItsRowsAndLeavesItAbleToWrite) {
  appserver::Database& d = server->database();
  appserver::Transaction tx(d);
  const auto add = [&](int code) {
    appserver::ScopedStatement s =
        d.prepare(QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (:C, 'N')"));
    // Parameters are bound by position, counted from 0.
    s->bind(0, Variant::int16(code));
    // Binding sends nothing; next is what runs the insert, although it has no rows to give.
    s->next();
  };
  add(3);
  EXPECT_EQ(query(QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE")).rows.size(), 3u);
  // In PostgreSQL a failed statement normally makes the rest of its transaction fail too. The add
  // that follows works only if the query's failure is kept apart from the transaction.
  EXPECT_THROW(query(QStringLiteral("SELECT nextval('nm_ncmov_id_movi_seq')")), rtl::Exception);
  add(4); // neither the query nor its failure ended the transaction or its writing
  tx.commit();
  // Counted from db's session, so the four rows (1 and 2, then 3 and 4) are visible there only
  // because of the commit.
  EXPECT_EQ(count("GN_EMPRE"), 4);
  EXPECT_THROW(d.commit(), rtl::Exception); // none open
}

// Rows are read as they arrive: a reader that stops after the first, or a query that fails after
// some rows, leaves the session answering and writing, inside a transaction or outside.
TEST_P(AppServerTest, AQueryStoppedEarlyOrFailingMidwayLeavesTheSessionUsable) {
  appserver::Database& d = server->database();
  // Codes 3 to 300 join companies 1 and 2, giving 300 rows with no gaps, so a row's position
  // equals its code.
  for (int code = 3; code <= 300; ++code)
    db.exec(QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (:C, 'E')"),
            {Variant::int16(code)});
  const QString all = QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE ORDER BY COD_EMPR");
  // The statement goes out of scope with 299 rows unread. What runs next on the same session must
  // not be disturbed by them.
  const auto stopAfterFirst = [&] {
    appserver::ScopedStatement s = d.prepare(all);
    ASSERT_TRUE(s->next());
    EXPECT_EQ(s->value(0).toInt64(), 1);
  };
  stopAfterFirst();
  EXPECT_EQ(query(all).rows.size(), 300u);
  // The same steps again inside a snapshot, where the session is in a transaction that must
  // survive the abandoned read.
  server->BeginSnapshot();
  stopAfterFirst();
  EXPECT_EQ(query(all).rows.size(), 300u);
  server->EndSnapshot();
  if (GetParam() == Engine::Postgres) { // the embedded engine divides by zero into a null
    // Company 150 makes the divisor 0, so the query fails because of one row among 300 and not
    // when it is prepared.
    const QString failing =
        QStringLiteral("SELECT 10 / (COD_EMPR - 150) FROM GN_EMPRE ORDER BY COD_EMPR");
    EXPECT_THROW(query(failing), rtl::Exception);
    server->BeginSnapshot();
    EXPECT_THROW(query(failing), rtl::Exception);
    // Still inside the snapshot: the failed query must not have spoilt the transaction that holds
    // it.
    EXPECT_EQ(query(all).rows.size(), 300u);
    server->EndSnapshot();
  }
  appserver::Transaction tx(d);
  // The statement object is a temporary and is finished at the end of this line, before the
  // commit. It removes companies 3 to 300 and leaves the two of the fixture.
  d.prepare(QStringLiteral("DELETE FROM GN_EMPRE WHERE COD_EMPR > 2"))->next();
  tx.commit();
  EXPECT_EQ(count("GN_EMPRE"), 2);
}

// A statement left half-read never holds its session: while it is still in scope, plain
// commands, a transaction and other statements run, and it then goes on to its last row; once
// out of scope it is finished. A failure that comes after the rows read reaches the reader.
TEST_P(AppServerTest, AHalfReadStatementLeavesTheSessionFreeForPlainCommands) {
  appserver::Database& d = server->database();
  for (int code = 3; code <= 300; ++code)
    db.exec(QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (:C, 'E')"),
            {Variant::int16(code)});
  const QString all = QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE ORDER BY COD_EMPR");
  {
    // Kept open on purpose across the commands below, which run on the same session while 299 rows
    // are still to be read.
    const appserver::ScopedStatement s = d.prepare(all);
    ASSERT_TRUE(s->next());
    d.execute(QStringLiteral("CREATE TABLE T_OTRA (N integer)"));
    appserver::Transaction tx(d);
    const appserver::ScopedStatement insert =
        d.prepare(QStringLiteral("INSERT INTO T_OTRA (N) VALUES (:N)"));
    insert->bind(0, Variant::int32(7));
    insert->next();
    tx.commit();
    // The current row must survive the other statements and the commit, not just the rows still to
    // come.
    EXPECT_EQ(s->value(0).toInt64(), 1);
    // Both start at 1 because the first row was already read above; the loop then adds the other
    // 299.
    long long last = 1;
    int rows = 1;
    for (; s->next(); ++rows)
      last = s->value(0).toInt64();
    EXPECT_EQ(rows, 300);
    EXPECT_EQ(last, 300);
  }
  {
    const appserver::ScopedStatement s = d.prepare(all);
    ASSERT_TRUE(s->next());
  }
  // SQLite refuses to drop a table while a SELECT is still pending on the connection, so this also
  // shows that leaving the scope finished the half-read statement.
  d.execute(QStringLiteral("DROP TABLE T_OTRA"));
  EXPECT_EQ(count("GN_EMPRE"), 300);
  if (GetParam() == Engine::Postgres) { // the embedded engine divides by zero into a null
    // The division fails at N = 250, after 249 good rows. The first row must be readable all the
    // same.
    const appserver::ScopedStatement failing =
        d.prepare(QStringLiteral("SELECT 10 / (N - 250) FROM generate_series(1, 300) AS N"));
    ASSERT_TRUE(failing->next());
    // Run between the first row and the failing one: the error belongs to the reader, so it must
    // not surface in this command, and the table must really be created, as the DROP below needs
    // it.
    d.execute(QStringLiteral("CREATE TABLE T_OTRA (N integer)"));
    EXPECT_THROW(
        {
          while (failing->next()) {
          }
        },
        rtl::Exception);
    d.execute(QStringLiteral("DROP TABLE T_OTRA"));
  }
}

// Adds the call that runs a client's UPDATE and reports failure by a return value and a text
// instead of an exception.
class StateUpdate : public AppServerTest {
protected:
  // Returns 0 on success and 1 on failure, with the reason in error. An empty array as expected
  // skips the comparison with the client's rows; otherwise it holds a digest of them and the name
  // of the column it was made from.
  int run(const rtl::Variant& expected, QString& error) {
    const QString sql = QStringLiteral(
        "UPDATE NM_NCMOV   SET EST_MOVI = 'G',       ACT_HORA = :P_ACT_HORA,       ACT_USUA = "
        ":P_ACT_USUA,       ACT_ESTA = :P_ACT_ESTA   WHERE COD_EMPR > 0\r\n  AND FEC_PROC >= "
        ":FECINIC\r\n  AND FEC_PROC <= :FECFINA\r\n  AND EST_MOVI = 'P'\r\n ");
    // The statement comes first, then one value per parameter in the order they appear in its
    // text: P_ACT_HORA, P_ACT_USUA, P_ACT_ESTA, FECINIC, FECFINA. The range runs from January 1 to
    // January 31 at midnight, both included.
    const Variant args(rtl::VariantArray{Variant(sql), dt(2024, 2, 1, 9, 15), Variant("PRUEBAS"),
                                         Variant("M"), dt(2024, 1, 1), dt(2024, 1, 31)});
    return server->EjecutarSQL(args, expected, error);
  }
};

// Within a snapshot another user's committed change is not seen, and nothing can be written;
// once it ends, the change is seen and writing works again.
TEST_P(StateUpdate, ASnapshotSeesTheDataOfItsFirstReadAndRefusesWrites) {
  movement(dt(2024, 1, 1));
  const QString companies = QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 2");
  server->BeginSnapshot();
  // Snapshots do not nest, and the refused second call must leave the first one open for the reads
  // that follow.
  EXPECT_THROW(server->BeginSnapshot(), rtl::Exception);
  // This read fixes what the snapshot sees, so it has to come before the other session's change.
  EXPECT_EQ(query(companies).rows.at(0)[0], Variant("OTRA"));
  db.exec(QStringLiteral("UPDATE GN_EMPRE SET NOM_EMPR = 'CAMBIADA' WHERE COD_EMPR = 2"));
  EXPECT_EQ(query(companies).rows.at(0)[0], Variant("OTRA"));
  QString error;
  // The refusal comes back as 1 with a message, since EjecutarSQL does not let the exception out.
  EXPECT_EQ(run(Variant(rtl::VariantArray{}), error), 1);
  EXPECT_EQ(error, QStringLiteral(
                       "No se puede modificar la base de datos durante una lectura consistente"));
  server->EndSnapshot();
  EXPECT_EQ(query(companies).rows.at(0)[0], Variant("CAMBIADA"));
  error.clear();
  EXPECT_EQ(run(Variant(rtl::VariantArray{}), error), 0) << error.toStdString();
}

TEST_P(StateUpdate, MarksTheSelectedMovementsOrNoneWhenTheClientHoldsOthers) {
  movement(dt(2024, 1, 1));
  movement(dt(2024, 1, 31));
  movement(dt(2024, 2, 1));
  // The client holds the three dates; the update would change two of them.
  db::RowDigest held;
  // Each row is its values followed by endRow. The digest covers three rows, while the update's
  // range reaches January 1 and 31 but not February 1.
  for (const Variant& date : {dt(2024, 1, 1), dt(2024, 1, 31), dt(2024, 2, 1)}) {
    held.addValue(date);
    held.endRow();
  }
  QString error;
  EXPECT_EQ(run(Variant(rtl::VariantArray{Variant(held.text()), Variant("FEC_PROC")}), error), 1);
  // The numbers give both sides of the difference: no row to be updated is missing from the
  // client's file, and one row of the file, February 1, would not be updated.
  EXPECT_TRUE(error.contains(QStringLiteral("0 no están en el archivo y 1 del archivo")))
      << error.toStdString();
  // Not even the two rows that did match were marked: a mismatch leaves everything as it was.
  EXPECT_EQ(
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE EST_MOVI = 'G'")).toInt64(), 0);
  error.clear();
  // With no digest to compare, the same update goes through and marks the two January movements.
  EXPECT_EQ(run(Variant(rtl::VariantArray{}), error), 0) << error.toStdString();
  const db::DataPacket marked = query(QStringLiteral(
      "SELECT ACT_HORA, ACT_USUA, ACT_ESTA FROM NM_NCMOV WHERE EST_MOVI = 'G' ORDER BY FEC_PROC"));
  ASSERT_EQ(marked.rows.size(), 2u);
  EXPECT_EQ(marked.rows[1][0], dt(2024, 2, 1, 9, 15));
  EXPECT_EQ(marked.rows[1][1], Variant("PRUEBAS"));
  EXPECT_EQ(marked.rows[1][2], Variant("M"));
}

INSTANTIATE_TEST_SUITE_P(Engines, AppServerTest, bothEngines(), engineName);
// A derived fixture is a suite of its own and needs its own instantiation. The cases written for
// AppServerTest are not repeated under it.
INSTANTIATE_TEST_SUITE_P(Engines, StateUpdate, bothEngines(), engineName);

// Writing statements get no savepoint on the server engine (see PostgresScope.h): a failure
// fails the whole transaction, and committing it says so instead of keeping part of it.
TEST(PostgresTransaction, AFailedStatementFailsTheWholeTransaction) {
  TestDatabase db{Engine::Postgres};
  // Opened on db's own session, so the db.exec calls below run inside it.
  appserver::Transaction tx(db.db());
  db.exec(QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR) VALUES (1)"));
  EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR) VALUES (1)")),
               rtl::Exception);
  // This row is valid in itself; it is refused because the repeated key before it has already
  // failed the transaction.
  EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR) VALUES (2)")),
               rtl::Exception);
  // PostgreSQL answers a COMMIT of a failed transaction by rolling back without an error, so
  // commit has to notice this and throw, or the caller would believe the rows were kept.
  EXPECT_THROW(tx.commit(), rtl::Exception);
  // The first insert had succeeded and is gone as well.
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM GN_EMPRE")).toInt64(), 0);
}

// A second connection given a transaction's snapshot reads the rows as that transaction saw
// them: a change another session committed since is not seen, as the transaction itself does not
// see it.
TEST(PostgresSnapshot, ASecondConnectionReadsTheRowsAsTheTransactionSawThem) {
  TestDatabase db{Engine::Postgres};
  db.exec(QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (1, 'ANTES')"));
  const auto session = appserver::Database::open(db.connectionValues());
  // The snapshot calls belong to the PostgreSQL class, not to the general interface. The cast to a
  // reference throws if the session is of another kind.
  auto& postgres = dynamic_cast<appserver::PostgresDatabase&>(*session);
  const QString name = QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1");
  const auto read = [&](appserver::Database& d) {
    appserver::ScopedStatement s = d.prepare(name);
    return s->next() ? s->value(0).toString() : QString();
  };
  postgres.beginWrite();
  EXPECT_EQ(read(postgres), QStringLiteral("ANTES")); // the transaction's snapshot is taken
  db.exec(QStringLiteral("UPDATE GN_EMPRE SET NOM_EMPR = 'DESPUES' WHERE COD_EMPR = 1"));
  // Must be taken while the transaction is open, as PostgreSQL lets a snapshot be adopted only as
  // long as the transaction that exported it lasts.
  const std::unique_ptr<appserver::PostgresDatabase> reader = postgres.readerOfThisSnapshot();
  EXPECT_EQ(read(*reader), QStringLiteral("ANTES"));
  EXPECT_EQ(read(postgres), QStringLiteral("ANTES"));
  postgres.rollback();
  // A new session, outside the old snapshot, sees the change; this proves the update was committed
  // and the earlier reads were not simply right by chance.
  EXPECT_EQ(read(*appserver::Database::open(db.connectionValues())), QStringLiteral("DESPUES"));
}

// A session the server ends (another connection terminates its backend) while a query's rows
// are half read: reading on, and any other statement, fail with the reason, and the session
// still closes. The rows are far more than the socket holds, so the end comes before them. The
// end is waited for while the rows are read on: a backend that is told to go while it can still
// write goes with its last words, and waits for the client to read them.
TEST(PostgresSession, ASessionTheServerEndsFailsItsStatementsAndStillCloses) {
  TestDatabase db{Engine::Postgres};
  auto session = appserver::Database::open(db.connectionValues());
  // Wrapped in a lambda so that the statement asking for the process number is finished before the
  // long query starts on the same session.
  const Variant backend = [&] {
    appserver::ScopedStatement pid = session->prepare(QStringLiteral("SELECT pg_backend_pid()"));
    return pid->next() ? pid->value(0) : Variant::null();
  }();
  appserver::ScopedStatement rows =
      session->prepare(QStringLiteral("SELECT n FROM generate_series(1, 1000000) AS s (n)"));
  ASSERT_TRUE(rows->next());
  // Runs on another thread because the call waits up to 60000 ms for the backend to end, which may
  // need this thread to go on reading. Until ended.get() returns, db belongs to that thread alone.
  std::future<bool> ended = std::async(std::launch::async, [&] {
    return db.scalar(QStringLiteral("SELECT pg_terminate_backend(:PID, 60000)"), {backend})
        .toBool();
  });
  // Rows already on their way are still delivered, so the loop reads on until the broken
  // connection shows itself as an exception.
  const QString reading = messageOf([&] {
    while (rows->next()) {
    }
  });
  ASSERT_TRUE(ended.get());
  const QString another = messageOf([&] { session->execute(QStringLiteral("SELECT 1")); });
  // The server's last words arrive or not, as its end finds the socket full or not.
  EXPECT_TRUE(reading.startsWith(QStringLiteral("Error al ejecutar la sentencia: ")))
      << reading.toStdString();
  EXPECT_EQ(another, QStringLiteral("no connection to the server"));
}

// The login: a wrong password or an unreachable server is a clear error that never shows the
// password.
class PostgresLogin : public ::testing::Test {
protected:
  // Takes a copy, as it sets the protocol. It also checks on each failure that the password is
  // absent from the message, so every login test covers that.
  QString failureOf(appserver::ConnectionValues values) {
    values.protocol = QStringLiteral("postgresql");
    try {
      appserver::Database::open(values);
    } catch (const rtl::Exception& e) {
      EXPECT_FALSE(e.message().contains(values.password)) << e.message().toStdString();
      return e.message();
    }
    // FAIL cannot be used in a function that returns a value. The failure is recorded here and the
    // empty text then fails the caller's check too.
    ADD_FAILURE() << "connected";
    return {};
  }
  static int closedPort() { // a loopback port that nobody listens on
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind lets the system choose a free one; getsockname then reads
    // back which it was. The socket never listens, and closing it leaves the port without a
    // server.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), size);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    close(s);
    return ntohs(a.sin_port);
  }
  TestDatabase db{Engine::Postgres};
};

TEST_F(PostgresLogin, TheRightPasswordConnects) {
  EXPECT_NO_THROW(appserver::Database::open(db.connectionValues()));
}

TEST_F(PostgresLogin, AWrongPasswordIsRefused) {
  appserver::ConnectionValues values = db.connectionValues();
  // The other values stay right, so the password is the sole cause of the refusal. It is a
  // distinctive text, which makes searching the message for it meaningful.
  values.password = QStringLiteral("Clave-Equivocada-7781");
  const QString message = failureOf(values);
  // What is wrong and what to do first, the engine's words as the detail.
  EXPECT_TRUE(message.startsWith(QStringLiteral("El servidor ")) &&
              message.contains(QStringLiteral(" no aceptó el usuario o la clave. Revise")))
      << message.toStdString();
  EXPECT_TRUE(message.contains(QLatin1String("\nDetalle: ")));
  EXPECT_TRUE(message.contains(QLatin1String("password authentication failed")));
  EXPECT_FALSE(message.contains(values.password));
}

TEST_F(PostgresLogin, AnUnreachableServerIsNamed) {
  appserver::ConnectionValues values = db.connectionValues();
  // The two ways to reach a server: a path is a folder holding a Unix socket, the other is a host
  // and port over TCP. Both must give the same message with the server as it was typed.
  const QString servers[] = {QStringLiteral("/nonexistent/socket/folder"),
                             QStringLiteral("127.0.0.1:%1").arg(closedPort())};
  for (const QString& server : servers) {
    SCOPED_TRACE(server.toStdString());
    values.server = server;
    const QString message = failureOf(values);
    EXPECT_TRUE(message.startsWith(QStringLiteral("El servidor %1 no responde.").arg(server)))
        << message.toStdString();
  }
}

TEST_F(PostgresLogin, TheDatabaseNameIsOnlyAName) {
  appserver::ConnectionValues values = db.connectionValues();
  // libpq can expand a database name containing '=' as a whole connection string, which here would
  // lead to another database. The server must instead be asked for a database with literally this
  // name, and answer that there is none.
  values.alias = QStringLiteral("dbname=postgres user=postgres");
  EXPECT_TRUE(failureOf(values).contains(QLatin1String("does not exist")));
}

} // namespace
