#include "host/tarvel/demo/DemoCalendar.h"

#include <QSet>

#include "host/tarvel/demo/ColombianHolidays.h"
#include "host/tarvel/demo/DemoCatalog.h"
#include "platform/rtl/DateTime.h"

namespace tarvel {

namespace {

// NM_PARES: which calendar types a company takes for which purpose ("C": due dates). Company 1
// takes two types for due dates, company 3 takes type 2 only.
struct CalendarTake {
  std::int16_t company;
  std::int16_t type;
  const char* purpose;
};
constexpr CalendarTake kTakes[] = {{1, 1, "C"}, {1, 2, "C"}, {1, 2, "N"}, {2, 1, "C"},
                                   {2, 2, "N"}, {3, 2, "C"}, {3, 1, "N"}};

struct CalendarKind {
  const char* prefix; // INI_TIPC
  std::int16_t type;
  bool saturdayWorks;
  bool collectiveLeave; // Holy Week and year-end days off
  bool firstCompanyOnly;
};
// "BI" are the business-day calendars; the payroll calendar "NO" of company 1 works on Saturdays.
constexpr CalendarKind kKinds[] = {
    {"BI", 1, false, false, false},
    {"BI", 2, false, true, false},
    {"NO", 1, true, false, true},
};

struct DaysOff {
  QSet<QDate> holidays;
  QSet<QDate> collectiveLeave;
};

DaysOff daysOff() {
  DaysOff off;
  for (int year = kFirstCalendarYear; year <= kLastCalendarYear; ++year) {
    for (const QDate& day : colombianHolidays(year))
      off.holidays.insert(day);
    const QDate easter = easterSunday(year);
    for (int offset : {-6, -5, -4})
      off.collectiveLeave.insert(easter.addDays(offset));
    off.collectiveLeave.insert(QDate(year, 12, 24));
    off.collectiveLeave.insert(QDate(year, 12, 31));
  }
  return off;
}

// TIP_DIAS: "H" business day, "F" holiday, "V" collective leave, "S" Saturday, "D" Sunday.
QString dayKind(const QDate& day, const CalendarKind& kind, const DaysOff& off) {
  if (off.holidays.contains(day))
    return QStringLiteral("F");
  if (kind.collectiveLeave && off.collectiveLeave.contains(day))
    return QStringLiteral("V");
  if (day.dayOfWeek() == Qt::Sunday)
    return QStringLiteral("D");
  if (day.dayOfWeek() == Qt::Saturday && !kind.saturdayWorks)
    return QStringLiteral("S");
  return QStringLiteral("H");
}

void insertTakes(appserver::Database& db) {
  appserver::ScopedStatement insert = db.prepare(QStringLiteral(
      "INSERT INTO NM_PARES (COD_EMPR, COD_PARE, DIA_TOMA) VALUES (:EMPRESA, :TIPO, :TOMA)"));
  for (const CalendarTake& take : kTakes) {
    insert->reset();
    insert->bind(0, rtl::Variant::int16(take.company));
    insert->bind(1, rtl::Variant::int16(take.type));
    insert->bind(2, rtl::Variant(take.purpose));
    insert->next();
  }
}

void insertDays(appserver::Database& db, std::int16_t company, const CalendarKind& kind,
                const DaysOff& off) {
  appserver::ScopedStatement insert = db.prepare(
      QStringLiteral("INSERT INTO GN_CALEN (COD_EMPR, INI_TIPC, COD_TIPC, FEC_CALE, TIP_DIAS, "
                     "IND_LABO) VALUES (:EMPRESA, :INICIAL, :TIPO, :FECHA, :DIA, :LABORA)"));
  const QString prefix = QString::fromLatin1(kind.prefix);
  const QString works = QStringLiteral("S"), rests = QStringLiteral("N");
  const QDate last(kLastCalendarYear, 12, 31);
  for (QDate day(kFirstCalendarYear, 1, 1); day <= last; day = day.addDays(1)) {
    const QString kindOfDay = dayKind(day, kind, off);
    // Saturdays are worked half a day, yet are no business day for due dates.
    const bool worked = kindOfDay == u"H" || kindOfDay == u"S";
    insert->reset();
    insert->bind(0, rtl::Variant::int16(company));
    insert->bind(1, prefix);
    insert->bind(2, rtl::Variant::int16(kind.type));
    insert->bind(3, rtl::Variant::date(rtl::encodeDate(day.year(), day.month(), day.day())));
    insert->bind(4, kindOfDay);
    insert->bind(5, worked ? works : rests);
    insert->next();
  }
}

} // namespace

void insertCalendars(appserver::Database& db) {
  insertTakes(db);
  const DaysOff off = daysOff();
  for (const demo::Company& company : demo::companies())
    for (const CalendarKind& kind : kKinds)
      if (!kind.firstCompanyOnly || company.code == demo::companies().front().code)
        insertDays(db, company.code, kind, off);
}

} // namespace tarvel
