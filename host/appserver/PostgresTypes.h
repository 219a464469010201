#pragma once
// Between PostgreSQL's text format and the data layer's values: column types from the
// engine's type identifiers, values from their text, parameters as text.
#include <QByteArray>
#include <optional>
#include <string>
#include <string_view>

#include "host/appserver/Database.h"

namespace appserver {

// The type identifier and modifier that the engine reports for a result column.
ColumnInfo postgresColumn(const QString& name, unsigned int typeId, int modifier);
// A non-null value of the column, given as the engine's text.
rtl::Variant postgresValue(const ColumnInfo& column, const char* text, int length);
// Room a reader keeps from value to value: a text's characters on their way into a row, and the
// last date-time text read with its value (rows in date order repeat it row after row).
struct PostgresScratch {
  std::string latin1;
  std::string lastDateText;
  double lastDate = 0;
};
// The same value added to a row being packed, without a variant or a text object on the way.
void appendPostgresValue(const ColumnInfo& column, std::string_view text, db::RowBuilder& row,
                         PostgresScratch& scratch);
// The text a parameter is sent as; none for null. Date-times go as "YYYY-MM-DD HH:MM:SS.zzz".
std::optional<QByteArray> postgresParameter(const rtl::Variant& value);

} // namespace appserver
