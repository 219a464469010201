// The due date a number of business days after a base date, walked on the company's calendar
// through a free query set up as the form sets up its own, and the real server.
#include <gtest/gtest.h>

#include <functional>

#include "generation/SumarDiasHabiles.h"
#include "host/appserver/Database.h"
#include "host/components/SClientDataSet.h"
#include "host/components/SDCOMConnection.h"
#include "host/contract/ServerIdentity.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Application.h"
#include "tests/support/Engines.h"
#include "tests/support/HostPointing.h"

using rtl::encodeDate;
using rtl::encodeTime;
using rtl::TDateTime;
using rtl::Variant;

namespace {

// Checks the business-day sum against the server on each engine, then the calendar walk alone on
// rows held in memory. The fixture fills calendars for several companies and ties a free query to
// its own connection; the company comes from the application's Tag, which a test sets before it
// calls. The sum opens the query on a window that starts the day after the base, walks to the Nth
// business day of the lowest type, and leaves the query closed and empty. With no rows in the
// window it counts calendar days; with too few business days it throws.
TDateTime at(int y, int m, int d, int h = 0, int n = 0) {
  return encodeDate(y, m, d) + encodeTime(h, n, 0, 0);
}

bool isWeekend(TDateTime day) {
  // The cast drops the time of day. 1 March 2024 leaves 6, a Friday; the next day leaves 0.
  const int fromSaturday = static_cast<int>(day) % 7; // day 0 of the scale is a Saturday
  return fromSaturday == 0 || fromSaturday == 1;
}

using DayKind = std::function<const char*(TDateTime)>;

// Weekdays are business days; Saturdays, Sundays and the holidays are not.
DayKind workweek(std::initializer_list<TDateTime> holidays = {}) {
  // Copied into a vector that the lambda owns, because the list's array does not outlive the call.
  const std::vector<TDateTime> off(holidays);
  return [off](TDateTime day) {
    // Tested before the holidays, so a holiday on a weekend stays "D".
    if (isWeekend(day))
      return "D";
    return std::find(off.begin(), off.end(), day) != off.end() ? "F" : "H";
  };
}

// Keeps the pointer and not the text, so kind must outlive the result; the callers pass literals.
DayKind always(const char* kind) {
  return [kind](TDateTime) { return kind; };
}

class SumarDiasHabilesTest : public ::testing::TestWithParam<Engine> {
protected:
  SumarDiasHabilesTest() {
    // One transaction for all the rows, committed before the host's own connection is pointed at
    // the database.
    appserver::Transaction fill(db.db());
    db.addCompany(1);
    db.addCompany(2);
    takes(1, 1, "C");
    takes(1, 2, "C");
    takes(1, 0, "D"); // a type the calendar statement does not take
    takes(2, 1, "C");
    // 8 January is a Monday, which makes a three-day gap after Friday the 5th.
    days(1, 1, at(2024, 1, 1), at(2024, 1, 31), workweek({at(2024, 1, 8)}));
    days(1, 1, at(2024, 2, 20), at(2024, 4, 30), workweek({at(2024, 3, 20), at(2024, 3, 21)}));
    // Just two business days in May for type 1, then one day off: a window after 1 May has rows
    // but falls short of five.
    days(1, 1, at(2024, 5, 2), at(2024, 5, 3), always("H"));
    days(1, 1, at(2024, 5, 4), at(2024, 5, 4), always("D"));
    // Rows without a single business day, to be told apart from a window with no rows.
    days(1, 1, at(2024, 6, 1), at(2024, 6, 30), always("D"));
    // Every day a business day, in calendars that must not be walked for company 1.
    days(1, 2, at(2024, 2, 20), at(2024, 6, 30), always("H"));
    // Type 0 is lower than 1 and would be walked first if the statement did not leave out its "D".
    days(1, 0, at(2024, 2, 20), at(2024, 6, 30), always("H"));
    days(1, 1, at(2024, 2, 20), at(2024, 6, 30), always("H"), "XX");
    days(2, 1, at(2024, 2, 20), at(2024, 6, 30), always("H"));
    // Calendars with days missing: company 4 has no weekend rows, company 5 no rows after March.
    for (int company : {4, 5}) {
      db.addCompany(company);
      takes(company, 1, "C");
    }
    for (TDateTime day = at(2024, 3, 1); day <= at(2024, 4, 30); day += 1)
      if (!isWeekend(day))
        days(4, 1, day, day, always("H"));
    days(5, 1, at(2024, 3, 1), at(2024, 3, 31), workweek());
    fill.commit();
    // The free query as a process form sets it up, on a connection of its own: no form.
    pointHostAt(db);
    // The Tag is shared by the whole process; company 1 is the default for tests that set none.
    vcl::Application().SetTag(1);
    connection.ServerName = QString::fromUtf16(contract::kServerName);
    freeQuery.ProviderName = QStringLiteral("DtsPGeneral");
    freeQuery.RemoteServer = &connection;
  }
  // Puts back company 1, since a test may end with the Tag of its last case.
  ~SumarDiasHabilesTest() override { vcl::Application().SetTag(1); }

  void takes(int company, int type, const char* diaToma) {
    db.exec(QStringLiteral("INSERT INTO NM_PARES (COD_EMPR, COD_PARE, DIA_TOMA) "
                           "VALUES (:E, :P, :D)"),
            {Variant::int16(company), Variant::int16(type), Variant(diaToma)});
  }

  // Writes one row a day, both ends included. IND_LABO is 'S' even on days off, so only TIP_DIAS
  // tells them apart.
  void days(int company, int type, TDateTime from, TDateTime to, const DayKind& kind,
            const char* ini = "BI") {
    for (TDateTime day = from; day <= to; day += 1)
      db.exec(QStringLiteral("INSERT INTO GN_CALEN (COD_EMPR, INI_TIPC, COD_TIPC, FEC_CALE, "
                             "TIP_DIAS, IND_LABO) VALUES (:E, :I, :T, :F, :D, 'S')"),
              {Variant::int16(company), Variant(ini), Variant::int16(type), Variant::date(day),
               Variant(kind(day))});
  }

  SClientDataSet& qryGeneral() { return freeQuery; }
  TDateTime sumar(int days, TDateTime base) { return SumarDiasHabiles(freeQuery, days, base); }

  // The query is shared by its users in turn, so SQL or a filter left behind would reach the next
  // one.
  void expectLeftEmpty() {
    SClientDataSet& q = qryGeneral();
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(q.SQL().isEmpty());
    EXPECT_TRUE(q.CommandText().isEmpty());
    EXPECT_TRUE(q.Filter().isEmpty());
    EXPECT_FALSE(q.Filtered());
  }

  TestDatabase db{GetParam()};
  // Declared before the query that points to it, so it is destroyed after it.
  SDCOMConnection connection;
  SClientDataSet freeQuery{QStringLiteral("QryGeneral")};
};

// For the two holidays, the rows after Monday 18 March run 19 (first), 20 and 21 off, 22 (second),
// the weekend, then 25, 26 and 27: the fifth business day is the ninth row. Company 4 has no
// weekend rows, yet 14 March plus five is also found by counting business days: 15, 18, 19, 20,
// 21. Expected dates are midnights even when the base has a time.
TEST_P(SumarDiasHabilesTest, GivesTheDayOfTheNthBusinessDayOfTheLowerType) {
  struct Case {
    const char* name;
    int company, days;
    TDateTime base, expected;
  } cases[] = {
      {"five after a Friday is the next Friday", 1, 5, at(2024, 3, 1), at(2024, 3, 8)},
      {"one after a Friday is the Monday", 1, 1, at(2024, 3, 1), at(2024, 3, 4)},
      {"ten after a Friday cross two weekends", 1, 10, at(2024, 3, 1), at(2024, 3, 15)},
      {"two holidays make the fifth the ninth row", 1, 5, at(2024, 3, 18), at(2024, 3, 27)},
      {"another company walks its own calendar", 2, 5, at(2024, 3, 1), at(2024, 3, 6)},
      {"missing weekend rows count no days", 4, 5, at(2024, 3, 14), at(2024, 3, 21)},
      {"rows of five business days are enough", 5, 5, at(2024, 3, 22), at(2024, 3, 29)},
      {"a company without calendar counts calendar days", 3, 5, at(2024, 3, 8), at(2024, 3, 13)},
      {"no rows in the window count calendar days", 1, 5, at(2030, 1, 1), at(2030, 1, 6)},
      {"no days give the base date", 1, 0, at(2024, 3, 1), at(2024, 3, 1)},
      {"negative days go back in calendar days", 1, -2, at(2024, 3, 1), at(2024, 2, 28)},
      // A time of day counts from the base's day: the next day's row is in the window.
      {"a Friday afternoon is a Friday", 1, 5, at(2024, 2, 23, 14, 30), at(2024, 3, 1)},
      {"a Thursday afternoon before a Monday holiday", 1, 5, at(2024, 1, 4, 14), at(2024, 1, 12)},
      {"a Friday afternoon before a Monday holiday", 1, 5, at(2024, 1, 5, 14), at(2024, 1, 15)},
      {"the last minute of a day", 1, 1, at(2024, 3, 1, 23, 59), at(2024, 3, 4)},
      {"no rows in the window from an afternoon", 1, 5, at(2030, 1, 1, 14), at(2030, 1, 6)},
  };
  for (const Case& c : cases) {
    // Set for each case, because the sum takes no company argument.
    vcl::Application().SetTag(c.company);
    EXPECT_EQ(sumar(c.days, c.base), c.expected) << c.name;
  }
}

// A window with rows but fewer business days than asked: the calendar is incomplete, and a due
// date counted past its end would not be a business day of it.
TEST_P(SumarDiasHabilesTest, RefusesACalendarWithTooFewBusinessDaysInTheWindow) {
  // Company 5 has rows up to 31 March, so after the 25th only 26, 27, 28 and 29 count: 4 of 5.
  // After 1 May company 1 has 2 and 3 May, although its type 2 has a business day on every date of
  // the window.
  const struct {
    const char* name;
    int company;
    TDateTime base;
    const char* message;
  } cases[] = {
      {"the calendar ends in the window", 5, at(2024, 3, 25, 9),
       "El calendario de días hábiles de la empresa 5 tiene 4 de los 5 días hábiles que siguen "
       "al 25/03/2024 (hasta el 14/04/2024): complete el calendario."},
      {"only the lower type is walked, whatever the other types hold", 1, at(2024, 5, 1),
       "El calendario de días hábiles de la empresa 1 tiene 2 de los 5 días hábiles que siguen "
       "al 01/05/2024 (hasta el 21/05/2024): complete el calendario."},
      {"a window without business days", 1, at(2024, 5, 31),
       "El calendario de días hábiles de la empresa 1 tiene 0 de los 5 días hábiles que siguen "
       "al 31/05/2024 (hasta el 20/06/2024): complete el calendario."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::Application().SetTag(c.company);
    try {
      sumar(5, c.base);
      // Reached only if a date came back; without it a missing error would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    expectLeftEmpty();
  }
}

TEST_P(SumarDiasHabilesTest, SendsTheCalendarStatementWithTheWindowOfTheBasesDay) {
  SClientDataSet& q = qryGeneral();
  QStringList lines;
  std::vector<std::pair<QString, Variant>> params;
  // Starts true, so the check below also fails if the query is never opened.
  bool filteredAtOpen = true;
  // The statement is captured while the query is open, because the sum has emptied it by the time
  // it returns.
  q.AfterOpen = [&](db::TDataSet&) {
    lines = q.SQL();
    for (const db::TParam& p : q.Params())
      params.emplace_back(p.Name(), p.Value());
    filteredAtOpen = q.Filtered() || !q.Filter().isEmpty();
  };
  const TDateTime base = at(2024, 4, 8, 10, 30); // a Monday
  const TDateTime due = sumar(5, base);
  // The hook refers to locals of this test, so it is taken off the query as soon as it has served.
  q.AfterOpen = nullptr;

  // 9 to 12 April are four business days, the weekend is skipped, and Monday the 15th is the
  // fifth.
  EXPECT_EQ(due, at(2024, 4, 15));
  // The padding at the end of each line is part of the comparison.
  const QStringList statement = {
      QStringLiteral(" SELECT                                       "),
      QStringLiteral("   COD_TIPC, FEC_CALE, TIP_DIAS, IND_LABO     "),
      QStringLiteral(" FROM GN_CALEN A                              "),
      QStringLiteral(" INNER JOIN NM_PARES B                        "),
      QStringLiteral("   ON  A.COD_EMPR = B.COD_EMPR                "),
      QStringLiteral("   AND A.COD_TIPC = B.COD_PARE                "),
      QStringLiteral(" WHERE A.COD_EMPR = :CODEMPR                  "),
      QStringLiteral("   AND A.INI_TIPC = :INITIPC                  "),
      QStringLiteral("   AND B.DIA_TOMA = :DIATOMA                  "),
      QStringLiteral("   AND FEC_CALE BETWEEN :FECINIC AND :FECFINA "),
      QStringLiteral(" ORDER BY A.COD_TIPC, A.FEC_CALE              "),
  };
  EXPECT_EQ(lines, statement);
  EXPECT_FALSE(filteredAtOpen);
  // Stops the test on another count, since the loop below indexes expected by the size of params.
  ASSERT_EQ(params.size(), 5u);
  // For five days the window covers twenty: from the day after the base, 9 April, to 28 April.
  // Both are plain dates, without the base's 10:30.
  const std::pair<const char*, Variant> expected[] = {
      {"CODEMPR", Variant::int32(1)},
      {"INITIPC", Variant("BI")},
      {"DIATOMA", Variant("C")},
      {"FECINIC", Variant::date(at(2024, 4, 9))},
      {"FECFINA", Variant::date(at(2024, 4, 28))},
  };
  for (size_t i = 0; i < params.size(); ++i) {
    EXPECT_EQ(params[i].first, QLatin1String(expected[i].first));
    // The kind is checked apart from the value, so a number or date sent as another type fails.
    EXPECT_EQ(params[i].second.kind(), expected[i].second.kind()) << expected[i].first;
    EXPECT_TRUE(params[i].second == expected[i].second) << expected[i].first;
  }
}

TEST_P(SumarDiasHabilesTest, LeavesTheFreeQueryClosedAndEmptyAfterASuccess) {
  SClientDataSet& q = qryGeneral();
  q.SetSQL({QStringLiteral("SELECT 2 AS COD_TIPC")}); // left open and filtered by an earlier use
  // This filter hides the only row, of type 2; neither it nor the old SQL may affect the sum that
  // follows.
  q.SetFilter(QStringLiteral("COD_TIPC = 1"));
  q.SetFiltered(true);
  q.Open();
  EXPECT_EQ(sumar(5, at(2024, 3, 1)), at(2024, 3, 8));
  expectLeftEmpty();
}

TEST_P(SumarDiasHabilesTest, LeavesTheFreeQueryClosedAndEmptyAfterAFailure) {
  // The statement joins this table, so the server fails to run it and the cleanup is tried on the
  // error path.
  db.exec(QStringLiteral("DROP TABLE NM_PARES"));
  EXPECT_THROW(sumar(5, at(2024, 3, 1)), rtl::Exception);
  expectLeftEmpty();
}

// Runs each test of the fixture once per engine; the plain tests below need no database and run
// once.
INSTANTIATE_TEST_SUITE_P(Engines, SumarDiasHabilesTest, bothEngines(), engineName);

// The statement's inner join never yields a null type, so the walk is tried on calendars
// held in memory, a day after another from 1 March 2024.
class Calendar {
public:
  Calendar() {
    rows.AddField({QStringLiteral("COD_TIPC"), db::FieldType::SmallInt, 0, false, {}});
    rows.AddField({QStringLiteral("FEC_CALE"), db::FieldType::DateTime, 0, false, {}});
    rows.AddField({QStringLiteral("TIP_DIAS"), db::FieldType::String, 1, true, {}});
    rows.CreateDataSet();
  }
  // Appends one row and moves on a day, so the Nth call holds 1 March plus N - 1. It returns the
  // calendar so that calls can be chained in date order.
  Calendar& day(Variant type, const char* kind) {
    rows.Append();
    rows.FieldByName(QStringLiteral("COD_TIPC")).SetValue(std::move(type));
    rows.FieldByName(QStringLiteral("FEC_CALE")).SetValue(Variant::date(next_));
    rows.FieldByName(QStringLiteral("TIP_DIAS")).SetValue(Variant(kind));
    rows.Post();
    next_ += 1;
    return *this;
  }
  db::TClientDataSet rows{QStringLiteral("Calendario")};

private:
  TDateTime next_ = at(2024, 3, 1);
};

// The business days are 1, 3 and 4 March, of a null type, type 1 and type 2. The third is found
// only because every type is walked; type 1 alone has just one.
TEST(RecorrerCalendario, ANullFirstTypeSetsNoFilterAndWalksEveryType) {
  Calendar c;
  c.day(Variant::null(), "H").day(Variant::int16(1), "D").day(Variant::int16(1), "H");
  c.day(Variant::int16(2), "H").day(Variant::int16(2), "H");
  const DiaHabil found = RecorrerCalendario(c.rows, 3);
  EXPECT_EQ(found.dia, at(2024, 3, 4));
  EXPECT_EQ(found.hallados, 3);
  EXPECT_FALSE(c.rows.Filtered());
  EXPECT_TRUE(c.rows.Filter().isEmpty());
}

// Type 1 holds 1, 3 and 5 March, of which only the 3rd is a business day. Unfiltered, the 2nd and
// 4th would make three.
TEST(RecorrerCalendario, TheFirstRowsTypeNarrowsTheWalk) {
  Calendar c;
  c.day(Variant::int16(1), "D").day(Variant::int16(2), "H").day(Variant::int16(1), "H");
  c.day(Variant::int16(2), "H").day(Variant::int16(1), "D");
  const DiaHabil tooFew = RecorrerCalendario(c.rows, 5);
  EXPECT_TRUE(tooFew.conFilas);
  EXPECT_EQ(tooFew.hallados, 1);
  EXPECT_EQ(tooFew.dia, std::nullopt);
  // The walk leaves its filter on the rows, so clearing it falls to the caller.
  EXPECT_EQ(c.rows.Filter(), QStringLiteral("COD_TIPC = 1"));
  EXPECT_TRUE(c.rows.Filtered());
  // A second walk starts again from the first row and passes over 2 March, a business day of type
  // 2.
  EXPECT_EQ(RecorrerCalendario(c.rows, 1).dia, at(2024, 3, 3));
}

// With no first row there is no type to filter by. conFilas is false here but true in the short
// calendar above, which tells no calendar from an incomplete one.
TEST(RecorrerCalendario, AnEmptyCalendarWalksNothing) {
  Calendar c;
  const DiaHabil none = RecorrerCalendario(c.rows, 5);
  EXPECT_FALSE(none.conFilas);
  EXPECT_EQ(none.dia, std::nullopt);
  EXPECT_FALSE(c.rows.Filtered());
}

} // namespace
