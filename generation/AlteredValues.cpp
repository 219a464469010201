#include "generation/AlteredValues.h"

#include <QStringList>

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

} // namespace

QString AlteredValues::report() const {
  QString lines;
  if (const qsizetype n = totalOf(replaced_))
    lines += QStringLiteral("\r\n%1 %2 como '?' %3.")
                 .arg(n)
                 .arg(n == 1 ? QStringLiteral("carácter no existe en la página de códigos y se escribió")
                             : QStringLiteral("caracteres no existen en la página de códigos y se escribieron"),
                      fieldList(replaced_));
  if (const qsizetype n = totalOf(cut_))
    lines += QStringLiteral("\r\n%1 %2 %3.")
                 .arg(n)
                 .arg(n == 1 ? QStringLiteral("valor no cabía en su columna y se cortó")
                             : QStringLiteral("valores no cabían en su columna y se cortaron"),
                      fieldList(cut_));
  return lines;
}
