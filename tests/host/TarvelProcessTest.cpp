// "tarvel" run as a person runs it from a shell: the built program as a process on a database
// made for the case, with no display; its exit code, what it prints, the file it leaves and the
// movements' state afterwards. Exports first, then the history of marking runs and their undo.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "host/tarvel/demo/DemoData.h"
#include "tests/support/CommitCutProxy.h"
#include "tests/support/Engines.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ServerFaults.h"
#include "tests/support/TestDatabase.h"

using rtl::Variant;

void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

// Every line of the interface file: 365 characters and CR LF.
constexpr qint64 kLineBytes = 367;

// The program's environment: no display of any kind, and a known user for the change columns.
QProcessEnvironment tarvelEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("USER"), QStringLiteral("pruebas"));
  return env;
}

struct Outcome {
  int exitCode = -1;
  QString out, err;
};

Outcome finished(QProcess& process) {
  EXPECT_TRUE(process.waitForFinished(120000)) << "tarvel did not end";
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

void start(QProcess& process, const QStringList& args, const QString& workingDir,
           const QProcessEnvironment& env = tarvelEnvironment()) {
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(workingDir);
  process.start(QStringLiteral(TARVEL_PATH), args);
  ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
}

Outcome runTarvel(const QStringList& args, const QString& workingDir,
                  const QProcessEnvironment& env = tarvelEnvironment()) {
  QProcess process;
  start(process, args, workingDir, env);
  return finished(process);
}

// The program started with Ctrl-C held back (a blocked SIGINT passes to a new program) and the
// signal sent at once: it waits, pending, until the run takes it, so the stop always lands in
// the build, on its first movement.
void startInterrupted(QProcess& process, const QStringList& args, const QString& workingDir,
                      int signal = SIGINT) {
  process.setChildProcessModifier([signal] {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, signal);
    sigprocmask(SIG_BLOCK, &interrupt, nullptr);
  });
  start(process, args, workingDir);
  ::kill(static_cast<pid_t>(process.processId()), signal);
}

// tarvel verificar: a file the export wrote is well formed, whether it balances or not.
void expectWellFormed(const QString& file) {
  const Outcome check = runTarvel({QStringLiteral("verificar"), file}, QDir::tempPath());
  EXPECT_TRUE(check.exitCode == 0 || check.exitCode == 5) << check.out.toStdString();
  EXPECT_TRUE(check.out.contains(QStringLiteral("\nProblemas: 0\n"))) << check.out.toStdString();
}

// The export of March, its file in a folder of its own so that leftovers show.
QStringList exportArgs(const QString& db, const QString& output) {
  return {
      QStringLiteral("export"),     QStringLiteral("--db"),     db,
      QStringLiteral("--empresa"),  QStringLiteral("1"),        QStringLiteral("--desde"),
      QStringLiteral("01/03/2024"), QStringLiteral("--hasta"),  QStringLiteral("2024-03-31"),
      QStringLiteral("--tipo-doc"), QStringLiteral("NM"),       QStringLiteral("--concepto-doc"),
      QStringLiteral("12"),         QStringLiteral("--salida"), output};
}

// The same export over another range.
QStringList exportArgs(const QString& db, const QString& output, const char* from, const char* to) {
  QStringList args = exportArgs(db, output);
  args[args.indexOf(QStringLiteral("--desde")) + 1] = QString::fromLatin1(from);
  args[args.indexOf(QStringLiteral("--hasta")) + 1] = QString::fromLatin1(to);
  return args;
}

// Every movement's state and change user, in key order.
QStringList states(TestDatabase& db) {
  QStringList out;
  appserver::ScopedStatement s =
      db.db().prepare(QStringLiteral("SELECT EST_MOVI, ACT_USUA FROM NM_NCMOV ORDER BY ID_MOVI"));
  while (s->next())
    out << s->value(0).toString() + u' ' + s->value(1).toString();
  return out;
}

// The fixture's movements as they were made: three pending in March, one generated before, one
// pending in April.
QStringList untouched() {
  return {QStringLiteral("P ANTES"), QStringLiteral("P ANTES"), QStringLiteral("P ANTES"),
          QStringLiteral("G ANTES"), QStringLiteral("P ANTES")};
}

long long generatedCount(TestDatabase& db) {
  const Variant n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE EST_MOVI = 'G'"));
  return static_cast<long long>(n.toDouble());
}

// One company and the movements of untouched().
class SmallCompany {
public:
  explicit SmallCompany(Engine engine = Engine::Sqlite) : db(engine) {
    db.addCompany(1);
    db.exec(QStringLiteral("INSERT INTO NM_PARCO (cod_empr, cod_rete) VALUES (1, 71)"));
    db.exec(QStringLiteral("INSERT INTO NM_PADEF (COD_EMPR, COD_RTBO) VALUES (1, 72)"));
    movement(dt(2024, 3, 5), "51050601", "D", 1234.56);
    movement(dt(2024, 3, 20), "25050501", "C", 1000.00);
    movement(dt(2024, 3, 31), "51050601", "D", 0.05);
    movement(dt(2024, 3, 10), "51050601", "D", 7, "G");
    movement(dt(2024, 4, 1), "25050501", "C", 9);
    output = dir.filePath(QStringLiteral("marzo.txt"));
  }

  // "." sub-accounts name no support document, so no calendar is asked.
  void movement(const Variant& date, const QString& account, const char* nature, double value,
                const char* state = "P") {
    db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, COD_CONT, TIP_CONT, "
                           "COD_CONC, COD_TERC, CCO_RELA, COD_CUEN, SUB_CUE1, SUB_CUE2, SUB_CUE3, "
                           "SUB_CUE4, SUB_CUE5, NAT_TRAN, VAL_TRAN, OBS_ERVA, EST_MOVI, ACT_USUA) "
                           "VALUES (1, :F, 1, 'O', 10, 1001, 'ABC', :A, '.', '.', '.', '.', '.', "
                           ":N, :V, 'NOMINA', :S, 'ANTES')"),
            {date, Variant(account), Variant(nature), Variant::real(value), Variant(state)});
  }

  Outcome exportMarch(const QStringList& extra = {}) {
    return runTarvel(exportArgs(db.path(), output) + extra, dir.path());
  }

  TestDatabase db;
  QTemporaryDir dir;
  QString output;
};

TEST(TarvelExport, WritesTheFileSummarisesItAndMarksTheMovementsOnlyWhenAsked) {
  struct Case {
    const char* name;
    bool mark;
    const char* markedLine;
    QStringList states;
  };
  const Case cases[] = {
      {"--marcar-generados",
       true,
       "Movimientos marcados: 3\n",
       {QStringLiteral("G PRUEBAS"), QStringLiteral("G PRUEBAS"), QStringLiteral("G PRUEBAS"),
        QStringLiteral("G ANTES"), QStringLiteral("P ANTES")}},
      {"without marking", false, "Movimientos marcados: 0\n", untouched()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallCompany scene;
    const Outcome run = scene.exportMarch(c.mark ? QStringList{QStringLiteral("--marcar-generados")}
                                                 : QStringList{});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Se genero correctamente el plano en la ruta: ") +
                           scene.output + QStringLiteral("\nArchivo: ") + scene.output +
                           QStringLiteral("\nLíneas: 3\nTotal débitos: 1,234.61\n"
                                          "Total créditos: 1,000.00\n"
                                          "Diferencia (débitos - créditos): 234.61\n"
                                          "Movimientos sin valor: 0 débitos, 0 créditos, "
                                          "0 sin naturaleza\n") +
                           QString::fromLatin1(c.markedLine));
    QFile file(scene.output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 3 * kLineBytes);
    EXPECT_TRUE(file.readLine().startsWith("NM  12  "));
    EXPECT_EQ(states(scene.db), c.states);
    expectWellFormed(scene.output);
  }
}

TEST(TarvelExport, ARefusedUpdateEndsWithTheModuleMessageNoFileAndNothingMarked) {
  SmallCompany scene;
  scene.movement(dt(2024, 3, 15), kBlockedAccount, "D", 5);
  blockUpdatesOfBlockedAccount(scene.db);
  const Outcome run = scene.exportMarch({QStringLiteral("--marcar-generados")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, QString());
  // The module breaks its line with LF CR; the terminal gets one line feed.
  EXPECT_TRUE(run.err.endsWith(
      QStringLiteral(
          "Error al generar el plano: Error al actualizar tabla de movimiento contable: \n") +
      blockedReason() + u'\n'))
      << run.err.toStdString();
  EXPECT_TRUE(QDir(scene.dir.path()).isEmpty()); // neither the file nor its temporary
  EXPECT_EQ(states(scene.db), untouched() + QStringList{QStringLiteral("P ANTES")});
}

// The summary tells what the database holds, not what the file suggests: here a trigger puts
// one marked movement back to pending behind the update's back.
TEST(TarvelExport, TheMarkedCountIsReadBackFromTheDatabase) {
  SmallCompany scene;
  scene.db.exec(
      QStringLiteral("CREATE TRIGGER NM_NCMOV_DEVUELVE AFTER UPDATE OF EST_MOVI ON NM_NCMOV "
                     "WHEN NEW.COD_CUEN = '25050501' BEGIN "
                     "UPDATE NM_NCMOV SET EST_MOVI = 'P' WHERE ID_MOVI = NEW.ID_MOVI; END"));
  const Outcome run = scene.exportMarch({QStringLiteral("--marcar-generados")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("\nLíneas: 3\n"))) << run.out.toStdString();
  EXPECT_TRUE(run.out.endsWith(QStringLiteral("\nMovimientos marcados: 2\n")))
      << run.out.toStdString();
}

// The count is of the run's own update: a movement of another month that gets the run's stamp
// behind its back (as a second run of the same user at the same moment would give it) is not
// counted, and the count walks only the run's company and dates.
TEST(TarvelExport, TheMarkedCountIsOfTheRunsCompanyAndDatesOnly) {
  SmallCompany scene;
  scene.db.exec(QStringLiteral(
      "CREATE TRIGGER NM_NCMOV_ARRASTRA AFTER UPDATE OF EST_MOVI ON NM_NCMOV "
      "WHEN NEW.EST_MOVI = 'G' AND NEW.FEC_PROC < '2024-04-01' BEGIN "
      "UPDATE NM_NCMOV SET EST_MOVI = 'G', ACT_HORA = NEW.ACT_HORA, ACT_USUA = NEW.ACT_USUA, "
      "ACT_ESTA = 'M' WHERE FEC_PROC >= '2024-04-01' AND EST_MOVI = 'P'; END"));
  const Outcome run = scene.exportMarch({QStringLiteral("--marcar-generados")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.endsWith(QStringLiteral("\nMovimientos marcados: 3\n")))
      << run.out.toStdString();
  EXPECT_EQ(states(scene.db).last(), QStringLiteral("G PRUEBAS"));
}

// A crash between the update's commit and the rename: the movements stay marked and the whole
// file waits under its temporary name, which the next export into that folder reports.
TEST(TarvelExport, ARunKilledRightAfterTheCommitLeavesAFileThatTheNextRunReports) {
  SmallCompany scene;
  QProcessEnvironment env = tarvelEnvironment();
  env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_BEFORE_RENAME_PATH));
  env.insert(QStringLiteral("KILL_BEFORE_RENAME_TO"), QStringLiteral("/marzo.txt"));
  // Under the address sanitizer the preloaded library comes before its runtime, which it allows
  // only when told.
  env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                 QStringLiteral(":verify_asan_link_order=0"));
  QProcess killed;
  start(killed, exportArgs(scene.db.path(), scene.output) << QStringLiteral("--marcar-generados"),
        scene.dir.path(), env);
  ASSERT_TRUE(killed.waitForFinished(120000));
  EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(states(scene.db), (QStringList{QStringLiteral("G PRUEBAS"), QStringLiteral("G PRUEBAS"),
                                           QStringLiteral("G PRUEBAS"), QStringLiteral("G ANTES"),
                                           QStringLiteral("P ANTES")}));
  const QStringList left = QDir(scene.dir.path()).entryList(QDir::Files | QDir::Hidden);
  ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^marzo\\.txt\\.tmp-[A-Za-z0-9]{6}$"))
                  .match(left[0])
                  .hasMatch())
      << left[0].toStdString();
  const QFileInfo leftover(scene.dir.filePath(left[0]));
  EXPECT_EQ(leftover.size(), 3 * kLineBytes);

  QStringList april = exportArgs(scene.db.path(), scene.output, "01/04/2024", "30/04/2024");
  const Outcome next = runTarvel(april << QStringLiteral("--marcar-generados"), scene.dir.path());
  EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
  EXPECT_TRUE(next.out.contains(
      QStringLiteral("\nAtención: en la carpeta quedó el archivo %1 de una ejecución "
                     "interrumpida (3 líneas, del %2); revise si sus movimientos ya fueron "
                     "marcados.\n")
          .arg(leftover.filePath(),
               leftover.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))))
      << next.out.toStdString();
  EXPECT_TRUE(next.out.contains(QStringLiteral("\nLíneas: 1\n"))) << next.out.toStdString();
  // Only this run's movement: the killed run's stamp is of the same user, moments before.
  EXPECT_TRUE(next.out.endsWith(QStringLiteral("\nMovimientos marcados: 1\n")))
      << next.out.toStdString();
}

TEST(TarvelExport, BadUsageExitsWithTwoAClearMessageAndChangesNothing) {
  struct Case {
    const char* name;
    const char* option;
    const char* value; // null: the option is left out
    const char* message;
  };
  const Case cases[] = {
      {"a date that is not a date", "--desde", "32/13/2024",
       "--desde: '32/13/2024' no es una fecha\n"},
      {"a missing database file", "--db", "falta.db",
       "--db: no existe la base de datos falta.db; revise la ruta, o cree una de prueba con "
       "tarvel demo-db\n"},
      {"an unknown company", "--empresa", "77", "La empresa 77 no existe\n"},
      {"a last day before the first", "--hasta", "2024-02-29",
       "--hasta 29/02/2024 es anterior a --desde 01/03/2024: la fecha final no puede ser menor "
       "que la inicial\n"},
      {"a required option left out", "--hasta", nullptr,
       "--hasta es obligatorio\nUse --help para más información.\n"},
      {"a document type over four characters", "--tipo-doc", "NOMINA",
       "--tipo-doc: 'NOMINA' tiene 6 caracteres y caben 4\nUse --help para más información.\n"},
      {"an empty document concept", "--concepto-doc", "",
       "--concepto-doc: no puede estar vacío\nUse --help para más información.\n"},
      {"a concept the code page cannot write", "--concepto-doc", "Ω1",
       "--concepto-doc: el carácter 'Ω' no se puede escribir en el plano (WINDOWS-1252)\n"
       "Use --help para más información.\n"},
      {"a company that is not a number", "--empresa", "uno",
       "--empresa: no se pudo convertir 'uno'\nUse --help para más información.\n"},
      {"an empty output name", "--salida", "",
       "--salida: el nombre del archivo no puede estar vacío\nUse --help para más información.\n"},
      {"a blank output name", "--salida", " \t ",
       "--salida: el nombre del archivo no puede estar vacío\nUse --help para más información.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallCompany scene;
    QStringList args = exportArgs(scene.db.path(), scene.output);
    const qsizetype at = args.indexOf(QString::fromLatin1(c.option));
    if (c.value)
      args[at + 1] = QString::fromUtf8(c.value);
    else
      args.remove(at, 2);
    const Outcome run =
        runTarvel(args + QStringList{QStringLiteral("--marcar-generados")}, scene.dir.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, QString::fromUtf8(c.message));
    EXPECT_EQ(run.out, QString());
    EXPECT_TRUE(QDir(scene.dir.path()).isEmpty());
    EXPECT_EQ(states(scene.db), untouched());
  }
}

// "revisar": the export into a file of its own, its totals shown, the file gone, nothing marked.
class Review : public ::testing::Test {
protected:
  struct Line {
    const char* account;
    const char* nature;
    long long cents;
  };

  Review() {
    for (const Line& l : march)
      scene.movement(dt(2024, 3, 12), QString::fromLatin1(l.account), l.nature,
                     static_cast<double>(l.cents) / 100);
  }

  // The export's options less the file.
  QStringList reviewArgs() const {
    QStringList args = exportArgs(scene.db.path(), scene.output);
    args.remove(args.indexOf(QStringLiteral("--salida")), 2);
    args[0] = QStringLiteral("revisar");
    return args;
  }

  Outcome review(const QStringList& extra = {}) {
    return runTarvel(reviewArgs() + extra, scene.dir.path());
  }

  // The fixture's pending movements of March, and those added here.
  std::vector<Line> pending() const {
    std::vector<Line> lines = {
        {"51050601", "D", 123456}, {"25050501", "C", 100000}, {"51050601", "D", 5}};
    lines.insert(lines.end(), std::begin(march), std::end(march));
    return lines;
  }

  // The totals and the table per account, added up here from the movements.
  QString expectedTotals() const {
    long long debits = 0, credits = 0, zeroDebits = 0, zeroCredits = 0, none = 0;
    std::map<QString, std::pair<long long, long long>> accounts;
    for (const Line& l : pending()) {
      auto& account = accounts[QString::fromLatin1(l.account).left(16)];
      const bool debit = l.nature == QLatin1String("D"), credit = l.nature == QLatin1String("C");
      (debit ? account.first : account.second) += debit || credit ? l.cents : 0;
      debits += debit ? l.cents : 0;
      credits += credit ? l.cents : 0;
      zeroDebits += debit && l.cents == 0;
      zeroCredits += credit && l.cents == 0;
      none += !debit && !credit;
    }
    const auto money = [](long long c) { // as a person reads it: thousands grouped
      QString whole = QString::number(std::abs(c) / 100);
      for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
      return QStringLiteral("%1%2.%3")
          .arg(c < 0 ? "-" : "")
          .arg(whole)
          .arg(std::abs(c) % 100, 2, 10, QChar(u'0'));
    };
    QString text = QStringLiteral("Líneas: %1\nTotal débitos: %2\nTotal créditos: %3\n"
                                  "Diferencia (débitos - créditos): %4\nMovimientos sin valor: "
                                  "%5 débitos, %6 créditos, %7 sin naturaleza\nPor cuenta:\n")
                       .arg(pending().size())
                       .arg(money(debits), money(credits), money(debits - credits))
                       .arg(zeroDebits)
                       .arg(zeroCredits)
                       .arg(none);
    text +=
        QStringLiteral("  COD_CUEN                           Débitos                  Créditos\n");
    for (const auto& [account, sums] : accounts)
      text += QStringLiteral("  %1%2%3\n")
                  .arg(account.leftJustified(16), money(sums.first).rightJustified(26),
                       money(sums.second).rightJustified(26));
    return text;
  }

  SmallCompany scene;
  // A line whose account does not fit its column, one of no nature, and a debit of zero.
  const Line march[3] = {
      {"51050601999999999", "C", 23461}, {"13050501", "X", 700}, {"51050601", "D", 0}};
};

TEST_F(Review, PrintsTheTotalsOfTheFileItWroteAsideAndMarksNothing) {
  // Two characters Windows-1252 has not; "ñ" it has.
  scene.db.exec(QStringLiteral("UPDATE NM_NCMOV SET OBS_ERVA = 'AÑO ✓ Ω' WHERE COD_CUEN = "
                               "'13050501'"));
  const Outcome run = review();
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString(); // 1234.61 against 1000.00 and 234.61
  EXPECT_EQ(run.out, QStringLiteral("2 caracteres no existen en la página de códigos y se "
                                    "escribieron como '?' (OBS_ERVA).\n"
                                    "1 valor no cabía en su columna y se cortó (COD_CUEN).\n") +
                         expectedTotals() +
                         QStringLiteral("Valores cortados a su columna: 1 (COD_CUEN)\n"
                                        "Caracteres escritos como '?': 2 (OBS_ERVA)\n"));
  EXPECT_TRUE(QDir(scene.dir.path()).isEmpty());
  const QStringList added(3, QStringLiteral("P ANTES"));
  EXPECT_EQ(states(scene.db), untouched() + added);
  // The export tells the same in its output.
  const Outcome exported = scene.exportMarch();
  EXPECT_TRUE(exported.out.contains(
      QStringLiteral("\n1 valor no cabía en su columna y se cortó (COD_CUEN).\n")))
      << exported.out.toStdString();
}

// A Ctrl-C pending when the run starts stops the build at its first movement: no totals of a
// file that was never whole.
TEST_F(Review, AStoppedBuildGivesTheModuleMessageAndNoTotals) {
  QProcess process;
  startInterrupted(process, reviewArgs(), scene.dir.path());
  const Outcome run = finished(process);
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith(QStringLiteral("El proceso fue detenido: se construyeron ")))
      << run.out.toStdString();
  EXPECT_FALSE(run.out.contains(QStringLiteral("Líneas:")));
  EXPECT_TRUE(QDir(scene.dir.path()).isEmpty());
  const QStringList added(3, QStringLiteral("P ANTES"));
  EXPECT_EQ(states(scene.db), untouched() + added);
}

TEST_F(Review, ARangeWithNothingPendingExitsWithFour) {
  QStringList args = reviewArgs();
  args[args.indexOf(QStringLiteral("--hasta")) + 1] = QStringLiteral("02/03/2024");
  const Outcome run = runTarvel(args, scene.dir.path());
  EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("No hay movimientos pendientes de la empresa 1 entre el "
                                    "01/03/2024 y el 02/03/2024: no se generó ningún archivo.\n"));
}

TEST_F(Review, ExitsWithFiveWhenDebitsAndCreditsDifferAndGivesTheTableAsCsv) {
  scene.movement(dt(2024, 3, 12), QStringLiteral("11050501,\"CAJA\""), "D", 0.01);
  const Outcome run = review({QStringLiteral("--formato"), QStringLiteral("csv")});
  EXPECT_EQ(run.exitCode, 5) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("COD_CUEN,DEBITOS,CREDITOS\n"
                                    "\"11050501,\"\"CAJA\"\"\",0.01,0.00\n"
                                    "13050501,0.00,0.00\n"
                                    "25050501,0.00,1000.00\n"
                                    "51050601,1234.61,0.00\n"
                                    "5105060199999999,0.00,234.61\n"));
  EXPECT_TRUE(run.err.contains(QStringLiteral("Diferencia (débitos - créditos): 0.01\n")))
      << run.err.toStdString();
}

// "verificar" on what the export wrote, then on the same file spoilt, with a leftover beside it.
TEST(TarvelVerify, ExitsWithZeroFiveOrSixAndShowsWhereTheFileIsWrong) {
  SmallCompany scene;
  scene.movement(dt(2024, 3, 12), QStringLiteral("25050501"), "C", 234.61);
  ASSERT_EQ(scene.exportMarch().exitCode, 0);
  const QStringList verify = {QStringLiteral("verificar"), scene.output};
  Outcome check = runTarvel(verify, scene.dir.path());
  EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
  EXPECT_TRUE(
      check.out.endsWith(QStringLiteral("El archivo tiene la forma del plano y cuadra.\n")));

  QFile file(scene.output);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QByteArray good = file.readAll();
  QByteArray unbalanced = good;
  unbalanced.chop(kLineBytes); // the last credit goes
  file.resize(0);
  file.write(unbalanced);
  file.flush();
  check = runTarvel(verify, scene.dir.path());
  EXPECT_EQ(check.exitCode, 5) << check.out.toStdString();

  QByteArray spoilt = good;
  spoilt.replace(kLineBytes + 299, 2, "\xC3\xA9"); // UTF-8 in the second line's description
  file.resize(0);
  file.write(spoilt);
  file.close();
  QFile leftover(scene.output + QStringLiteral(".tmp-a8Zk3Q"));
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.write(good.first(kLineBytes));
  leftover.close();
  check = runTarvel(verify, scene.dir.path());
  EXPECT_EQ(check.exitCode, 6);
  EXPECT_TRUE(check.out.contains(
      QStringLiteral("\n2:300 OBS_ERVA: texto en UTF-8 ('é') en lugar de Windows-1252\n")))
      << check.out.toStdString();
  EXPECT_TRUE(check.out.contains(QStringLiteral("\n  %1 (1 líneas, ").arg(leftover.fileName())))
      << check.out.toStdString();
}

// What a shell user expects of any program: a version, a usage for a wrong or missing
// subcommand, a usage error for a value that cannot be right, and a word instead of a crash.
TEST(TarvelConventions, VersionUsageAndRefusalsExitWithTheirCodes) {
  SmallCompany scene;
  QStringList badServer = exportArgs(scene.db.path(), scene.output);
  badServer.replace(badServer.indexOf(QStringLiteral("--db")), QStringLiteral("--servidor"));
  badServer.replace(badServer.indexOf(scene.db.path()), QStringLiteral("localhost:abc"));
  badServer << QStringLiteral("--base") << QStringLiteral("nomina") << QStringLiteral("--usuario")
            << QStringLiteral("nomina");
  QProcessEnvironment offscreen = tarvelEnvironment();
  offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcessEnvironment unreachableDisplay = tarvelEnvironment();
  unreachableDisplay.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
  const QString gui = QStringLiteral("gui"), db = QStringLiteral("--db");
  struct Case {
    const char* name;
    QStringList args;
    int exitCode;
    QString out, err; // err: a part of what it says on stderr
    QProcessEnvironment env = tarvelEnvironment();
  };
  const QString usage = QStringLiteral("Uso: tarvel [OPCIONES] SUBCOMANDO\n");
  const Case cases[] = {
      {"--version",
       {QStringLiteral("--version")},
       0,
       QStringLiteral("tarvel " TARVEL_VERSION "\n"),
       {}},
      {"-V", {QStringLiteral("-V")}, 0, QStringLiteral("tarvel " TARVEL_VERSION "\n"), {}},
      {"no subcommand", {}, 2, {}, QStringLiteral("falta el subcomando\n")},
      {"an unknown subcommand",
       {QStringLiteral("exportar")},
       2,
       {},
       QStringLiteral("'exportar' no es un subcomando de tarvel\n")},
      {"a server port that is not a number",
       badServer,
       2,
       {},
       QStringLiteral("--servidor: 'localhost:abc' no es HOST:PUERTO (el puerto es un número de 1 "
                      "a 65535)\n")},
      {"an option the command does not have",
       exportArgs(scene.db.path(), scene.output) + QStringList{QStringLiteral("--nada")},
       2,
       {},
       QStringLiteral("no se esperaba: --nada\nUse --help para más información.\n")},
      {"a server without its database and user",
       {QStringLiteral("demo-db"), QStringLiteral("--servidor"), QStringLiteral("localhost:5432")},
       2,
       {},
       QStringLiteral("--servidor necesita --base\n")},
      {"the window without a display",
       {gui, db, scene.db.path()},
       1,
       {},
       QStringLiteral("No hay una pantalla donde abrir la ventana (DISPLAY no está definida)")},
      {"the window on a display that does not answer",
       {gui, db, scene.db.path()},
       1,
       {},
       QStringLiteral("No se pudo abrir la pantalla :99: revise DISPLAY"),
       unreachableDisplay},
      {"the window on an unknown company",
       {gui, db, scene.db.path(), QStringLiteral("--empresa"), QStringLiteral("99")},
       2,
       {},
       QStringLiteral("La empresa 99 no existe\n"),
       offscreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = runTarvel(c.args, scene.dir.path(), c.env);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_EQ(run.out, c.out);
    // (the offscreen platform may warn first)
    EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
    if (c.exitCode == 2 && c.args.size() < 2) { // the subcommand was the mistake: the usage follows
      EXPECT_TRUE(run.err.contains(usage)) << run.err.toStdString();
    }
  }
  const Outcome help = runTarvel({QStringLiteral("--help")}, scene.dir.path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains(QStringLiteral("versión " TARVEL_VERSION)))
      << help.out.toStdString();
  EXPECT_TRUE(help.out.contains(usage));
  EXPECT_TRUE(QDir(scene.dir.path()).isEmpty());
  EXPECT_EQ(states(scene.db), untouched());
}

// The widest range the options take, on the embedded database: the bound after 31/12/9999 still
// ends the range after every movement, and a movement of 01/01/0001 is in it.
TEST(TarvelExport, TheWholeCalendarExportsAndMarksEveryPendingMovement) {
  SmallCompany scene;
  scene.movement(dt(1, 1, 1), "11050501", "D", 1);
  scene.movement(dt(9999, 12, 31, 23, 59, 59), "11050502", "C", 1);
  const QStringList args = exportArgs(scene.db.path(), scene.output, "01/01/0001", "31/12/9999");
  const Outcome run =
      runTarvel(args + QStringList{QStringLiteral("--marcar-generados")}, scene.dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QLatin1String("Movimientos marcados: 6\n")))
      << run.out.toStdString();
  EXPECT_EQ(states(scene.db), (QStringList{"G PRUEBAS", "G PRUEBAS", "G PRUEBAS", "G ANTES",
                                           "G PRUEBAS", "G PRUEBAS", "G PRUEBAS"}));
  expectWellFormed(scene.output);
}

TEST(TarvelExport, NothingPendingExitsWithFourAndLeavesNoFile) {
  SmallCompany scene;
  const QStringList args = exportArgs(scene.db.path(), scene.output, "01/05/2024", "31/05/2024");
  const Outcome run =
      runTarvel(args + QStringList{QStringLiteral("--marcar-generados")}, scene.dir.path());
  EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringLiteral("No hay movimientos pendientes de la empresa 1 entre el "
                                    "01/05/2024 y el 31/05/2024: no se generó ningún archivo.\n"));
  EXPECT_EQ(run.err, QString());
  EXPECT_TRUE(QDir(scene.dir.path()).isEmpty());
  EXPECT_EQ(states(scene.db), untouched());
}

// The summary's difference and the movements that bring no amount to the file: a zero on either
// side, and a nature that is neither debit nor credit (blanks on both sides).
TEST(TarvelExport, TheSummaryCountsTheMovementsWithoutAnAmount) {
  SmallCompany scene;
  scene.movement(dt(2024, 3, 6), "51050601", "D", 0);
  scene.movement(dt(2024, 3, 7), "25050501", "C", 0);
  scene.movement(dt(2024, 3, 8), "25050501", "", 40);
  const Outcome run = scene.exportMarch({QStringLiteral("--marcar-generados")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("Líneas: 6\nTotal débitos: 1,234.61\n"
                                              "Total créditos: 1,000.00\n"
                                              "Diferencia (débitos - créditos): 234.61\n"
                                              "Movimientos sin valor: 1 débitos, 1 créditos, "
                                              "1 sin naturaleza\nMovimientos marcados: 6\n")))
      << run.out.toStdString();
  // After the build, the phases that do not move the count are named.
  EXPECT_TRUE(run.err.endsWith(
      QStringLiteral("Escribiendo el archivo…\nActualizando el estado de 6 movimientos…\n")))
      << run.err.toStdString();
}

// A file that is no database of the suite is told as such, with what to do.
TEST(TarvelExport, AFileThatIsNoDatabaseOfTheSuiteIsToldWithWhatToDo) {
  QTemporaryDir dir;
  const QString text = dir.filePath(QStringLiteral("notas.db"));
  QFile notes(text);
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write(QByteArray(4096, 'x'));
  notes.close();
  TestDatabase empty(Engine::Sqlite);
  empty.exec(QStringLiteral("DROP TABLE GN_EMPRE"));
  struct Case {
    const char* name;
    QString db, start;
  };
  const Case cases[] = {
      {"not a database at all", text,
       QStringLiteral("El archivo %1 no es una base de datos. Elija el archivo").arg(text)},
      {"a database without the suite's tables", empty.path(),
       QStringLiteral("La base de datos %1 no es una base de datos de la suite Tarvel: le falta "
                      "la tabla GN_EMPRE.")
           .arg(empty.path())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run =
        runTarvel(exportArgs(c.db, dir.filePath(QStringLiteral("x.txt"))), dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(c.start)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("\nDetalle: "))) << run.err.toStdString();
  }
}

// The demo's own data, as the demo script exports it: March of company 1, marked. The file holds
// exactly company 1's pending movements of the month, times of day on the 31st among them, and
// afterwards none of them is pending while the other companies' movements are as they were.
TEST(DemoMarch, ExportsAndMarksEveryPendingMovementOfTheChosenCompanyAndNoOther) {
  TestDatabase db;
  tarvel::insertDemoData(db.db(), 20000, 7);
  const auto count = [&](const char* condition) {
    return static_cast<long long>(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE FEC_PROC >= :A AND "
                                 "FEC_PROC < :B AND %1")
                      .arg(QLatin1String(condition)),
                  {dt(2024, 3, 1), dt(2024, 4, 1)})
            .toDouble());
  };
  const long long pending = count("COD_EMPR = 1 AND EST_MOVI = 'P'");
  const long long others = count("COD_EMPR <> 1 AND EST_MOVI = 'G'");
  ASSERT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE COD_EMPR = 1 AND "
                                     "FEC_PROC > :A AND FEC_PROC < :B"),
                      {dt(2024, 3, 31), dt(2024, 4, 1)})
                .toDouble(),
            0)
      << "the demo has movements of the 31st with a time of day";
  ASSERT_GT(count("COD_EMPR <> 1 AND EST_MOVI = 'P'"), 0);
  QTemporaryDir dir;
  const QString output = dir.filePath(QStringLiteral("marzo.txt"));
  const Outcome run =
      runTarvel(exportArgs(db.path(), output) + QStringList{QStringLiteral("--marcar-generados")},
                dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("Líneas: %1\n").arg(pending)))
      << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("Movimientos marcados: %1\n").arg(pending)));
  EXPECT_EQ(QFile(output).size(), pending * kLineBytes);
  EXPECT_EQ(count("COD_EMPR = 1 AND EST_MOVI = 'P'"), 0);
  EXPECT_EQ(count("COD_EMPR <> 1 AND EST_MOVI = 'G'"), others);
}

// The demo's half year, exported and marked, stopped by Ctrl-C. The program is started with
// Ctrl-C held back (a blocked SIGINT, as a signal mask passes to a new program), and the signal
// is sent at once: it waits, pending, until the run takes it, so the stop always lands during the
// build, on the first movement, however fast this machine builds.
class DemoHalfYear : public ::testing::Test {
protected:
  DemoHalfYear() {
    tarvel::insertDemoData(db.db(), 20000, 1);
    generatedBefore = generatedCount(db);
    output = dir.filePath(QStringLiteral("semestre.txt"));
    args = exportArgs(db.path(), output, "01/01/2024", "30/06/2024");
    args << QStringLiteral("--marcar-generados");
    QFile file(output); // a good file of an earlier run
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(earlierFile);
  }

  // The module's own account of a stop: no file delivered, nothing marked.
  void expectStoppedRun(const QString& out) {
    const QRegularExpressionMatch m =
        QRegularExpression(
            QStringLiteral("El proceso fue detenido: se construyeron (\\d+) de (\\d+) "
                           "registros; no se generó el plano ni se actualizó el estado de los "
                           "movimientos.\n"))
            .match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    EXPECT_LT(m.captured(1).toLongLong(), m.captured(2).toLongLong());
    EXPECT_FALSE(out.contains(QStringLiteral("Se genero correctamente")));
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), earlierFile); // byte for byte
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("semestre.txt")});
    EXPECT_EQ(generatedCount(db), generatedBefore);
  }

  TestDatabase db;
  long long generatedBefore = 0;
  QTemporaryDir dir;
  QString output;
  QStringList args;
  const QByteArray earlierFile = "plano de un mes anterior\r\n";
};

// SIGINT blocked from here on, in this thread and in what it starts; given back when it goes.
class InterruptHeldBack {
public:
  InterruptHeldBack() {
    sigemptyset(&interrupt_);
    sigaddset(&interrupt_, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt_, &previous_);
  }
  ~InterruptHeldBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  InterruptHeldBack(const InterruptHeldBack&) = delete;
  InterruptHeldBack& operator=(const InterruptHeldBack&) = delete;

private:
  sigset_t interrupt_, previous_;
};

TEST_F(DemoHalfYear, InterruptDuringTheBuildStopsItDeliversNoFileAndMarksNothing) {
  QProcess process;
  startInterrupted(process, args, dir.path());
  const Outcome run = finished(process);
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  EXPECT_TRUE(
      run.err.contains(QStringLiteral("Deteniendo la generación a pedido del usuario...\n")))
      << run.err.toStdString();
  // Not a terminal: plain lines, never a carriage return or an escape sequence.
  EXPECT_FALSE(run.err.contains(u'\r'));
  EXPECT_FALSE(run.err.contains(u'\x1b'));
  expectStoppedRun(run.out);
}

// The program on a pseudo-terminal of its own, the terminal's controlling process, with Ctrl-C
// held back; the test reads what a person would see.
class Terminal {
public:
  explicit Terminal(const QStringList& args) {
    std::vector<QByteArray> argBytes{QByteArrayLiteral(TARVEL_PATH)}, envBytes;
    for (const QString& a : args)
      argBytes.push_back(a.toLocal8Bit());
    for (const QString& e : tarvelEnvironment().toStringList())
      envBytes.push_back(e.toLocal8Bit());
    std::vector<char*> argv = pointers(argBytes), envp = pointers(envBytes);
    int slave = -1, started[2];
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0 || pipe2(started, O_CLOEXEC) != 0)
      return;
    {
      const InterruptHeldBack heldBack; // the program starts with it blocked
      pid_ = fork();
      if (pid_ == 0) { // leaves only by exec or exit, with the signal still blocked
        close(master_);
        close(started[0]);
        if (login_tty(slave) == 0) // the terminal is its own, in the foreground
          execve(argv[0], argv.data(), envp.data());
        _exit(127);
      }
    }
    close(slave);
    close(started[1]);
    char none;
    while (::read(started[0], &none, 1) < 0 && errno == EINTR) { // ends at the program's exec
    }
    close(started[0]);
  }
  bool started() const { return pid_ > 0; }
  // Reads what arrives within the timeout; false at the end of the output.
  bool read(int timeoutMs = 60000) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
      return false;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0)
      return false; // EIO once the program has gone
    screen.append(buffer, n);
    return true;
  }
  void type(const char* keys) {
    ASSERT_EQ(write(master_, keys, strlen(keys)), static_cast<ssize_t>(strlen(keys)));
  }
  int exitCode() {
    while (read()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  QByteArray screen;

private:
  static std::vector<char*> pointers(std::vector<QByteArray>& texts) {
    std::vector<char*> out;
    for (QByteArray& t : texts)
      out.push_back(t.data());
    out.push_back(nullptr);
    return out;
  }

  int master_ = -1;
  pid_t pid_ = -1;
};

TEST_F(DemoHalfYear, OnATerminalTheProgressIsRedrawnInPlaceAndCtrlCStops) {
  const QByteArray draw = "\r\x1b[KRegistros ";
  Terminal terminal(args);
  ASSERT_TRUE(terminal.started());
  terminal.type("\x03"); // the terminal turns it into SIGINT for the program, and echoes it
  while (!terminal.screen.contains("^C") && terminal.read()) {
  }
  ASSERT_TRUE(terminal.screen.contains("^C")) << terminal.screen.toStdString();
  EXPECT_EQ(terminal.exitCode(), 3) << terminal.screen.toStdString();

  // Every draw goes back to the start of the line and clears it, and the draws share a line.
  const QByteArray& screen = terminal.screen;
  EXPECT_GE(screen.count(draw), 2) << screen.toStdString();
  EXPECT_EQ(screen.count("Registros "), screen.count(draw));
  qsizetype mostOnALine = 0;
  for (const QByteArray& line : screen.split('\n'))
    mostOnALine = std::max(mostOnALine, line.count(draw));
  EXPECT_GE(mostOnALine, 2) << screen.toStdString();
  EXPECT_TRUE(screen.contains("\r\x1b[KDeteniendo la generación a pedido del usuario..."));
  expectStoppedRun(QString::fromUtf8(screen).remove(u'\r'));
}

} // namespace

namespace {

// The same command line on the fixture's engine: a server's options in place of --db, the
// password in the environment as a script gives it.
QStringList onEngine(QStringList args, TestDatabase& db) {
  if (db.engine() == Engine::Sqlite)
    return args;
  const appserver::ConnectionValues c = db.connectionValues();
  const qsizetype at = args.indexOf(QStringLiteral("--db"));
  const QStringList server{QStringLiteral("--servidor"), c.server,
                           QStringLiteral("--base"),     c.alias,
                           QStringLiteral("--usuario"),  c.user};
  args = args.mid(0, at) + server + args.mid(at + 2);
  qputenv("TARVEL_CLAVE", c.password.toUtf8());
  return args;
}

// March as the other tests have it, April with two movements of its own: two marking runs.
class TwoRuns {
public:
  explicit TwoRuns(Engine engine) : scene(engine) {
    scene.movement(dt(2024, 4, 15), "51050601", "D", 4.50);
    march = scene.dir.filePath(QStringLiteral("marzo.txt"));
    april = scene.dir.filePath(QStringLiteral("abril.txt"));
  }

  Outcome tarvel(const QStringList& args) {
    const QStringList onItsEngine = onEngine(args, scene.db); // before the environment is read
    return runTarvel(onItsEngine, scene.dir.path());
  }
  QStringList markedArgs(const QString& output, const char* from, const char* to) {
    return onEngine(exportArgs(scene.db.path(), output, from, to)
                        << QStringLiteral("--marcar-generados"),
                    scene.db);
  }
  Outcome exportMarked(const QString& output, const char* from, const char* to) {
    const QStringList args = markedArgs(output, from, to); // before the environment is read
    return runTarvel(args, scene.dir.path());
  }
  void exportBoth() {
    for (const auto& [output, from, to] : {std::tuple{march, "01/03/2024", "31/03/2024"},
                                           std::tuple{april, "01/04/2024", "30/04/2024"}}) {
      const Outcome run = exportMarked(output, from, to);
      ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
  }
  QStringList connection() { return onEngine({QStringLiteral("--db"), scene.db.path()}, scene.db); }
  QStringList historyCsv() {
    const Outcome run = tarvel(QStringList{QStringLiteral("historial"), QStringLiteral("--db"),
                                           scene.db.path(), QStringLiteral("--empresa"),
                                           QStringLiteral("1"), QStringLiteral("--formato"),
                                           QStringLiteral("csv"), QStringLiteral("--archivo")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  QStringList undoArgs(const QString& stamp) {
    return {QStringLiteral("deshacer"),
            QStringLiteral("--db"),
            scene.db.path(),
            QStringLiteral("--empresa"),
            QStringLiteral("1"),
            QStringLiteral("--marca"),
            stamp};
  }

  SmallCompany scene;
  QString march, april;
};

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

QString sha256Of(const QString& path) {
  return QString::fromLatin1(
      QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256).toHex());
}

// What historial --formato csv --archivo gives for a run's file: name, whole fingerprint, lines
// and totals.
QStringList fileCells(const QString& path, const char* lines, const char* debits,
                      const char* credits) {
  return {path, sha256Of(path), QString::fromLatin1(lines), QString::fromLatin1(debits),
          QString::fromLatin1(credits)};
}

class TarvelHistory : public ::testing::TestWithParam<Engine> {};

TEST_P(TarvelHistory, ListsBothRunsUndoesOnlyTheFirstRefusesItAgainAndAReexportMatches) {
  TwoRuns runs(GetParam());
  runs.exportBoth();
  const QStringList history = runs.historyCsv();
  ASSERT_EQ(history.size(), 3) << history.join(u'\n').toStdString();
  EXPECT_EQ(history[0], QStringLiteral("Marca,Usuario,Desde,Hasta,Movimientos,Débitos,Créditos,"
                                       "Archivo,Huella,Líneas,Débitos del archivo,Créditos del "
                                       "archivo"));
  const QStringList aprilRun = history[1].split(u','), marchRun = history[2].split(u',');
  EXPECT_EQ(aprilRun.mid(1), QStringList({QStringLiteral("PRUEBAS"), QStringLiteral("01/04/2024"),
                                          QStringLiteral("15/04/2024"), QStringLiteral("2"),
                                          QStringLiteral("4.50"), QStringLiteral("9.00")}) +
                                 fileCells(runs.april, "2", "4.50", "9.00"));
  EXPECT_EQ(marchRun.mid(1), QStringList({QStringLiteral("PRUEBAS"), QStringLiteral("05/03/2024"),
                                          QStringLiteral("31/03/2024"), QStringLiteral("3"),
                                          QStringLiteral("1234.61"), QStringLiteral("1000.00")}) +
                                 fileCells(runs.march, "3", "1234.61", "1000.00"));
  EXPECT_GT(aprilRun[0], marchRun[0]); // newest first

  const Outcome undo = runs.tarvel(runs.undoArgs(marchRun[0]) << QStringLiteral("--si"));
  EXPECT_EQ(undo.exitCode, 0) << undo.err.toStdString();
  EXPECT_TRUE(
      undo.out.endsWith(QStringLiteral("Se devolvieron a pendiente 3 movimientos de la marca %1.\n")
                            .arg(marchRun[0])))
      << undo.out.toStdString();
  const QStringList afterUndo = {QStringLiteral("P PRUEBAS"), QStringLiteral("P PRUEBAS"),
                                 QStringLiteral("P PRUEBAS"), QStringLiteral("G ANTES"),
                                 QStringLiteral("G PRUEBAS"), QStringLiteral("G PRUEBAS")};
  EXPECT_EQ(states(runs.scene.db), afterUndo);
  EXPECT_EQ(runs.historyCsv().size(), 2);

  const Outcome again = runs.tarvel(runs.undoArgs(marchRun[0]) << QStringLiteral("--si"));
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.err, QStringLiteral("La marca %1 no corresponde a ningún movimiento de la "
                                      "empresa 1; no se cambió nada.\n")
                           .arg(marchRun[0]));
  EXPECT_EQ(states(runs.scene.db), afterUndo);

  const QString reexport = runs.scene.dir.filePath(QStringLiteral("marzo-otra-vez.txt"));
  ASSERT_EQ(runs.exportMarked(reexport, "01/03/2024", "31/03/2024").exitCode, 0);
  EXPECT_EQ(bytesOf(reexport), bytesOf(runs.march));
  EXPECT_EQ(runs.historyCsv().size(), 3);
}

TEST_P(TarvelHistory, OnATerminalItAsksAndChangesNothingWhenTheRunChangedBeforeTheAnswer) {
  struct Case {
    const char* name;
    const char* change; // by another connection, while the question waits
    const char* answer;
    int exitCode;
    const char* said;
  };
  const Case cases[] = {
      {"answered no", nullptr, "n\n", 3, "No se cambió nada."},
      {"an amount changed", "UPDATE NM_NCMOV SET VAL_TRAN = 1 WHERE ID_MOVI = 3", "s\n", 1,
       "sus movimientos cambiaron desde la consulta"},
      {"set back to pending", "UPDATE NM_NCMOV SET EST_MOVI = 'P' WHERE ID_MOVI = 2", "s\n", 1,
       "1 de sus 3 movimientos ya no están en estado G"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoRuns runs(GetParam());
    runs.exportBoth();
    const QString stamp = runs.historyCsv().last().section(u',', 0, 0);
    Terminal terminal(onEngine(runs.undoArgs(stamp), runs.scene.db));
    ASSERT_TRUE(terminal.started());
    while (!terminal.screen.contains("(s/N)") && terminal.read()) {
    }
    ASSERT_TRUE(terminal.screen.contains("tiene 3 movimientos del 05/03/2024 al 31/03/2024 "
                                         "(débitos 1,234.61, créditos 1,000.00)"))
        << terminal.screen.toStdString();
    if (c.change)
      runs.scene.db.exec(QString::fromLatin1(c.change));
    const QStringList before = states(runs.scene.db);
    terminal.type(c.answer);
    EXPECT_EQ(terminal.exitCode(), c.exitCode) << terminal.screen.toStdString();
    EXPECT_TRUE(terminal.screen.contains(c.said)) << terminal.screen.toStdString();
    EXPECT_EQ(states(runs.scene.db), before);
  }
}

// Two marking runs of the same user on different months, each held for a while between its
// marking and its delivery: April's starts once March's has marked, and is marked while March's
// waits to deliver. Each run's file is recorded against that run alone.
TEST_P(TarvelHistory, OverlappingRunsOfOneUserEachRecordTheirOwnFile) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    TwoRuns runs(GetParam());
    const QStringList marchArgs = runs.markedArgs(runs.march, "01/03/2024", "31/03/2024");
    const QStringList aprilArgs = runs.markedArgs(runs.april, "01/04/2024", "30/04/2024");
    QProcessEnvironment env = tarvelEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SLOW_RENAME_PATH));
    env.insert(QStringLiteral("SLOW_RENAME_TO"), QStringLiteral(".txt"));
    env.insert(QStringLiteral("SLOW_RENAME_MS"), QStringLiteral("700"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                   QStringLiteral(":verify_asan_link_order=0"));
    QProcess march, april;
    start(march, marchArgs, runs.scene.dir.path(), env);
    for (int i = 0; i < 6000 && generatedCount(runs.scene.db) < 4; ++i)
      QThread::msleep(5);
    ASSERT_EQ(generatedCount(runs.scene.db), 4); // March's three, and the one from before
    start(april, aprilArgs, runs.scene.dir.path(), env);
    for (QProcess* p : {&march, &april}) {
      const Outcome run = finished(*p);
      ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    const QStringList history = runs.historyCsv();
    ASSERT_EQ(history.size(), 3) << history.join(u'\n').toStdString();
    const QStringList aprilRun = history[1].split(u','), marchRun = history[2].split(u',');
    EXPECT_EQ(aprilRun.mid(7), fileCells(runs.april, "2", "4.50", "9.00"));
    EXPECT_EQ(marchRun.mid(7), fileCells(runs.march, "3", "1234.61", "1000.00"));
  }
}

// Listing the runs needs only read access: a database from before the history kept files, that
// the one who lists may only read (a file of another user, a role that may only read). The runs
// show without their files, and nothing is added to the database.
TEST_P(TarvelHistory, ListingNeedsOnlyReadAccess) {
  TwoRuns runs(GetParam());
  runs.exportBoth();
  TestDatabase& db = runs.scene.db;
  db.exec(QStringLiteral("DROP TABLE TV_PLANO"));
  const QStringList listing{QStringLiteral("historial"), QStringLiteral("--empresa"),
                            QStringLiteral("1"),         QStringLiteral("--archivo"),
                            QStringLiteral("--formato"), QStringLiteral("csv")};
  Outcome listed;
  if (GetParam() == Engine::Sqlite) {
    ASSERT_TRUE(
        QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QFileDevice::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(db.path()).absolutePath(), open));
    // As a user who may read the file and not write it: root without the capabilities that let
    // it pass over the file's permission bits (the build tree may be closed to other users).
    const QStringList command =
        QStringList{QStringLiteral(TARVEL_PATH)} + listing + QStringList{"--db", db.path()};
    const QStringList asReader =
        geteuid() != 0
            ? command
            : QStringList{QStringLiteral("setpriv"),
                          QStringLiteral("--inh-caps=-dac_override,-dac_read_search"),
                          QStringLiteral("--bounding-set=-dac_override,-dac_read_search"),
                          QStringLiteral("--")} +
                  command;
    QProcess reader;
    reader.setProcessEnvironment(tarvelEnvironment());
    reader.start(asReader.first(), asReader.mid(1));
    ASSERT_TRUE(reader.waitForStarted());
    listed = finished(reader);
  } else {
    const appserver::ConnectionValues c =
        PostgresServer::instance().readOnlyValues(db.connectionValues().alias);
    QProcessEnvironment env = tarvelEnvironment();
    env.insert(QStringLiteral("TARVEL_CLAVE"), c.password);
    listed = runTarvel(listing + QStringList{QStringLiteral("--servidor"), c.server,
                                             QStringLiteral("--base"), c.alias,
                                             QStringLiteral("--usuario"), c.user},
                       runs.scene.dir.path(), env);
  }
  EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  const QStringList rows = listed.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), 3) << listed.out.toStdString();
  for (const QString& run : rows.mid(1))
    EXPECT_TRUE(run.endsWith(QStringLiteral(",(no registrado),,,,"))) << run.toStdString();
  const char* const table = GetParam() == Engine::Sqlite
                                ? "SELECT COUNT(*) FROM sqlite_master WHERE name = 'TV_PLANO'"
                                : "SELECT COUNT(*) FROM pg_class WHERE relname = 'tv_plano'";
  EXPECT_EQ(db.scalar(QString::fromLatin1(table)).toInt64(), 0);
}

// verificar with the history: the delivered file is found with its run; the same name with one
// byte changed, and a file no run delivered, are not the delivered file (7).
TEST_P(TarvelHistory, VerificarNamesTheRunThatDeliveredTheFileAndRefusesAnyOther) {
  TwoRuns runs(GetParam());
  runs.exportBoth();
  const QString stamp = runs.historyCsv().last().section(u',', 0, 0);
  const auto verify = [&](const QString& file) {
    return runs.tarvel(
        {QStringLiteral("verificar"), file, QStringLiteral("--db"), runs.scene.db.path()});
  };
  const Outcome delivered = verify(runs.march);
  EXPECT_EQ(delivered.exitCode, 5) << delivered.err.toStdString(); // March does not balance
  EXPECT_TRUE(delivered.out.contains(
      QStringLiteral("\nHuella (SHA-256): %1\nLo entregó la ejecución de la empresa 1, marca %2, "
                     "usuario PRUEBAS: 3 movimientos del 05/03/2024 al 31/03/2024.\n")
          .arg(sha256Of(runs.march), stamp)))
      << delivered.out.toStdString();
  EXPECT_EQ(runTarvel({QStringLiteral("verificar"), runs.march}, runs.scene.dir.path()).exitCode,
            5); // without a database, as ever

  QByteArray bytes = bytesOf(runs.march);
  bytes[300] = bytes[300] == 'X' ? 'Y' : 'X'; // in the description: still well formed
  QTemporaryDir elsewhere;
  const QString changed = elsewhere.filePath(QStringLiteral("marzo.txt"));
  const QString unknown = elsewhere.filePath(QStringLiteral("otro.txt"));
  for (const QString& path : {changed, unknown}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
  }
  const Outcome modified = verify(changed);
  EXPECT_EQ(modified.exitCode, 7) << modified.out.toStdString();
  EXPECT_TRUE(modified.out.contains(
      QStringLiteral("\nLa ejecución de la empresa 1, marca %1, usuario PRUEBAS entregó %2 con "
                     "otra huella (%3): el archivo fue modificado después de la entrega, o es de "
                     "otra ejecución.\n")
          .arg(stamp, runs.march, sha256Of(runs.march).left(12))))
      << modified.out.toStdString();
  const Outcome none = verify(unknown);
  EXPECT_EQ(none.exitCode, 7);
  EXPECT_TRUE(none.out.endsWith(QStringLiteral("\nNinguna ejecución registrada entregó este "
                                               "archivo.\n")))
      << none.out.toStdString();
}

// The same movements give the same bytes on both engines, whatever order the rows lie in, and
// an undone run exported again gives its recorded file back after the rows have moved.
TEST(TarvelSameFile, TheSameMovementsGiveTheSameFileOnBothEnginesAndAfterAnUndo) {
  std::map<Engine, QByteArray> files;
  for (const Engine engine : {Engine::Sqlite, Engine::Postgres}) {
    SCOPED_TRACE(engine == Engine::Sqlite ? "Sqlite" : "Postgres");
    TwoRuns runs(engine);
    TestDatabase& db = runs.scene.db;
    // Inserted out of date order, several at one moment, and some rewritten: the server engine's
    // rows lie in an order of their own.
    for (int i = 0; i < 600; ++i)
      runs.scene.movement(dt(2024, 3, 1 + (i * 7) % 31, (i * 5) % 3), "51050601", i % 3 ? "D" : "C",
                          1 + i);
    db.exec(QStringLiteral("UPDATE NM_NCMOV SET COD_IPRO = COD_IPRO WHERE MOD(ID_MOVI, 4) = 0"));
    const Outcome first = runs.exportMarked(runs.march, "01/03/2024", "31/03/2024");
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    files[engine] = bytesOf(runs.march);
    const QStringList run = runs.historyCsv().last().split(u',');
    ASSERT_EQ(run[8], sha256Of(runs.march));

    const Outcome undo = runs.tarvel(runs.undoArgs(run[0]) << QStringLiteral("--si"));
    ASSERT_EQ(undo.exitCode, 0) << undo.err.toStdString();
    db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = VAL_TRAN + 1 WHERE FEC_PROC >= :A"),
            {dt(2024, 4, 1)}); // rows outside the range
    db.exec(QStringLiteral("UPDATE NM_NCMOV SET COD_IPRO = COD_IPRO WHERE MOD(ID_MOVI, 3) = 0"));
    db.exec(QString::fromLatin1(engine == Engine::Sqlite ? "VACUUM" : "VACUUM FULL NM_NCMOV"));
    const QString again = runs.scene.dir.filePath(QStringLiteral("marzo-otra-vez.txt"));
    ASSERT_EQ(runs.exportMarked(again, "01/03/2024", "31/03/2024").exitCode, 0);
    EXPECT_EQ(sha256Of(again), run[8]);
    const Outcome found = runs.tarvel(
        {QStringLiteral("verificar"), again, QStringLiteral("--db"), runs.scene.db.path()});
    EXPECT_EQ(found.out.count(QStringLiteral("Lo entregó la ejecución de la empresa 1")), 2)
        << found.out.toStdString(); // the undone run and the new one
  }
  EXPECT_EQ(files[Engine::Sqlite].size(), 603 * kLineBytes);
  EXPECT_TRUE(files[Engine::Sqlite] == files[Engine::Postgres]);
}

INSTANTIATE_TEST_SUITE_P(Engines, TarvelHistory, bothEngines(), engineName);

} // namespace

namespace {

TEST(TarvelHistoryUsage, BadUsageExitsWithTwoAndChangesNothing) {
  struct Case {
    const char* name;
    QStringList args; // after the command and --db
    const char* message;
  };
  const Case cases[] = {
      {"historial of an unknown company",
       {QStringLiteral("historial"), QStringLiteral("--empresa"), QStringLiteral("77")},
       "La empresa 77 no existe\n"},
      {"deshacer of an unknown company",
       {QStringLiteral("deshacer"), QStringLiteral("--empresa"), QStringLiteral("77"),
        QStringLiteral("--marca"), QStringLiteral("2024-04-02 08:30:05"), QStringLiteral("--si")},
       "La empresa 77 no existe\n"},
      {"a stamp that is not one",
       {QStringLiteral("deshacer"), QStringLiteral("--empresa"), QStringLiteral("1"),
        QStringLiteral("--marca"), QStringLiteral("2024-04-02"), QStringLiteral("--si")},
       "--marca: '2024-04-02' no es una marca: escríbala como la muestra historial "
       "(aaaa-mm-dd hh:mm:ss[.zzz])\n"},
      {"no terminal to ask and no --si",
       {QStringLiteral("deshacer"), QStringLiteral("--empresa"), QStringLiteral("1"),
        QStringLiteral("--marca")},
       "--si: sin una terminal que pregunte, confirme con --si\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoRuns runs(Engine::Sqlite);
    runs.exportBoth();
    const QStringList before = states(runs.scene.db);
    QStringList args = c.args;
    args.insert(1, QStringLiteral("--db"));
    args.insert(2, runs.scene.db.path());
    if (args.last() == QLatin1String("--marca"))
      args << runs.historyCsv().last().section(u',', 0, 0);
    const Outcome run = runs.tarvel(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.endsWith(QString::fromUtf8(c.message))) << run.err.toStdString();
    EXPECT_EQ(states(runs.scene.db), before);
  }
}

} // namespace

namespace {

// The cluster's socket file, from "socket folder:port".
QString socketOf(const QString& server) {
  return server.section(u':', 0, 0) + QStringLiteral("/.s.PGSQL.") + server.section(u':', 1);
}

// The environment of a tarvel whose syncs of the files ending so fail.
QProcessEnvironment failingSyncOf(const QString& ending) {
  QProcessEnvironment env = tarvelEnvironment();
  env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAIL_LOG_SYNC_PATH));
  env.insert(QStringLiteral("FAIL_SYNC_OF"), ending);
  env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                 QStringLiteral(":verify_asan_link_order=0"));
  return env;
}

QStringList marchMarked(TwoRuns& runs) {
  return onEngine(exportArgs(runs.scene.db.path(), runs.march)
                      << QStringLiteral("--marcar-generados"),
                  runs.scene.db);
}

// A marking export whose connection goes through a proxy that cuts it at the update's commit.
Outcome throughProxy(TwoRuns& runs, CommitCutProxy::Cut cut, bool& wasCut) {
  QStringList args = marchMarked(runs);
  CommitCutProxy proxy(socketOf(runs.scene.db.connectionValues().server), "UPDATE NM_NCMOV", cut);
  args[args.indexOf(QStringLiteral("--servidor")) + 1] = proxy.address();
  const Outcome run = runTarvel(args, runs.scene.dir.path());
  wasCut = proxy.cut();
  return run;
}

class TarvelDelivery : public ::testing::TestWithParam<Engine> {};

// The update's commit fails without telling whether it took effect: on the server engine its
// answer is lost (the connection cut once the server answered COMMIT), on the embedded one the
// log's sync fails inside the commit. The complete file stays under its temporary name, the
// message says where and that the movements may be marked, and the exit code says so.
TEST_P(TarvelDelivery, ACommitOfUnknownOutcomeKeepsTheCompleteFileAndSaysSo) {
  TwoRuns runs(GetParam());
  Outcome run;
  bool cut = false;
  if (GetParam() == Engine::Postgres)
    run = throughProxy(runs, CommitCutProxy::Cut::BeforeTheAnswer, cut);
  else
    run =
        runTarvel(marchMarked(runs), runs.scene.dir.path(), failingSyncOf(QStringLiteral("-wal")));
  EXPECT_EQ(run.exitCode, 8) << run.err.toStdString();
  const QStringList left = QDir(runs.scene.dir.path()).entryList(QDir::Files | QDir::Hidden);
  ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^marzo\\.txt\\.tmp-[A-Za-z0-9]{6}$"))
                  .match(left[0])
                  .hasMatch())
      << left[0].toStdString();
  const QString kept = runs.scene.dir.filePath(left[0]);
  EXPECT_EQ(QFileInfo(kept).size(), 3 * kLineBytes);
  EXPECT_TRUE(run.err.contains(QStringLiteral("No se sabe si la base de datos guardó los cambios")))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.endsWith(
      QStringLiteral("\nEl plano completo quedó en %1 y sus movimientos pueden haber quedado "
                     "marcados.\nRevise con tarvel historial --empresa 1 si esta ejecución marcó "
                     "los movimientos antes de volver a exportarlos.\n")
          .arg(kept)))
      << run.err.toStdString();
  if (GetParam() == Engine::Postgres) { // the server did commit
    EXPECT_TRUE(cut);
    EXPECT_EQ(generatedCount(runs.scene.db), 4);
  }
}

// After a committed update and a done rename the file is delivered: the server's connection
// lost then (the connection cut right after the commit's answer), or the folder's sync failing,
// is a warning line of a successful run, and the history has the file.
TEST_P(TarvelDelivery, AFailureAfterTheRenameIsAWarningOfASuccessfulRun) {
  TwoRuns runs(GetParam());
  Outcome run;
  QString warning;
  if (GetParam() == Engine::Postgres) {
    bool cut = false;
    run = throughProxy(runs, CommitCutProxy::Cut::AfterTheAnswer, cut);
    EXPECT_TRUE(cut);
    warning = QStringLiteral("\nAdvertencia: no se pudo leer de la base de datos cuántos "
                             "movimientos quedaron marcados: ");
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("\nMovimientos marcados: no se pudo leer\n")))
        << run.out.toStdString();
  } else {
    run = runTarvel(marchMarked(runs), runs.scene.dir.path(), failingSyncOf(runs.scene.dir.path()));
    warning = QStringLiteral("\nAdvertencia: el plano quedó en %1, pero no se pudo guardar en "
                             "disco su carpeta: %2\n")
                  .arg(runs.march, QString::fromLocal8Bit(std::strerror(EIO)));
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("\nMovimientos marcados: 3\n")))
        << run.out.toStdString();
  }
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith(
      QStringLiteral("Se genero correctamente el plano en la ruta: %1\n").arg(runs.march)))
      << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(warning)) << run.out.toStdString();
  EXPECT_EQ(QFileInfo(runs.march).size(), 3 * kLineBytes);
  EXPECT_EQ(QDir(runs.scene.dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("marzo.txt")});
  EXPECT_EQ(generatedCount(runs.scene.db), 4);
  const QStringList history = runs.historyCsv();
  EXPECT_EQ(history.last().section(u',', 7, 7), runs.march) << history.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, TarvelDelivery, bothEngines(), engineName);

// Every file the database engine owns, existing or not, by every spelling, is refused before
// anything is built or marked; nothing is created beside the database either.
TEST(TarvelExport, TheDatabaseAndItsSideFilesAreRefusedAsOutputByAnySpelling) {
  SmallCompany scene;
  const QFileInfo database(scene.db.path());
  const QString folder = database.absolutePath(), name = database.fileName();
  ASSERT_TRUE(QFileInfo::exists(scene.db.path() + QStringLiteral("-wal")));
  ASSERT_FALSE(QFileInfo::exists(scene.db.path() + QStringLiteral("-journal")));
  const QString elsewhere = scene.dir.path();
  ASSERT_TRUE(
      QFile::link(scene.db.path() + QStringLiteral("-wal"), elsewhere + QStringLiteral("/enlace")));
  ASSERT_TRUE(QFile::link(folder, elsewhere + QStringLiteral("/carpeta")));
  ASSERT_EQ(::link(QFile::encodeName(scene.db.path() + QStringLiteral("-wal")).constData(),
                   QFile::encodeName(elsewhere + QStringLiteral("/duro")).constData()),
            0);
  ASSERT_EQ(::link(QFile::encodeName(scene.db.path()).constData(),
                   QFile::encodeName(elsewhere + QStringLiteral("/copia.db")).constData()),
            0);
  const QStringList besideBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  const struct {
    const char* name;
    QString output, workingDir, owned;
  } cases[] = {
      {"the database", scene.db.path(), elsewhere, scene.db.path()},
      {"its log", scene.db.path() + "-wal", elsewhere, scene.db.path() + "-wal"},
      {"its shared memory", scene.db.path() + "-shm", elsewhere, scene.db.path() + "-shm"},
      {"its journal, not there", scene.db.path() + "-journal", elsewhere,
       scene.db.path() + "-journal"},
      {"relative", name + "-wal", folder, scene.db.path() + "-wal"},
      {"up and down again", "../" + QFileInfo(folder).fileName() + "/" + name + "-journal", folder,
       scene.db.path() + "-journal"},
      {"a symbolic link to the log", elsewhere + "/enlace", elsewhere, scene.db.path() + "-wal"},
      {"through a linked folder", elsewhere + "/carpeta/" + name + "-shm", elsewhere,
       scene.db.path() + "-shm"},
      {"a hard link of the log", elsewhere + "/duro", elsewhere, scene.db.path() + "-wal"},
      {"a hard link of the database", elsewhere + "/copia.db", elsewhere, scene.db.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList args = exportArgs(scene.db.path(), c.output)
                       << QStringLiteral("--marcar-generados");
    const Outcome run = runTarvel(args, c.workingDir);
    EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("--salida: %1 es un archivo de la base de datos %2 (el motor "
                                      "lo crea y lo borra); elija otro archivo para el plano\n")
                           .arg(c.output, c.owned));
    EXPECT_EQ(states(scene.db), untouched());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), besideBefore);
  }
  EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("carpeta"), QStringLiteral("copia.db"),
                         QStringLiteral("duro"), QStringLiteral("enlace")}));
}

// The leftovers of every interrupted run in the folder are told, whatever their target: one that
// reached the commit may hold marked movements, one cut off while writing marked none.
TEST(TarvelExport, TheLeftoverReportTellsCompleteFromIncompleteFilesOfTheWholeFolder) {
  SmallCompany scene;
  const QString complete = scene.dir.filePath(QStringLiteral("abril.txt.tmp-b7Yj2P"));
  const QString incomplete = scene.dir.filePath(QStringLiteral("otro.txt.parcial-a8Zk3Q"));
  for (const auto& [path, bytes] : {std::pair{complete, QByteArray(2 * kLineBytes, 'x')},
                                    std::pair{incomplete, QByteArray(kLineBytes + 10, 'x')}}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray lines = bytes;
    for (qsizetype at = kLineBytes - 1; at < lines.size(); at += kLineBytes)
      lines[at] = '\n';
    file.write(lines);
  }
  const auto when = [](const QString& path) {
    return QFileInfo(path).lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  };
  const Outcome run = scene.exportMarch({QStringLiteral("--marcar-generados")});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(
      QStringLiteral("\nAtención: en la carpeta quedó el archivo %1 de una ejecución "
                     "interrumpida (2 líneas, del %2); revise si sus movimientos ya fueron "
                     "marcados.\n")
          .arg(complete, when(complete))))
      << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(
      QStringLiteral("\nAtención: en la carpeta quedó el archivo incompleto %1 de una ejecución "
                     "interrumpida antes de marcar movimientos (1 líneas, del %2); no marcó "
                     "ninguno y se puede borrar.\n")
          .arg(incomplete, when(incomplete))))
      << run.out.toStdString();
}

// SIGTERM (a stopped service) and SIGHUP (a closed terminal) stop the build as Ctrl-C does: no
// file, the earlier one as it was, no temporary, nothing marked. Sent as the program starts,
// held back as a blocked signal is, so that they land in the build however fast it is.
TEST_F(DemoHalfYear, SigtermAndSighupStopTheBuildAsCtrlCDoes) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    QProcess process;
    startInterrupted(process, args, dir.path(), signal);
    const Outcome run = finished(process);
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Deteniendo la generación a pedido del usuario...\n")))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("Escribiendo el archivo")));
    expectStoppedRun(run.out);
  }
}

// A file that cannot be written (the process may write no more than 1000 bytes to a file, as
// on a full disk) ends the run before the update: its phase line never shows.
TEST(TarvelExport, APhaseThatNeverStartsIsNotNamed) {
  SmallCompany scene;
  QProcess process;
  process.setChildProcessModifier([] {
    const rlimit small{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &small);
    std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the program
  });
  start(process, exportArgs(scene.db.path(), scene.output) << QStringLiteral("--marcar-generados"),
        scene.dir.path());
  const Outcome run = finished(process);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(
      run.err.contains(QStringLiteral("\nEscribiendo el archivo…\nError al generar el "
                                      "plano: No se pudo escribir el archivo %1: %2\n")
                           .arg(scene.output, QString::fromLocal8Bit(std::strerror(EFBIG)))))
      << run.err.toStdString();
  EXPECT_FALSE(run.err.contains(QStringLiteral("Actualizando"))) << run.err.toStdString();
  EXPECT_TRUE(QDir(scene.dir.path()).isEmpty());
  EXPECT_EQ(states(scene.db), untouched());
}

// Another program holds the movements while the update runs: on the server engine a lock on
// their table, on the embedded one a write transaction of its own.
class HeldMovements {
public:
  explicit HeldMovements(Engine engine)
      : runs(engine), holder(appserver::Database::open(runs.scene.db.connectionValues())) {
    holder->begin();
    holder->execute(engine == Engine::Postgres
                        ? QStringLiteral("LOCK TABLE NM_NCMOV IN EXCLUSIVE MODE")
                        : QStringLiteral("UPDATE GN_EMPRE SET NOM_EMPR = NOM_EMPR"));
  }
  void release() {
    if (holder)
      holder->rollback();
    holder.reset();
  }
  // Until the export waits for the lock: the server shows it; on the embedded engine nothing
  // does, so once the update's phase line shows, the wait of 5 s has begun.
  void waitForTheUpdate(QProcess& process) {
    if (runs.scene.db.engine() == Engine::Postgres) {
      // Seen waiting three times in a row: a lock wait of a moment (another backend's) is not it.
      int seen = 0;
      for (int i = 0; i < 3000 && seen < 3; ++i) {
        seen = serverWaits() ? seen + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_EQ(seen, 3) << "the export never waited for the movements' lock";
      return;
    }
    process.setReadChannel(QProcess::StandardError);
    QByteArray err;
    while (!err.contains("Actualizando") && process.waitForReadyRead(60000))
      err += process.readAllStandardError();
    ASSERT_TRUE(err.contains("Actualizando")) << err.toStdString();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // The engine's own words for a wait that ended.
  QString engineText(bool cancelled) const {
    if (runs.scene.db.engine() == Engine::Sqlite)
      return QStringLiteral("Error al iniciar la transacción: database is locked");
    return cancelled ? QStringLiteral(": canceling statement due to user request")
                     : QStringLiteral(": canceling statement due to lock timeout");
  }
  // Nothing marked and no file: the folder as it was.
  void expectNothingDelivered() {
    release();
    EXPECT_EQ(states(runs.scene.db), untouched() + QStringList{QStringLiteral("P ANTES")});
    EXPECT_TRUE(QDir(runs.scene.dir.path()).isEmpty());
  }

  TwoRuns runs;
  std::unique_ptr<appserver::Database> holder;

private:
  bool serverWaits() {
    return runs.scene.db
               .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                      "wait_event_type = 'Lock' AND datname = current_database()"))
               .toInt64() > 0;
  }
};

class TarvelLockedMovements : public ::testing::TestWithParam<Engine> {};

TEST_P(TarvelLockedMovements, TheUpdateWaitsAsLongAsOnTheEmbeddedEngineThenSaysWhoHoldsThem) {
  HeldMovements held(GetParam());
  const QStringList args = marchMarked(held.runs); // before the environment is read
  const Outcome run = runTarvel(args, held.runs.scene.dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(
      QStringLiteral("Otro programa tiene tomados los movimientos y no los liberó a tiempo; no se "
                     "marcó ningún movimiento. Espere a que termine y vuelva a intentarlo.\n"
                     "Detalle: ")))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(held.engineText(false) + u'\n')) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(
      QStringLiteral("\nEscribiendo el archivo…\nActualizando el estado de 3 movimientos…\n")))
      << run.err.toStdString();
  held.expectNothingDelivered();
}

// Ctrl-C while the update waits for the lock cancels it (on the server engine, there).
TEST_P(TarvelLockedMovements, CtrlCWhileTheUpdateWaitsCancelsIt) {
  HeldMovements held(GetParam());
  const QStringList args = marchMarked(held.runs);
  QProcess process;
  start(process, args, held.runs.scene.dir.path());
  held.waitForTheUpdate(process);
  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  const Outcome run = finished(process);
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(
      QStringLiteral("La actualización se canceló a pedido del usuario; no se marcó ningún "
                     "movimiento.\nDetalle: ")))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(held.engineText(true) + u'\n')) << run.err.toStdString();
  held.expectNothingDelivered();
}

INSTANTIATE_TEST_SUITE_P(Engines, TarvelLockedMovements, bothEngines(), engineName);

} // namespace
