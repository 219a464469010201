/*
 * Turns text into an int, throwing an Exception that quotes the untrimmed text when it is empty,
 * malformed or out of range.
 */
#include "platform/rtl/Conversions.h"

#include "platform/rtl/Exception.h"

namespace rtl {

int strToInt(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok)
    throw Exception(QStringLiteral("'%1' no es un valor entero válido").arg(text));
  return value;
}

} // namespace rtl
