/*
 * Checks the made-up payroll data that a seed and a movement count produce: the holiday rules
 * beneath it, its repeatability, its consistency, and the spread of cases it has to contain. Most
 * tests fill a database through insertDemoData and then query it with SQL, expecting zero rows for
 * a broken rule and at least one for a required case. The DemoDataTest cases share one database
 * filled once for the suite, so they must only read from it, while the other database tests build
 * their own. Queries using strftime, sqlite_master or substr on dates rely on SQLite; the tests
 * that name an engine also run on Postgres. The last test feeds hand-written movements to
 * printPendingSummary and compares the whole printed text.
 */
#include <QCryptographicHash>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

#include "host/tarvel/demo/ColombianHolidays.h"
#include "host/tarvel/demo/DemoData.h"
#include "tests/support/Engines.h"
#include "tests/support/TestDatabase.h"

namespace {

// Every value of the random tables, in a fixed order, as one digest.
QByteArray checksum(appserver::Database& db) {
  // Both queries sort their rows, since SQL promises no order without ORDER BY and the digest
  // depends on it. SELECT * puts the column order into the digest as well, so two databases agree
  // only if their tables list the columns alike.
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const char* sql : {"SELECT * FROM NM_NCMOV ORDER BY ID_MOVI",
                          "SELECT * FROM NM_ACUMU ORDER BY COD_EMPR, COD_EMPL, COD_CONC, "
                          "FEC_ACUM, TIP_NOMI"}) {
    appserver::ScopedStatement rows = db.prepare(QString::fromLatin1(sql));
    // Each value is hashed as text followed by a bar. Without the bar, the neighbours 1 and 23
    // would feed the hash the same bytes as 12 and 3.
    while (rows->next())
      for (int i = 0; i < rows->columnCount(); ++i)
        hash.addData((rows->value(i).toString() + u'|').toUtf8());
  }
  return hash.result().toHex();
}

// The holidays as the year's official calendar lists them.
const QList<QDate> kHolidays2024 = {
    {2024, 1, 1},  {2024, 1, 8},   {2024, 3, 25}, {2024, 3, 28},  {2024, 3, 29}, {2024, 5, 1},
    {2024, 5, 13}, {2024, 6, 3},   {2024, 6, 10}, {2024, 7, 1},   {2024, 7, 20}, {2024, 8, 7},
    {2024, 8, 19}, {2024, 10, 14}, {2024, 11, 4}, {2024, 11, 11}, {2024, 12, 8}, {2024, 12, 25}};
// San Pedro moves onto the Sacred Heart's Monday.
const QList<QDate> kHolidays2025 = {
    {2025, 1, 1},   {2025, 1, 6},  {2025, 3, 24},  {2025, 4, 17}, {2025, 4, 18}, {2025, 5, 1},
    {2025, 6, 2},   {2025, 6, 23}, {2025, 6, 30},  {2025, 7, 20}, {2025, 8, 7},  {2025, 8, 18},
    {2025, 10, 13}, {2025, 11, 3}, {2025, 11, 17}, {2025, 12, 8}, {2025, 12, 25}};

TEST(ColombianHolidays, FollowTheOfficialCalendars) {
  // List equality covers order and length, so the function must return the dates ascending and
  // give a date shared by two holidays once. That is why 2024 has 18 entries and 2025 only 17: 30
  // June 2025 stands for two holidays.
  EXPECT_EQ(tarvel::colombianHolidays(2024), kHolidays2024);
  EXPECT_EQ(tarvel::colombianHolidays(2025), kHolidays2025);
  // Easter is checked by itself too, for years whose full holiday list is not written out here.
  // The expected date supplies its own year as the argument.
  for (QDate easter :
       {QDate(2023, 4, 9), QDate(2024, 3, 31), QDate(2026, 4, 5), QDate(2027, 3, 28)})
    EXPECT_EQ(tarvel::easterSunday(easter.year()), easter);
}

TEST(DemoDataSeed, SameSeedGivesTheSameRowsAnotherSeedOthers) {
  // Each run gets a fresh database, so equal digests come from the seed and not from rows left by
  // an earlier run. The count stays at 400 in all three, which leaves the seed as the only
  // difference for the last check.
  TestDatabase first, again, other;
  tarvel::insertDemoData(first.db(), 400, 7);
  tarvel::insertDemoData(again.db(), 400, 7);
  tarvel::insertDemoData(other.db(), 400, 8);
  EXPECT_EQ(checksum(first.db()), checksum(again.db()));
  EXPECT_NE(checksum(first.db()), checksum(other.db()));
}

// Widths, types and the key conflicts of the accumulations behave alike on both engines.
TEST(DemoDataEngines, PostgresHoldsTheSameRowsAsSqlite) {
  // The digest is taken over the text of each value as read back, so a number or date that one
  // engine returns in another form fails here even when the stored value is equivalent.
  TestDatabase sqlite(Engine::Sqlite), postgres(Engine::Postgres);
  tarvel::insertDemoData(sqlite.db(), 600, 3);
  tarvel::insertDemoData(postgres.db(), 600, 3);
  EXPECT_EQ(checksum(sqlite.db()), checksum(postgres.db()));
}

// Googletest creates a new fixture object for each test, so the filled database has to be static
// to outlive them. A test that wrote to it would change what the later ones see, and their order
// is not something to rely on.
class DemoDataTest : public ::testing::Test {
protected:
  // Runs once before the suite's first test. The 2000 movements are assumed by the limits further
  // down, such as more than 1900 with a company and at most 2000 / 40 long descriptions; change
  // them together.
  static void SetUpTestSuite() {
    demo_ = new TestDatabase();
    tarvel::insertDemoData(demo_->db(), 2000, 1);
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  // Returns the single value of a query as a 64-bit integer. It serves for reading a stored code
  // as well as for counting, as the withholding test does.
  static long long count(const QString& sql, std::initializer_list<rtl::Variant> values = {}) {
    return demo_->scalar(sql, values).toInt64();
  }

  static TestDatabase* demo_;
};

TestDatabase* DemoDataTest::demo_ = nullptr;

TEST_F(DemoDataTest, CalendarsHoldEveryDayOfTheFiveYears) {
  // Five years with one leap day make 5 * 365 + 1 = 1826 days. A calendar with a day too few or
  // too many drops out of the inner query, so the outer count falls below 7.
  EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT COD_EMPR, INI_TIPC, COD_TIPC FROM GN_CALEN "
                  "GROUP BY COD_EMPR, INI_TIPC, COD_TIPC HAVING COUNT(*) = 1826) AS FULL_YEARS"),
            7);
}

TEST_F(DemoDataTest, NoWeekendOrHolidayIsABusinessDay) {
  // In SQLite, strftime with %w gives 0 for Sunday and 6 for Saturday, as text, hence the quoted
  // values.
  EXPECT_EQ(count("SELECT COUNT(*) FROM GN_CALEN WHERE INI_TIPC = 'BI' AND TIP_DIAS = 'H' "
                  "AND strftime('%w', FEC_CALE) IN ('0', '6')"),
            0);
  for (const QDate& day : kHolidays2024 + kHolidays2025) {
    SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
    const rtl::Variant date = dt(day.year(), day.month(), day.day());
    // The date must first be present in all six BI calendars, two for each of three companies.
    // Otherwise the zero below would also come out for a holiday that was missing from the table.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM GN_CALEN WHERE INI_TIPC = 'BI' AND FEC_CALE = :F", {date}), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GN_CALEN WHERE INI_TIPC = 'BI' AND FEC_CALE = :F "
                    "AND TIP_DIAS = 'H'",
                    {date}),
              0);
  }
}

// 2024 has 262 weekdays, 16 of them holidays; the second calendar also rests in Holy Week
// (two weekdays beyond its holidays) and on the two year-end eves.
TEST_F(DemoDataTest, EveryOtherWeekdayIsABusinessDay) {
  for (int company = 1; company <= 3; ++company) {
    // The range is half open, from 1 January 2024 up to but excluding 1 January 2025, so the last
    // day of the year counts whatever its time of day.
    const auto businessDays = [&](int type) {
      return count("SELECT COUNT(*) FROM GN_CALEN WHERE COD_EMPR = :E AND INI_TIPC = 'BI' "
                   "AND COD_TIPC = :T AND TIP_DIAS = 'H' AND FEC_CALE >= :D AND FEC_CALE < :H",
                   {rtl::Variant::int16(company), rtl::Variant::int16(type), dt(2024, 1, 1),
                    dt(2025, 1, 1)});
    };
    // 2024 has 18 holidays, but 20 July is a Saturday and 8 December a Sunday, so only 16 take
    // away a weekday: 262 - 16 = 246.
    EXPECT_EQ(businessDays(1), 246) << "company " << company;
    // Of Holy Week 2024, Monday 25, Thursday 28 and Friday 29 March are holidays already counted,
    // which leaves Tuesday and Wednesday as the first 2. The eves are the other 2, giving 242.
    EXPECT_EQ(businessDays(2), 246 - 2 - 2) << "company " << company;
  }
}

TEST_F(DemoDataTest, EveryMovementsCompanyHasItsSetUp) {
  struct Case {
    const char* name;
    const char* missing;
  };
  // Each text is a subquery tied to the outer movement M, and a movement for which it finds
  // nothing is an error. The calendar case wants a day later than the movement and at most 20 days
  // after it, so the calendars have to run on past the latest movement: one of 31 January needs a
  // day up to 20 February.
  const Case cases[] = {
      {"company", "SELECT 1 FROM GN_EMPRE E WHERE E.COD_EMPR = M.COD_EMPR"},
      {"parameters", "SELECT 1 FROM NM_PARCO P WHERE P.cod_empr = M.COD_EMPR"},
      {"default withholding", "SELECT 1 FROM NM_PADEF D WHERE D.COD_EMPR = M.COD_EMPR"},
      {"due-date calendar",
       "SELECT 1 FROM GN_CALEN A INNER JOIN NM_PARES B ON A.COD_EMPR = B.COD_EMPR "
       "AND A.COD_TIPC = B.COD_PARE WHERE A.COD_EMPR = M.COD_EMPR AND A.INI_TIPC = 'BI' "
       "AND B.DIA_TOMA = 'C' AND A.FEC_CALE > M.FEC_PROC "
       "AND A.FEC_CALE <= datetime(M.FEC_PROC, '+20 days')"},
  };
  // The checks below expect zero, which an empty table would also give. This stops the test unless
  // nearly all the 2000 movements belong to a company.
  ASSERT_GT(count("SELECT COUNT(*) FROM NM_NCMOV WHERE COD_EMPR > 0"), 1900);
  for (const Case& c : cases)
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV M WHERE M.COD_EMPR > 0 "
                                   "AND NOT EXISTS (%1)")
                        .arg(QLatin1String(c.missing))),
              0)
        << c.name;
}

TEST_F(DemoDataTest, WithholdingConceptsAreFiveConceptsOfEveryCompany) {
  for (int company = 1; company <= 3; ++company) {
    const rtl::Variant code = rtl::Variant::int16(company);
    // The set drops repeats, so a size of 5 proves that the four codes of NM_PARCO and the one of
    // NM_PADEF all differ within the company.
    std::set<long long> concepts;
    for (const char* column : {"cod_rete", "cod_rtpl", "cod_rtfi", "COD_REMI"})
      concepts.insert(count(
          QStringLiteral("SELECT %1 FROM NM_PARCO WHERE cod_empr = :E").arg(QLatin1String(column)),
          {code}));
    concepts.insert(count("SELECT COD_RTBO FROM NM_PADEF WHERE COD_EMPR = :E", {code}));
    EXPECT_EQ(concepts.size(), 5u) << "company " << company;
    // Exactly one row is wanted: 0 would leave the concept without a name and 2 would make a join
    // on it repeat the movement.
    for (long long conceptCode : concepts)
      EXPECT_EQ(count("SELECT COUNT(*) FROM NM_CONCE WHERE COD_EMPR = :E AND COD_CONC = :C",
                      {code, rtl::Variant::int16(conceptCode)}),
                1)
          << "company " << company << ", concept " << conceptCode;
  }
}

TEST_F(DemoDataTest, MovementsHoldEveryCaseTheInterfaceMeets) {
  // These fragments are spliced into conditions on a movement M. This one holds when its concept
  // is one of the five withholding codes of its own company, so the same code in another company
  // does not count.
  const QString withholding =
      QStringLiteral("M.COD_CONC IN (SELECT cod_rete FROM NM_PARCO P WHERE P.cod_empr = M.COD_EMPR "
                     "UNION ALL SELECT cod_rtpl FROM NM_PARCO P WHERE P.cod_empr = M.COD_EMPR "
                     "UNION ALL SELECT cod_rtfi FROM NM_PARCO P WHERE P.cod_empr = M.COD_EMPR "
                     "UNION ALL SELECT COD_REMI FROM NM_PARCO P WHERE P.cod_empr = M.COD_EMPR "
                     "UNION ALL SELECT COD_RTBO FROM NM_PADEF D WHERE D.COD_EMPR = M.COD_EMPR)");
  // Counts the accumulations of the same company, person, concept and month. The first 7
  // characters of a date are its year and month, so 2024-03-15 and 2024-03-31 match. A movement
  // with a null COD_TERC equals nothing and counts 0. The %1 takes a further condition and must be
  // filled even when there is none, or it would stay in the SQL.
  const QString accumulations =
      QStringLiteral("(SELECT COUNT(*) FROM NM_ACUMU A WHERE A.COD_EMPR = M.COD_EMPR "
                     "AND A.COD_EMPL = M.COD_TERC AND A.COD_CONC = M.COD_CONC "
                     "AND substr(A.FEC_ACUM, 1, 7) = substr(M.FEC_PROC, 1, 7)%1)");
  // All eight columns have to agree for the account to count as set up. The %1 sits inside the
  // parentheses, so an added condition applies to the matching account row and not to the
  // movement.
  const QString account = QStringLiteral(
      "EXISTS (SELECT 1 FROM NM_NCMCO C WHERE C.COD_EMPR = M.COD_EMPR AND C.COD_CONT = "
      "M.COD_CONT AND C.COD_CUEN = M.COD_CUEN AND C.SUB_CUE1 = M.SUB_CUE1 AND C.SUB_CUE2 = "
      "M.SUB_CUE2 AND C.SUB_CUE3 = M.SUB_CUE3 AND C.SUB_CUE4 = M.SUB_CUE4 AND C.SUB_CUE5 = "
      "M.SUB_CUE5%1)");
  const QString all = accumulations.arg(QString());
  const QString ofKindD = accumulations.arg(QStringLiteral(" AND A.TIP_NOMI = 'D'"));
  struct Case {
    const char* name;
    QString where;
  };
  // The cases may overlap, and one movement can satisfy several. Two limits sit right at an edge:
  // 2147483648 is one more than the largest signed 32-bit integer, and character 12 is where the
  // time starts in a text such as 2024-01-15 10:30:00. NOT IN is not true for a null, so a null
  // kind or nature does not meet those cases.
  const Case cases[] = {
      {"no company", QStringLiteral("M.COD_EMPR = 0")},
      {"already generated", QStringLiteral("M.EST_MOVI = 'G'")},
      {"payroll concept", QStringLiteral("M.TIP_CONT = 'N'")},
      {"social security", QStringLiteral("M.TIP_CONT = 'S'")},
      {"provision", QStringLiteral("M.TIP_CONT = 'P'")},
      {"contribution", QStringLiteral("M.TIP_CONT = 'A'")},
      {"other kind", QStringLiteral("M.TIP_CONT NOT IN ('N', 'S', 'P', 'A')")},
      {"neither debit nor credit", QStringLiteral("M.NAT_TRAN NOT IN ('D', 'C')")},
      {"four-letter document", QStringLiteral("length(M.SUB_CUE1) = 4")},
      {"document in the second sub-account",
       QStringLiteral("M.SUB_CUE1 = '.' AND M.SUB_CUE2 NOT IN ('.', '')")},
      {"empty first sub-account", QStringLiteral("M.SUB_CUE1 = '' AND M.SUB_CUE2 <> '.'")},
      {"no third party", QStringLiteral("M.COD_TERC IS NULL")},
      {"time of day", QStringLiteral("substr(M.FEC_PROC, 12) <> '00:00:00'")},
      {"cents", QStringLiteral("M.VAL_TRAN <> CAST(M.VAL_TRAN AS INTEGER)")},
      {"beyond 32 bits", QStringLiteral("M.VAL_TRAN >= 2147483648")},
      {"long description", QStringLiteral("length(M.OBS_ERVA) > 64")},
      {"accented description", QStringLiteral("M.OBS_ERVA LIKE '%ó%'")},
      {"unnamed concept", QStringLiteral("M.TIP_CONT = 'N' AND NOT EXISTS (SELECT 1 FROM "
                                         "NM_CONCE C WHERE C.COD_EMPR = M.COD_EMPR AND "
                                         "C.COD_CONC = M.COD_CONC)")},
      {"unnamed entity", QStringLiteral("M.TIP_CONT IN ('P', 'A') AND NOT EXISTS (SELECT 1 "
                                        "FROM NM_BEPRO B WHERE B.COD_EMPR = M.COD_EMPR AND "
                                        "B.IND_PROV = M.TIP_CONT AND B.COD_PROV = M.COD_CONC)")},
      {"account set up", QStringLiteral("M.TIP_CONT = 'S' AND ") + account.arg(QString())},
      {"account not set up", QStringLiteral("NOT ") + account.arg(QString())},
      {"withholding with base mark",
       withholding + QStringLiteral(" AND ") + account.arg(QStringLiteral(" AND MAN_BASE = 'S'"))},
      {"withholding without base mark",
       withholding + QStringLiteral(" AND ") + account.arg(QStringLiteral(" AND MAN_BASE = 'N'"))},
      {"withholding of base 0", withholding + QStringLiteral(" AND M.VAL_BASE = 0")},
      {"withholding with a base", withholding + QStringLiteral(" AND M.VAL_BASE > 0")},
      {"no accumulation", withholding + QStringLiteral(" AND ") + all + QStringLiteral(" = 0")},
      {"one accumulation", withholding + QStringLiteral(" AND ") + all + QStringLiteral(" = 1")},
      {"several accumulations",
       withholding + QStringLiteral(" AND ") + all + QStringLiteral(" >= 2")},
      {"several, none of kind D", withholding + QStringLiteral(" AND ") + all +
                                      QStringLiteral(" >= 2 AND ") + ofKindD +
                                      QStringLiteral(" = 0")},
      {"kind D equal to the amount",
       withholding + QStringLiteral(" AND ") +
           accumulations.arg(QStringLiteral(" AND A.TIP_NOMI = 'D' AND A.VAL_ACUM = M.VAL_TRAN")) +
           QStringLiteral(" > 0")},
      {"kind D other than the amount",
       withholding + QStringLiteral(" AND ") +
           accumulations.arg(QStringLiteral(" AND A.TIP_NOMI = 'D' AND A.VAL_ACUM <> M.VAL_TRAN")) +
           QStringLiteral(" > 0")},
  };
  // One matching movement is enough. The result depends on the fixture's seed and count, so a
  // change to the generator can lose a rare case and show up here under its name.
  for (const Case& c : cases)
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV M WHERE ") + c.where), 0)
        << c.name;
}

// The codes fit the file's columns as a real catalogue's do; a description runs past its column
// (64 characters, the period's 8 included) only now and then, so an export's cut-value message
// names a few lines.
TEST_F(DemoDataTest, CodesFitTheirColumnsAndFewDescriptionsRunPastTheirs) {
  // 10000000000000000 is the smallest number of 17 digits, so this is the numeric counterpart of
  // the 16-character limit on the two text columns.
  for (const char* where :
       {"length(CCO_RELA) > 16", "length(COD_CUEN) > 16", "COD_TERC >= 10000000000000000"})
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE %1").arg(QLatin1String(where))),
        0)
        << where;
  // The period takes 8 of the 64 characters, which leaves 56 for the text itself. Blanks at either
  // end are trimmed first and do not count.
  const long long longOnes =
      count(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE length(trim(OBS_ERVA)) > 56"));
  EXPECT_GT(longOnes, 0);
  // At most 50 of the 2000 movements, or one in 40.
  EXPECT_LE(longOnes, 2000 / 40);
}

// A month of a company balances as a payroll month does: every entry's debit and credit of the
// same amount, in every company, month and state; lines without a nature are rare. An odd
// count leaves one line without a partner, which then has no nature either.
TEST(DemoDataBalance, EveryCompanyAndMonthBalancesAndLinesWithoutANatureAreRare) {
  // One even and one odd count, so that both the fully paired data and the line left without a
  // partner are exercised.
  for (const int movements : {2000, 2001}) {
    SCOPED_TRACE(movements);
    TestDatabase t;
    tarvel::insertDemoData(t.db(), movements, 5);
    // Amounts are rounded to whole cents before they are added. Sums of whole numbers this size
    // are exact in a double, so debits and credits can be compared for equality; adding 0.1 and
    // 0.2 directly would not give exactly 0.3.
    appserver::ScopedStatement months = t.db().prepare(
        QStringLiteral("SELECT COD_EMPR, substr(FEC_PROC, 1, 7), EST_MOVI, "
                       "SUM(CASE WHEN NAT_TRAN = 'D' THEN ROUND(VAL_TRAN * 100) ELSE 0 END), "
                       "SUM(CASE WHEN NAT_TRAN = 'C' THEN ROUND(VAL_TRAN * 100) ELSE 0 END) "
                       "FROM NM_NCMOV GROUP BY 1, 2, 3"));
    int groups = 0;
    while (months->next()) {
      ++groups;
      EXPECT_EQ(months->value(3).toDouble(), months->value(4).toDouble())
          << months->value(0).toString().toStdString() << ' '
          << months->value(1).toString().toStdString();
    }
    months->reset();
    // With no rows the loop would pass without comparing anything, so a fair number of company,
    // month and state groups is required.
    EXPECT_GT(groups, 10);
    const long long odd =
        t.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE NAT_TRAN NOT IN ('D', 'C')"))
            .toInt64();
    EXPECT_GT(odd, 0);
    // Integer division gives 40 for both 2000 and 2001, so at most 39 such lines are accepted.
    EXPECT_LT(odd, movements / 50);
  }
}

// The embedded engine keeps longer text; the server's char(n) and varchar(n) would refuse it.
TEST_F(DemoDataTest, EveryTextFitsItsColumn) {
  // The pattern is not anchored, so it finds the size in VARCHAR(40) as well as in CHAR(40). A
  // type without a size, such as INTEGER, does not match and its column is skipped.
  const QRegularExpression sized(QStringLiteral("CHAR\\((\\d+)\\)"));
  appserver::Database& db = demo_->db();
  QStringList tables;
  appserver::ScopedStatement names =
      db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
  while (names->next())
    tables << names->value(0).toString();
  // A table added to the schema has to be counted here. The exact number also keeps the loop below
  // from passing over an empty list.
  ASSERT_EQ(tables.size(), 11); // the suite's ten and the host's TV_PLANO
  for (const QString& table : tables) {
    std::vector<std::pair<QString, int>> columns;
    appserver::ScopedStatement info =
        db.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(:T)"));
    info->bind(0, table);
    while (info->next())
      if (const auto m = sized.match(info->value(1).toString()); m.hasMatch())
        columns.emplace_back(info->value(0).toString(), m.captured(1).toInt());
    // The widths are gathered first and the tables measured afterwards. MAX over an empty table is
    // null, which COALESCE turns into 0 so that the table passes. In SQLite, length counts the
    // characters of a text and not its bytes, the same measure as the server's char(n).
    for (const auto& [column, size] : columns)
      EXPECT_LE(
          count(QStringLiteral("SELECT COALESCE(MAX(length(%1)), 0) FROM %2").arg(column, table)),
          size)
          << table.toStdString() << "." << column.toStdString();
  }
}

class PendingSummaryTest : public ::testing::TestWithParam<Engine> {};

TEST_P(PendingSummaryTest, CountsAndAddsPendingLinesPerCompanyAndMonth) {
  TestDatabase t(GetParam());
  const QString insert =
      QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, NAT_TRAN, VAL_TRAN, EST_MOVI) "
                     "VALUES (:E, :F, :N, :V, :S)");
  // Sets only the columns named in the insert and leaves the rest to the table.
  const auto line = [&](int company, rtl::Variant date, const char* nature, double amount,
                        const char* state) {
    t.exec(insert, {rtl::Variant::int16(company), date, nature, rtl::Variant::real(amount), state});
  };
  // The time of day here and the month's last day in the next line must both fall into 2024-01,
  // giving one group of two movements.
  line(1, dt(2024, 1, 15, 10, 30), "D", 100.25, "P");
  line(1, dt(2024, 1, 31), "C", 100.25, "P");
  line(1, dt(2024, 2, 15), "D", 50, "P");
  line(2, dt(2024, 1, 15), "N", 7, "P");   // counted, in neither column
  line(1, dt(2024, 1, 20), "D", 999, "G"); // already generated
  line(0, dt(2024, 1, 20), "D", 999, "P"); // no company
  // Four of the six lines are pending with a company, so the total is 4, with debits of 100.25 +
  // 50.00 = 150.25. The amount 999 marks the two excluded lines: if either slipped in, the totals
  // would show it. The text is compared whole, so column widths and row order are part of what is
  // checked.
  std::ostringstream out;
  tarvel::printPendingSummary(t.db(), out);
  // Each line as company, month, count, then the debits, credits and movements without nature.
  EXPECT_EQ(out.str(),
            "Movimientos pendientes por empresa y mes\n"
            "Empresa  Mes      Movimientos"
            "             Débitos            Créditos  Sin naturaleza\n"
            "1        2024-01            2"
            "              100.25              100.25               0\n"
            "1        2024-02            1"
            "               50.00                0.00               0\n"
            "2        2024-01            1"
            "                0.00                0.00               1\n"
            "Total                       4"
            "              150.25              100.25               1\n"
            "Los movimientos sin naturaleza (ni débito ni crédito) llegan al plano sin valor en "
            "ninguna columna.\n");
}

// A TEST_P runs only for the values given here, so this line is what makes the summary test run,
// once for each engine.
INSTANTIATE_TEST_SUITE_P(Engines, PendingSummaryTest, bothEngines(), engineName);

} // namespace
