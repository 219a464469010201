#include "host/tarvel/ControlTotalsReport.h"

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
  return '"' + QString(value).replace(u'"', QStringLiteral("\"\"")).toStdString() + '"';
}

// A column of the table, padded by characters: a stream's width counts bytes, and accented
// letters take two in UTF-8.
std::string cell(const QString& text, int width, bool right) {
  return (right ? text.rightJustified(width) : text.leftJustified(width)).toStdString();
}

// The row of the lines whose accounts were past those kept.
QString otherAccounts(const FileSummary& s) {
  return QStringLiteral("(otras cuentas, %1 líneas)").arg(s.otherAccountLines);
}

} // namespace

TotalsFormat totalsFormat(const std::string& option) {
  return option == "csv" ? TotalsFormat::Csv : TotalsFormat::Text;
}

void printControlTotals(const FileSummary& s, std::ostream& out) {
  out << "Líneas: " << s.lines << '\n'
      << "Total débitos: " << amount(s.debitCents) << '\n'
      << "Total créditos: " << amount(s.creditCents) << '\n'
      << "Diferencia (débitos - créditos): " << amount(s.debitCents - s.creditCents) << '\n'
      << "Movimientos sin valor: " << s.zeroDebits << " débitos, " << s.zeroCredits << " créditos, "
      << s.withoutNature << " sin naturaleza\n";
  if (s.accounts.empty())
    return;
  out << "Por cuenta:\n"
      << "  " << cell(QStringLiteral("COD_CUEN"), 16, false)
      << cell(QStringLiteral("Débitos"), 20, true) << cell(QStringLiteral("Créditos"), 20, true)
      << '\n';
  for (const auto& [account, totals] : s.accounts)
    out << "  " << cell(account, 16, false) << cell(centsText(totals.debitCents), 20, true)
        << cell(centsText(totals.creditCents), 20, true) << '\n';
  if (s.otherAccountLines > 0)
    out << "  " << cell(otherAccounts(s), 16, false)
        << cell(centsText(s.otherAccounts.debitCents), 20, true)
        << cell(centsText(s.otherAccounts.creditCents), 20, true) << '\n';
}

void printAccountCsv(const FileSummary& s, std::ostream& out) {
  out << "COD_CUEN,DEBITOS,CREDITOS\n";
  for (const auto& [account, totals] : s.accounts)
    out << csvValue(account) << ',' << amount(totals.debitCents) << ','
        << amount(totals.creditCents) << '\n';
  if (s.otherAccountLines > 0)
    out << csvValue(otherAccounts(s)) << ',' << amount(s.otherAccounts.debitCents) << ','
        << amount(s.otherAccounts.creditCents) << '\n';
}

} // namespace tarvel
