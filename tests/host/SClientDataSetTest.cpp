// The remote dataset's parameters follow its statement: read from it when asked for, kept with
// their values while the statement is set again as it was, read again when it changes.
#include <gtest/gtest.h>

#include "host/components/SClientDataSet.h"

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

} // namespace
