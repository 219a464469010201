#pragma once
// Date-time values: days since 30 December 1899 plus the fraction of the day.
#include <QString>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/rtl/RtlExport.h"

namespace rtl {

using TDateTime = double;

struct DateParts {
  int year = 0, month = 0, day = 0;
};
struct TimeParts {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

RTL_EXPORT bool isValidDate(int year, int month, int day);
// Fails with the date library's message when the date does not exist.
RTL_EXPORT TDateTime encodeDate(int year, int month, int day);
RTL_EXPORT TDateTime encodeTime(int hour, int minute, int second, int millisecond);
RTL_EXPORT DateParts decodeDate(TDateTime value);
RTL_EXPORT TimeParts decodeTime(TDateTime value);
RTL_EXPORT TDateTime dateOf(TDateTime value); // midnight of the same day
RTL_EXPORT int daysInMonth(int year, int month);
RTL_EXPORT bool isLeapYear(int year); // Gregorian rule

// The current local moment and day; a test may replace the clock.
RTL_EXPORT TDateTime now();
RTL_EXPORT TDateTime today();
RTL_EXPORT void setClock(std::function<TDateTime()> clock); // empty function: the system clock

// Formats by pattern: d dd m mm yy yyyy h hh n nn s ss z zzz; "/" is the user's date
// separator and ":" the time separator; any other character is written as it is.
RTL_EXPORT QString formatDateTime(const QString& pattern, TDateTime value);
RTL_EXPORT QString formatShortDate(TDateTime value); // user's short date format
RTL_EXPORT QString formatDateTime(TDateTime value);  // short date, plus the time when not midnight

// Parse a date (optionally followed by a time) written in the user's short date format.
RTL_EXPORT std::optional<TDateTime> tryParseDate(const QString& text);
RTL_EXPORT std::optional<TDateTime> tryParseDateTime(const QString& text);
RTL_EXPORT TDateTime parseDate(const QString& text); // fails with "'x' no es una fecha válida"
RTL_EXPORT TDateTime parseDateTime(const QString& text);

// Conversions at the edges: Qt dates and the "YYYY-MM-DD HH:MM:SS[.zzz]" text of the database.
RTL_EXPORT QString toIsoText(TDateTime value);
RTL_EXPORT std::optional<TDateTime> fromIsoText(const QString& text);
// The same for a text in UTF-8; the forms a database writes ("YYYY-MM-DD HH:MM:SS" and
// "YYYY-MM-DD") are read from the bytes as they lie, without making a text of them.
RTL_EXPORT std::optional<TDateTime> fromIsoUtf8(std::string_view text);

} // namespace rtl
