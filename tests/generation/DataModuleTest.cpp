// The data module's datasets through the real server on a small database.
#include <gtest/gtest.h>

#include "generation/DNmDalvo.h"
#include "host/appserver/AppServer.h"
#include "platform/rtl/Exception.h"
#include "tests/support/Engines.h"
#include "tests/support/FormlessRun.h"
#include "tests/support/RangeMovements.h"

using rtl::Variant;

namespace {

// Member order matters: the database is built first, then the companies are added, then the run
// starts on it. Destruction goes the other way, so the run ends before its database.
class DataModule : public ::testing::TestWithParam<Engine> {
protected:
  // The body runs after every member is built, so the movements go in once the companies exist and
  // the run is up.
  DataModule() { addRangeMovements(db); }
  // Closes first, so a dataset still open from an earlier range is requested again with the new
  // dates.
  void openMovements(int y1, int m1, int d1, int y2, int m2, int d2) {
    auto& q = *run.dtm.QryNmNcmov;
    q.Close();
    q.Params().ParamByName(QStringLiteral("FECINIC")).SetAsDateTime(rtl::encodeDate(y1, m1, d1));
    q.Params().ParamByName(QStringLiteral("FECFINA")).SetAsDateTime(rtl::encodeDate(y2, m2, d2));
    q.Open();
  }

  TestDatabase db{GetParam()};
  // Initialised for its side effect: as a member between db and run, it adds the companies after
  // the one exists and before the other is constructed.
  const bool companies = [this] {
    for (int company : {1, 2, 3})
      db.addCompany(company);
    return true;
  }();
  FormlessRun run{db};
};

TEST_P(DataModule, StartsWithEmptyRecordSetAndClearedFlags) {
  TDtmNmDalvo& dtm = run.dtm;
  EXPECT_FALSE(dtm.gBlCambiarEstado);
  EXPECT_FALSE(dtm.gBoBasRete);
  EXPECT_TRUE(dtm.CdsPlano.Active());
  EXPECT_EQ(dtm.CdsPlano.FieldCount(), 27);
  EXPECT_EQ(dtm.CdsPlano.RecordCount(), 0);
  EXPECT_EQ(dtm.QryNmNcmov->SQLText(), dtm.QryNmNcmov->CommandText());
  EXPECT_TRUE(dtm.QryNmNcmov->CommandText().endsWith(
      QStringLiteral("  AND EST_MOVI = 'P'\r\nORDER BY FEC_PROC, ID_MOVI\r\n")));
}

// The first row is dated 1 January, the lower bound itself, which an exclusive comparison would
// drop.
TEST_P(DataModule, MovementQuerySelectsPendingRowsOfTheRangeBothEndsIncluded) {
  openMovements(2024, 1, 1, 2024, 2, 1);
  auto& q = *run.dtm.QryNmNcmov;
  ASSERT_EQ(q.RecordCount(), 2);
  // Opening writes the count without a colon; closing, checked at the end, writes it with one.
  EXPECT_EQ(run.form.registros, QStringLiteral("Registros Seleccionados 2"));
  EXPECT_EQ(q.FieldByName(QStringLiteral("COD_CUEN")).AsString(), QStringLiteral("5105"));
  EXPECT_EQ(q.FieldByName(QStringLiteral("FEC_PROC")).AsDateTime(), rtl::encodeDate(2024, 1, 1));
  EXPECT_EQ(q.FieldByName(QStringLiteral("COD_CONC")).Value().kind(), rtl::VarKind::Int16);
  EXPECT_EQ(q.FieldByName(QStringLiteral("COD_TERC")).Value().kind(), rtl::VarKind::Double);
  EXPECT_EQ(q.FieldByName(QStringLiteral("FEC_PROC")).Value().kind(), rtl::VarKind::Date);
  q.Next();
  // A quote, a semicolon and a comment mark come back unchanged, as plain data.
  EXPECT_EQ(q.FieldByName(QStringLiteral("COD_CUEN")).AsString(), QStringLiteral("o'x;--"));
  EXPECT_EQ(q.Fields(0).DisplayLabel(), QStringLiteral("Fecha Proceso"));
  q.Close();
  EXPECT_EQ(run.form.registros, QStringLiteral("Registros Seleccionados: 0"));
}

TEST_P(DataModule, AnEmptyRangeShowsZeroWithoutColon) {
  openMovements(2030, 1, 1, 2030, 1, 31);
  EXPECT_EQ(run.form.registros, QStringLiteral("Registros Seleccionados 0"));
}

TEST_P(DataModule, FailingRequestsRaiseAndLeaveTheDatasetClosed) {
  auto& q = *run.dtm.QryNmNcmov;
  q.ProviderName = QStringLiteral("DtsPNoExiste");
  EXPECT_THROW(openMovements(2024, 1, 1, 2024, 1, 31), rtl::Exception);
  EXPECT_FALSE(q.Active());
  // The valid provider is restored, so the next failures can only come from the SQL.
  q.ProviderName = QStringLiteral("DtsPNmNcmov");
  q.SetSQL({QStringLiteral("SELECT NO_COLUMN FROM NM_NCMOV")});
  EXPECT_THROW(q.Open(), rtl::Exception);
  EXPECT_FALSE(q.Active());
  q.SetSQL({QStringLiteral("DELETE FROM NM_NCMOV")}); // a reading provider never writes
  EXPECT_THROW(q.Open(), rtl::Exception);
  // The count proves that the refused DELETE removed nothing, beyond the exception it raised.
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV")).toInt64(), 6);
}

// Fields are bound to the provider's columns by name, and a field the provider does not send
// reads as empty: every remote dataset's fields are the columns its provider sends, in order.
TEST_P(DataModule, EveryDatasetsFieldsAreTheColumnsItsProviderSends) {
  TDtmNmDalvo& dtm = run.dtm;
  dtm.QryNmAcumu->Params().ParamByName(QStringLiteral("COD_EMPR")).SetAsSmallInt(1);
  for (SClientDataSet* ds : {dtm.QryNmNcmov, dtm.QryNmParco, dtm.QryNmConce, dtm.QryNmBepro,
                             dtm.QryNmNcmco, dtm.QryNmPadef, dtm.QryNmAcumu, dtm.QryNcmco}) {
    // Asks the server directly instead of opening the dataset, so the columns seen are those sent,
    // before any binding to fields.
    const db::DataPacket packet =
        run.form.connection.Server().GetRecords(ds->ProviderName, ds->CommandText(), ds->Params());
    QStringList sent, defined;
    // Both lists are upper-cased, so letter case is ignored but order is not: A,B against B,A
    // fails.
    for (const db::FieldDef& column : packet.fields)
      sent << column.name.toUpper();
    for (int i = 0; i < ds->FieldCount(); ++i)
      defined << ds->Fields(i).FieldName().toUpper();
    EXPECT_EQ(sent.join(u',').toStdString(), defined.join(u',').toStdString())
        << ds->ProviderName.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, DataModule, bothEngines(), engineName);

// If open returns normally, FAIL ends the test; an exception of another type escapes the catch and
// fails it too.
TEST(Server, AMissingDatabaseFileIsAClearError) {
  appserver::ConnectionValues values;
  values.alias = QStringLiteral("/nonexistent/folder/none.db");
  try {
    appserver::Database::open(values);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.message(),
              QStringLiteral("No existe la base de datos: /nonexistent/folder/none.db"));
  }
}

} // namespace

namespace {

// On the embedded engine the movement query's order is the one its index gives: the rows are
// read along the state and process date index (whose entries end with the movement's id), with
// no sort, so the files keep the order they had before the query asked for one.
TEST(MovementQueryPlan, WalksTheIndexWithoutASortOnTheEmbeddedEngine) {
  // Fixed to one engine, since EXPLAIN QUERY PLAN and the wording of its answer are SQLite's.
  TestDatabase db(Engine::Sqlite);
  db.addCompany(1);
  FormlessRun run{db};
  const QString sql = run.dtm.QryNmNcmov->CommandText();
  // Without this ORDER BY, a plan with no sort would prove nothing.
  ASSERT_TRUE(sql.endsWith(QStringLiteral("\r\nORDER BY FEC_PROC, ID_MOVI\r\n")));
  const appserver::ScopedStatement plan =
      db.db().prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
  plan->bind(0, Variant::int16(1));
  plan->bind(1, Variant::date(rtl::encodeDate(2024, 3, 1)));
  plan->bind(2, Variant::date(rtl::encodeDate(2024, 4, 1)));
  // The fourth column of each plan row, index 3, holds the step's description.
  QStringList steps;
  while (plan->next())
    steps << plan->value(3).toString();
  // Exactly one step is expected: a sort would add a second one for a temporary B-tree. SQLite
  // prints > and < for inclusive bounds as well, so the text does not mean that the ends are left
  // out.
  EXPECT_EQ(steps, QStringList{QStringLiteral("SEARCH NM_NCMOV USING INDEX NM_NCMOV_ESTADO "
                                              "(EST_MOVI=? AND FEC_PROC>? AND FEC_PROC<?)")});
}

} // namespace
