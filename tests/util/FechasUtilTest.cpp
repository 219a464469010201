// Calendar arithmetic: leap years, month carry, day correction, shifts and month bounds.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "util/FechasUtil.h"

using rtl::encodeDate;
using rtl::encodeTime;
using rtl::TDateTime;

namespace {

// Expected dates are built here from the encoding functions, so they don't pass through the
// functions under test. The time defaults to midnight, and seconds and milliseconds are always
// zero.
TDateTime at(int y, int m, int d, int h = 0, int n = 0) {
  return encodeDate(y, m, d) + encodeTime(h, n, 0, 0);
}

// The century years are the telling cases: 1900, 2100 and 2200 divide by 100 but not by 400 and
// are common years, while 1600, 2000 and 2400 are leap years.
TEST(EsBisiesto, FollowsTheGregorianRule) {
  struct Case {
    int year;
    bool leap;
  } cases[] = {{2024, true},  {2000, true},  {1600, true},  {2023, false},
               {1900, false}, {2100, false}, {2200, false}, {2400, true}};
  for (const Case& c : cases)
    EXPECT_EQ(EsBisiesto(c.year), c.leap) << c.year;
}

// Months count on from January of the given year in both directions: 0 is December of the year
// before, -11 its January, and -12 December two years back. Multiples of 12 are the edge, as month
// 24 of 2024 must stay in December 2025 and not slip into 2026. The day is fitted to the month
// reached after the carry: month 14 of 2023 is February 2024, so day 30 becomes 29.
TEST(ComponerFecha, CarriesTheMonthIntoTheYearAndCorrectsTheDay) {
  struct Case {
    const char* name;
    int year, month, day;
    TDateTime expected;
  } cases[] = {
      {"month 13", 2024, 13, 15, at(2025, 1, 15)},
      {"month 25", 2024, 25, 1, at(2026, 1, 1)},
      {"month 24 is December", 2024, 24, 1, at(2025, 12, 1)},
      {"month 0", 2024, 0, 15, at(2023, 12, 15)},
      {"month 0, day 31", 2024, 0, 31, at(2023, 12, 31)},
      {"month -1, day 31 to 30", 2024, -1, 31, at(2023, 11, 30)},
      {"month -11", 2024, -11, 5, at(2023, 1, 5)},
      {"month -12", 2024, -12, 5, at(2022, 12, 5)},
      {"carry into a leap February", 2023, 14, 30, at(2024, 2, 29)},
      {"February 31 in a leap year", 2000, 2, 31, at(2000, 2, 29)},
      {"February 29 in a common year", 2023, 2, 29, at(2023, 2, 28)},
      {"February 30 of a century year", 2100, 2, 30, at(2100, 2, 28)},
      {"February 29 of 1900", 1900, 2, 29, at(1900, 2, 28)},
      {"April 31", 2024, 4, 31, at(2024, 4, 30)},
      {"June 31", 2024, 6, 31, at(2024, 6, 30)},
      {"September 31", 2024, 9, 31, at(2024, 9, 30)},
      {"November 31", 2024, 11, 31, at(2024, 11, 30)},
      {"May 31 stays", 2024, 5, 31, at(2024, 5, 31)},
      {"April 30 stays", 2024, 4, 30, at(2024, 4, 30)},
      {"a large month", 2000, 1201, 10, at(2100, 1, 10)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComponerFecha(c.year, c.month, c.day), c.expected) << c.name;
}

// Only days up to 31 are cut to the length of the month: April 31 gives April 30, but April 32
// throws. The year is limited after the carry, so month 0 of year 1 falls to year 0 and month 13
// of 9999 reaches 10000, and both throw.
TEST(ComponerFecha, ImpossibleDatesFailWithTheDateLibraryError) {
  struct Case {
    const char* name;
    int year, month, day;
  } cases[] = {{"day 0", 2024, 3, 0},
               {"day 32 is not corrected", 2024, 1, 32},
               {"year 0 by carry", 1, 0, 1},
               {"year 10000 by carry", 9999, 13, 1},
               {"April 32", 2024, 4, 32}};
  for (const Case& c : cases)
    EXPECT_THROW(ComponerFecha(c.year, c.month, c.day), rtl::Exception) << c.name;
}

// Months and years cut the day to the target month and drop the time, even with a count of zero,
// while days and weeks keep the time. For example, 29 February 2024 less 14 months is month -12 of
// 2024, which is 29 December 2022.
TEST(SumaAFecha, AddsEachUnitInEitherCase) {
  struct Case {
    const char* name;
    TDateTime date;
    int count;
    char unit;
    // When set, the result moves one day further even if the count is zero: 28 February 2024 plus
    // 0 days gives 29 February.
    bool oneDay;
    TDateTime expected;
  } cases[] = {
      {"month into a leap February", at(2024, 1, 31), 1, 'M', false, at(2024, 2, 29)},
      {"month back into February", at(2024, 3, 31), -1, 'm', false, at(2024, 2, 29)},
      {"months across the year end", at(2024, 11, 30), 3, 'M', false, at(2025, 2, 28)},
      {"months back across years", at(2024, 2, 29), -14, 'm', false, at(2022, 12, 29)},
      {"one month after 31 January 2100", at(2100, 1, 31), 1, 'M', false, at(2100, 2, 28)},
      {"one month after 31 January 1900", at(1900, 1, 31), 1, 'M', false, at(1900, 2, 28)},
      {"year from 29 February", at(2024, 2, 29), 1, 'A', false, at(2025, 2, 28)},
      {"years back to a leap day", at(2024, 2, 29), -4, 'y', false, at(2020, 2, 29)},
      {"Y for years", at(2024, 5, 10), 2, 'Y', false, at(2026, 5, 10)},
      {"a for years", at(2024, 5, 10), 1, 'a', false, at(2025, 5, 10)},
      {"years drop the time", at(2024, 5, 10, 10, 30), 1, 'A', false, at(2025, 5, 10)},
      {"months drop the time", at(2024, 1, 10, 10, 30), 1, 'M', false, at(2024, 2, 10)},
      {"no months still drops the time", at(2024, 1, 10, 10, 30), 0, 'M', false, at(2024, 1, 10)},
      {"day back into a leap day", at(2024, 3, 1), -1, 'd', false, at(2024, 2, 29)},
      {"D for days", at(2024, 3, 1), -1, 'D', false, at(2024, 2, 29)},
      {"days keep the time", at(2024, 12, 31, 18, 15), 2, 'D', false, at(2025, 1, 2, 18, 15)},
      {"weeks keep the time", at(2024, 1, 10, 10, 30), 2, 'S', false, at(2024, 1, 24, 10, 30)},
      {"weeks back", at(2024, 1, 10), -1, 's', false, at(2024, 1, 3)},
      {"the flag moves to 1 February first", at(2024, 1, 31), 1, 'M', true, at(2024, 3, 1)},
      {"the flag with days", at(2024, 2, 28, 8, 0), 1, 'd', true, at(2024, 3, 1, 8, 0)},
      {"the flag with no days", at(2024, 2, 28), 0, 'D', true, at(2024, 2, 29)},
  };
  // The table holds plain int counts and char units, converted here to the argument types; a new
  // row's count must fit in 16 bits.
  for (const Case& c : cases)
    EXPECT_EQ(
        SumaAFecha(c.date, static_cast<std::int16_t>(c.count), QChar::fromLatin1(c.unit), c.oneDay),
        c.expected)
        << c.name;
}

// The exception is caught by hand because the message is checked as well as the type.
TEST(SumaAFecha, AnyOtherUnitFailsWithTheUnitMessage) {
  for (char unit : {'X', 'x', 'H', ' ', '1'}) {
    try {
      SumaAFecha(at(2024, 3, 1), 1, QChar::fromLatin1(unit), false);
      // Reached only when the call returns normally; the failure is recorded without ending the
      // test, so the remaining units are still tried.
      ADD_FAILURE() << "no failure for '" << unit << "'";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.message(),
                QStringLiteral("Unidad de Tiempo inválida para la función SumaAFecha"));
    }
  }
}

// Each call goes one step past an end of the calendar: December 9999 plus a month, and year 1 less
// a year.
TEST(SumaAFecha, MonthsOutOfTheCalendarFailWithTheDateLibraryError) {
  EXPECT_THROW(SumaAFecha(at(9999, 12, 1), 1, u'M', false), rtl::Exception);
  EXPECT_THROW(SumaAFecha(at(1, 1, 1), -1, u'A', false), rtl::Exception);
}

// The upper bound is the start of the last day, not its end, so 31 December 2024 at 23:59 lies
// after the bound it yields.
TEST(MonthBounds, GiveMidnightOfTheFirstAndLastDay) {
  struct Case {
    const char* name;
    TDateTime date, first, last;
  } cases[] = {
      {"common February", at(2023, 2, 15), at(2023, 2, 1), at(2023, 2, 28)},
      {"leap February, with a time", at(2024, 2, 10, 23, 59), at(2024, 2, 1), at(2024, 2, 29)},
      {"last moment of the year", at(2024, 12, 31, 23, 59), at(2024, 12, 1), at(2024, 12, 31)},
      {"31st of a 31-day month", at(2024, 1, 31), at(2024, 1, 1), at(2024, 1, 31)},
      {"30-day month", at(2024, 4, 1), at(2024, 4, 1), at(2024, 4, 30)},
      {"February 2100", at(2100, 2, 10), at(2100, 2, 1), at(2100, 2, 28)},
      {"February 2000", at(2000, 2, 10), at(2000, 2, 1), at(2000, 2, 29)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrimerDiaDelMes(c.date), c.first) << c.name;
    EXPECT_EQ(UltimoDiaDelMes(c.date), c.last) << c.name;
  }
}

} // namespace
