/*
 * Fills a database with demo payroll data and prints a monthly summary of the pending movements.
 * fillDemoData creates the schema and passes on to insertDemoData, which expects the tables to
 * exist and writes all rows in one transaction. printPendingSummary only reads, grouping in SQL
 * and adding up the totals itself.
 */
#include "host/tarvel/demo/DemoData.h"

#include "host/tarvel/demo/DemoCalendar.h"
#include "host/tarvel/demo/DemoMovements.h"
#include "host/tarvel/demo/DemoRandom.h"
#include "host/tarvel/demo/DemoReferenceData.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatFloat.h"

namespace tarvel {

namespace {

// The month of a process date, "YYYY-MM", in each engine's dialect.
QString monthOf(const QString& engine) {
  // Other engines are read as holding the date as text that starts with the year: "2024-03-15"
  // gives "2024-03".
  return engine == u"postgresql" ? QStringLiteral("to_char(FEC_PROC, 'YYYY-MM')")
                                 : QStringLiteral("substr(FEC_PROC, 1, 7)");
}

QString pendingByMonth(const QString& engine) {
  // printPendingSummary reads these columns by position, 0 to 5, so their order is fixed. A null
  // NAT_TRAN fails the IN test and falls to ELSE 1, so it counts as without nature. The month
  // expression fills both %1 places, keeping SELECT and GROUP BY alike.
  return QStringLiteral("SELECT COD_EMPR, %1 AS MES, COUNT(*) AS MOVIMIENTOS, "
                        "SUM(CASE WHEN NAT_TRAN = 'D' THEN VAL_TRAN ELSE 0 END) AS DEBITOS, "
                        "SUM(CASE WHEN NAT_TRAN = 'C' THEN VAL_TRAN ELSE 0 END) AS CREDITOS, "
                        "SUM(CASE WHEN NAT_TRAN IN ('D', 'C') THEN 0 ELSE 1 END) AS SIN_NATURALEZA "
                        "FROM NM_NCMOV WHERE EST_MOVI = 'P' AND COD_EMPR > 0 "
                        "GROUP BY COD_EMPR, %1 ORDER BY COD_EMPR, MES")
      .arg(monthOf(engine));
}

// As the grid and the summaries show amounts: thousands grouped, the user's separators.
QString amount(double value) {
  return rtl::formatFloat(QStringLiteral("#,##0.00"), value);
}

// One line of the summary table, the header included.
QString summaryLine(const QString& company, const QString& month, const QString& count,
                    const QString& debits, const QString& credits, const QString& withoutNature) {
  // Padding counts characters before the conversion to UTF-8, so accented headers stay aligned; a
  // longer text is not cut but pushes the rest right.
  return company.leftJustified(9) + month.leftJustified(9) + count.rightJustified(11) +
         debits.rightJustified(20) + credits.rightJustified(20) + withoutNature.rightJustified(16) +
         u'\n';
}

} // namespace

void fillDemoData(appserver::Database& db, int movements, unsigned seed) {
  appserver::createSchema(db);
  insertDemoData(db, movements, seed);
}

void insertDemoData(appserver::Database& db, int movements, unsigned seed) {
  // Refused before the transaction opens; zero is allowed and still inserts the reference data and
  // calendars.
  if (movements < 0)
    throw rtl::Exception(
        QStringLiteral("El número de movimientos no puede ser negativo: %1").arg(movements));
  DemoRandom random(seed);
  appserver::Transaction transaction(db);
  insertReferenceData(db);
  insertCalendars(db);
  insertMovements(db, random, movements);
  // An exception in any insert skips this commit.
  transaction.commit();
}

void printPendingSummary(appserver::Database& db, std::ostream& out) {
  appserver::ScopedStatement query = db.prepare(pendingByMonth(db.engine()));
  QString text = QStringLiteral("Movimientos pendientes por empresa y mes\n") +
                 summaryLine(QStringLiteral("Empresa"), QStringLiteral("Mes"),
                             QStringLiteral("Movimientos"), QStringLiteral("Débitos"),
                             QStringLiteral("Créditos"), QStringLiteral("Sin naturaleza"));
  long long count = 0, withoutNature = 0;
  double debits = 0, credits = 0;
  while (query->next()) {
    const long long rows = query->value(2).toInt64();
    const double debit = query->value(3).toDouble(), credit = query->value(4).toDouble();
    const long long odd = query->value(5).toInt64();
    text += summaryLine(query->value(0).toString(), query->value(1).toString(),
                        QString::number(rows), amount(debit), amount(credit), QString::number(odd));
    // These rows are part of the count, but their values enter neither the debits nor the credits.
    withoutNature += odd;
    count += rows;
    debits += debit;
    credits += credit;
  }
  // With no pending movements the table is the header and this line of zeros.
  text += summaryLine(QStringLiteral("Total"), QString(), QString::number(count), amount(debits),
                      amount(credits), QString::number(withoutNature));
  text +=
      QStringLiteral("Los movimientos sin naturaleza (ni débito ni crédito) llegan al plano sin "
                     "valor en ninguna columna.\n");
  // Written in one go at the end, so a query that throws midway leaves no partial table.
  out << text.toStdString();
}

} // namespace tarvel
