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
#include <QTemporaryDir>
#include <cstdio>

#include "bench/support/BenchTarget.h"
#include "bench/support/PeerOutput.h"
#include "bench/support/ProcessRun.h"

namespace {

using namespace bench;

// Where the export and the peer find the database, and how the peer is run.
struct Engine {
  Target target;
  QStringList peer;  // the peer's command line
  QString peerInput; // its standard input
};

Engine sqliteEngine(const QString& database) {
  Engine engine;
  engine.target = sqliteTarget(database);
  const auto set = [](const char* name, const QString& value) {
    return QStringList{
        QStringLiteral("-cmd"),
        QStringLiteral(".parameter set :%1 %2").arg(QString::fromLatin1(name), value)};
  };
  const auto text = [](const char* value) {
    return QStringLiteral("\"'%1'\"").arg(QString::fromLatin1(value));
  };
  engine.peer = engine.target.tool(set("CODEMPR", QString::fromLatin1(kCompany)) +
                                   set("FECINIC", text(kSqlFrom)) + set("FECFINA", text(kSqlTo)) +
                                   set("TIPDOC", text(kDocumentType)) +
                                   set("CONDOC", text(kDocumentConcept)));
  engine.peerInput = QStringLiteral(PEER_SQLITE_PATH);
  return engine;
}

Engine postgresEngine(const appserver::ConnectionValues& values) {
  Engine engine;
  engine.target = postgresTarget(values);
  const auto set = [](const char* name, const char* value) {
    return QStringList{
        QStringLiteral("-v"),
        QStringLiteral("%1=%2").arg(QString::fromLatin1(name), QString::fromLatin1(value))};
  };
  engine.peer = engine.target.tool(
      set("CODEMPR", kCompany) + set("FECINIC", kSqlFrom) + set("FECFINA", kSqlTo) +
      set("TIPDOC", kDocumentType) + set("CONDOC", kDocumentConcept) +
      QStringList{QStringLiteral("-f"), QStringLiteral(PEER_POSTGRESQL_PATH)});
  return engine;
}

int measure(const Engine& engine, int rounds) {
  QTemporaryDir scratch;
  const QString peerFile = scratch.filePath(QStringLiteral("peer.txt"));
  const std::vector<Program> exports = programs(QStringLiteral(TARVEL_PATH));
  // The commands of a round: every export, then the peer; each round starts one further on.
  const size_t commands = exports.size() + 1;
  std::vector<Figures> figures(commands);
  std::vector<long long> fileBytes(exports.size());
  for (int round = 0; round < rounds; ++round) {
    std::vector<Run> runs(commands);
    for (size_t step = 0; step < commands; ++step) {
      const size_t c = (step + static_cast<size_t>(round)) % commands;
      if (c == exports.size())
        runs[c] = runProgram(engine.peer, engine.peerInput, peerFile, engine.target.environment);
      else
        runs[c] = runProgram(exportCommand(exports[c].path, engine.target,
                                           scratch.filePath(exports[c].label + ".txt")),
                             {}, {}, engine.target.environment);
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
  std::printf("median peer             %.2f s (cpu %.2f s), load %.1f\n", peer.medianSeconds(),
              peer.medianCpu(), loadAverage());
  for (size_t e = 0; e < exports.size(); ++e) {
    const Figures& f = figures[e];
    std::printf("median %-16s %.2f s (cpu %.2f s): / peer %.2fx (target 1x), cpu %.2fx; peak "
                "%.0f MiB, %.2fx the file of %.0f MiB (target 2x)\n",
                qPrintable(exports[e].label), f.medianSeconds(), f.medianCpu(),
                f.medianSeconds() / peer.medianSeconds(), f.medianCpu() / peer.medianCpu(),
                mib(static_cast<long long>(f.medianPeak())),
                f.medianPeak() / static_cast<double>(fileBytes[e]), mib(fileBytes[e]));
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Arguments arguments = parseArguments(argc, argv, "bench_export");
  const Target target = demoTarget(arguments);
  return measure(target.postgres ? postgresEngine(target.values)
                                 : sqliteEngine(target.values.alias),
                 arguments.rounds);
}
