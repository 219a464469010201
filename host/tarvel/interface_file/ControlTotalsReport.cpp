/*
 * Renders a finished FileSummary without changing it. totalsLines() makes the shared block of
 * totals, which both the run summary and the printed report build on; the printed report then adds
 * a table per account, and the CSV holds that table alone. Text output uses grouped amounts, CSV
 * plain ones. Lines of accounts past the limit appear as one closing row in both tables.
 */
#include "host/tarvel/interface_file/ControlTotalsReport.h"

#include <QRegularExpression>

namespace tarvel {

namespace {

std::string amount(long long cents) {
  return centsText(cents).toStdString();
}

// A CSV value, quoted when it holds a separator, a quote or a line break.
std::string csvValue(const QString& value) {
  if (!value.contains(QRegularExpression(QStringLiteral("[\",\r\n]"))))
    return value.toStdString();
  // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
  return '"' + QString(value).replace(u'"', QStringLiteral("\"\"")).toStdString() + '"';
}

// A column of the table, padded by characters: a stream's width counts bytes, and accented
// letters take two in UTF-8.
std::string cell(const QString& text, int width, bool right) {
  // Pads but does not cut: a text longer than the width is kept whole and pushes the rest of its
  // row to the right.
  return (right ? text.rightJustified(width) : text.leftJustified(width)).toStdString();
}

// The row of the lines whose accounts were past those kept.
QString otherAccounts(const FileSummary& s) {
  return QStringLiteral("(otras cuentas, %1 líneas)").arg(s.otherAccountLines);
}

} // namespace

// Anything other than exactly "csv" gives text, an empty or misspelled option included.
TotalsFormat totalsFormat(const std::string& option) {
  return option == "csv" ? TotalsFormat::Csv : TotalsFormat::Text;
}

QStringList totalsLines(const FileSummary& s) {
  long long difference = 0;
  // The totals may each fit in 64 bits while their difference does not, for example large debits
  // less negative credits. Either overflow adds the warning at the end.
  const bool exact =
      !s.overflowed && !__builtin_sub_overflow(s.debitCents, s.creditCents, &difference);
  QStringList lines{
      QStringLiteral("Líneas: %1").arg(QString::number(s.lines)),
      QStringLiteral("Total débitos: %1").arg(readableAmount(s.debitCents)),
      QStringLiteral("Total créditos: %1").arg(readableAmount(s.creditCents)),
      QStringLiteral("Diferencia (débitos - créditos): %1").arg(readableAmount(difference)),
      QStringLiteral("Movimientos sin valor: %1 débitos, %2 créditos, %3 sin naturaleza")
          .arg(QString::number(s.zeroDebits), QString::number(s.zeroCredits),
               QString::number(s.withoutNature))};
  if (!exact)
    lines << QStringLiteral("Los importes suman más de lo que se puede contar: los totales no "
                            "son exactos.");
  return lines;
}

// An empty marked means the count could not be read, which is shown in words and kept apart from a
// count of 0.
QStringList runSummaryLines(const QString& file, const FileSummary& s,
                            std::optional<long long> marked) {
  return QStringList{QStringLiteral("Archivo: %1").arg(file)} + totalsLines(s) +
         QStringList{
             QStringLiteral("Movimientos marcados: %1")
                 .arg(marked ? QString::number(*marked) : QStringLiteral("no se pudo leer"))};
}

void printControlTotals(const FileSummary& s, std::ostream& out) {
  for (const QString& line : totalsLines(s))
    out << line.toStdString() << '\n';
  // Happens for a file without lines, or with only misplaced ones, which are counted without an
  // account.
  if (s.accounts.empty())
    return;
  out << "Por cuenta:\n"
      << "  " << cell(QStringLiteral("COD_CUEN"), 16, false)
      << cell(QStringLiteral("Débitos"), 26, true) << cell(QStringLiteral("Créditos"), 26, true)
      << '\n';
  for (const auto& [account, totals] : s.accounts)
    out << "  " << cell(account, 16, false) << cell(readableAmount(totals.debitCents), 26, true)
        << cell(readableAmount(totals.creditCents), 26, true) << '\n';
  if (s.otherAccountLines > 0)
    out << "  " << cell(otherAccounts(s), 16, false)
        << cell(readableAmount(s.otherAccounts.debitCents), 26, true)
        << cell(readableAmount(s.otherAccounts.creditCents), 26, true) << '\n';
}

// Amounts need no quoting, as centsText() yields only digits, a point and perhaps a minus sign.
void printAccountCsv(const FileSummary& s, std::ostream& out) {
  out << "COD_CUEN,DEBITOS,CREDITOS\n";
  for (const auto& [account, totals] : s.accounts)
    out << csvValue(account) << ',' << amount(totals.debitCents) << ','
        << amount(totals.creditCents) << '\n';
  // Keeps the rows adding up to the file's totals. Its label, such as (otras cuentas, 12 líneas),
  // holds a comma and so comes out quoted.
  if (s.otherAccountLines > 0)
    out << csvValue(otherAccounts(s)) << ',' << amount(s.otherAccounts.debitCents) << ','
        << amount(s.otherAccounts.creditCents) << '\n';
}

} // namespace tarvel
