#include "host/appserver/PostgresTypes.h"

#include <QLocale>
#include <charconv>
#include <cstdint>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

namespace appserver {

namespace {

// Type identifiers of the engine's built-in types (fixed in its catalog).
enum TypeId : unsigned int {
  Bool = 16,
  Name = 19,
  Int8 = 20,
  Int2 = 21,
  Int4 = 23,
  TextType = 25,
  Float4 = 700,
  Float8 = 701,
  Bpchar = 1042,
  Varchar = 1043,
  DateType = 1082,
  Timestamp = 1114,
  TimestampTz = 1184,
  Numeric = 1700,
};

ColumnType typeOf(unsigned int typeId) {
  switch (typeId) {
  case Int2:
    return ColumnType::SmallInt;
  case Int4:
  case Int8:
  case Bool:
    return ColumnType::Integer;
  case Float4:
  case Float8:
  case Numeric:
    return ColumnType::Double;
  case DateType:
  case Timestamp:
  case TimestampTz:
    return ColumnType::DateTime;
  case Bpchar:
    return ColumnType::FixedText;
  default:
    return ColumnType::Text; // text, varchar, name and anything else arrive as text
  }
}

// char(n) and varchar(n) report n plus the four bytes of the length header.
int sizeOf(unsigned int typeId, int modifier) {
  if ((typeId == Bpchar || typeId == Varchar) && modifier >= 4)
    return modifier - 4;
  return typeId == Name ? 63 : 0;
}

QString chopBlanks(const char* text, int length) {
  while (length > 0 && text[length - 1] == ' ')
    --length;
  return QString::fromUtf8(text, length);
}

rtl::Variant wholeNumber(const ColumnInfo& column, const char* text, int length) {
  if (text[0] == 't' || text[0] == 'f') // a Boolean, as the embedded engine gives it: 1 or 0
    return rtl::Variant::int32(text[0] == 't' ? 1 : 0);
  long long v = 0;
  std::from_chars(text, text + length, v);
  if (column.type == ColumnType::SmallInt)
    return rtl::Variant::int16(static_cast<std::int16_t>(v)); // the engine's smallint always fits
  // A bigint (a count, a sum) beyond 32 bits is not cut down to a wrong number.
  if (v < INT32_MIN || v > INT32_MAX)
    throw rtl::Exception(QStringLiteral("Valor no válido en la columna %1: '%2' no es un número "
                                        "entero del tamaño de la columna")
                             .arg(column.name, QString::fromUtf8(text, length)));
  return rtl::Variant::int32(static_cast<std::int32_t>(v));
}

// Independent of the process locale; "NaN" and "Infinity" are read too.
rtl::Variant realNumber(const char* text, int length) {
  double v = 0;
  std::from_chars(text, text + length, v);
  return rtl::Variant::real(v);
}

rtl::Variant dateTime(const ColumnInfo& column, const char* text, int length) {
  if (auto v = rtl::fromIsoUtf8({text, static_cast<size_t>(length)}))
    return rtl::Variant::date(*v);
  throw rtl::Exception(QStringLiteral("Fecha no válida en la columna %1: %2")
                           .arg(column.name, QString::fromUtf8(text, length)));
}

} // namespace

ColumnInfo postgresColumn(const QString& name, unsigned int typeId, int modifier) {
  return {name, typeOf(typeId), sizeOf(typeId, modifier)};
}

rtl::Variant postgresValue(const ColumnInfo& column, const char* text, int length) {
  switch (column.type) {
  case ColumnType::SmallInt:
  case ColumnType::Integer:
    return wholeNumber(column, text, length);
  case ColumnType::Double:
    return realNumber(text, length);
  case ColumnType::DateTime:
    return dateTime(column, text, length);
  case ColumnType::FixedText:
    return rtl::Variant(chopBlanks(text, length));
  case ColumnType::Text:
  case ColumnType::Unknown:
    break;
  }
  return rtl::Variant(QString::fromUtf8(text, length));
}

std::optional<QByteArray> postgresParameter(const rtl::Variant& v) {
  if (v.isEmptyOrNull())
    return std::nullopt;
  if (v.kind() == rtl::VarKind::Date)
    return rtl::toIsoText(v.toDouble()).toUtf8();
  if (v.isInteger() || v.kind() == rtl::VarKind::Boolean)
    return QByteArray::number(v.toInt64());
  if (v.isFloat())
    return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
  const QString s = v.toString();
  if (s.contains(QChar(u'\0')))
    throw rtl::Exception(QStringLiteral("El motor no admite el carácter nulo en un texto"));
  return s.toUtf8();
}

} // namespace appserver
