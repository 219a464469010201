#include "host/tarvel/FileSummary.h"

#include <QCryptographicHash>
#include <QFile>

#include "host/tarvel/InterfaceLayout.h"
#include "host/tarvel/Windows1252.h"
#include "platform/rtl/Exception.h"

namespace tarvel {

namespace {

// An amount column: blanks, or digits whose last two are the hundredths, maybe signed.
std::optional<long long> amountCents(QByteArrayView line, const LayoutField& f) {
  const QByteArrayView text = fieldBytes(line, f).trimmed();
  if (text.isEmpty())
    return std::nullopt;
  bool ok = false;
  const long long cents = text.toLongLong(&ok);
  return ok ? std::optional<long long>(cents) : std::nullopt;
}

} // namespace

void FileSummary::add(QByteArrayView line) {
  static const LayoutField& debit = layoutField("VAL_DEBL");
  static const LayoutField& credit = layoutField("VAL_CREL");
  static const LayoutField& account = layoutField("COD_CUEN");
  ++lines;
  const auto d = amountCents(line, debit), c = amountCents(line, credit);
  zeroDebits += d == 0;
  zeroCredits += c == 0;
  withoutNature += !d && !c;
  AccountTotals& totals = accounts[accountName(fieldBytes(line, account).trimmed())];
  totals.debitCents += d.value_or(0);
  totals.creditCents += c.value_or(0);
  debitCents += d.value_or(0);
  creditCents += c.value_or(0);
}

// A file has few accounts and many lines: each account's text is made once.
QString FileSummary::accountName(QByteArrayView bytes) {
  const QByteArray key = QByteArray::fromRawData(bytes.data(), bytes.size());
  auto known = accountNames_.constFind(key);
  if (known == accountNames_.constEnd())
    known = accountNames_.insert(bytes.toByteArray(), fromWindows1252(bytes));
  return *known;
}

namespace {

// Read a block at a time: the file is as large as the records, and a line at a time through
// the device costs more than the counting. Each block goes to `block` as well.
template <typename F> FileSummary readSummary(const QString& path, F block) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw rtl::Exception(QStringLiteral("No se pudo leer %1: %2").arg(path, file.errorString()));
  constexpr qint64 kBlock = 1 << 20;
  FileSummary summary;
  QByteArray pending; // the block's bytes after its last line end
  for (;;) {
    const QByteArray bytes = file.read(kBlock);
    if (bytes.isEmpty())
      break;
    block(bytes);
    pending += bytes;
    QByteArrayView rest(pending);
    for (qsizetype end; (end = rest.indexOf('\n')) >= 0; rest = rest.sliced(end + 1))
      summary.add(rest.first(end).chopped(end > 0 && rest[end - 1] == '\r' ? 1 : 0));
    pending = rest.toByteArray();
  }
  if (file.error() != QFileDevice::NoError)
    throw rtl::Exception(QStringLiteral("No se pudo leer %1: %2").arg(path, file.errorString()));
  if (!pending.isEmpty())
    summary.add(pending);
  return summary;
}

} // namespace

FileSummary summarizeInterfaceFile(const QString& path) {
  return readSummary(path, [](const QByteArray&) {});
}

FileFingerprint fingerprintInterfaceFile(const QString& path) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  FileFingerprint f;
  f.summary = readSummary(path, [&](const QByteArray& bytes) {
    hash.addData(bytes);
    f.bytes += bytes.size();
  });
  f.sha256 = QString::fromLatin1(hash.result().toHex());
  return f;
}

QString centsText(long long cents) {
  const long long magnitude = cents < 0 ? -cents : cents;
  return QStringLiteral("%1%2.%3")
      .arg(cents < 0 ? QStringLiteral("-") : QString())
      .arg(magnitude / 100)
      .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace tarvel
