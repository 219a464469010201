#include "host/tarvel/FileSummary.h"

#include <QFile>

#include "platform/rtl/Exception.h"

namespace tarvel {

namespace {

// Columns of the debit and credit amounts in a line (from 1, both 17 wide).
constexpr int kDebitColumn = 265;
constexpr int kCreditColumn = 282;
constexpr int kAmountWidth = 17;

// An amount column: blanks, or digits whose last two are the hundredths, maybe signed.
long long amountCents(const QByteArray& line, int column) {
  const QByteArray text = line.mid(column - 1, kAmountWidth).trimmed();
  return text.isEmpty() ? 0 : text.toLongLong();
}

} // namespace

FileSummary summarizeInterfaceFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw rtl::Exception(QStringLiteral("No se pudo leer %1: %2").arg(path, file.errorString()));
  FileSummary summary;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine();
    ++summary.lines;
    summary.debitCents += amountCents(line, kDebitColumn);
    summary.creditCents += amountCents(line, kCreditColumn);
  }
  return summary;
}

QString centsText(long long cents) {
  const long long magnitude = cents < 0 ? -cents : cents;
  return QStringLiteral("%1%2.%3")
      .arg(cents < 0 ? QStringLiteral("-") : QString())
      .arg(magnitude / 100)
      .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace tarvel
