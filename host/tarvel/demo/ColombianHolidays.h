#pragma once
// Public holidays of Colombia, by the rules the demo calendars follow: fixed dates, dates
// moved to the next Monday, and dates counted from Easter.
#include <QDate>
#include <QList>

namespace tarvel {

QDate easterSunday(int year);
// The year's holidays, in date order, without repeats.
QList<QDate> colombianHolidays(int year);

} // namespace tarvel
