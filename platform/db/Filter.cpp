/*
 * Splits a filter text at its first equals sign and turns the right-hand side into a text or a
 * number; blank text means no filter.
 */
#include "platform/db/Filter.h"

#include "platform/rtl/Exception.h"

namespace db {

std::optional<FilterExpression> parseFilter(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty())
    return std::nullopt;
  const qsizetype eq = trimmed.indexOf(u'=');
  const QString field = eq > 0 ? trimmed.left(eq).trimmed() : QString();
  const QString literal = eq > 0 ? trimmed.mid(eq + 1).trimmed() : QString();
  if (field.isEmpty() || literal.isEmpty())
    throw rtl::Exception(QStringLiteral("Expresión de filtro no válida: %1").arg(text));
  // A quoted literal stays text, even '5', and a doubled quote inside stands for one: 'O''Neil'
  // gives O'Neil.
  if (literal.size() >= 2 && literal.startsWith(u'\'') && literal.endsWith(u'\''))
    return FilterExpression{
        field,
        rtl::Variant(
            literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")))};
  bool ok = false;
  // Reads the C locale's form whatever the user's settings: 1.5 passes, 1,5 fails.
  const double number = literal.toDouble(&ok);
  if (!ok)
    throw rtl::Exception(QStringLiteral("Expresión de filtro no válida: %1").arg(text));
  return FilterExpression{field, rtl::Variant::real(number)};
}

} // namespace db
