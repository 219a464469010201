#include "generation/AlteredValues.h"

#include <QStringList>

#include "host/contract/ModuleProtocol.h"

void AlteredValues::add(Counts& counts, int place, const QString& field, qsizetype n) {
  Count& c = counts[place];
  c.field = field;
  c.count += n;
}

namespace {

// "(OBS_ERVA)" for one field, "(COD_CUEN: 1, OBS_ERVA: 2)" for more.
template <typename Counts> QString fieldList(const Counts& counts) {
  QStringList fields;
  for (const auto& [place, c] : counts)
    fields << (counts.size() == 1 ? c.field : QStringLiteral("%1: %2").arg(c.field).arg(c.count));
  return u'(' + fields.join(QStringLiteral(", ")) + u')';
}

template <typename Counts> qsizetype totalOf(const Counts& counts) {
  qsizetype n = 0;
  for (const auto& [place, c] : counts)
    n += c.count;
  return n;
}

// A line of the report: how many, said in the singular or the plural, and in which fields.
template <typename Counts>
QString reportLine(const Counts& counts, const contract::AlterationPhrase& phrase) {
  const qsizetype n = totalOf(counts);
  if (n == 0)
    return {};
  return QStringLiteral("\r\n%1 %2 %3.")
      .arg(n)
      .arg(QString::fromUtf16(n == 1 ? phrase.one : phrase.many), fieldList(counts));
}

} // namespace

QString AlteredValues::report() const {
  return reportLine(replaced_, contract::kReplacedCharacters) +
         reportLine(cut_, contract::kCutValues);
}
