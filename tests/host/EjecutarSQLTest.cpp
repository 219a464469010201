// The remote method EjecutarSQL, reached by name through the server's dispatch interface as the
// module reaches it, on both engines: bound values, one statement, a transaction, the check of
// the second argument (the rows to change are the client's, in number and content) and the
// reason of a refusal in the third.
#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "host/appserver/ServerRegistry.h"
#include "platform/db/Row.h"
#include "platform/db/RowDigest.h"
#include "platform/rtl/Exception.h"
#include "tests/support/Engines.h"
#include "tests/support/RequestCounter.h"
#include "tests/support/ServerFaults.h"

using rtl::Variant;
using rtl::VariantArray;

namespace {

// The state update the run sends for the movement query.
const QString kUpdate = QStringLiteral(
    "UPDATE NM_NCMOV   SET EST_MOVI = 'G',       ACT_HORA = :P_ACT_HORA,       ACT_USUA = "
    ":P_ACT_USUA,       ACT_ESTA = :P_ACT_ESTA   WHERE COD_EMPR > 0\r\n  AND FEC_PROC >= "
    ":FECINIC\r\n  AND FEC_PROC <= :FECFINA\r\n  AND EST_MOVI = 'P'\r\n ");

VariantArray updateValues() {
  return {dt(2024, 2, 1, 9, 15), Variant("PRUEBAS"), Variant("M"), dt(2024, 1, 1), dt(2024, 1, 31)};
}

// Columns of every type the check covers: date-time, smallint, nullable double, fixed text,
// double, long fixed text.
const QStringList kCheckedColumns = {"FEC_PROC", "COD_CONC", "COD_TERC", "COD_CUEN",
                                     "VAL_TRAN", "OBS_ERVA", "EST_MOVI"};

struct Answer {
  Variant result;
  QString error;
};

// An engine, and for the embedded one whether the database keeps a rollback journal instead of
// the log the server gives a file it makes: its checked update then digests its rows itself.
struct Setup {
  Engine engine = Engine::Sqlite;
  bool rollbackJournal = false;
};

// One database and the module's server on it, found by its program identifier as the form's
// connection finds it.
class Scene {
public:
  explicit Scene(const Setup& setup) : db(setup.engine) {
    if (setup.rollbackJournal)
      db.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    server =
        appserver::CreateServer({}, QStringLiteral("QNmDalvo.QNmDalvoDmr"), db.connectionValues());
    requests.watch(*server);
    movement(Variant::date(rtl::encodeDate(2024, 1, 1) + rtl::encodeTime(8, 30, 15, 250)), "P",
             "5105");
    movement(dt(2024, 1, 31), "P", "2505");
    movement(dt(2024, 1, 15), "G", "YA");       // already generated
    movement(dt(2024, 2, 1), "P", "DESPUES");   // after the range
    movement(dt(2024, 1, 15), "P", "EMPR0", 0); // company 0 is never selected
  }

  void movement(const Variant& date, const char* state, const char* account, int company = 1) {
    // Values the check must carry exactly: an amount that is not a short decimal, a third
    // party left empty, a description beyond ASCII.
    db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, COD_CONC, COD_CUEN, "
                           "VAL_TRAN, OBS_ERVA, EST_MOVI, ACT_USUA, ACT_ESTA) "
                           "VALUES (:E, :F, -12, :C, :V, 'ñandú', :S, 'ANTES', 'A')"),
            {Variant::int16(company), date, Variant(QString::fromUtf8(account)),
             Variant::real(0.1 + 0.2), Variant(QString::fromUtf8(state))});
  }

  // The check a client sends that read the pending movements of January just now, through a
  // connection of its own: from the values read, or from the rows packed as the client holds
  // them.
  Variant check(bool packedRows = false) {
    appserver::ScopedStatement s = db.db().prepare(
        QStringLiteral("SELECT %1 FROM NM_NCMOV WHERE COD_EMPR > 0 AND FEC_PROC >= :A "
                       "AND FEC_PROC <= :B AND EST_MOVI = 'P' ORDER BY COD_CUEN DESC")
            .arg(kCheckedColumns.join(u',')));
    s->bind(0, dt(2024, 1, 1));
    s->bind(1, dt(2024, 1, 31));
    db::RowDigest digest;
    db::RowBuilder row;
    while (s->next()) {
      row.clear();
      for (int c = 0; c < s->columnCount(); ++c) {
        if (packedRows)
          s->appendValue(c, row);
        else
          digest.addValue(s->value(c));
      }
      if (packedRows)
        row.build().addToDigest(digest, s->columnCount());
      digest.endRow();
    }
    s->reset();
    VariantArray items{Variant(digest.text())};
    for (const QString& column : kCheckedColumns)
      items.push_back(Variant(column));
    return Variant(items);
  }

  // Late-bound, by name, with the three by-reference arguments.
  Answer call(const QString& sql, const VariantArray& values, Variant expected) {
    VariantArray items{Variant(sql)};
    items.insert(items.end(), values.begin(), values.end());
    Variant statement(items);
    Variant error{QString()};
    rtl::IDispatch& dispatch = *server;
    const Variant result =
        dispatch.Invoke(QStringLiteral("EjecutarSQL"), {&statement, &expected, &error});
    return {result, error.toString()};
  }
  Answer update(Variant expected = Variant(VariantArray{})) {
    return call(kUpdate, updateValues(), std::move(expected));
  }

  // Every movement as text, in key order: what a refused update must leave as it was.
  QStringList movements() {
    appserver::ScopedStatement s = db.db().prepare(QStringLiteral(
        "SELECT COD_EMPR, FEC_PROC, COD_CUEN, OBS_ERVA, EST_MOVI, ACT_HORA, ACT_USUA, ACT_ESTA "
        "FROM NM_NCMOV ORDER BY ID_MOVI"));
    QStringList rows;
    while (s->next()) {
      QStringList row;
      for (int c = 0; c < s->columnCount(); ++c)
        row << s->value(c).toString();
      rows << row.join(u'|');
    }
    return rows;
  }
  QString marked() {
    appserver::ScopedStatement s = db.db().prepare(QStringLiteral(
        "SELECT COD_CUEN FROM NM_NCMOV WHERE EST_MOVI = 'G' AND ACT_USUA = 'PRUEBAS' "
        "ORDER BY COD_CUEN"));
    QStringList accounts;
    while (s->next())
      accounts << s->value(0).toString();
    return accounts.join(u',');
  }

  TestDatabase db;
  std::unique_ptr<appserver::AppServer> server;
  RequestCounter requests;
};

class EjecutarSQL : public ::testing::TestWithParam<Setup> {
protected:
  Engine engine() const { return GetParam().engine; }
};

TEST_P(EjecutarSQL, MarksTheSelectedMovementsWithTheBoundValuesAndAnswersZero) {
  Scene scene(GetParam());
  const QStringList before = scene.movements();
  const Answer answer = scene.update(scene.check());
  EXPECT_EQ(answer.result.kind(), rtl::VarKind::Int32);
  EXPECT_EQ(answer.result, Variant::int32(0));
  EXPECT_EQ(answer.error, QString());
  const QStringList after = scene.movements();
  ASSERT_EQ(after.size(), before.size());
  for (int i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(before[i].toStdString());
    QStringList expected = before[i].split(u'|');
    if (i < 2) { // the two pending movements of the range: elements 1 to 3 and the state
      expected[4] = QStringLiteral("G");
      expected[5] = dt(2024, 2, 1, 9, 15).toString();
      expected[6] = QStringLiteral("PRUEBAS");
      expected[7] = QStringLiteral("M");
    }
    EXPECT_EQ(after[i].toStdString(), expected.join(u'|').toStdString());
  }
  EXPECT_EQ(scene.requests.count(QStringLiteral("EjecutarSQL")), 1);
}

TEST_P(EjecutarSQL, BindsTheValuesInTheOrderTheParametersAppear) {
  Scene scene(GetParam());
  // Names in another order than their marks: binding by name or by sorted name would mix them.
  const Answer answer =
      scene.call(QStringLiteral("UPDATE NM_NCMOV SET OBS_ERVA = :Z_NOTA, ACT_USUA = :A_USUA "
                                "WHERE COD_CUEN = :M_CUEN"),
                 {Variant("nota"), Variant("PRUEBAS"), Variant("2505")}, Variant(VariantArray{}));
  ASSERT_EQ(answer.result, Variant::int32(0)) << answer.error.toStdString();
  EXPECT_EQ(scene.marked(), QString()); // still pending: only the named columns changed
  EXPECT_EQ(scene.db.scalar(QStringLiteral("SELECT OBS_ERVA || '/' || ACT_USUA FROM NM_NCMOV "
                                           "WHERE COD_CUEN = '2505'")),
            Variant("nota/PRUEBAS"));
}

TEST_P(EjecutarSQL, AnEmptyOrAbsentCheckKeepsThePlainUpdate) {
  const Variant noCount[] = {Variant(VariantArray{}), Variant()};
  for (const Variant& expected : noCount) {
    Scene scene(GetParam());
    scene.movement(dt(2024, 1, 20), "P", "NUEVA"); // any number of rows is accepted
    const Answer answer = scene.update(expected);
    EXPECT_EQ(answer.result, Variant::int32(0)) << answer.error.toStdString();
    EXPECT_EQ(scene.marked(), QStringLiteral("2505,5105,NUEVA"));
  }
}

struct Refusal {
  const char* name;
  // A real fault, set up after the client read the rows and just before the call; the second
  // connection is the test's own.
  std::function<void(Scene&)> fault;
  std::function<Answer(Scene&, const Variant& check)> send;
  std::function<QString(Engine)> reason;
  bool lasting = false; // the fault stays: the server cannot be shown to answer again
};

QString same(const char* text) {
  return QString::fromUtf8(text);
}

QString differing(int notInFile, int gone) {
  return QStringLiteral("Los movimientos que se marcarían no son los del archivo: %1 no están en "
                        "el archivo y %2 del archivo cambiaron o ya no se marcarían; no se "
                        "actualizó ningún movimiento.")
      .arg(notInFile)
      .arg(gone);
}

Answer checked(Scene& s, const Variant& check) {
  return s.update(check);
}

// Returns once the server's update waits for a lock the test's own connection holds.
void waitWhileTheUpdateWaits(Scene& scene) {
  if (scene.db.engine() == Engine::Postgres) {
    while (scene.db
               .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                      "wait_event_type = 'Lock' AND datname = current_database()"))
               .toInt64() == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } else { // nothing tells that the server waits; it sees the change whenever it comes
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

const QString kConcurrentUpdate = QStringLiteral(
    "Otra ejecución marcó esos mismos movimientos al mismo tiempo; esta no marcó ninguno.\n"
    "Detalle: Error al ejecutar la sentencia: could not serialize access due to concurrent update");

TEST_P(EjecutarSQL, ARefusalUndoesEverythingAndPutsTheReasonInTheThirdArgument) {
  const Refusal refusals[] = {
      {"a second statement is never run", [](Scene&) {},
       [](Scene& s, const Variant&) {
         return s.call(kUpdate + QStringLiteral(";\r\nDELETE FROM NM_NCMOV"), updateValues(),
                       Variant(VariantArray{}));
       },
       [](Engine) { return same("Solo se admite una sentencia por solicitud"); }},
      {"a trigger raises on one of the rows",
       [](Scene& s) {
         s.movement(dt(2024, 1, 10), "P", "BLOQUEADA");
         blockUpdatesOfBlockedAccount(s.db);
       },
       [](Scene& s, const Variant&) { return s.update(); }, [](Engine) { return blockedReason(); },
       true},
      {"the database is read-only", [](Scene& s) { makeReadOnly(s.server->database()); },
       [](Scene& s, const Variant&) { return s.update(); },
       [](Engine e) { return readOnlyReason(e, false); }, true},
      {"the checked update on a read-only database",
       [](Scene& s) { makeReadOnly(s.server->database()); }, checked,
       [](Engine e) { return readOnlyReason(e, true); }, true},
      {"a movement entered the range after the client read",
       [](Scene& s) { s.movement(dt(2024, 1, 31), "P", "TARDIA"); }, checked,
       [](Engine) { return differing(1, 0); }},
      {"the process date moved by a millisecond",
       [](Scene& s) {
         s.db.exec(QStringLiteral("UPDATE NM_NCMOV SET FEC_PROC = :F WHERE COD_CUEN = '5105'"),
                   {Variant::date(rtl::encodeDate(2024, 1, 1) + rtl::encodeTime(8, 30, 15, 251))});
       },
       checked, [](Engine) { return differing(1, 1); }},
      {"a movement read was marked by someone else",
       [](Scene& s) {
         s.db.exec(QStringLiteral("UPDATE NM_NCMOV SET EST_MOVI = 'G' WHERE COD_CUEN = '2505'"));
       },
       checked, [](Engine) { return differing(0, 1); }},
      {"one movement read was swapped for another: the count holds",
       [](Scene& s) {
         s.db.exec(QStringLiteral("DELETE FROM NM_NCMOV WHERE COD_CUEN = '2505'"));
         s.movement(dt(2024, 1, 20), "P", "OTRA");
       },
       checked, [](Engine) { return differing(1, 1); }},
      {"an amount changed in its last bit after the client read",
       [](Scene& s) {
         s.db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = 0.3 WHERE COD_CUEN = '5105'"));
       },
       checked, [](Engine) { return differing(1, 1); }},
      {"a third party left empty was filled in",
       [](Scene& s) {
         s.db.exec(QStringLiteral("UPDATE NM_NCMOV SET COD_TERC = 0 WHERE COD_CUEN = '5105'"));
       },
       checked, [](Engine) { return differing(1, 1); }},
      {"a description changed in the case of one letter",
       [](Scene& s) {
         s.db.exec(
             QStringLiteral("UPDATE NM_NCMOV SET OBS_ERVA = 'Ñandú' WHERE COD_CUEN = '5105'"));
       },
       checked, [](Engine) { return differing(1, 1); }},
      {"a check that is not a digest", [](Scene&) {},
       [](Scene& s, const Variant&) {
         return s.update(Variant(VariantArray{Variant("no es un resumen"), Variant("FEC_PROC")}));
       },
       [](Engine) {
         return same("El segundo argumento de EjecutarSQL no es una comprobación válida");
       }},
      {"a checked column that is not a plain name", [](Scene&) {},
       [](Scene& s, const Variant& check) {
         VariantArray items = check.items();
         items.push_back(Variant("1; DROP TABLE NM_NCMOV"));
         return s.update(Variant(items));
       },
       [](Engine) {
         return same("El segundo argumento de EjecutarSQL no es una comprobación válida");
       }},
      {"a checked statement that is not an update", [](Scene&) {},
       [](Scene& s, const Variant& check) {
         return s.call(QStringLiteral("DELETE FROM NM_NCMOV WHERE COD_CUEN = :C"),
                       {Variant("5105")}, check);
       },
       [](Engine) { return same("Solo se puede comprobar una sentencia UPDATE de una tabla"); }},
      {"a value is missing", [](Scene&) {},
       [](Scene& s, const Variant&) {
         VariantArray values = updateValues();
         values.pop_back();
         return s.call(kUpdate, values, Variant(VariantArray{}));
       },
       [](Engine) { return same("La sentencia tiene 5 parámetros y se recibieron 4 valores"); }},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    Scene scene(GetParam());
    const Variant check = scene.check();
    r.fault(scene);
    const QStringList before = scene.movements();
    const Answer answer = r.send(scene, check);
    EXPECT_NE(answer.result.toInt64(), 0);
    EXPECT_EQ(answer.error.toStdString(), r.reason(engine()).toStdString());
    EXPECT_EQ(scene.movements(), before);
    if (r.lasting)
      continue;
    // The refused call left no transaction open: the next one, checked anew, commits.
    const Answer next = scene.update(scene.check());
    EXPECT_EQ(next.result, Variant::int32(0)) << next.error.toStdString();
    EXPECT_NE(scene.marked(), QString());
  }
}

// The rows are read by the update's own condition, found past quoted text and comments that
// hold the word too, with the update's values bound by name.
TEST_P(EjecutarSQL, ACheckedUpdateReadsTheRowsOfItsOwnCondition) {
  Scene scene(GetParam());
  const QString sql = QStringLiteral(
      "UPDATE NM_NCMOV /* WHERE 1 = 0 */ SET OBS_ERVA = 'dice WHERE', -- WHERE 1 = 0\r\n"
      "  EST_MOVI = 'G', ACT_USUA = :P_ACT_USUA WHERE COD_EMPR > 0 AND FEC_PROC >= :FECINIC "
      "AND FEC_PROC <= :FECFINA AND EST_MOVI = 'P'");
  const Answer answer =
      scene.call(sql, {Variant("PRUEBAS"), dt(2024, 1, 1), dt(2024, 1, 31)}, scene.check());
  ASSERT_EQ(answer.result, Variant::int32(0)) << answer.error.toStdString();
  EXPECT_EQ(scene.marked(), QStringLiteral("2505,5105"));
}

// Another connection holds a change to one of the rows, uncommitted, when the checked update
// begins, and commits it while the update waits for that row: the server engine's update has
// already read the rows and must not now mark the changed one; the embedded engine waits
// before reading and then sees the change. Either way nothing is marked.
TEST_P(EjecutarSQL, AChangeCommittedWhileTheUpdateWaitsIsNeverMarked) {
  Scene scene(GetParam());
  const Variant check = scene.check();
  const QStringList before = scene.movements();
  scene.db.db().begin();
  scene.db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = 0.5 WHERE COD_CUEN = '5105'"));
  std::thread other([&] {
    waitWhileTheUpdateWaits(scene);
    scene.db.db().commit();
  });
  const Answer answer = scene.update(check);
  other.join();
  EXPECT_NE(answer.result.toInt64(), 0);
  EXPECT_EQ(answer.error.toStdString(),
            (engine() == Engine::Postgres ? kConcurrentUpdate : differing(1, 1)).toStdString());
  EXPECT_EQ(scene.marked(), QString());
  EXPECT_EQ(scene.movements(), before); // the other's change is to a column not listed there
  EXPECT_EQ(
      scene.db.scalar(QStringLiteral("SELECT VAL_TRAN FROM NM_NCMOV WHERE COD_CUEN = '5105'")),
      Variant::real(0.5));
}

// Another connection marks one of the rows, uncommitted, and the checked update waits for it; the
// state is a column the update assigns itself. Committed, the row is never marked twice; rolled
// back, the update goes on after the wait and marks the rows as the client read them.
TEST_P(EjecutarSQL, AnotherRunsMarkDecidesTheWaitingUpdateOnlyWhenItEnds) {
  const struct {
    const char* name;
    bool commits;
  } cases[] = {{"committed", true}, {"rolled back", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(GetParam());
    const Variant check = scene.check();
    scene.db.db().begin();
    scene.db.exec(QStringLiteral(
        "UPDATE NM_NCMOV SET EST_MOVI = 'G', ACT_USUA = 'OTRO' WHERE COD_CUEN = '5105'"));
    std::thread other([&] {
      waitWhileTheUpdateWaits(scene);
      if (c.commits)
        scene.db.db().commit();
      else
        scene.db.db().rollback();
    });
    const Answer answer = scene.update(check);
    other.join();
    if (!c.commits) {
      EXPECT_EQ(answer.result, Variant::int32(0)) << answer.error.toStdString();
      EXPECT_EQ(scene.marked(), QStringLiteral("2505,5105"));
      continue;
    }
    EXPECT_NE(answer.result.toInt64(), 0);
    EXPECT_EQ(answer.error.toStdString(),
              (engine() == Engine::Postgres ? kConcurrentUpdate : differing(0, 1)).toStdString());
    EXPECT_EQ(scene.marked(), QString());
  }
}

// On the embedded engine the rows are digested by the update's own walk, through a function
// placed in its condition: it must see exactly the rows the update changes, as they were, in
// whatever order the engine tests the condition's terms and whatever ends the condition; and no
// statement may feed it rows of its own choosing.
TEST_P(EjecutarSQL, TheCheckedUpdateDigestsExactlyTheRowsItChanges) {
  const QString head = QStringLiteral(
      "UPDATE NM_NCMOV SET EST_MOVI = 'G', ACT_USUA = :P_ACT_USUA, COD_CUEN = COD_CUEN || 'X' ");
  const VariantArray values = {Variant("PRUEBAS"), dt(2024, 1, 1), dt(2024, 1, 31)};
  struct Case {
    const char* name;
    const char* condition;
    bool refused;
  };
  const Case cases[] = {
      {"a condition ending in a line comment",
       "WHERE COD_EMPR > 0 AND FEC_PROC >= :FECINIC AND FEC_PROC <= :FECFINA "
       "AND EST_MOVI = 'P' -- fin",
       false},
      {"terms that exclude rows after the index's own, and an OR",
       "WHERE (COD_CUEN = '5105' OR COD_CUEN = '2505' OR COD_CUEN = 'YA') "
       "AND EST_MOVI = 'P' AND FEC_PROC >= :FECINIC AND COD_EMPR > 0 AND FEC_PROC <= :FECFINA",
       false},
      {"a condition that feeds the digest itself",
       "WHERE COD_EMPR > 0 AND FEC_PROC >= :FECINIC AND FEC_PROC <= :FECFINA "
       "AND EST_MOVI = 'P' AND TARVEL_FILA(1) = 1",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(GetParam());
    const QStringList before = scene.movements();
    const Answer answer = scene.call(head + QString::fromUtf8(c.condition), values, scene.check());
    if (c.refused) { // in the engine's words: no such function
      EXPECT_EQ(answer.result, Variant::int32(1)) << answer.error.toStdString();
      EXPECT_TRUE(answer.error.contains(QStringLiteral("tarvel_fila"), Qt::CaseInsensitive))
          << answer.error.toStdString();
      EXPECT_EQ(scene.movements(), before);
    } else { // the digest is of the accounts as they were, not as the update left them
      EXPECT_EQ(answer.result, Variant::int32(0)) << answer.error.toStdString();
      EXPECT_EQ(scene.marked(), QStringLiteral("2505X,5105X")) << answer.error.toStdString();
    }
  }
}

// The client digests texts from the rows it holds, the server from the engine's UTF-8 bytes:
// every text the engine can hold passes the check as the client read it, and a change to it
// after the read is refused. Bytes that are not UTF-8 (the embedded engine keeps what it is given)
// reach the client with replacement characters, and the server must read them alike.
TEST_P(EjecutarSQL, EveryTextTheEngineHoldsPassesAsReadAndNotOnceChanged) {
  const struct {
    const char* name;
    const char* hex; // the description's bytes
    const char* changedHex;
    bool anyEngine = true; // false: the server engine refuses bytes that are not UTF-8
  } cases[] = {
      {"empty", "", "2e"},
      {"ASCII", "6375656e7461203531303520", "637565726e7461203531303520"},
      {"Latin-1", "c3b1616e64c3ba", "c3b1616e6475"},
      {"blanks before", "2020202063656e74726f", "202020202063656e74726f"},
      {"beyond Latin-1", "e282ac206e65746f", "c2a3206e65746f"},
      {"beyond the basic plane", "f09f9880", "f09f9881"},
      {"a Latin-1 byte written raw", "636166e9", "636166c3a9", false},
      {"a sequence cut short and a surrogate", "c328eda080", "c329eda080", false},
      {"a byte-order mark", "efbbbf616263", "efbbbf616264", false},
  };
  const auto text = [](Engine engine, const char* hex) {
    return engine == Engine::Sqlite
               ? QStringLiteral("CAST(X'%1' AS TEXT)").arg(QLatin1String(hex))
               : QStringLiteral("convert_from('\\x%1'::bytea, 'UTF8')").arg(QLatin1String(hex));
  };
  const auto describe = [&](Scene& s, const char* hex) {
    s.db.exec(QStringLiteral("UPDATE NM_NCMOV SET OBS_ERVA = %1 WHERE COD_CUEN = '5105'")
                  .arg(text(engine(), hex)));
  };
  for (const auto& c : cases) {
    if (!c.anyEngine && engine() != Engine::Sqlite)
      continue;
    SCOPED_TRACE(c.name);
    {
      Scene scene(GetParam());
      describe(scene, c.hex);
      const Answer answer = scene.update(scene.check(true));
      EXPECT_EQ(answer.result, Variant::int32(0)) << answer.error.toStdString();
      EXPECT_EQ(scene.marked(), QStringLiteral("2505,5105"));
    }
    Scene scene(GetParam());
    describe(scene, c.hex);
    const Variant check = scene.check(true);
    describe(scene, c.changedHex);
    const QStringList before = scene.movements();
    const Answer answer = scene.update(check);
    EXPECT_EQ(answer.error.toStdString(), differing(1, 1).toStdString());
    EXPECT_EQ(scene.movements(), before);
  }
}

TEST_P(EjecutarSQL, OnlyThatMethodWithItsThreeArgumentsIsOffered) {
  Scene scene(GetParam());
  rtl::IDispatch& dispatch = *scene.server;
  Variant statement(VariantArray{Variant(kUpdate)});
  Variant expected(VariantArray{});
  Variant error{QString()};
  const auto failure = [&](const char* method, std::vector<Variant*> args) {
    try {
      dispatch.Invoke(QString::fromUtf8(method), args);
    } catch (const rtl::Exception& e) {
      return e.message();
    }
    return QStringLiteral("(no error)");
  };
  EXPECT_EQ(failure("BorrarTodo", {&statement, &expected, &error}),
            QStringLiteral("El servidor no tiene el método BorrarTodo"));
  EXPECT_EQ(failure("EjecutarSQL", {&statement, &expected}),
            QStringLiteral("EjecutarSQL espera tres argumentos"));
  EXPECT_EQ(scene.marked(), QString());
  // Automation names are not case-sensitive.
  VariantArray items = updateValues();
  items.insert(items.begin(), Variant(kUpdate));
  Variant full(items);
  EXPECT_EQ(dispatch.Invoke(QStringLiteral("ejecutarsql"), {&full, &expected, &error}),
            Variant::int32(0));
  EXPECT_EQ(scene.marked(), QStringLiteral("2505,5105"));
}

INSTANTIATE_TEST_SUITE_P(Engines, EjecutarSQL,
                         ::testing::Values(Setup{Engine::Sqlite}, Setup{Engine::Postgres},
                                           Setup{Engine::Sqlite, true}),
                         [](const ::testing::TestParamInfo<Setup>& info) {
                           return std::string(info.param.engine == Engine::Postgres ? "Postgres"
                                              : info.param.rollbackJournal ? "SqliteJournal"
                                                                           : "Sqlite");
                         });

// The embedded engine keeps any value in any column: one that its column's type cannot hold,
// found when the checked rows are read (on the second connection beside the update, or by the
// update's own walk on a rollback journal), refuses the update with the reason, and nothing is
// marked.
TEST(EjecutarSQLOnSqlite, AValueItsColumnCannotHoldRefusesTheUpdateOnEitherJournal) {
  for (const bool rollbackJournal : {false, true}) {
    SCOPED_TRACE(rollbackJournal ? "rollback journal" : "write-ahead log");
    Scene scene({Engine::Sqlite, rollbackJournal});
    const Variant check = scene.check();
    scene.db.exec(QStringLiteral("UPDATE NM_NCMOV SET COD_CONC = 'x' WHERE COD_CUEN = '5105'"));
    const QStringList before = scene.movements();
    const Answer answer = scene.update(check);
    EXPECT_EQ(answer.result, Variant::int32(appserver::AppServer::kUndone));
    EXPECT_TRUE(answer.error.contains(QStringLiteral("Valor no válido")))
        << answer.error.toStdString();
    EXPECT_EQ(scene.movements(), before);
    EXPECT_EQ(scene.marked(), QString());
  }
}

// The path of the server's database comes to name another file (a copy moved in place of it)
// that still holds the rows as the client read them, while the server's own file changed one:
// the check reads the server's file, not whatever the path names now, and refuses.
TEST(EjecutarSQLOnSqlite, ACopyMovedInPlaceOfTheDatabaseIsNotWhatTheCheckReads) {
  Scene scene({Engine::Sqlite});
  const Variant check = scene.check();
  const QString copy = scene.db.path() + QStringLiteral(".copia");
  scene.db.exec(QStringLiteral("VACUUM INTO :P"), {Variant(copy)});
  scene.db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = 0.5 WHERE COD_CUEN = '5105'"));
  ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(),
                        QFile::encodeName(scene.db.path()).constData()),
            0);
  const Answer answer = scene.update(check);
  EXPECT_EQ(answer.result, Variant::int32(appserver::AppServer::kUndone));
  EXPECT_EQ(answer.error.toStdString(), differing(1, 1).toStdString());
  EXPECT_EQ(scene.marked(), QString());
}

// With a rollback journal the embedded engine's commit waits for readers to let go. One that
// never does leaves the update undone: it is told as a lock not given, not as a commit nobody
// knows the outcome of, and nothing is marked.
TEST(EjecutarSQLOnAJournal, ACommitAReaderKeepsFromItsLockIsUndoneAndToldSo) {
  Scene scene({Engine::Sqlite});
  const Variant check = scene.check();
  const QStringList before = scene.movements();
  scene.server.reset();
  scene.db.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
  appserver::ConnectionValues values = scene.db.connectionValues();
  values.lockWaitMilliseconds = 200;
  scene.server = appserver::CreateServer({}, QStringLiteral("QNmDalvo.QNmDalvoDmr"), values);
  scene.db.db().begin();
  scene.db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV")); // a reader's shared lock
  const Answer answer = scene.update(check);
  scene.db.db().rollback();
  EXPECT_EQ(answer.result, Variant::int32(appserver::AppServer::kUndone));
  EXPECT_TRUE(answer.error.contains(QStringLiteral("database is locked")))
      << answer.error.toStdString();
  EXPECT_EQ(scene.movements(), before);
  EXPECT_EQ(scene.marked(), QString());
}

} // namespace
