// The server's history of marking runs, on both engines: the runs as the movements record them,
// an undo that returns exactly one run to pending in one transaction, and its refusals when the
// run changed under it; the stamp's text round trip; the table of the runs' files.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "host/appserver/MarkingRuns.h"
#include "platform/rtl/Exception.h"
#include "tests/support/Engines.h"

using appserver::MarkingRun;
using rtl::Variant;

namespace {

// A date-time here is a count of days with the time of day as its fraction, so date and time are
// simply added: 06:00 adds 0.25.
rtl::TDateTime at(int y, int m, int d, int h, int n, int s, int ms = 0) {
  return rtl::encodeDate(y, m, d) + rtl::encodeTime(h, n, s, ms);
}

// Two runs of company 1 a day apart, with milliseconds as the module's clock gives them, and
// movements that share a part of their marks without belonging to them.
const rtl::TDateTime kFirst = at(2024, 4, 2, 8, 30, 5, 412);
// Later than kFirst, so a list sorted newest first begins with this run.
const rtl::TDateTime kSecond = at(2024, 5, 3, 9, 0, 0, 7);

// The data and connections of one test. The rows get their keys in the order of insertion, and the
// tests rely on it: movements 1 to 3 are PRUEBAS's run at kFirst, found at indexes 0 to 2 of
// states() and changed elsewhere as ID_MOVI 3. A row added before them would shift all of that.
class Scene {
public:
  // PRUEBAS's run at kFirst has debits of 1234.56 + 0.05 = 1234.61 and a credit of 1000.00, which
  // the tests expect as 123461 and 100000 cents. Three other rows carry the same stamp but differ
  // in company, user or change code, so a query that drops one of those conditions gives other
  // counts and totals.
  explicit Scene(Engine engine) : db(engine) {
    db.addCompany(1);
    db.addCompany(2);
    movement(1, dt(2024, 3, 5), "D", 1234.56, "G", kFirst, "PRUEBAS");
    movement(1, dt(2024, 3, 20), "C", 1000.00, "G", kFirst, "PRUEBAS");
    movement(1, dt(2024, 3, 31, 18), "D", 0.05, "G", kFirst, "PRUEBAS");
    movement(1, dt(2024, 4, 10), "C", 7.25, "G", kSecond, "PRUEBAS");
    movement(1, dt(2024, 4, 11), "D", 7.25, "G", kSecond, "PRUEBAS");
    movement(2, dt(2024, 3, 6), "D", 50, "G", kFirst, "PRUEBAS");      // another company
    movement(1, dt(2024, 3, 7), "D", 60, "G", kFirst, "OTRO");         // another user
    movement(1, dt(2024, 3, 8), "D", 70, "G", kFirst, "PRUEBAS", "A"); // another change code
    movement(1, dt(2024, 4, 12), "D", 80, "P", std::nullopt, "ANTES"); // pending
    server = appserver::Database::open(db.connectionValues()); // the server's own connection
  }

  // Without a stamp, ACT_HORA is stored as null, as for a movement never marked. The default code
  // "M" is the one the listed runs carry: the row with "A" has the stamp and user of PRUEBAS's
  // run, yet that run counts 3 movements and not 4.
  void movement(int company, const Variant& date, const char* nature, double value,
                const char* state, std::optional<rtl::TDateTime> stamp, const char* user,
                const char* code = "M") {
    db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, NAT_TRAN, VAL_TRAN, "
                           "EST_MOVI, ACT_HORA, ACT_USUA, ACT_ESTA) "
                           "VALUES (:E, :F, :N, :V, :S, :H, :U, :C)"),
            {Variant::int16(company), date, Variant(nature), Variant::real(value), Variant(state),
             stamp ? Variant::date(*stamp) : Variant::null(), Variant(user), Variant(code)});
  }

  // Every movement's state and change columns, in key order.
  QStringList states() {
    // Read through the tests' own connection and not the server's, so a change by the server shows
    // here once it is committed.
    appserver::ScopedStatement s = db.db().prepare(QStringLiteral(
        "SELECT EST_MOVI, ACT_HORA, ACT_USUA, ACT_ESTA FROM NM_NCMOV ORDER BY ID_MOVI"));
    // A marked row reads "G 2024-04-02 08:30:05.412 PRUEBAS M"; a row with no stamp has "-" in its
    // place.
    QStringList rows;
    while (s->next())
      rows << QStringLiteral("%1 %2 %3 %4")
                  .arg(s->value(0).toString(),
                       s->value(1).isEmptyOrNull()
                           ? QStringLiteral("-")
                           : appserver::markStampText(s->value(1).toDouble()),
                       s->value(2).toString(), s->value(3).toString());
    return rows;
  }

  // Takes the run from the server as it stands now, to be handed to undo() later, perhaps after a
  // change. It expects the two runs that share kFirst, so it fits neither kSecond nor a scene
  // whose run is already undone. If PRUEBAS's run is not there, it returns an empty one.
  MarkingRun shown(rtl::TDateTime stamp) {
    const auto runs = appserver::MarkingRuns(*server).withStamp(1, stamp);
    EXPECT_EQ(runs.size(), 2u); // PRUEBAS's and OTRO's; the undo is told which
    for (const MarkingRun& r : runs)
      if (r.user == QLatin1String("PRUEBAS"))
        return r;
    return {};
  }

  // Undoes a run of company 1 in the name of DESHACE and returns how many movements went back to
  // pending. A refusal comes out as an rtl::Exception, which the tests catch to read its message.
  long long undo(const MarkingRun& run) {
    return appserver::MarkingRuns(*server).undo(1, run, QStringLiteral("DESHACE"), kUndoTime);
  }

  // Fixed and passed in, so the text of an undone row can be predicted without reading the clock.
  static constexpr rtl::TDateTime kUndoTime = 45500.25; // 2024-07-27 06:00
  TestDatabase db; // the other connection: the tests' own changes
  std::unique_ptr<appserver::Database> server;
};

// Each TEST_P below runs once for every engine; GetParam() tells the scene which one to open.
class MarkingRuns : public ::testing::TestWithParam<Engine> {};

TEST_P(MarkingRuns, ListsEachRunOfTheCompanyNewestFirstWithItsCountTotalsAndRange) {
  Scene scene(GetParam());
  const auto runs = appserver::MarkingRuns(*scene.server).list(1);
  // Asserted, as the loop below uses the size of runs to index the three expected entries.
  ASSERT_EQ(runs.size(), 3u);
  struct Expected {
    rtl::TDateTime stamp;
    const char* user;
    rtl::TDateTime first, last;
    long long movements, debit, credit;
  };
  // The two runs at kFirst tie on the stamp and come in order of user, OTRO before PRUEBAS. The
  // last date of PRUEBAS's run keeps its time of day, 18:00.
  const Expected expected[] = {
      {kSecond, "PRUEBAS", at(2024, 4, 10, 0, 0, 0), at(2024, 4, 11, 0, 0, 0), 2, 725, 725},
      {kFirst, "OTRO", at(2024, 3, 7, 0, 0, 0), at(2024, 3, 7, 0, 0, 0), 1, 6000, 0},
      {kFirst, "PRUEBAS", at(2024, 3, 5, 0, 0, 0), at(2024, 3, 31, 18, 0, 0), 3, 123461, 100000},
  };
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    // Stamps are compared as text, so to the millisecond, and not as doubles, where a trip through
    // the database could differ in the last bits.
    EXPECT_EQ(appserver::markStampText(runs[i].stamp), appserver::markStampText(expected[i].stamp));
    EXPECT_EQ(runs[i].user, QLatin1String(expected[i].user));
    EXPECT_EQ(runs[i].firstDate, expected[i].first);
    EXPECT_EQ(runs[i].lastDate, expected[i].last);
    EXPECT_EQ(runs[i].movements, expected[i].movements);
    EXPECT_EQ(runs[i].debitCents, expected[i].debit);
    EXPECT_EQ(runs[i].creditCents, expected[i].credit);
    EXPECT_EQ(runs[i].notGenerated, 0);
    EXPECT_EQ(runs[i].file.name, QString());
    EXPECT_EQ(runs[i].company, 1);
  }
  // A company with no movements gives an empty list and no error.
  EXPECT_EQ(appserver::MarkingRuns(*scene.server).list(3).size(), 0u);
}

TEST_P(MarkingRuns, UndoReturnsExactlyTheRunsMovementsToPendingAndASecondUndoRefuses) {
  Scene scene(GetParam());
  // The whole table is taken before the undo and only three rows are replaced in it, so the
  // comparison also shows that the six other movements kept their state, stamp, user and code.
  QStringList expected = scene.states();
  EXPECT_EQ(scene.undo(scene.shown(kFirst)), 3);
  // The undo writes its own time and user over those of the mark, which is why the old stamp finds
  // nothing afterwards; the change code stays "M".
  const QString undone =
      QStringLiteral("P %1 DESHACE M").arg(appserver::markStampText(Scene::kUndoTime));
  for (int i : {0, 1, 2})
    expected[i] = undone;
  EXPECT_EQ(scene.states(), expected);
  // What remains is the run at kSecond and OTRO's. The undone rows now share a stamp, a user and
  // the code "M", but being pending they make no run.
  EXPECT_EQ(appserver::MarkingRuns(*scene.server).list(1).size(), 2u);

  try {
    // Built by hand, since shown() would fail here: only OTRO's run still carries kFirst.
    scene.undo(MarkingRun{kFirst, QStringLiteral("PRUEBAS"), 0, 0, 3, 123461, 100000, 0, {}});
    FAIL() << "a second undo went through";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.message(), QStringLiteral("No se deshizo la marca 2024-04-02 08:30:05.412: ningún "
                                          "movimiento de la empresa 1 del usuario PRUEBAS la "
                                          "tiene; no se devolvió ningún movimiento a pendiente."));
  }
  EXPECT_EQ(scene.states(), expected);
}

TEST_P(MarkingRuns, AnUndoRefusesAndChangesNothingWhenTheRunChangedAfterItWasShown) {
  struct Case {
    const char* name;
    const char* change; // what the other connection did to the run's third movement
    const char* reason;
  };
  // The first change leaves stamp and user, so all 3 movements are still found and one is no
  // longer in state G. The amount goes from 0.05 to 0.06: still 3 movements, but debits of 123462
  // cents instead of 123461. A changed user or a deletion takes the movement out of the run, which
  // leaves 2.
  const Case cases[] = {
      {"set back to pending by hand", "UPDATE NM_NCMOV SET EST_MOVI = 'P' WHERE ID_MOVI = :I",
       "1 de sus 3 movimientos ya no están en estado G"},
      {"an amount changed", "UPDATE NM_NCMOV SET VAL_TRAN = 0.06 WHERE ID_MOVI = :I",
       "sus movimientos cambiaron desde la consulta (eran 3, ahora son 3, con otros importes o "
       "fechas)"},
      {"changed by another user", "UPDATE NM_NCMOV SET ACT_USUA = 'OTRO' WHERE ID_MOVI = :I",
       "sus movimientos cambiaron desde la consulta (eran 3, ahora son 2, con otros importes o "
       "fechas)"},
      {"deleted", "DELETE FROM NM_NCMOV WHERE ID_MOVI = :I",
       "sus movimientos cambiaron desde la consulta (eran 3, ahora son 2, con otros importes o "
       "fechas)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, as the change made in one would spoil the run for the next.
    Scene scene(GetParam());
    // Taken before the change: the undo has to notice that the rows no longer match what it is
    // given.
    const MarkingRun shown = scene.shown(kFirst);
    scene.db.exec(QString::fromUtf8(c.change), {Variant::int32(3)});
    // Taken after the change, so equality below means that the undo touched nothing, not even the
    // movements of the run that were still as shown.
    const QStringList before = scene.states();
    try {
      scene.undo(shown);
      // ADD_FAILURE and not FAIL, which would leave the test before the states are compared and
      // the other cases run.
      ADD_FAILURE() << "the undo went through";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.message(), QStringLiteral("No se deshizo la marca 2024-04-02 08:30:05.412: %1; "
                                            "no se devolvió ningún movimiento a pendiente.")
                                 .arg(QString::fromUtf8(c.reason)));
    }
    EXPECT_EQ(scene.states(), before);
  }
}

// Another connection changes an amount of the run and commits while the undo runs: whichever
// comes first, the undo must not return the run on what it read before the change.
TEST_P(MarkingRuns, AnUndoRacingAnotherConnectionsChangeRefuses) {
  Scene scene(GetParam());
  const MarkingRun shown = scene.shown(kFirst);
  // The change stays uncommitted until the undo has had time to start, so the undo meets a
  // transaction that is still open.
  scene.db.db().begin();
  scene.db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = 0.06 WHERE ID_MOVI = 3"));
  std::optional<QString> refused;
  // While the thread runs, the server's connection belongs to it alone; this thread keeps to the
  // tests' connection and the watcher. Only rtl::Exception is caught: another exception leaving
  // the thread would end the whole program.
  std::thread undo([&] {
    try {
      scene.undo(shown);
    } catch (const rtl::Exception& e) {
      refused = e.message();
    }
  });
  if (GetParam() == Engine::Postgres) { // until the undo waits for the changed row
    const auto watcher = appserver::Database::open(scene.db.connectionValues());
    appserver::ScopedStatement waiting =
        watcher->prepare(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted"));
    // Looks at most 500 times, 10 ms apart, so about five seconds; after that the change is
    // committed even if no wait was seen.
    for (int i = 0; i < 500; ++i) {
      const bool blocked = waiting->next() && waiting->value(0).toInt64() > 0;
      // Reset so that the next round runs the query again instead of reading on in a finished
      // result.
      waiting->reset();
      if (blocked)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  } else { // the undo waits for the write lock, or starts after the commit: it refuses either way
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Ends the wait: the row's lock is released and the new amount becomes visible to the undo.
  scene.db.db().commit();
  // Joined before refused is read, since the thread writes it.
  undo.join();
  ASSERT_TRUE(refused) << "the undo went through";
  // Only the start of the message is compared; the reason that follows is left open.
  EXPECT_TRUE(
      refused->startsWith(QStringLiteral("No se deshizo la marca 2024-04-02 08:30:05.412: ")))
      << refused->toStdString();
  EXPECT_EQ(scene.states().mid(0, 3),
            QStringList(3, QStringLiteral("G 2024-04-02 08:30:05.412 PRUEBAS M")));
}

TEST_P(MarkingRuns, TheStampAsPrintedFindsItsRunWhateverItsMilliseconds) {
  // The last two lie within the same second and all four belong to one user, so a lookup that
  // ignored or rounded the milliseconds would find two runs where one is expected.
  const rtl::TDateTime stamps[] = {at(2024, 1, 1, 0, 0, 0), at(2024, 2, 29, 23, 59, 59, 999),
                                   at(2024, 6, 15, 12, 0, 0, 1), at(2024, 6, 15, 12, 0, 0, 500)};
  Scene scene(GetParam());
  scene.db.addCompany(3);
  for (rtl::TDateTime stamp : stamps)
    scene.movement(3, dt(2024, 1, 2), "D", 1, "G", stamp, "PRUEBAS");
  const auto runs = appserver::MarkingRuns(*scene.server).list(3);
  ASSERT_EQ(runs.size(), std::size(stamps));
  for (const MarkingRun& run : runs) {
    const QString printed = appserver::markStampText(run.stamp);
    SCOPED_TRACE(printed.toStdString());
    const auto parsed = appserver::parseMarkStamp(printed);
    ASSERT_TRUE(parsed);
    const auto found = appserver::MarkingRuns(*scene.server).withStamp(3, *parsed);
    // The printed text is all that links the two lookups: "2024-06-15 12:00:00.001" must find its
    // own run and not the one at .500.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].movements, 1);
  }
}

// A run's file is recorded against exactly its stamp and user, even beside a run of the same
// user a millisecond later; once per company it marked; a second recording is refused.
TEST_P(MarkingRuns, TheFileOfARunIsRecordedAgainstItsOwnStampOnlyWithItsFingerprint) {
  Scene scene(GetParam());
  // 08:30:05.413, next to kFirst's .412: the closest that two distinct stamps can be in the
  // printed form.
  const rtl::TDateTime nextMillisecond = kFirst + rtl::encodeTime(0, 0, 0, 1);
  scene.movement(1, dt(2024, 2, 9), "D", 3, "G", nextMillisecond, "PRUEBAS");
  appserver::MarkingRuns runs(*scene.server);
  // The figures agree with the run: three lines of 365 bytes and CR LF make 3 × 367 = 1101 bytes,
  // and the totals are those of its movements. The fingerprint is 4 × 16 = 64 characters, the
  // length of a SHA-256 in hexadecimal.
  const appserver::DeliveredFile march{QStringLiteral("/datos/marzo.txt"),
                                       QStringLiteral("ab12").repeated(16),
                                       1101,
                                       3,
                                       123461,
                                       100000};
  // No company is given: the file is recorded for each company that has movements with this mark,
  // here 1 and 2.
  runs.recordFile(QStringLiteral("PRUEBAS"), kFirst, march);
  // A second file for the same mark (two runs stamped in one millisecond) is refused, as is a
  // mark that no generated movement carries.
  for (const rtl::TDateTime stamp : {kFirst, kFirst + rtl::encodeTime(0, 0, 0, 2)}) {
    try {
      runs.recordFile(
          QStringLiteral("PRUEBAS"), stamp,
          {QStringLiteral("/datos/otra vez.txt"), QStringLiteral("cd34").repeated(16), 1, 1, 1, 1});
      ADD_FAILURE() << "recorded";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.message(), QStringLiteral("la marca %1 del usuario PRUEBAS ya tiene un archivo "
                                            "registrado, o ningún movimiento generado la conserva")
                                 .arg(appserver::markStampText(stamp)));
    }
  }
  const auto listed = runs.list(1);
  // Newest first: PRUEBAS at kSecond, PRUEBAS at .413, then OTRO and PRUEBAS at .412. Only the
  // last has a file.
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[0].file.name, QString());           // April's
  EXPECT_EQ(appserver::markStampText(listed[1].stamp), // the same user's, a moment later
            appserver::markStampText(nextMillisecond));
  EXPECT_EQ(listed[1].file.name, QString());
  EXPECT_EQ(listed[2].file.name, QString()); // OTRO's run of the same moment
  const appserver::DeliveredFile& got = listed[3].file;
  EXPECT_EQ(got.name, march.name);
  EXPECT_EQ(got.sha256, march.sha256);
  EXPECT_EQ(got.bytes, 1101);
  EXPECT_EQ(got.lines, 3);
  EXPECT_EQ(got.debitCents, 123461);
  EXPECT_EQ(got.creditCents, 100000);
  const auto otherCompany = runs.list(2); // the run marked a movement of company 2 too
  ASSERT_EQ(otherCompany.size(), 1u);
  EXPECT_EQ(otherCompany[0].file.name, march.name);
  const auto recorded = runs.recordedFiles();
  // recordedFiles() is not limited to a company, so the one recording appears twice, in order of
  // company.
  ASSERT_EQ(recorded.size(), 2u);
  for (const appserver::RecordedFile& r : recorded) {
    EXPECT_EQ(r.stamp, kFirst);
    EXPECT_EQ(r.user, QStringLiteral("PRUEBAS"));
    EXPECT_EQ(r.file.sha256, march.sha256);
  }
  EXPECT_EQ(recorded[0].company, 1);
  EXPECT_EQ(recorded[1].company, 2);
}

// Databases from before the history kept files, and from before it kept their fingerprints:
// they list their runs as they are, and the first recording brings them up to date.
TEST_P(MarkingRuns, AnOlderDatabaseListsAsItIsAndGetsTheTableAndColumnsWhenAFileIsRecorded) {
  for (const bool withTable : {false, true}) {
    SCOPED_TRACE(withTable ? "the table without fingerprints" : "no table");
    Scene scene(GetParam());
    // A new test database comes with the table, so it is dropped to get the older state.
    scene.db.exec(QStringLiteral("DROP TABLE TV_PLANO"));
    if (withTable) {
      // The older form has the key and the file's name, but no columns for fingerprint, size,
      // lines or totals.
      scene.db.exec(QStringLiteral(
          "CREATE TABLE TV_PLANO (COD_EMPR smallint NOT NULL, ACT_HORA timestamp NOT NULL, "
          "ACT_USUA char(8) NOT NULL DEFAULT '', NOM_ARCH varchar(1024) NOT NULL DEFAULT '', "
          "PRIMARY KEY (COD_EMPR, ACT_HORA, ACT_USUA))"));
      scene.db.exec(QStringLiteral("INSERT INTO TV_PLANO VALUES (1, :H, 'PRUEBAS', '/abril.txt')"),
                    {Variant::date(kSecond)});
    }
    appserver::MarkingRuns runs(*scene.server);
    // Listing has to work with the table missing or short of columns; the run then just has an
    // empty file name or fingerprint.
    auto listed = runs.list(1);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].file.name, withTable ? QStringLiteral("/abril.txt") : QString());
    EXPECT_EQ(listed[0].file.sha256, QString());
    const auto before = runs.recordedFiles();
    ASSERT_EQ(before.size(), withTable ? 1u : 0u);
    if (withTable) {
      EXPECT_EQ(before[0].file.name, QStringLiteral("/abril.txt"));
      EXPECT_EQ(before[0].file.sha256, QString());
    }

    // This first recording creates the table or adds the missing columns, depending on the case,
    // and then stores the file as usual.
    runs.recordFile(QStringLiteral("PRUEBAS"), kFirst,
                    {QStringLiteral("/marzo.txt"), QStringLiteral("0f").repeated(32), 9, 3, 2, 1});
    listed = runs.list(1);
    // The row from before must survive the change of the table, with its name intact.
    EXPECT_EQ(listed[0].file.name, withTable ? QStringLiteral("/abril.txt") : QString());
    EXPECT_EQ(listed[0].file.sha256, QString()); // recorded before: no fingerprint
    EXPECT_EQ(listed[2].file.name, QStringLiteral("/marzo.txt"));
    EXPECT_EQ(listed[2].file.sha256, QStringLiteral("0f").repeated(32));
    EXPECT_EQ(listed[2].file.creditCents, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, MarkingRuns, bothEngines(), engineName);

TEST(MarkStamp, ReadsThePrintedFormAndTheUsersDateFormatAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<rtl::TDateTime> value;
  };
  // The fraction is read as a decimal, so ".4" is 400 ms and not 4. Blanks around the text and an
  // hour of one digit are accepted, and 02/04/2024 is 2 April, day first. A missing time, hour 24,
  // 30 February, second 61 and a fourth decimal are refused, not rounded or carried over.
  const Case cases[] = {
      {"2024-04-02 08:30:05.412", at(2024, 4, 2, 8, 30, 5, 412)},
      {"2024-04-02 08:30:05", at(2024, 4, 2, 8, 30, 5)},
      {"2024-04-02 08:30:05.4", at(2024, 4, 2, 8, 30, 5, 400)},
      {" 02/04/2024 08:30:05.412 ", at(2024, 4, 2, 8, 30, 5, 412)},
      {"02/04/2024 8:30:05", at(2024, 4, 2, 8, 30, 5)},
      {"2024-04-02", std::nullopt},
      {"2024-04-02 24:00:00", std::nullopt},
      {"2024-02-30 08:30:05", std::nullopt},
      {"2024-04-02 08:30:05.4125", std::nullopt},
      {"02/04/2024 08:30:61", std::nullopt},
      {"ayer", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = appserver::parseMarkStamp(QString::fromUtf8(c.text));
    // Asserted, so that below both values are present whenever parsed is.
    ASSERT_EQ(parsed.has_value(), c.value.has_value());
    if (parsed) {
      EXPECT_EQ(appserver::markStampText(*parsed), appserver::markStampText(*c.value));
    }
  }
}

} // namespace
