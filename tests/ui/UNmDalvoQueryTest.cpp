// The movements the form lists for its criteria: the chosen company's, of the range's whole days.
#include <gtest/gtest.h>

#include "generation/DNmDalvo.h"
#include "tests/support/Engines.h"
#include "tests/support/LoadedModule.h"
#include "tests/support/RangeMovements.h"
#include "ui/UNmDalvo.h"

using rtl::Variant;

namespace {

class FormQuery : public ::testing::TestWithParam<Engine> {
protected:
  FormQuery() { addRangeMovements(db); }

  TestDatabase db{GetParam()};
  // The companies exist before the load, so the form lists them and chooses the first.
  const bool companies = [this] {
    for (int company : {1, 2, 3})
      db.addCompany(company);
    return true;
  }();
  LoadedModule module{db};
};

// The form's query lists the pending movements of the chosen company only, and every moment of
// the range's whole days: the last day's times of day, fractional seconds too, as the engine keeps
// them (text on SQLite, timestamps on PostgreSQL).
TEST_P(FormQuery, TheFormListsTheChosenCompanysMovementsOfWholeDays) {
  const struct {
    int company;
    const char* processDate; // as the statement writes it
    bool listed;             // for company 1, January 2024
  } rows[] = {
      {1, "2024-01-31 18:00:00", true},   {1, "2024-01-31 23:59:59.999999", true},
      {1, "2024-01-31 23:59:59.5", true}, {1, "2024-01-01 00:00:00.001", true},
      {1, "2024-02-01 00:00:00", false},  {1, "2023-12-31 23:59:59.999999", false},
      {2, "2024-01-15 00:00:00", false},  {2, "2024-01-31 18:00:00", false},
      {3, "2024-01-10 09:00:00", false},
  };
  for (const auto& r : rows)
    db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, COD_CUEN, EST_MOVI) "
                           "VALUES (:E, '%1', :C, 'P')")
                .arg(QLatin1String(r.processDate)),
            {Variant::int16(r.company), Variant(QLatin1String(r.processDate))});
  TFrmNmDalvo& form = module.form();
  auto& q = *module.dtm().QryNmNcmov;
  const auto query = [&] {
    form.EdFechaInicial->setText(QStringLiteral("01/01/2024"));
    form.EdFechaFinal->setText(QStringLiteral("31/01/2024"));
    form.QSDBQbe1->Execute();
    QStringList accounts;
    for (q.First(); !q.Eof(); q.Next())
      accounts << q.FieldByName(QStringLiteral("COD_CUEN")).AsString();
    accounts.sort();
    return accounts.join(u'|').toStdString();
  };
  QStringList expected = {QStringLiteral("5105"), QStringLiteral("o'x;--")};
  for (const auto& r : rows)
    if (r.listed)
      expected << QLatin1String(r.processDate);
  expected.sort();
  EXPECT_EQ(query(), expected.join(u'|').toStdString());
  EXPECT_EQ(form.LblRegs->text(), QStringLiteral("Registros Seleccionados 6"));

  // Choosing another company closes what was listed for the first, and the query follows it.
  ASSERT_TRUE(form.cmbEmpresa->SetCodigo(2));
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(form.LblRegs->text(), QStringLiteral("Registros Seleccionados: 0"));
  EXPECT_EQ(query(), "2024-01-15 00:00:00|2024-01-31 18:00:00");
  // The same company again keeps the list.
  ASSERT_TRUE(form.cmbEmpresa->SetCodigo(2));
  EXPECT_TRUE(q.Active());
}

INSTANTIATE_TEST_SUITE_P(Engines, FormQuery, bothEngines(), engineName);

} // namespace
