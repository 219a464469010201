// The README's commands on PostgreSQL, run as a person runs them from a shell: the built "tarvel"
// on a database of the test cluster, the password in TARVEL_CLAVE. A fresh database gets the demo
// data, a second demo-db refuses and --reemplazar makes it again; a month is exported and
// marked, another reviewed, the history lists the run and deshacer returns it to pending. Then
// the password: it reaches the server and nothing else.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "host/appserver/AppServer.h"
#include "platform/rtl/Exception.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/TestDatabase.h"

void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

struct Outcome {
  int exitCode = -1;
  QString out, err;
};

// The command with the server's options after the subcommand, the password in the environment;
// the arguments the process had, as the system shows them, in argv.
Outcome runTarvel(const QStringList& args, const appserver::ConnectionValues& c,
                  const QTemporaryDir& dir, QByteArray* argv = nullptr) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("USER"), QStringLiteral("pruebas"));
  env.insert(QStringLiteral("TARVEL_CLAVE"), c.password);
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(dir.path());
  process.start(QStringLiteral(TARVEL_PATH),
                QStringList{args.first(), QStringLiteral("--servidor"), c.server,
                            QStringLiteral("--base"), c.alias, QStringLiteral("--usuario"),
                            c.user} +
                    args.mid(1));
  EXPECT_TRUE(process.waitForStarted());
  if (argv) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(process.processId()));
    EXPECT_TRUE(cmdline.open(QIODevice::ReadOnly));
    *argv = cmdline.readAll();
  }
  EXPECT_TRUE(process.waitForFinished(120000)) << "tarvel did not end";
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

class TarvelOnPostgres : public ::testing::Test {
protected:
  TarvelOnPostgres() {
    // a database as the server's administrator makes it: no tables of the suite yet
    db.db().execute(QStringLiteral("DROP SCHEMA public CASCADE"));
    db.db().execute(QStringLiteral("CREATE SCHEMA public"));
  }

  Outcome tarvel(const QStringList& args) { return runTarvel(args, db.connectionValues(), dir); }

  long long count(const char* condition) {
    return db
        .scalar(
            QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE %1").arg(QLatin1String(condition)))
        .toInt64();
  }

  TestDatabase db{Engine::Postgres};
  QTemporaryDir dir;
};

QStringList monthCriteria(const char* from, const char* to) {
  return {QStringLiteral("--empresa"),        QStringLiteral("1"),
          QStringLiteral("--desde"),          QString::fromLatin1(from),
          QStringLiteral("--hasta"),          QString::fromLatin1(to),
          QStringLiteral("--tipo-doc"),       QStringLiteral("NOM"),
          QStringLiteral("--concepto-doc"),   QStringLiteral("0001"),
          QStringLiteral("--bases-retencion")};
}

TEST_F(TarvelOnPostgres, TheReadmeCommandsRunEndToEnd) {
  const QStringList demo{QStringLiteral("demo-db"), QStringLiteral("--movimientos"),
                         QStringLiteral("2000"), QStringLiteral("--semilla"), QStringLiteral("7")};
  const Outcome made = tarvel(demo);
  ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  const long long movements = count("TRUE");
  EXPECT_EQ(movements, 2000);

  const Outcome again = tarvel(demo);
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_TRUE(again.err.contains(QStringLiteral("use --reemplazar"))) << again.err.toStdString();
  const Outcome replaced = tarvel(QStringList(demo) << QStringLiteral("--reemplazar"));
  ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
  EXPECT_EQ(count("TRUE"), movements);

  const long long marchPending = count("COD_EMPR = 1 AND EST_MOVI = 'P' AND FEC_PROC >= "
                                       "'2024-03-01' AND FEC_PROC < '2024-04-01'");
  ASSERT_GT(marchPending, 0);
  const QString file = dir.filePath(QStringLiteral("marzo.txt"));
  const Outcome exported =
      tarvel(QStringList{QStringLiteral("export")} + monthCriteria("01/03/2024", "31/03/2024") +
             QStringList{QStringLiteral("--marcar-generados"), QStringLiteral("--salida"), file});
  ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString() << exported.out.toStdString();
  EXPECT_EQ(QFileInfo(file).size(), marchPending * 367);
  EXPECT_EQ(count("ACT_ESTA = 'M' AND ACT_USUA = 'PRUEBAS'"), marchPending);

  const Outcome reviewed =
      tarvel(QStringList{QStringLiteral("revisar")} + monthCriteria("01/04/2024", "30/04/2024"));
  EXPECT_TRUE(reviewed.exitCode == 0 || reviewed.exitCode == 5) << reviewed.err.toStdString();
  EXPECT_TRUE(reviewed.out.contains(QStringLiteral("Débitos")) ||
              reviewed.err.contains(QStringLiteral("Débitos")))
      << reviewed.out.toStdString();

  const Outcome history =
      tarvel({QStringLiteral("historial"), QStringLiteral("--empresa"), QStringLiteral("1"),
              QStringLiteral("--archivo"), QStringLiteral("--formato"), QStringLiteral("csv")});
  ASSERT_EQ(history.exitCode, 0) << history.err.toStdString();
  const QStringList runs = history.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(runs.size(), 2) << history.out.toStdString();
  // the run's file, and the fingerprint, lines and totals it was recorded with
  EXPECT_EQ(runs[1].section(u',', 7, 7), file) << runs[1].toStdString();
  EXPECT_EQ(runs[1].section(u',', 8, 8).size(), 64) << runs[1].toStdString();

  const QString stamp = runs[1].section(u',', 0, 0);
  const Outcome undone =
      tarvel({QStringLiteral("deshacer"), QStringLiteral("--empresa"), QStringLiteral("1"),
              QStringLiteral("--marca"), stamp, QStringLiteral("--si")});
  EXPECT_EQ(undone.exitCode, 0) << undone.err.toStdString();
  EXPECT_EQ(count("EST_MOVI = 'G' AND ACT_USUA = 'PRUEBAS'"), 0);
}

// What a connection's failure says, or empty when it connects.
QString connectFailure(const appserver::ConnectionValues& values) {
  try {
    appserver::Database::open(values);
    return {};
  } catch (const rtl::Exception& e) {
    return e.message();
  }
}

QString statementFailure(appserver::Database& db) {
  try {
    db.prepare(QStringLiteral("SELECT COD_EMPR FROM NO_EXISTE"))->next();
    return {};
  } catch (const rtl::Exception& e) {
    return e.message();
  }
}

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The password goes to the server and nowhere else: whatever its letters, every message reads
// as it does with any other password, the password logs in as it was typed, and a password that
// cannot turn up by chance is in no output, argument, file written or line of the server's log.
TEST(ServerPassword, ReachesTheServerAndNoMessageOutputArgumentFileOrLog) {
  struct Case {
    const char* name;
    const char* password;
    bool distinctive; // may be looked for in any text
  };
  const Case cases[] = {
      {"one letter", "e", false},
      {"a common word", "clave", false},
      {"quotes", "it's \"dicho\" 'así'", true},
      {"spaces", "  tres palabras  sueltas ", true},
      {"eñe", "contraseñaÑandú", true},
  };
  TestDatabase db{Engine::Postgres};
  QTemporaryDir dir;
  const Outcome demo = runTarvel({QStringLiteral("demo-db"), QStringLiteral("--movimientos"),
                                  QStringLiteral("300"), QStringLiteral("--reemplazar")},
                                 db.connectionValues(), dir);
  ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
  const QString plainStatementFailure = statementFailure(db.db());
  ASSERT_FALSE(plainStatementFailure.isEmpty());
  PostgresServer& server = PostgresServer::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString password = QString::fromUtf8(c.password);
    appserver::ConnectionValues values = db.connectionValues();
    values.user = server.createRole(password);
    values.password = password;
    db.exec(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1").arg(values.user));
    db.exec(QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1").arg(values.user));

    const auto session = appserver::Database::open(values);
    EXPECT_EQ(statementFailure(*session), plainStatementFailure);
    appserver::ConnectionValues other = values; // the role's own password is not this one
    other.user = server.createRole(QStringLiteral("otra-%1").arg(c.name));
    const QString refused = connectFailure(other);
    other.password = QStringLiteral("0000");
    EXPECT_EQ(refused, connectFailure(other));
    EXPECT_TRUE(refused.contains(QStringLiteral("no aceptó el usuario o la clave")))
        << refused.toStdString();

    const QString file = dir.filePath(QStringLiteral("%1.txt").arg(values.user));
    QByteArray argv;
    const Outcome run = runTarvel(
        {QStringLiteral("export"), QStringLiteral("--empresa"), QStringLiteral("1"),
         QStringLiteral("--desde"), QStringLiteral("01/01/2024"), QStringLiteral("--hasta"),
         QStringLiteral("31/12/2024"), QStringLiteral("--tipo-doc"), QStringLiteral("NOM"),
         QStringLiteral("--concepto-doc"), QStringLiteral("1"), QStringLiteral("--salida"), file},
        values, dir, &argv);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    if (!c.distinctive)
      continue;
    const QByteArray secret = password.toUtf8();
    EXPECT_FALSE(run.out.contains(password) || run.err.contains(password));
    EXPECT_FALSE(argv.contains(secret)) << argv.toStdString();
    for (const QFileInfo& written : QDir(dir.path()).entryInfoList(QDir::Files))
      EXPECT_FALSE(contentsOf(written.filePath()).contains(secret))
          << written.filePath().toStdString();
    EXPECT_FALSE(contentsOf(server.logFile()).contains(secret));
  }
}

} // namespace
