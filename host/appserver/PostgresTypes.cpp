/*
 * Turns the engine's type identifiers into the data layer's column types, reads result texts by
 * those types, and writes parameters as text on the way back. The column type chosen first decides
 * how every later value of that column is parsed. Values leave either as a variant or straight
 * into a row being packed; both ways share the same number and date helpers, so they agree on
 * kinds and on errors. Nulls are not handled in the readers: the caller must keep them out.
 */
#include "host/appserver/PostgresTypes.h"

#include <QLocale>
#include <charconv>
#include <cstdint>

#include "host/appserver/RowText.h"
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
  // A numeric is read as a double, so digits beyond a double's precision (some 15 to 17) are
  // rounded.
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
  // varchar(20) reports 24 and gives 20. A column declared without a length reports -1 and gives
  // 0, as other types do.
  if ((typeId == Bpchar || typeId == Varchar) && modifier >= 4)
    return modifier - 4;
  return typeId == Name ? 63 : 0;
}

QString chopBlanks(const char* text, int length) {
  while (length > 0 && text[length - 1] == ' ')
    --length;
  return QString::fromUtf8(text, length);
}

// The kind travels with the number because one column type can't tell it alone: SmallInt gives
// Int16, Integer gives Int32.
struct WholeNumber {
  rtl::VarKind kind;
  std::int64_t value;
};

WholeNumber wholeNumber(const ColumnInfo& column, const char* text, int length) {
  // A Boolean column has the type Integer too, so only its text tells it apart: no number starts
  // with "t" or "f". The first character is read before the length is looked at, so the text must
  // not be empty.
  if (text[0] == 't' || text[0] == 'f') // a Boolean, as the embedded engine gives it: 1 or 0
    return {rtl::VarKind::Int32, text[0] == 't' ? 1 : 0};
  std::int64_t v = 0;
  std::from_chars(text, text + length, v);
  if (column.type == ColumnType::SmallInt) // the engine's smallint always fits
    return {rtl::VarKind::Int16, static_cast<std::int16_t>(v)};
  // A bigint (a count, a sum) beyond 32 bits is not cut down to a wrong number.
  if (v < INT32_MIN || v > INT32_MAX)
    throw rtl::Exception(QStringLiteral("Valor no válido en la columna %1: '%2' no es un número "
                                        "entero del tamaño de la columna")
                             .arg(column.name, QString::fromUtf8(text, length)));
  return {rtl::VarKind::Int32, v};
}

// Independent of the process locale; "NaN" and "Infinity" are read too.
double realNumber(const char* text, int length) {
  double v = 0;
  std::from_chars(text, text + length, v);
  return v;
}

rtl::TDateTime dateTime(const ColumnInfo& column, const char* text, int length) {
  if (auto v = rtl::fromIsoUtf8({text, static_cast<size_t>(length)}))
    return *v;
  throw rtl::Exception(QStringLiteral("Fecha no válida en la columna %1: %2")
                           .arg(column.name, QString::fromUtf8(text, length)));
}

} // namespace

ColumnInfo postgresColumn(const QString& name, unsigned int typeId, int modifier) {
  return {name, typeOf(typeId), sizeOf(typeId, modifier)};
}

// The switch must choose the same reading for a type as appendPostgresValue does, or a value would
// differ with the way it was fetched.
rtl::Variant postgresValue(const ColumnInfo& column, const char* text, int length) {
  switch (column.type) {
  case ColumnType::SmallInt:
  case ColumnType::Integer: {
    const WholeNumber n = wholeNumber(column, text, length);
    return rtl::Variant(n.kind, n.value);
  }
  case ColumnType::Double:
    return rtl::Variant::real(realNumber(text, length));
  case ColumnType::DateTime:
    return rtl::Variant::date(dateTime(column, text, length));
  case ColumnType::FixedText:
    return rtl::Variant(chopBlanks(text, length));
  case ColumnType::Text:
  case ColumnType::Unknown:
    break;
  }
  return rtl::Variant(QString::fromUtf8(text, length));
}

void appendPostgresValue(const ColumnInfo& column, std::string_view text, db::RowBuilder& row,
                         PostgresScratch& scratch) {
  const auto length = static_cast<int>(text.size());
  switch (column.type) {
  case ColumnType::SmallInt:
  case ColumnType::Integer: {
    const WholeNumber n = wholeNumber(column, text.data(), length);
    row.addInteger(n.kind, n.value);
    return;
  }
  case ColumnType::Double:
    row.addFloat(rtl::VarKind::Double, realNumber(text.data(), length));
    return;
  case ColumnType::DateTime:
    // A text equal to the last one takes its value without parsing. The empty text is excluded
    // because a fresh scratch holds one, with no date behind it. Date columns of a row may share
    // the scratch, since the column only serves the error message.
    if (text.empty() || text != scratch.lastDateText) {
      // The value is stored before its text: if the parse throws, the old pair is still whole and
      // a later row can't match a text that has no value.
      scratch.lastDate = dateTime(column, text.data(), length);
      scratch.lastDateText.assign(text);
    }
    row.addFloat(rtl::VarKind::Date, scratch.lastDate);
    return;
  case ColumnType::FixedText:
  case ColumnType::Text:
  case ColumnType::Unknown:
    break;
  }
  appendUtf8Text(row, text, column.type == ColumnType::FixedText, scratch.latin1);
}

std::optional<QByteArray> postgresParameter(const rtl::Variant& v) {
  // No text at all stands for null; an empty string would be sent as a value.
  if (v.isEmptyOrNull())
    return std::nullopt;
  if (v.kind() == rtl::VarKind::Date)
    return rtl::toIsoText(v.toDouble()).toUtf8();
  if (v.isInteger() || v.kind() == rtl::VarKind::Boolean)
    return QByteArray::number(v.toInt64());
  // The shortest digits that read back as the same double, with a decimal point whatever the
  // locale: 0.1 goes as "0.1", not as a long expansion.
  if (v.isFloat())
    return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
  const QString s = v.toString();
  // A text parameter ends at its first zero byte, so the rest would be lost without notice; it is
  // refused instead.
  if (s.contains(QChar(u'\0')))
    throw rtl::Exception(QStringLiteral("El motor no admite el carácter nulo en un texto"));
  return s.toUtf8();
}

} // namespace appserver
