/*
 * Describes a database as a Target, which holds both the connection values and the command-line
 * pieces that point the host program and the engine's own tool at it. parseArguments reads the
 * engine and size, demoTarget turns them into a filled database, and exportCommand and statement
 * build commands from the result. pendingCondition states in SQL the same company and period that
 * exportCommand passes as options. A run that changes rows works on a copyOf and gives it to
 * dropCopy afterwards.
 */
#include "bench/support/BenchTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "bench/support/BenchDatabase.h"
#include "host/tarvel/demo/DemoData.h"
#include "tests/support/PostgresServer.h"

namespace bench {

// For psql the statement is the value of -c and stands among the options. sqlite3 takes it as a
// bare argument after the file, as in sqlite3 FILE SQL, so it cannot go through tool(), which puts
// the file last.
QStringList Target::statement(const QString& sql) const {
  return postgres ? tool({QStringLiteral("-c"), sql}) : toolPrefix + toolSuffix + QStringList{sql};
}

Target sqliteTarget(const QString& file) {
  Target target;
  target.values.protocol = QStringLiteral("sqlite");
  target.values.alias = file;
  target.exportOptions = {QStringLiteral("--db"), file};
  target.toolPrefix = {QStringLiteral("sqlite3")};
  target.toolSuffix = {file};
  return target;
}

Target postgresTarget(const appserver::ConnectionValues& values) {
  Target target;
  target.values = values;
  target.postgres = true;
  // The server must read host:port. Splitting at the last colon turns localhost:5432 into
  // localhost and 5432, and leaves colons inside the host part alone.
  const qsizetype colon = values.server.lastIndexOf(u':');
  target.exportOptions = {QStringLiteral("--servidor"), values.server,
                          QStringLiteral("--base"),     values.alias,
                          QStringLiteral("--usuario"),  values.user};
  // The password travels in the environment, under one name for the host program and another for
  // psql, so it does not show among the command's arguments.
  target.environment = {QStringLiteral("TARVEL_CLAVE=") + values.password,
                        QStringLiteral("PGPASSWORD=") + values.password};
  // No start-up file (-X), no notices (-q) and bare unaligned rows (-A, -t) keep the output to the
  // data itself; ON_ERROR_STOP makes a failing script end with a non-zero exit.
  target.toolPrefix = {QStringLiteral("psql"),
                       QStringLiteral("-X"),
                       QStringLiteral("-q"),
                       QStringLiteral("-A"),
                       QStringLiteral("-t"),
                       QStringLiteral("-v"),
                       QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("-h"),
                       values.server.left(colon),
                       QStringLiteral("-p"),
                       values.server.mid(colon + 1),
                       QStringLiteral("-U"),
                       values.user,
                       QStringLiteral("-d"),
                       values.alias};
  return target;
}

QStringList exportCommand(const QString& program, const Target& target, const QString& output,
                          const QStringList& extra) {
  QStringList command = {program, QStringLiteral("export")};
  command << target.exportOptions;
  command << QStringLiteral("--empresa") << QString::fromLatin1(kCompany)
          << QStringLiteral("--desde") << QString::fromLatin1(kFrom) << QStringLiteral("--hasta")
          << QString::fromLatin1(kTo) << QStringLiteral("--tipo-doc")
          << QString::fromLatin1(kDocumentType) << QStringLiteral("--concepto-doc")
          << QString::fromLatin1(kDocumentConcept) << QStringLiteral("--salida") << output << extra;
  return command;
}

QString pendingCondition(const Target& target) {
  const QString stamp = target.postgres ? QStringLiteral("TIMESTAMP ") : QString();
  // The upper bound is exclusive: kSqlTo is the midnight after kTo, so a movement at 2024-06-30
  // 23:59:59 is in and one at 2024-07-01 00:00:00 is out. %2 is used twice, giving TIMESTAMP
  // '2024-01-01 00:00:00' on PostgreSQL and the bare quoted text on SQLite.
  return QStringLiteral("COD_EMPR = %1 AND FEC_PROC >= %2'%3' AND FEC_PROC < %2'%4' "
                        "AND EST_MOVI = 'P'")
      .arg(QString::fromLatin1(kCompany), stamp, QString::fromLatin1(kSqlFrom),
           QString::fromLatin1(kSqlTo));
}

Arguments parseArguments(int argc, char** argv, const char* program) {
  Arguments arguments;
  arguments.engine = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  arguments.movements = argc > 2 ? std::atoi(argv[2]) : 0;
  arguments.rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  arguments.folder = argc > 4 ? QString::fromLocal8Bit(argv[4])
                              : QDir::temp().filePath(QStringLiteral("tarvel-bench"));
  // atoi gives 0 for text that is no number, so a mistyped count or round number is refused here;
  // only an absent ROUNDS becomes 3.
  if ((arguments.engine != QLatin1String("sqlite") &&
       arguments.engine != QLatin1String("postgresql")) ||
      arguments.movements <= 0 || arguments.rounds <= 0) {
    std::fprintf(stderr, "usage: %s sqlite|postgresql MOVEMENTS [ROUNDS] [FOLDER]\n", program);
    std::exit(2);
  }
  std::printf("== %s, demo database of %d movements, company %s, %s to %s, %d rounds\n",
              qPrintable(arguments.engine), arguments.movements, kCompany, kFrom, kTo,
              arguments.rounds);
  // Sends the heading out before the long work starts, even when standard output is a pipe or a
  // file.
  std::fflush(stdout);
  return arguments;
}

Target demoTarget(const Arguments& arguments) {
  if (arguments.engine == QLatin1String("sqlite"))
    return sqliteTarget(benchDatabase(arguments.folder, arguments.movements));
  // A throwaway cluster of this process, removed when it ends.
  PostgresServer& server = PostgresServer::instance();
  const appserver::ConnectionValues values = server.connectionValues(server.createDatabase());
  std::fprintf(stderr, "filling the PostgreSQL database ...\n");
  const auto db = appserver::Database::open(values);
  tarvel::insertDemoData(*db, arguments.movements, 1);
  // Gives the planner statistics on the freshly loaded tables; without them it would plan from
  // default estimates until autovacuum came round.
  db->execute(QStringLiteral("ANALYZE NM_NCMOV, NM_PARCO, NM_PADEF, NM_CONCE, NM_BEPRO, "
                             "NM_NCMCO, NM_ACUMU, GN_CALEN, NM_PARES"));
  return postgresTarget(values);
}

Target copyOf(const Target& target, const QString& folder) {
  if (target.postgres) {
    PostgresServer& server = PostgresServer::instance();
    return postgresTarget(server.connectionValues(server.copyDatabase(target.values.alias)));
  }
  // The copy keeps the source's file name, so folder must differ from the source's own: the remove
  // would otherwise delete the source. The remove is needed because QFile::copy does not
  // overwrite.
  const QString copy = QDir(folder).filePath(QFileInfo(target.values.alias).fileName());
  QFile::remove(copy);
  if (!QFile::copy(target.values.alias, copy)) {
    std::fprintf(stderr, "cannot copy %s\n", qPrintable(target.values.alias));
    std::exit(1);
  }
  return sqliteTarget(copy);
}

// Deletes the database itself, so it must be given a result of copyOf and not the kept demo
// target.
void dropCopy(const Target& copy) {
  if (copy.postgres)
    PostgresServer::instance().dropDatabase(copy.values.alias);
  else
    QFile::remove(copy.values.alias);
}

// This build comes first; an unset or empty variable leaves it alone in the list.
std::vector<Program> programs(const QString& thisBuild) {
  std::vector<Program> list = {{QStringLiteral("export"), thisBuild}};
  const QString before = qEnvironmentVariable("TARVEL_BENCH_BEFORE");
  if (!before.isEmpty())
    list.push_back({QStringLiteral("before"), before});
  return list;
}

} // namespace bench
