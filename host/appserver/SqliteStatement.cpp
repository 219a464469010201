/*
 * Prepares one SQL statement, binds its parameters, steps through its rows and converts stored
 * values to the types their columns declare. The constructor fixes the parameter names and the
 * column types; next() then moves the engine to a row, and column(), value() and appendValue()
 * read from that current row. Both value readers share the same type and range checks, which raise
 * an exception instead of converting a value that does not fit. Once stepping has begun, reset()
 * has to come before parameters are bound again.
 */
#include "host/appserver/SqliteStatement.h"

#include <cstdint>
#include <new>
#include <sqlite3.h>
#include <string_view>

#include "host/appserver/RowText.h"
#include "host/appserver/SqliteErrors.h"
#include "platform/rtl/Exception.h"

namespace appserver {

namespace {

// Date-times are stored as texts of four-digit years. An instant from the year 10000 on, such as
// the bound that ends 31/12/9999, is bound as the end of that last day, which sorts after every
// stored text as the instant is after every stored date; its own text, "10000-01-01", would sort
// before them all.
QByteArray dateText(double value) {
  // A day counts 1 here, so this is the midnight that opens 10000-01-01; 31/12/9999 18:00 is still
  // below it and keeps its own text.
  static const double kAfterLastDay = rtl::encodeDate(9999, 12, 31) + 1;
  return value >= kAfterLastDay ? QByteArrayLiteral("9999-12-31 24:00:00")
                                : rtl::toIsoText(value).toUtf8();
}

// A step that succeeds answers SQLITE_ROW or SQLITE_DONE rather than SQLITE_OK, so the three pass
// alike.
void check(sqlite3* db, int rc, const QString& context) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
    fail(db, context);
}

// The declared column type tells the data layer what a value is; "CHAR(20)" is fixed text.
ColumnInfo columnFromDecltype(const QString& name, const char* decl) {
  ColumnInfo info{name, ColumnType::Unknown, 0};
  const QString d = QString::fromLatin1(decl ? decl : "").trimmed().toUpper();
  const qsizetype open = d.indexOf(u'(');
  const QString base = open >= 0 ? d.left(open).trimmed() : d;
  // For "VARCHAR(20)" the parentheses are at 7 and 10, so two characters are taken from 8 and the
  // size is 20. Text that is no plain number, such as "10,2", gives 0.
  if (open >= 0)
    info.size = d.mid(open + 1, d.indexOf(u')') - open - 1).toInt();
  // CHAR is matched whole before the looser test for names that contain it, so VARCHAR becomes
  // Text while CHAR stays FixedText and loses its trailing blanks when read. A name that matches
  // nothing, such as NUMERIC, stays Unknown, and the stored value's own type decides later.
  if (base == QLatin1String("SMALLINT"))
    info.type = ColumnType::SmallInt;
  else if (base == QLatin1String("INTEGER") || base == QLatin1String("INT"))
    info.type = ColumnType::Integer;
  else if (base == QLatin1String("DOUBLE") || base == QLatin1String("REAL") ||
           base == QLatin1String("FLOAT") || base.startsWith(QLatin1String("DOUBLE")))
    info.type = ColumnType::Double;
  else if (base == QLatin1String("TIMESTAMP") || base == QLatin1String("DATETIME") ||
           base == QLatin1String("DATE"))
    info.type = ColumnType::DateTime;
  else if (base == QLatin1String("CHAR") || base == QLatin1String("CHARACTER"))
    info.type = ColumnType::FixedText;
  else if (base.contains(QLatin1String("CHAR")) || base == QLatin1String("TEXT"))
    info.type = ColumnType::Text;
  return info;
}

// The text is asked for before its length because asking may convert the value, and the length
// must be that of the converted bytes. The view points into the engine's memory, so it must be
// used before the statement steps or resets.
std::string_view bytesOf(sqlite3_value* v) {
  const auto* chars = reinterpret_cast<const char*>(sqlite3_value_text(v));
  if (!chars) // a value with no text is one the engine could not convert for want of memory
    throw std::bad_alloc();
  return {chars, static_cast<size_t>(sqlite3_value_bytes(v))};
}

QString textOf(sqlite3_value* v) {
  const std::string_view bytes = bytesOf(v);
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString chopBlanks(QString s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ')
    --n;
  s.truncate(n);
  return s;
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : db_(db) {
  const QByteArray utf8 = sql.toUtf8();
  const char* tail = nullptr;
  sqlite3_stmt* prepared = nullptr;
  const int rc =
      sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &prepared, &tail);
  // Owned before the checks below, so a statement refused for the text after it is still finalized
  // when the constructor throws.
  stmt_.reset(prepared);
  check(db_, rc, QStringLiteral("Error al preparar la sentencia"));
  // Blank text, or nothing but a comment, prepares without error and yields no statement.
  if (!stmt_)
    throw rtl::Exception(QStringLiteral("La sentencia está vacía"));
  // The tail is what follows the first statement: "SELECT 1; " leaves only a blank and passes,
  // while a second statement or even a closing comment is refused.
  if (tail && QByteArray(tail).trimmed().size() > 0)
    throw rtl::Exception(QStringLiteral("Solo se admite una sentencia por solicitud"));
  // The engine numbers parameters from 1 and keeps the prefix in the name, so ":T" is listed as
  // "T" at position 0.
  for (int i = 1; i <= sqlite3_bind_parameter_count(stmt_.get()); ++i)
    names_ << QString::fromUtf8(sqlite3_bind_parameter_name(stmt_.get(), i)).mid(1);
  texts_.resize(static_cast<size_t>(names_.size()));
  readColumns();
}

void SqliteStatement::bind(int index, const rtl::Variant& v) {
  const int i = index + 1;
  int rc;
  if (v.isEmptyOrNull())
    rc = sqlite3_bind_null(stmt_.get(), i);
  else if (v.kind() == rtl::VarKind::Date) {
    // This text ends with the branch, so SQLITE_TRANSIENT has the engine take its own copy.
    const QByteArray text = dateText(v.toDouble());
    rc = sqlite3_bind_text(stmt_.get(), i, text.constData(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT);
  } else if (v.isInteger() || v.kind() == rtl::VarKind::Boolean)
    rc = sqlite3_bind_int64(stmt_.get(), i, v.toInt64());
  else if (v.isFloat())
    rc = sqlite3_bind_double(stmt_.get(), i, v.toDouble());
  else { // in the database's own encoding, so that the engine converts nothing per row
    QByteArray& text = texts_[static_cast<size_t>(index)];
    text = v.toString().toUtf8();
    // Kept here until the parameter is bound again, so the engine need not copy it.
    rc = sqlite3_bind_text(stmt_.get(), i, text.constData(), static_cast<int>(text.size()),
                           SQLITE_STATIC);
  }
  if (rc != SQLITE_OK) // the message is built only when needed: binds are on the hot path
    fail(db_, QStringLiteral("Error al asignar el parámetro %1").arg(index + 1));
}

bool SqliteStatement::next() {
  const int rc = sqlite3_step(stmt_.get());
  check(db_, rc, QStringLiteral("Error al ejecutar la sentencia"));
  // The count is taken only when the run ends, so rowsAffected() is still 0 while rows are being
  // returned.
  if (rc == SQLITE_DONE)
    changes_ = sqlite3_changes64(db_);
  return rc == SQLITE_ROW;
}

ColumnInfo SqliteStatement::column(int index) const {
  // The type is filled in on a copy: columns_ keeps Unknown, so another row may give another
  // answer. A NULL or a blob is reported as Text.
  ColumnInfo info = columns_[static_cast<size_t>(index)];
  if (info.type == ColumnType::Unknown) {
    switch (sqlite3_column_type(stmt_.get(), index)) {
    case SQLITE_INTEGER:
      info.type = ColumnType::Integer;
      break;
    case SQLITE_FLOAT:
      info.type = ColumnType::Double;
      break;
    default:
      info.type = ColumnType::Text;
      break;
    }
  }
  return info;
}

// Each value is read through the engine's value object, asked for once: the checks below need
// its type, and the number or the text comes from it without asking the statement again. The
// statement is used by one thread only, as the value object requires.
rtl::Variant SqliteStatement::value(int index) const {
  sqlite3_value* v = sqlite3_column_value(stmt_.get(), index);
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL)
    return rtl::Variant::null();
  switch (columns_[static_cast<size_t>(index)].type) {
  case ColumnType::SmallInt:
    return rtl::Variant::int16(wholeNumber(index, v, type, INT16_MIN, INT16_MAX));
  case ColumnType::Integer:
    return rtl::Variant::int32(wholeNumber(index, v, type, INT32_MIN, INT32_MAX));
  case ColumnType::Double:
    return rtl::Variant::real(realNumber(index, v, type));
  case ColumnType::DateTime:
    return rtl::Variant::date(dateTime(index, v, type));
  case ColumnType::FixedText:
    return rtl::Variant(chopBlanks(textOf(v)));
  case ColumnType::Text:
    return rtl::Variant(textOf(v));
  case ColumnType::Unknown:
    break;
  }
  if (type == SQLITE_INTEGER)
    return rtl::Variant::int32(sqlite3_value_int64(v));
  if (type == SQLITE_FLOAT)
    return rtl::Variant::real(sqlite3_value_double(v));
  return rtl::Variant(textOf(v));
}

// Mirrors value() case by case; a change to how one of them converts a column type has to be made
// in the other, or the two ways of reading a row will differ.
void SqliteStatement::appendValue(int index, db::RowBuilder& row) const {
  sqlite3_value* v = sqlite3_column_value(stmt_.get(), index);
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL) {
    row.addNull();
    return;
  }
  const ColumnType column = columns_[static_cast<size_t>(index)].type;
  switch (column) {
  case ColumnType::SmallInt:
    row.addInteger(rtl::VarKind::Int16, wholeNumber(index, v, type, INT16_MIN, INT16_MAX));
    return;
  case ColumnType::Integer:
    row.addInteger(rtl::VarKind::Int32, wholeNumber(index, v, type, INT32_MIN, INT32_MAX));
    return;
  case ColumnType::Double:
    row.addFloat(rtl::VarKind::Double, realNumber(index, v, type));
    return;
  case ColumnType::DateTime:
    row.addFloat(rtl::VarKind::Date, dateTime(index, v, type));
    return;
  case ColumnType::FixedText:
  case ColumnType::Text:
    appendUtf8Text(row, bytesOf(v), column == ColumnType::FixedText, latin1_);
    return;
  case ColumnType::Unknown:
    break;
  }
  row.add(value(index));
}

bool SqliteStatement::readOnly() const {
  return sqlite3_stmt_readonly(stmt_.get()) != 0;
}

// Bound values survive the reset, so texts_ must stay untouched: the engine may still point into
// it. The code returned here repeats a failed step's error, which next() has already raised.
void SqliteStatement::reset() noexcept {
  sqlite3_reset(stmt_.get());
  changes_ = 0;
}

// Names and declared types are known from preparation, before any step. An expression has a null
// declared type and so becomes Unknown.
void SqliteStatement::readColumns() {
  for (int i = 0; i < sqlite3_column_count(stmt_.get()); ++i)
    columns_.push_back(columnFromDecltype(QString::fromUtf8(sqlite3_column_name(stmt_.get(), i)),
                                          sqlite3_column_decltype(stmt_.get(), i)));
}

void SqliteStatement::failValue(int index, sqlite3_value* v, const QString& expected) const {
  const char* table = sqlite3_column_table_name(stmt_.get(), index);
  const QString column = columns_[static_cast<size_t>(index)].name;
  throw rtl::Exception(QStringLiteral("Valor no válido en la tabla %1, columna %2: '%3' no es %4")
                           .arg(table ? QString::fromUtf8(table) : QStringLiteral("(ninguna)"),
                                column, textOf(v), expected));
}

// Both limits are inclusive. In a SMALLINT column, 2.5 fails the type check, while 40000 passes it
// and then fails the range, whose top is 32767.
long long SqliteStatement::wholeNumber(int index, sqlite3_value* v, int type, long long low,
                                       long long high) const {
  if (type != SQLITE_INTEGER)
    failValue(index, v, QStringLiteral("un número entero"));
  const long long n = sqlite3_value_int64(v);
  if (n < low || n > high)
    failValue(index, v, QStringLiteral("un número entero del tamaño de la columna"));
  return n;
}

// A whole number is accepted and widened, but text is refused: sqlite3_value_double would quietly
// read "abc" as 0.
double SqliteStatement::realNumber(int index, sqlite3_value* v, int type) const {
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
    failValue(index, v, QStringLiteral("un número"));
  return sqlite3_value_double(v);
}

rtl::TDateTime SqliteStatement::dateTime(int index, sqlite3_value* v, int type) const {
  if (type == SQLITE_TEXT) {
    const std::string_view text = bytesOf(v);
    // An empty text must not match the empty one that marks the slot as unused, or it would come
    // back as date 0. One slot serves all the date columns, so differing dates in one row displace
    // each other, which costs only a new parse.
    if (!text.empty() && text == lastDate_.text)
      return lastDate_.value;
    if (const auto date = rtl::fromIsoUtf8(text)) {
      // Only a text that parsed is remembered, so an invalid one reaches failValue however often
      // it repeats.
      lastDate_.text.assign(text);
      lastDate_.value = *date;
      return *date;
    }
  }
  failValue(index, v, QStringLiteral("una fecha"));
}

} // namespace appserver
