/*
 * Converts between a day count held in a double and calendar parts, user-format text and ISO text.
 * Calendar work goes through daysFromCivil() and civilFromDays(), which count from 1970, and
 * kUnixToOrigin shifts the result to the 1899 scale. The user-format functions ask
 * formatSettings() for separators and field order at each call, while the ISO ones read fixed
 * positions and ignore those settings. The current moment comes from now(), which prefers the
 * function given to setClock(); missing and two-digit years in parsed dates follow it too.
 */
#include "platform/rtl/DateTime.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

namespace rtl {

namespace {

constexpr double kMsPerDay = 86400000.0;
// Days from 1970-01-01 to the origin of the scale, 1899-12-30.
constexpr long kUnixToOrigin = -25569;

// Proleptic Gregorian conversions (days since 1970-01-01).
long daysFromCivil(long y, unsigned m, unsigned d) {
  // January and February count as the last months of the year before, which puts a leap day at the
  // very end of a year.
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years, so yoe stays within 0 to
  // 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March. For 1 May the shifted month is 2, and (153 * 2 + 2) / 5 = 61, the days of
  // March and April.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era always has 146097 days; 719468 is the distance from 1 March of year 0 to
  // 1970-01-01.
  return era * 146097 + static_cast<long>(doe) - 719468;
}

DateParts civilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing by 365, or the last day of a leap year would spill
  // into the next one: day 1460 gives (1460 - 1) / 365 = 3, not 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // Month 0 is March here, so 10 and 11 are January and February, which belong to the following
  // calendar year; hence the year plus one below.
  const unsigned m = mp + (mp < 10 ? 3 : -9);
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Returned by reference so that setClock() can replace it; being a local static, it is built at
// first use, even when that happens during static initialisation.
std::function<TDateTime()>& clockHook() {
  static std::function<TDateTime()> hook;
  return hook;
}

// The local offset from UTC is looked up once a minute: converting every reading to local
// time costs more than everything else a progress update does.
TDateTime systemNow() {
  static qint64 cachedMinute = -1;
  static qint64 offsetMs = 0;
  const qint64 ms = QDateTime::currentMSecsSinceEpoch();
  if (ms / 60000 != cachedMinute) {
    cachedMinute = ms / 60000;
    offsetMs = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc() * 1000LL;
  }
  // Subtracting the negative kUnixToOrigin adds 25569, the day number of 1970-01-01 on this scale.
  return static_cast<double>(ms + offsetMs) / kMsPerDay - kUnixToOrigin;
}

// Pads but never cuts: 7 in width 2 gives "07", and 12 in width 1 stays "12".
QString pad(int value, int width) {
  return QString::number(value).rightJustified(width, u'0');
}

// The field letters of the short date format, in their order ("dmy", "ymd", ...).
QString dateOrder() {
  QString order;
  for (QChar c : formatSettings().shortDateFormat.toLower())
    if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c))
      order += c;
  // A format that lacks one of the three letters cannot place every field, so day, month, year is
  // assumed.
  return order.size() == 3 ? order : QStringLiteral("dmy");
}

int expandYear(int year, int digits) {
  // The digits typed decide, not the value: "24" gets the current century, while "0024" stays the
  // year 24.
  if (digits > 2)
    return year;
  const int century = decodeDate(today()).year / 100 * 100;
  return century + year; // two-digit years fall in the current century
}

std::optional<TDateTime> parseDatePart(const QString& text) {
  const QStringList parts = text.split(formatSettings().dateSeparator);
  if (parts.size() < 2 || parts.size() > 3)
    return std::nullopt;
  // The slots are day, month and year whatever the order typed. The year starts as the current
  // one, and yearDigits as 4 so that expandYear() leaves it alone.
  int values[3] = {0, 0, decodeDate(today()).year};
  int yearDigits = 4;
  const QString order = dateOrder();
  QString used = order;
  // Removing the letter keeps the order of the other two: under "ymd", "3/12" is read as month 3,
  // day 12.
  if (parts.size() == 2)
    used.remove(u'y'); // day and month only: the current year
  for (int i = 0; i < parts.size(); ++i) {
    bool ok = false;
    const QString piece = parts[i].trimmed();
    const int v = piece.toInt(&ok);
    // Signs are refused by hand because toInt() accepts them.
    if (!ok || piece.isEmpty() || piece.size() > 4 || piece.startsWith(u'-') ||
        piece.startsWith(u'+'))
      return std::nullopt;
    const int slot = used[i] == u'd' ? 0 : used[i] == u'm' ? 1 : 2;
    values[slot] = v;
    if (slot == 2)
      yearDigits = static_cast<int>(piece.size());
  }
  const int year = expandYear(values[2], yearDigits);
  if (!isValidDate(year, values[1], values[0]))
    return std::nullopt;
  return encodeDate(year, values[1], values[0]);
}

std::optional<TDateTime> parseTimePart(const QString& text) {
  const QStringList parts = text.split(formatSettings().timeSeparator);
  if (parts.size() < 2 || parts.size() > 3)
    return std::nullopt;
  // Seconds not written stay at zero, so "9:30" is 9:30:00.
  int v[3] = {0, 0, 0};
  for (int i = 0; i < parts.size(); ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok);
    if (!ok || v[i] < 0)
      return std::nullopt;
  }
  if (v[0] > 23 || v[1] > 59 || v[2] > 59)
    return std::nullopt;
  return encodeTime(v[0], v[1], v[2], 0);
}

Exception invalidDate(const QString& text) {
  return Exception(QStringLiteral("'%1' no es una fecha válida").arg(text));
}

} // namespace

bool isLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// The month is tested before daysInMonth() is called, since that function uses it as a table
// index.
bool isValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month);
}

TDateTime encodeDate(int year, int month, int day) {
  if (!isValidDate(year, month, day))
    throw Exception(
        QStringLiteral("Argumento de fecha no válido: %1-%2-%3").arg(year).arg(month).arg(day));
  return static_cast<double>(
      daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
      kUnixToOrigin);
}

TDateTime encodeTime(int hour, int minute, int second, int millisecond) {
  // Does no range check of its own. Noon gives 0.5, and adding the result to a whole day makes a
  // full date-time.
  return ((hour * 60.0 + minute) * 60.0 * 1000.0 + second * 1000.0 + millisecond) / kMsPerDay;
}

DateParts decodeDate(TDateTime value) {
  // Rounds down rather than towards zero, so that the fraction always counts forward from
  // midnight: -0.25 is 18:00 on 1899-12-29.
  return civilFromDays(static_cast<long>(std::floor(value)) + kUnixToOrigin);
}

TimeParts decodeTime(TDateTime value) {
  // A day fraction is seldom exact in binary, so it is rounded to the nearest millisecond; cutting
  // it off could lose one.
  long long ms = std::llround((value - std::floor(value)) * kMsPerDay);
  // Rounding may reach a full day, which would give hour 24. It is held at 23:59:59.999 because
  // decodeDate() still reports the earlier day.
  if (ms >= static_cast<long long>(kMsPerDay))
    ms = static_cast<long long>(kMsPerDay) - 1;
  return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
          static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
}

TDateTime dateOf(TDateTime value) {
  return std::floor(value);
}

TDateTime now() {
  return clockHook() ? clockHook()() : systemNow();
}
TDateTime today() {
  return dateOf(now());
}
void setClock(std::function<TDateTime()> clock) {
  clockHook() = std::move(clock);
}

QString formatDateTime(const QString& pattern, TDateTime value) {
  const DateParts d = decodeDate(value);
  const TimeParts t = decodeTime(value);
  QString out;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i].toLower();
    qsizetype run = 1;
    // A field is a run of one letter in either case, and its length chooses the width. "m" is
    // always the month; minutes need "n".
    while (i + run < pattern.size() && pattern[i + run].toLower() == c)
      ++run;
    switch (c.unicode()) {
    case 'd':
      out += pad(d.day, run >= 2 ? 2 : 1);
      break;
    case 'm':
      out += pad(d.month, run >= 2 ? 2 : 1);
      break;
    case 'y':
      // Three or more letters write four digits; one or two write the last two, so 2007 gives
      // "07".
      out += run >= 3 ? pad(d.year, 4) : pad(d.year % 100, 2);
      break;
    case 'h':
      out += pad(t.hour, run >= 2 ? 2 : 1);
      break;
    case 'n':
      out += pad(t.minute, run >= 2 ? 2 : 1);
      break;
    case 's':
      out += pad(t.second, run >= 2 ? 2 : 1);
      break;
    case 'z':
      out += pad(t.millisecond, run >= 3 ? 3 : 1);
      break;
    case '/':
      out += QString(run, formatSettings().dateSeparator);
      break;
    case ':':
      out += QString(run, formatSettings().timeSeparator);
      break;
    default:
      // Copied from the pattern itself, since c has been lowered.
      out += pattern.mid(i, run);
      break;
    }
    i += run;
  }
  return out;
}

QString formatShortDate(TDateTime value) {
  return formatDateTime(formatSettings().shortDateFormat, value);
}

QString formatDateTime(TDateTime value) {
  if (value == dateOf(value))
    return formatShortDate(value);
  // The call with a pattern picks the other overload, so this does not recurse.
  return formatShortDate(value) + u' ' + formatDateTime(QStringLiteral("h:nn:ss"), value);
}

std::optional<TDateTime> tryParseDate(const QString& text) {
  return parseDatePart(text.trimmed());
}

std::optional<TDateTime> tryParseDateTime(const QString& text) {
  const QString trimmed = text.trimmed();
  // The first blank parts date from time, so the date itself cannot contain blanks; further blanks
  // before the time are trimmed.
  const qsizetype space = trimmed.indexOf(u' ');
  if (space < 0)
    return parseDatePart(trimmed);
  const auto date = parseDatePart(trimmed.left(space));
  const auto time = parseTimePart(trimmed.mid(space + 1).trimmed());
  if (!date || !time)
    return std::nullopt;
  return *date + *time;
}

TDateTime parseDate(const QString& text) {
  if (auto v = tryParseDate(text))
    return *v;
  throw invalidDate(text);
}

TDateTime parseDateTime(const QString& text) {
  if (auto v = tryParseDateTime(text))
    return *v;
  throw invalidDate(text);
}

QString toIsoText(TDateTime value) {
  const DateParts d = decodeDate(value);
  const TimeParts t = decodeTime(value);
  QString text = QStringLiteral("%1-%2-%3 %4:%5:%6")
                     .arg(pad(d.year, 4), pad(d.month, 2), pad(d.day, 2), pad(t.hour, 2),
                          pad(t.minute, 2), pad(t.second, 2));
  // Whole seconds leave the fraction out, which gives the 19-character form that plainIsoText()
  // reads directly.
  if (t.millisecond)
    text += u'.' + pad(t.millisecond, 3);
  return text;
}

namespace {

// The number written by the digits at [from, from + count), or -1 when one of them is no digit.
int isoNumber(const QString& text, qsizetype from, qsizetype count) {
  // Digits are tested one by one so that signs and blanks are refused. The caller must make sure
  // that the range lies within the text.
  int value = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    if (text[i] < u'0' || text[i] > u'9')
      return -1;
    value = value * 10 + (text[i].unicode() - u'0');
  }
  return value;
}

// The milliseconds of the ".f" that ends the text at from (1 to 9 digits; beyond 3, cut off).
std::optional<int> isoMilliseconds(const QString& text, qsizetype from) {
  if (from == text.size())
    return 0;
  const qsizetype digits = text.size() - from - 1;
  // All the digits are checked, even those later dropped; the limit of nine keeps the number
  // within an int.
  if (text[from] != u'.' || digits < 1 || digits > 9 || isoNumber(text, from + 1, digits) < 0)
    return std::nullopt;
  // Scales short fractions up to milliseconds: ".5" gives 5 * 100 = 500, ".25" gives 25 * 10 =
  // 250, and ".123456" keeps 123.
  return isoNumber(text, from + 1, std::min<qsizetype>(digits, 3)) * (digits >= 3   ? 1
                                                                      : digits == 2 ? 10
                                                                                    : 100);
}

} // namespace

// The length is tested before any character is read: 10 covers the date positions and 19 those of
// the time, so the fixed indexes below stay inside the text.
std::optional<TDateTime> fromIsoText(const QString& text) {
  // YYYY-MM-DD, or YYYY-MM-DD HH:MM:SS[.fff] (a "T" separator is accepted too), and nothing more.
  if ((text.size() != 10 && text.size() < 19) || text[4] != u'-' || text[7] != u'-')
    return std::nullopt;
  const int y = isoNumber(text, 0, 4), m = isoNumber(text, 5, 2), d = isoNumber(text, 8, 2);
  if (y < 0 || m < 0 || d < 0 || !isValidDate(y, m, d))
    return std::nullopt;
  TDateTime value = encodeDate(y, m, d);
  if (text.size() == 10)
    return value;
  if ((text[10] != u' ' && text[10] != u'T') || text[13] != u':' || text[16] != u':')
    return std::nullopt;
  const int h = isoNumber(text, 11, 2), n = isoNumber(text, 14, 2), s = isoNumber(text, 17, 2);
  const std::optional<int> ms = isoMilliseconds(text, 19);
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || !ms)
    return std::nullopt;
  return value + encodeTime(h, n, s, *ms);
}

namespace {

// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD" exactly, every part in range; anything else is none.
std::optional<TDateTime> plainIsoText(std::string_view text) {
  if (text.size() != 10 && text.size() != 19)
    return std::nullopt;
  constexpr size_t kStarts[6] = {0, 5, 8, 11, 14, 17};
  constexpr size_t kWidths[6] = {4, 2, 2, 2, 2, 2};
  constexpr char kBefore[6] = {0, '-', '-', ' ', ':', ':'};
  int parts[6] = {0, 0, 0, 0, 0, 0};
  // A date alone stops after three parts, leaving the time parts at zero, which pass the range
  // test and add nothing.
  for (size_t p = 0; p < (text.size() == 10 ? 3 : 6); ++p) {
    if (p > 0 && text[kStarts[p] - 1] != kBefore[p])
      return std::nullopt;
    for (size_t c = kStarts[p]; c < kStarts[p] + kWidths[p]; ++c) {
      if (text[c] < '0' || text[c] > '9')
        return std::nullopt;
      parts[p] = parts[p] * 10 + (text[c] - '0');
    }
  }
  if (!isValidDate(parts[0], parts[1], parts[2]) || parts[3] > 23 || parts[4] > 59 || parts[5] > 59)
    return std::nullopt;
  return encodeDate(parts[0], parts[1], parts[2]) + encodeTime(parts[3], parts[4], parts[5], 0);
}

} // namespace

std::optional<TDateTime> fromIsoUtf8(std::string_view text) {
  if (const auto value = plainIsoText(text))
    return value;
  // Reached for a fraction or a "T", but also for text that is no date at all, which fromIsoText()
  // then refuses.
  return fromIsoText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace rtl
