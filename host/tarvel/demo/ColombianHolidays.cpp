#include "host/tarvel/demo/ColombianHolidays.h"

#include <algorithm>

namespace tarvel {

namespace {

// Holidays that fall on another weekday are kept on the following Monday.
QDate movedToMonday(const QDate& date) {
  return date.addDays((8 - date.dayOfWeek()) % 7);
}

} // namespace

// The anonymous Gregorian computus.
QDate easterSunday(int year) {
  const int a = year % 19, b = year / 100, c = year % 100;
  const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int n = h + l - 7 * m + 114;
  return QDate(year, n / 31, n % 31 + 1);
}

QList<QDate> colombianHolidays(int year) {
  QList<QDate> days;
  for (auto [month, day] : {std::pair{1, 1}, {5, 1}, {7, 20}, {8, 7}, {12, 8}, {12, 25}})
    days << QDate(year, month, day);
  for (auto [month, day] :
       {std::pair{1, 6}, {3, 19}, {6, 29}, {8, 15}, {10, 12}, {11, 1}, {11, 11}})
    days << movedToMonday(QDate(year, month, day));
  const QDate easter = easterSunday(year);
  // Holy Thursday and Good Friday; Ascension, Corpus Christi and Sacred Heart fall on Mondays.
  for (int offset : {-3, -2, 43, 64, 71})
    days << easter.addDays(offset);
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

} // namespace tarvel
