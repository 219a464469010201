// The whole export as a user runs it (tarvel export, a process of its own) beside what a
// database user would run instead: one statement in the engine's own tool (sqlite3 or psql)
// that prints the same lines, on the same demo database. The two run in turn, several rounds,
// the one that goes first changing every round, since the machine is shared. Each round gives
// the clock and processor time (user + system) of both and the export's peak memory; the
// medians give the ratios. The peer's lines, in the module's code page, must equal the export's
// file byte for byte.
// Usage: bench_export sqlite|postgresql MOVEMENTS [ROUNDS=3] [FOLDER of SQLite demo databases]
//   TARVEL_BENCH_BEFORE=path runs another build's tarvel as well, in the same rounds.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/support/BenchDatabase.h"
#include "bench/support/PeerOutput.h"
#include "host/tarvel/DemoData.h"
#include "tests/support/PostgresServer.h"

extern char** environ;

namespace {

// The export's criteria, and the same for the peer's statement.
const char* const kCompany = "1";
const char* const kFrom = "01/01/2024";
const char* const kTo = "30/06/2024";
const char* const kPeerFrom = "2024-01-01 00:00:00";
const char* const kPeerTo = "2024-07-01 00:00:00"; // the midnight that ends the last day
const char* const kDocumentType = "NC";
const char* const kDocumentConcept = "0001";

struct Run {
  double seconds = 0;
  double cpu = 0; // user + system
  long long peakBytes = 0;
};

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a program to its end, standard input and output from and to the given files (empty:
// /dev/null), and measures it: the clock here, its processor time and peak memory through
// time(1). A child started from this process would count this process's memory in its peak
// (the kernel carries the largest size over an exec), while time's own child starts from a
// process of a few hundred kilobytes.
Run runProgram(const QStringList& command, const QString& input, const QString& output,
               const QStringList& environment = {}) {
  QTemporaryDir scratch;
  const QString stats = scratch.filePath(QStringLiteral("time"));
  std::vector<QByteArray> bytes = {"/usr/bin/time",          "-f", "%U %S %M", "-o",
                                   QFile::encodeName(stats), "--"};
  for (const QString& a : command)
    bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes)
    argv.push_back(b.data());
  argv.push_back(nullptr);
  std::vector<QByteArray> envBytes;
  for (char** e = environ; *e; ++e)
    envBytes.emplace_back(*e);
  for (const QString& e : environment)
    envBytes.push_back(e.toLocal8Bit());
  std::vector<char*> envp;
  for (QByteArray& b : envBytes)
    envp.push_back(b.data());
  envp.push_back(nullptr);

  const QByteArray in = QFile::encodeName(input.isEmpty() ? QStringLiteral("/dev/null") : input);
  const QByteArray out = QFile::encodeName(output.isEmpty() ? QStringLiteral("/dev/null") : output);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.constData(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const double start = now();
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Run run;
  run.seconds = now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", qPrintable(command.first()), status);
    std::exit(1);
  }
  double user = 0, system = 0;
  long long peakKiB = 0;
  if (std::sscanf(readAll(stats).constData(), "%lf %lf %lld", &user, &system, &peakKiB) != 3) {
    std::fprintf(stderr, "time(1) gave no figures for %s\n", qPrintable(command.first()));
    std::exit(1);
  }
  run.cpu = user + system;
  run.peakBytes = peakKiB * 1024;
  return run;
}

// Where the export and the peer find the database, and how each is run.
struct Engine {
  QStringList exportTarget; // the options of tarvel export that name the database
  QStringList environment;  // for both (the password)
  QStringList peer;         // the peer's command line
  QString peerInput;        // its standard input
};

// The host programs measured: this build's, and another build's (an older one, to compare,
// named by TARVEL_BENCH_BEFORE) run in the same rounds on the same database.
struct Program {
  QString label, path;
};

std::vector<Program> programs() {
  std::vector<Program> list = {{QStringLiteral("export"), QStringLiteral(TARVEL_PATH)}};
  const QString before = qEnvironmentVariable("TARVEL_BENCH_BEFORE");
  if (!before.isEmpty())
    list.push_back({QStringLiteral("before"), before});
  return list;
}

QStringList exportCommand(const Engine& engine, const QString& program, const QString& output) {
  QStringList command = {program, QStringLiteral("export")};
  command << engine.exportTarget;
  command << QStringLiteral("--empresa") << QString::fromLatin1(kCompany)
          << QStringLiteral("--desde") << QString::fromLatin1(kFrom) << QStringLiteral("--hasta")
          << QString::fromLatin1(kTo) << QStringLiteral("--tipo-doc")
          << QString::fromLatin1(kDocumentType) << QStringLiteral("--concepto-doc")
          << QString::fromLatin1(kDocumentConcept) << QStringLiteral("--salida") << output;
  return command;
}

Engine sqliteEngine(const QString& database) {
  Engine engine;
  engine.exportTarget = {QStringLiteral("--db"), database};
  const auto set = [](const char* name, const QString& value) {
    return QStringList{
        QStringLiteral("-cmd"),
        QStringLiteral(".parameter set :%1 %2").arg(QString::fromLatin1(name), value)};
  };
  const auto text = [](const char* value) {
    return QStringLiteral("\"'%1'\"").arg(QString::fromLatin1(value));
  };
  engine.peer = QStringList{QStringLiteral("sqlite3")}
                << set("CODEMPR", QString::fromLatin1(kCompany)) << set("FECINIC", text(kPeerFrom))
                << set("FECFINA", text(kPeerTo)) << set("TIPDOC", text(kDocumentType))
                << set("CONDOC", text(kDocumentConcept)) << database;
  engine.peerInput = QStringLiteral(PEER_SQLITE_PATH);
  return engine;
}

Engine postgresEngine(const appserver::ConnectionValues& values) {
  Engine engine;
  const qsizetype colon = values.server.lastIndexOf(u':');
  const QString socketFolder = values.server.left(colon);
  const QString port = values.server.mid(colon + 1);
  engine.exportTarget = {QStringLiteral("--servidor"), values.server,
                         QStringLiteral("--base"),     values.alias,
                         QStringLiteral("--usuario"),  values.user};
  engine.environment = {QStringLiteral("TARVEL_CLAVE=") + values.password,
                        QStringLiteral("PGPASSWORD=") + values.password};
  const auto set = [](const char* name, const char* value) {
    return QStringList{
        QStringLiteral("-v"),
        QStringLiteral("%1=%2").arg(QString::fromLatin1(name), QString::fromLatin1(value))};
  };
  engine.peer = QStringList{QStringLiteral("psql"),
                            QStringLiteral("-X"),
                            QStringLiteral("-q"),
                            QStringLiteral("-A"),
                            QStringLiteral("-t"),
                            QStringLiteral("-h"),
                            socketFolder,
                            QStringLiteral("-p"),
                            port,
                            QStringLiteral("-U"),
                            values.user,
                            QStringLiteral("-d"),
                            values.alias}
                << set("CODEMPR", kCompany) << set("FECINIC", kPeerFrom) << set("FECFINA", kPeerTo)
                << set("TIPDOC", kDocumentType) << set("CONDOC", kDocumentConcept)
                << QStringLiteral("-f") << QStringLiteral(PEER_POSTGRESQL_PATH);
  return engine;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double mib(long long bytes) {
  return static_cast<double>(bytes) / 1048576.0;
}

// Medians of one command's rounds.
struct Figures {
  std::vector<double> seconds, cpu, peaks;
  void add(const Run& run) {
    seconds.push_back(run.seconds);
    cpu.push_back(run.cpu);
    peaks.push_back(static_cast<double>(run.peakBytes));
  }
};

int measure(const Engine& engine, int rounds) {
  QTemporaryDir scratch;
  const QString peerFile = scratch.filePath(QStringLiteral("peer.txt"));
  const std::vector<Program> exports = programs();
  // The commands of a round: every export, then the peer; each round starts one further on.
  const size_t commands = exports.size() + 1;
  std::vector<Figures> figures(commands);
  std::vector<long long> fileBytes(exports.size());
  for (int round = 0; round < rounds; ++round) {
    std::vector<Run> runs(commands);
    for (size_t step = 0; step < commands; ++step) {
      const size_t c = (step + static_cast<size_t>(round)) % commands;
      if (c == exports.size())
        runs[c] = runProgram(engine.peer, engine.peerInput, peerFile, engine.environment);
      else
        runs[c] = runProgram(
            exportCommand(engine, exports[c].path, scratch.filePath(exports[c].label + ".txt")), {},
            {}, engine.environment);
    }
    for (size_t e = 0; e < exports.size(); ++e) {
      const QByteArray bytes = readAll(scratch.filePath(exports[e].label + ".txt"));
      fileBytes[e] = bytes.size();
      if (round > 0)
        continue;
      const long long differ = differingLines(bytes, toWindows1252(readAll(peerFile)));
      std::printf("%-23s %lld bytes, %lld lines; %lld lines differ from the peer's\n",
                  qPrintable(exports[e].label + QStringLiteral(" file")), fileBytes[e],
                  static_cast<long long>(bytes.count('\n')), differ);
      if (differ != 0 && e == 0) // another build may order its lines otherwise: only timed
        return 1;
    }
    std::printf("round %d", round + 1);
    for (size_t e = 0; e < exports.size(); ++e)
      std::printf("  %s %.2f s (cpu %.2f s, peak %.0f MiB)", qPrintable(exports[e].label),
                  runs[e].seconds, runs[e].cpu, mib(runs[e].peakBytes));
    std::printf("  peer %.2f s (cpu %.2f s)\n", runs.back().seconds, runs.back().cpu);
    std::fflush(stdout);
    for (size_t c = 0; c < commands; ++c)
      figures[c].add(runs[c]);
  }
  const Figures& peer = figures.back();
  std::printf("median peer             %.2f s (cpu %.2f s)\n", median(peer.seconds),
              median(peer.cpu));
  for (size_t e = 0; e < exports.size(); ++e) {
    const Figures& f = figures[e];
    std::printf("median %-16s %.2f s (cpu %.2f s): / peer %.2fx (target 1x), cpu %.2fx; peak "
                "%.0f MiB, %.2fx the file of %.0f MiB (target 2x)\n",
                qPrintable(exports[e].label), median(f.seconds), median(f.cpu),
                median(f.seconds) / median(peer.seconds), median(f.cpu) / median(peer.cpu),
                mib(static_cast<long long>(median(f.peaks))),
                median(f.peaks) / static_cast<double>(fileBytes[e]), mib(fileBytes[e]));
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString engineName = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  const int movements = argc > 2 ? std::atoi(argv[2]) : 0;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  if ((engineName != QLatin1String("sqlite") && engineName != QLatin1String("postgresql")) ||
      movements <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: bench_export sqlite|postgresql MOVEMENTS [ROUNDS] [FOLDER]\n");
    return 2;
  }
  std::printf("== %s, demo database of %d movements, company %s, %s to %s, %d rounds\n",
              qPrintable(engineName), movements, kCompany, kFrom, kTo, rounds);
  std::fflush(stdout);
  if (engineName == QLatin1String("sqlite")) {
    const QString folder = argc > 4 ? QString::fromLocal8Bit(argv[4])
                                    : QDir::temp().filePath(QStringLiteral("tarvel-bench"));
    return measure(sqliteEngine(benchDatabase(folder, movements)), rounds);
  }
  // A throwaway cluster of this process, removed when it ends.
  PostgresServer& server = PostgresServer::instance();
  const appserver::ConnectionValues values = server.connectionValues(server.createDatabase());
  {
    std::fprintf(stderr, "filling the PostgreSQL database ...\n");
    const auto db = appserver::Database::open(values);
    tarvel::insertDemoData(*db, movements, 1);
    db->execute(QStringLiteral("ANALYZE NM_NCMOV, NM_PARCO, NM_PADEF, NM_CONCE, NM_BEPRO, "
                               "NM_NCMCO, NM_ACUMU, GN_CALEN, NM_PARES"));
  }
  return measure(postgresEngine(values), rounds);
}
