#include "host/tarvel/FileSummary.h"

#include <QFile>
#include <optional>

#include "platform/rtl/Exception.h"

namespace tarvel {

namespace {

// Columns of the debit and credit amounts in a line (from 1, both 17 wide).
constexpr int kDebitColumn = 265;
constexpr int kCreditColumn = 282;
constexpr int kAmountWidth = 17;

// An amount column: blanks (none), or digits whose last two are the hundredths, maybe signed.
std::optional<long long> amountCents(const QByteArray& line, int column) {
  const QByteArray text = line.mid(column - 1, kAmountWidth).trimmed();
  if (text.isEmpty())
    return std::nullopt;
  return text.toLongLong();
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
    const std::optional<long long> debit = amountCents(line, kDebitColumn);
    const std::optional<long long> credit = amountCents(line, kCreditColumn);
    summary.debitCents += debit.value_or(0);
    summary.creditCents += credit.value_or(0);
    summary.zeroDebits += debit == 0;
    summary.zeroCredits += credit == 0;
    summary.withoutNature += !debit && !credit;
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
