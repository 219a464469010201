/*
 * Stores for each company of the catalog its name, parameters, concepts, accounts and entities.
 * Each helper prepares its own inserts and binds values by position, counted from 0, so the binds
 * must follow the order of the placeholders in the SQL. The rows come from the same catalog as the
 * movements but leave out what it marks as unregistered or not held by the company, so a movement
 * may refer to a row that does not exist here.
 */
#include "host/tarvel/demo/DemoReferenceData.h"

#include <QStringList>

#include "host/tarvel/demo/DemoCatalog.h"
#include "platform/rtl/DateTime.h"

namespace tarvel {

namespace {

using demo::Company;

QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

void insertCompany(appserver::Database& db, const Company& company) {
  appserver::ScopedStatement insert = db.prepare(
      QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (:EMPRESA, :NOMBRE)"));
  insert->bind(0, rtl::Variant::int16(company.code));
  insert->bind(1, text(company.name));
  insert->next();
}

// NM_PARCO: every concept column, then the audit columns and the accounting case.
QString parameterInsert() {
  QStringList columns{QStringLiteral("cod_empr")};
  for (const demo::ParameterColumn& column : demo::parameterColumns())
    columns << QString::fromLatin1(column.column);
  columns << QStringLiteral("act_usua") << QStringLiteral("act_hora") << QStringLiteral("act_esta")
          << QStringLiteral("CAS_CONT");
  QStringList marks;
  // Each placeholder is the column name in capitals behind a colon: cod_empr becomes :COD_EMPR.
  // Deriving the placeholders from the column list keeps both equal in number and order.
  for (const QString& column : columns)
    marks << u':' + column.toUpper();
  return QStringLiteral("INSERT INTO NM_PARCO (%1) VALUES (%2)")
      .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

void insertParameters(appserver::Database& db, const Company& company) {
  appserver::ScopedStatement insert = db.prepare(parameterInsert());
  // The index follows the column order of parameterInsert(): the company, the concept columns,
  // then the four closing columns. A column added in one function needs its bind at the same place
  // in the other.
  int index = 0;
  insert->bind(index++, rtl::Variant::int16(company.code));
  for (const demo::ParameterColumn& column : demo::parameterColumns())
    insert->bind(index++, rtl::Variant::int16(column.conceptCode));
  insert->bind(index++, QStringLiteral("ADMIN"));
  insert->bind(index++,
               rtl::Variant::date(rtl::encodeDate(2023, 12, 1) + rtl::encodeTime(9, 30, 0, 0)));
  insert->bind(index++, QStringLiteral("A"));
  insert->bind(index++, rtl::Variant::int32(company.accountingCase));
  insert->next();

  appserver::ScopedStatement defaults = db.prepare(
      QStringLiteral("INSERT INTO NM_PADEF (COD_EMPR, COD_RTBO) VALUES (:EMPRESA, :RETENCION)"));
  defaults->bind(0, rtl::Variant::int16(company.code));
  defaults->bind(1, rtl::Variant::int16(demo::BonusWithholding));
  defaults->next();
}

void insertConcepts(appserver::Database& db, const Company& company) {
  appserver::ScopedStatement insert =
      db.prepare(QStringLiteral("INSERT INTO NM_CONCE (COD_EMPR, COD_CONC, NOM_CONC) "
                                "VALUES (:EMPRESA, :CONCEPTO, :NOMBRE)"));
  for (const demo::ConceptInfo& info : demo::concepts()) {
    // Movements are drawn without this test, so a line can name a concept that was skipped for its
    // company.
    if (!demo::companyHasConcept(company.code, info.code))
      continue;
    insert->reset();
    insert->bind(0, rtl::Variant::int16(company.code));
    insert->bind(1, rtl::Variant::int16(info.code));
    insert->bind(2, text(info.name));
    insert->next();
  }
}

// One set-up row per accounting code, account and registered sub-account combination. The third
// accounting code keeps the base off for documents filed under "NOM".
void insertAccounts(appserver::Database& db, const Company& company) {
  appserver::ScopedStatement insert = db.prepare(QStringLiteral(
      "INSERT INTO NM_NCMCO (COD_EMPR, COD_CONT, COD_CUEN, SUB_CUE1, SUB_CUE2, SUB_CUE3, "
      "SUB_CUE4, SUB_CUE5, NOM_CUEN, MAN_BASE) VALUES (:EMPRESA, :CONTABILIZACION, :CUENTA, "
      ":SUB1, :SUB2, :SUB3, :SUB4, :SUB5, :NOMBRE, :BASE)"));
  for (std::int16_t accounting = 1; accounting <= 3; ++accounting)
    for (const demo::Account& account : demo::accounts()) {
      // A movement on a skipped account or sub-account combination finds no set-up row. With 10
      // accounts and 4 combinations registered, a company would get 3 x 10 x 4 = 120 rows.
      if (!account.registered)
        continue;
      for (const demo::SubAccounts& subs : demo::subAccountVariants()) {
        if (!subs.registered)
          continue;
        // The string_view makes this a comparison of characters, where two bare char pointers
        // would compare addresses. An account that carries a base gets "S" under codes 1 and 2;
        // under 3 it gets "N" with "NOM" and "S" with any other first sub-account.
        const bool baseOff = accounting == 3 && subs.values[0] == std::string_view("NOM");
        insert->reset();
        insert->bind(0, rtl::Variant::int16(company.code));
        insert->bind(1, rtl::Variant::int16(accounting));
        insert->bind(2, text(account.code));
        for (int i = 0; i < 5; ++i)
          insert->bind(3 + i, text(subs.values[static_cast<std::size_t>(i)]));
        insert->bind(8, text(account.name));
        insert->bind(9,
                     account.carriesBase && !baseOff ? QStringLiteral("S") : QStringLiteral("N"));
        insert->next();
      }
    }
}

void insertEntities(appserver::Database& db, const Company& company) {
  appserver::ScopedStatement insert = db.prepare(QStringLiteral(
      "INSERT INTO NM_BEPRO (COD_EMPR, IND_PROV, COD_PROV, NOM_PROV, TIP_PROV, COD_CONC) "
      "VALUES (:EMPRESA, :INDICADOR, :ENTIDAD, :NOMBRE, :TIPO, :CONCEPTO)"));
  for (const demo::Entity& entity : demo::entities()) {
    insert->reset();
    insert->bind(0, rtl::Variant::int16(company.code));
    insert->bind(1, QString(QChar::fromLatin1(entity.indicator)));
    insert->bind(2, rtl::Variant::int16(entity.code));
    // An entity without a name of its own takes the company's compensation fund, so the same code
    // can have a different name in each company.
    insert->bind(3, text(entity.name ? entity.name : company.compensationFund));
    insert->bind(4, QString(QChar::fromLatin1(entity.kind)));
    insert->bind(5, rtl::Variant::int16(entity.conceptCode));
    insert->next();
  }
}

} // namespace

void insertReferenceData(appserver::Database& db) {
  for (const Company& company : demo::companies()) {
    insertCompany(db, company);
    insertParameters(db, company);
    insertConcepts(db, company);
    insertAccounts(db, company);
    insertEntities(db, company);
  }
}

} // namespace tarvel
