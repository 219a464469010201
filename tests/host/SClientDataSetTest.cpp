// The remote dataset's parameters follow its statement: read from it when asked for, kept with
// their values while the statement is set again as it was, read again when it changes. Its
// connection's answers within a snapshot.
#include <gtest/gtest.h>

#include "host/components/SClientDataSet.h"
#include "host/components/SDCOMConnection.h"
#include "host/contract/ServerIdentity.h"
#include "platform/rtl/Exception.h"
#include "tests/support/HostPointing.h"
#include "tests/support/TestDatabase.h"

namespace {

QStringList names(SClientDataSet& ds) {
  QStringList list;
  for (const db::TParam& p : ds.Params())
    list << p.Name();
  return list;
}

TEST(SClientDataSetParams, FollowTheStatementAndKeepValuesOfNamesKept) {
  SClientDataSet ds(QStringLiteral("QryPrueba"));
  const QStringList calendar = {QStringLiteral(" SELECT * FROM GN_CALEN"),
                                QStringLiteral(" WHERE COD_EMPR = :CODEMPR"),
                                QStringLiteral("   AND FEC_CALE BETWEEN :FECINIC AND :FECFINA")};
  ds.SetSQL(calendar);
  EXPECT_EQ(names(ds), (QStringList{"CODEMPR", "FECINIC", "FECFINA"}));
  ds.Params().ParamByName(QStringLiteral("CODEMPR")).SetAsInteger(7);

  // Cleared and written again line by line, as a routine does on every call.
  ds.ClearSQL();
  for (const QString& line : calendar)
    ds.AddSQL(line);
  EXPECT_EQ(names(ds), (QStringList{"CODEMPR", "FECINIC", "FECFINA"}));
  EXPECT_EQ(ds.Params().ParamByName(QStringLiteral("CODEMPR")).Value().toInt64(), 7);

  // A parameter added by hand is not in the statement: setting it again reads the list again.
  ds.Params().Add(db::TParam(QStringLiteral("SOBRANTE")));
  ds.SetSQL(calendar);
  EXPECT_EQ(names(ds), (QStringList{"CODEMPR", "FECINIC", "FECFINA"}));

  ds.SetSQL({QStringLiteral("SELECT * FROM NM_PARES WHERE COD_EMPR = :CODEMPR")});
  EXPECT_EQ(names(ds), QStringList{"CODEMPR"});
  EXPECT_EQ(ds.Params().ParamByName(QStringLiteral("CODEMPR")).Value().toInt64(), 7);
  ds.ClearSQL();
  EXPECT_TRUE(names(ds).isEmpty());
}

// Within a snapshot an answer is kept from its second request on, by the parameters' values and
// names: the same values under another name are another request, which here the server refuses
// (the statement's parameter gets no value).
TEST(SnapshotAnswers, AreKeptByTheParametersValuesAndNames) {
  TestDatabase db;
  db.addCompany(1);
  pointHostAt(db);
  SDCOMConnection connection;
  connection.ServerName = QString::fromUtf16(contract::kServerName);
  const QString provider = QStringLiteral("DtsPGeneral");
  const QString sql = QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = :CODEMPR");
  const auto params = [](const char* name, int value) {
    db::TParams list;
    list.Add(db::TParam(QString::fromLatin1(name))).SetValue(rtl::Variant::int16(value));
    return list;
  };
  connection.BeginSnapshot();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(connection.SharedRecords(provider, sql, params("CODEMPR", 1))->rows.size(), 1u);
  EXPECT_EQ(connection.SharedRecords(provider, sql, params("CODEMPR", 2))->rows.size(), 0u);
  EXPECT_THROW(connection.SharedRecords(provider, sql, params("OTRO", 1)), rtl::Exception);
  EXPECT_EQ(connection.SharedRecords(provider, sql, params("CODEMPR", 1))->rows.size(), 1u);
  connection.EndSnapshot();
}

} // namespace
