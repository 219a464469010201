#pragma once
// Between PostgreSQL's text format and the data layer's values: column types from the
// engine's type identifiers, values from their text, parameters as text.
#include <QByteArray>
#include <optional>

#include "host/appserver/Database.h"

namespace appserver {

// The type identifier and modifier that the engine reports for a result column.
ColumnInfo postgresColumn(const QString& name, unsigned int typeId, int modifier);
// A non-null value of the column, given as the engine's text.
rtl::Variant postgresValue(const ColumnInfo& column, const char* text, int length);
// The text a parameter is sent as; none for null. Date-times go as "YYYY-MM-DD HH:MM:SS.zzz".
std::optional<QByteArray> postgresParameter(const rtl::Variant& value);

} // namespace appserver
