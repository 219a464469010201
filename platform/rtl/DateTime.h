#pragma once
// Date-time values: days since 30 December 1899 plus the fraction of the day.
#include <QString>
#include <functional>
#include <optional>

#define RTL_API __attribute__((visibility("default")))

namespace rtl {

using TDateTime = double;

struct DateParts {
  int year = 0, month = 0, day = 0;
};
struct TimeParts {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

RTL_API bool isValidDate(int year, int month, int day);
// Fails with the date library's message when the date does not exist.
RTL_API TDateTime encodeDate(int year, int month, int day);
RTL_API TDateTime encodeTime(int hour, int minute, int second, int millisecond);
RTL_API DateParts decodeDate(TDateTime value);
RTL_API TimeParts decodeTime(TDateTime value);
RTL_API TDateTime dateOf(TDateTime value); // midnight of the same day
RTL_API int daysInMonth(int year, int month);
RTL_API bool isLeapYear(int year); // Gregorian rule

// The current local moment and day; a test may replace the clock.
RTL_API TDateTime now();
RTL_API TDateTime today();
RTL_API void setClock(std::function<TDateTime()> clock); // empty function: the system clock

// Formats by pattern: d dd m mm yy yyyy h hh n nn s ss z zzz; "/" is the user's date
// separator and ":" the time separator; any other character is written as it is.
RTL_API QString formatDateTime(const QString& pattern, TDateTime value);
RTL_API QString formatShortDate(TDateTime value); // user's short date format
RTL_API QString formatDateTime(TDateTime value); // short date, plus the time when not midnight

// Parse a date (optionally followed by a time) written in the user's short date format.
RTL_API std::optional<TDateTime> tryParseDate(const QString& text);
RTL_API std::optional<TDateTime> tryParseDateTime(const QString& text);
RTL_API TDateTime parseDate(const QString& text); // fails with "'x' no es una fecha válida"
RTL_API TDateTime parseDateTime(const QString& text);

// Conversions at the edges: Qt dates and the "YYYY-MM-DD HH:MM:SS[.zzz]" text of the database.
RTL_API QString toIsoText(TDateTime value);
RTL_API std::optional<TDateTime> fromIsoText(const QString& text);

} // namespace rtl
