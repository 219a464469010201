/*
 * Picks two loss counts, each with its field list, out of message text by matching it line by line
 * against two patterns; lines that match neither are skipped.
 */
#include "host/tarvel/interface_file/ModuleLosses.h"

#include <QRegularExpression>

namespace tarvel {

namespace {

// Without a match count keeps its value, so it stays zero if no line fits; a later match replaces
// an earlier one.
void read(const QString& line, const QRegularExpression& pattern, LossCount& count) {
  const QRegularExpressionMatch m = pattern.match(line);
  if (m.hasMatch())
    count = {m.captured(1).toLongLong(), m.captured(2)};
}

} // namespace

ModuleLosses lossesIn(const QStringList& messages) {
  static const QRegularExpression cut(QStringLiteral(
      "^(\\d+) (?:valores no cabían|valor no cabía) en su columna .*\\((.*)\\)\\.$"));
  static const QRegularExpression replaced(
      QStringLiteral("^(\\d+) (?:caracteres no existen|carácter no existe) en la página de códigos "
                     ".*\\((.*)\\)\\.$"));
  ModuleLosses losses;
  for (const QString& message : messages)
    for (const QString& line : message.split(u'\n')) {
      read(line, cut, losses.cut);
      read(line, replaced, losses.replaced);
    }
  return losses;
}

} // namespace tarvel
