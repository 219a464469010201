// The data module's datasets through the real server on a small database.
#include <gtest/gtest.h>

#include "generation/DNmDalvo.h"
#include "platform/rtl/Exception.h"
#include "tests/support/Engines.h"
#include "tests/support/LoadedModule.h"
#include "ui/UNmDalvo.h"

using rtl::Variant;

namespace {

class DataModule : public ::testing::TestWithParam<Engine> {
protected:
  DataModule() {
    db.addCompany(1);
    movement(1, dt(2024, 1, 1), "P", "5105 ");  // first day of the range, padded account
    movement(2, dt(2024, 1, 31), "P", "o'x;--"); // last day, a text that is only data
    movement(0, dt(2024, 1, 15), "P", "1");      // company 0 is never selected
    movement(1, dt(2024, 1, 15), "G", "2");      // already generated
    movement(1, dt(2024, 2, 1), "P", "3");       // after the range
    movement(1, dt(2023, 12, 31, 23, 59, 59), "P", "4");
  }
  void movement(int company, Variant date, const char* state, const char* account) {
    db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, TIP_CONT, COD_CONC, "
                           "COD_TERC, COD_CUEN, NAT_TRAN, VAL_TRAN, EST_MOVI) "
                           "VALUES (:E, :F, 'N', 12, 80012345, :C, 'D', 2.75, :S)"),
            {Variant::int16(company), date, Variant(QString::fromUtf8(account)),
             Variant(QString::fromUtf8(state))});
  }
  void openMovements(int y1, int m1, int d1, int y2, int m2, int d2) {
    auto& q = *module.dtm().QryNmNcmov;
    q.Close();
    q.Params().ParamByName(QStringLiteral("FECINIC")).SetAsDateTime(rtl::encodeDate(y1, m1, d1));
    q.Params().ParamByName(QStringLiteral("FECFINA")).SetAsDateTime(rtl::encodeDate(y2, m2, d2));
    q.Open();
  }

  TestDatabase db{GetParam()};
  LoadedModule module{db};
};

TEST_P(DataModule, StartsWithEmptyRecordSetAndClearedFlags) {
  TDtmNmDalvo& dtm = module.dtm();
  EXPECT_FALSE(dtm.gBlCambiarEstado);
  EXPECT_FALSE(dtm.gBoBasRete);
  EXPECT_TRUE(dtm.CdsPlano.Active());
  EXPECT_EQ(dtm.CdsPlano.FieldCount(), 27);
  EXPECT_EQ(dtm.CdsPlano.RecordCount(), 0);
  EXPECT_EQ(dtm.QryNmNcmov->SQLText(), dtm.QryNmNcmov->CommandText());
  EXPECT_TRUE(dtm.QryNmNcmov->CommandText().endsWith(QStringLiteral("  AND EST_MOVI = 'P'\r\n")));
}

TEST_P(DataModule, MovementQuerySelectsPendingRowsOfTheRangeBothEndsIncluded) {
  openMovements(2024, 1, 1, 2024, 1, 31);
  auto& q = *module.dtm().QryNmNcmov;
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(module.form().LblRegs->text(), QStringLiteral("Registros Seleccionados 2"));
  EXPECT_EQ(q.FieldByName(QStringLiteral("COD_CUEN")).AsString(), QStringLiteral("5105"));
  EXPECT_EQ(q.FieldByName(QStringLiteral("FEC_PROC")).AsDateTime(), rtl::encodeDate(2024, 1, 1));
  EXPECT_EQ(q.FieldByName(QStringLiteral("COD_CONC")).Value().kind(), rtl::VarKind::Int16);
  EXPECT_EQ(q.FieldByName(QStringLiteral("COD_TERC")).Value().kind(), rtl::VarKind::Double);
  EXPECT_EQ(q.FieldByName(QStringLiteral("FEC_PROC")).Value().kind(), rtl::VarKind::Date);
  q.Next();
  EXPECT_EQ(q.FieldByName(QStringLiteral("COD_CUEN")).AsString(), QStringLiteral("o'x;--"));
  EXPECT_EQ(q.Fields(0).DisplayLabel(), QStringLiteral("Fecha Proceso"));
  q.Close();
  EXPECT_EQ(module.form().LblRegs->text(), QStringLiteral("Registros Seleccionados: 0"));
}

TEST_P(DataModule, AnEmptyRangeShowsZeroWithoutColon) {
  openMovements(2030, 1, 1, 2030, 1, 31);
  EXPECT_EQ(module.form().LblRegs->text(), QStringLiteral("Registros Seleccionados 0"));
}

TEST_P(DataModule, FailingRequestsRaiseAndLeaveTheDatasetClosed) {
  auto& q = *module.dtm().QryNmNcmov;
  q.ProviderName = QStringLiteral("DtsPNoExiste");
  EXPECT_THROW(openMovements(2024, 1, 1, 2024, 1, 31), rtl::Exception);
  EXPECT_FALSE(q.Active());
  q.ProviderName = QStringLiteral("DtsPNmNcmov");
  q.SetSQL({QStringLiteral("SELECT NO_COLUMN FROM NM_NCMOV")});
  EXPECT_THROW(q.Open(), rtl::Exception);
  EXPECT_FALSE(q.Active());
  q.SetSQL({QStringLiteral("DELETE FROM NM_NCMOV")}); // a reading provider never writes
  EXPECT_THROW(q.Open(), rtl::Exception);
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV")).toInt64(), 6);
}

INSTANTIATE_TEST_SUITE_P(Engines, DataModule, bothEngines(), engineName);

TEST(Server, AMissingDatabaseFileIsAClearError) {
  appserver::ConnectionValues values;
  values.alias = QStringLiteral("/nonexistent/folder/none.db");
  try {
    appserver::Database::open(values);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.message(), QStringLiteral("No existe la base de datos: /nonexistent/folder/none.db"));
  }
}

} // namespace
