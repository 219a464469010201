#include "host/tarvel/interface_file/FileSummary.h"

#include <QFile>

#include "host/tarvel/interface_file/InterfaceLayout.h"
#include "host/tarvel/interface_file/Windows1252.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Sha256.h"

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
  const QString* name = accountName(fieldBytes(line, account).trimmed());
  otherAccountLines += name == nullptr;
  AccountTotals& totals = name ? accounts[*name] : otherAccounts;
  for (auto [sum, value] : {std::pair{&totals.debitCents, d}, std::pair{&totals.creditCents, c},
                            std::pair{&debitCents, d}, std::pair{&creditCents, c}})
    overflowed = __builtin_add_overflow(*sum, value.value_or(0), sum) || overflowed;
}

// A file has few accounts and many lines: each account's text is made once. None past the
// accounts kept.
const QString* FileSummary::accountName(QByteArrayView bytes) {
  const QByteArray key = QByteArray::fromRawData(bytes.data(), bytes.size());
  auto known = accountNames_.constFind(key);
  if (known == accountNames_.constEnd()) {
    if (accountNames_.size() >= kKeptAccounts)
      return nullptr;
    known = accountNames_.insert(bytes.toByteArray(), fromWindows1252(bytes));
  }
  return &*known;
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
  rtl::Sha256 hash;
  FileFingerprint f;
  f.summary = readSummary(path, [&](const QByteArray& bytes) {
    hash.add(bytes);
    f.bytes += bytes.size();
  });
  f.sha256 = rtl::Sha256::hex(hash.result());
  return f;
}

QString centsText(long long cents) {
  const unsigned long long magnitude = cents < 0 ? 0 - static_cast<unsigned long long>(cents)
                                                 : static_cast<unsigned long long>(cents);
  return QStringLiteral("%1%2.%3")
      .arg(cents < 0 ? QStringLiteral("-") : QString())
      .arg(magnitude / 100)
      .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString readableAmount(long long cents) {
  const rtl::FormatSettings& settings = rtl::formatSettings();
  // Unsigned, so that the most negative amount has a magnitude too.
  const unsigned long long magnitude = cents < 0 ? 0 - static_cast<unsigned long long>(cents)
                                                 : static_cast<unsigned long long>(cents);
  QString whole = QString::number(magnitude / 100);
  for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
    whole.insert(at, settings.thousandSeparator);
  return QStringLiteral("%1%2%3%4")
      .arg(cents < 0 ? QStringLiteral("-") : QString(), whole, settings.decimalSeparator)
      .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace tarvel
