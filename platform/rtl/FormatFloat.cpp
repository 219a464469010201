/*
 * Writes the absolute value with fixed decimals first, then edits the user's separators into that
 * text and puts the sign on last.
 */
#include "platform/rtl/FormatFloat.h"

#include "platform/rtl/FormatSettings.h"

#include <QRegularExpression>

namespace rtl {

QString formatFloat(const QString& format, double value) {
  const qsizetype point = format.indexOf(u'.');
  const QStringView whole = QStringView(format).first(point < 0 ? format.size() : point);
  int decimals = 0;
  if (point >= 0)
    for (QChar c : QStringView(format).sliced(point + 1))
      decimals += c == u'0' || c == u'#';
  const FormatSettings& settings = formatSettings();
  QString text = QString::number(value < 0 ? -value : value, 'f', decimals);
  // Length of the whole part, which is also the index of the point: 7 - 2 - 1 = 4 for "1234.50".
  qsizetype digits = decimals > 0 ? text.size() - decimals - 1 : text.size();
  if (decimals > 0)
    text[digits] = settings.decimalSeparator;
  // Works from right to left, so an insertion does not move the places still to come: 1234567 is
  // split at 4, then at 1.
  if (whole.contains(u','))
    for (qsizetype at = digits - 3; at > 0; at -= 3)
      text.insert(at, settings.thousandSeparator);
  // A value that rounds to zero shows no sign.
  const bool negative = value < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
  return negative ? u'-' + text : text;
}

} // namespace rtl
