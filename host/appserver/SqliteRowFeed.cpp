#include "host/appserver/SqliteRowFeed.h"

#include <cstdint>
#include <optional>
#include <sqlite3.h>
#include <string_view>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Utf8.h"

namespace appserver {

namespace {

const char* const kFunction = "tarvel_fila";

std::string_view bytesOf(sqlite3_value* v) {
  const auto* chars = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return chars ? std::string_view(chars, static_cast<size_t>(sqlite3_value_bytes(v)))
               : std::string_view();
}

// Adds a value as a statement reads it from a column of that type; false when the column's type
// cannot hold it (reading it would fail). Texts go in from the engine's bytes.
bool addValue(db::RowDigest& digest, sqlite3_value* v, ColumnType type) {
  const int kind = sqlite3_value_type(v);
  if (kind == SQLITE_NULL) {
    digest.addNothing();
    return true;
  }
  switch (type) {
  case ColumnType::SmallInt:
  case ColumnType::Integer: {
    const long long n = sqlite3_value_int64(v);
    const bool small = type == ColumnType::SmallInt;
    if (kind != SQLITE_INTEGER || n < (small ? INT16_MIN : INT32_MIN) ||
        n > (small ? INT16_MAX : INT32_MAX))
      return false;
    digest.addWhole(n);
    return true;
  }
  case ColumnType::Double:
    if (kind != SQLITE_INTEGER && kind != SQLITE_FLOAT)
      return false;
    digest.addFloat(sqlite3_value_double(v));
    return true;
  case ColumnType::DateTime: {
    const auto date = kind == SQLITE_TEXT ? rtl::fromIsoUtf8(bytesOf(v)) : std::nullopt;
    if (!date)
      return false;
    digest.addDate(*date);
    return true;
  }
  case ColumnType::FixedText:
    digest.addUtf8(rtl::withoutTrailingBlanks(bytesOf(v)));
    return true;
  case ColumnType::Text:
    digest.addUtf8(bytesOf(v));
    return true;
  case ColumnType::Unknown:
    break;
  }
  if (kind == SQLITE_INTEGER)
    digest.addWhole(sqlite3_value_int64(v));
  else if (kind == SQLITE_FLOAT)
    digest.addFloat(sqlite3_value_double(v));
  else
    digest.addUtf8(bytesOf(v));
  return true;
}

} // namespace

struct SqliteRowFeed::Context {
  std::vector<ColumnType> types;
  db::RowDigest digest;
};

namespace {

void feed(sqlite3_context* call, int count, sqlite3_value** values) {
  auto* context = static_cast<SqliteRowFeed::Context*>(sqlite3_user_data(call));
  if (static_cast<size_t>(count) != context->types.size()) {
    sqlite3_result_error(call, "tarvel_fila: número de columnas distinto del de la comprobación",
                         -1);
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (!addValue(context->digest, values[i], context->types[static_cast<size_t>(i)])) {
      sqlite3_result_error(call, "Valor no válido para el tipo de su columna", -1);
      return;
    }
  }
  context->digest.endRow();
  sqlite3_result_int(call, 1);
}

void release(void* context) {
  delete static_cast<SqliteRowFeed::Context*>(context);
}

} // namespace

SqliteRowFeed::SqliteRowFeed(sqlite3* db, std::vector<ColumnType> types)
    : db_(db), context_(new Context{std::move(types), {}}) {
  // On failure the engine frees the context itself.
  if (sqlite3_create_function_v2(db_, kFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, context_,
                                 feed, nullptr, nullptr, release) != SQLITE_OK)
    throw rtl::Exception(
        QStringLiteral("No se pudo preparar la comprobación de la actualización: %1")
            .arg(QString::fromUtf8(sqlite3_errmsg(db_))));
}

// The function goes with its context. Should the engine refuse to drop it now (a statement still
// running), it keeps the context until it closes: a later call only feeds a digest nobody reads.
SqliteRowFeed::~SqliteRowFeed() {
  sqlite3_create_function_v2(db_, kFunction, -1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
}

QString SqliteRowFeed::call(const QStringList& columns) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(kFunction), columns.join(QStringLiteral(", ")));
}

const db::RowDigest& SqliteRowFeed::digest() const {
  return context_->digest;
}

} // namespace appserver
