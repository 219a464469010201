// What marking the exported movements costs: tarvel export with and without
// --marcar-generados, beside a plain stamped UPDATE of the same rows in the engine's own tool
// (sqlite3 or psql). Every run that changes the database gets a fresh copy of the demo
// database; the commands run in turn, the first one changing every round. The marking's cost is
// the median export with marking less the median export without; its target is 1.2 times the
// median UPDATE. Both must leave the same number of movements generated.
// Usage: bench_marking sqlite|postgresql MOVEMENTS [ROUNDS=3] [FOLDER of SQLite demo databases]
//   TARVEL_BENCH_JOURNAL=delete|wal|... sets each SQLite copy's journal mode first.
//   TARVEL_BENCH_BEFORE=path runs another build's tarvel as well, in the same rounds.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/support/BenchTarget.h"
#include "bench/support/ProcessRun.h"

namespace {

using namespace bench;

// One command of a round: what it runs on a database, and whether it changes it.
struct Command {
  QString label;
  QStringList (*make)(const Program&, const Target&, const QString& output);
  bool changes;
  Program program;
};

QStringList plainExport(const Program& program, const Target& target, const QString& output) {
  return exportCommand(program.path, target, output);
}

QStringList markingExport(const Program& program, const Target& target, const QString& output) {
  return exportCommand(program.path, target, output, {QStringLiteral("--marcar-generados")});
}

QStringList plainUpdate(const Program&, const Target& target, const QString&) {
  const QString now = target.postgres ? QStringLiteral("LOCALTIMESTAMP(3)")
                                      : QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', 'now')");
  return target.statement(QStringLiteral("UPDATE NM_NCMOV SET EST_MOVI = 'G', ACT_HORA = %1, "
                                         "ACT_USUA = 'bench', ACT_ESTA = 'M' WHERE %2")
                              .arg(now, pendingCondition(target)));
}

std::vector<Command> commands() {
  std::vector<Command> list;
  for (const Program& program : programs(QStringLiteral(TARVEL_PATH))) {
    list.push_back({program.label, plainExport, false, program});
    list.push_back({program.label + QStringLiteral("+mark"), markingExport, true, program});
  }
  list.push_back({QStringLiteral("update"), plainUpdate, true, {}});
  return list;
}

long long generated(const Target& target, const QString& folder) {
  const QString output = folder + QStringLiteral("/generated.txt");
  runProgram(target.statement(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE EST_MOVI = 'G'")),
             {}, output, target.environment);
  return readAll(output).trimmed().toLongLong();
}

// A fresh copy for a command that changes the database, in the journal mode asked for.
Target databaseFor(const Command& command, const Target& base, const QString& folder) {
  if (!command.changes)
    return base;
  Target copy = copyOf(base, folder);
  const QString journal = qEnvironmentVariable("TARVEL_BENCH_JOURNAL");
  if (!copy.postgres && !journal.isEmpty())
    runProgram(copy.statement(QStringLiteral("PRAGMA journal_mode = %1").arg(journal)), {}, {});
  return copy;
}

int measure(const Target& base, int rounds) {
  QTemporaryDir scratch;
  const std::vector<Command> list = commands();
  std::vector<Figures> figures(list.size());
  for (int round = 0; round < rounds; ++round) {
    std::printf("round %d", round + 1);
    std::vector<long long> marked;
    for (size_t step = 0; step < list.size(); ++step) {
      const Command& command = list[(step + static_cast<size_t>(round)) % list.size()];
      const Target target = databaseFor(command, base, scratch.path());
      const Run run = runProgram(command.make(command.program, target, scratch.filePath("out.txt")),
                                 {}, {}, target.environment);
      figures[&command - list.data()].add(run);
      std::printf("  %s %.2f s", qPrintable(command.label), run.seconds);
      if (command.changes) {
        marked.push_back(generated(target, scratch.path()));
        dropCopy(target);
      }
    }
    std::printf("\n");
    std::fflush(stdout);
    for (long long m : marked)
      if (m != marked.front()) {
        std::fprintf(stderr, "the runs left different numbers of movements generated\n");
        return 1;
      }
  }
  const double update = figures.back().medianSeconds();
  std::printf("median update %.2f s, load %.1f\n", update, loadAverage());
  for (size_t c = 0; c + 1 < list.size(); c += 2) {
    const double plain = figures[c].medianSeconds();
    const double marking = figures[c + 1].medianSeconds();
    std::printf("median %s %.2f s, with marking %.2f s (peak %.0f MiB): marking costs %.2f s, "
                "%.2fx the update (target 1.2x)\n",
                qPrintable(list[c].label), plain, marking,
                mib(static_cast<long long>(figures[c + 1].medianPeak())), marking - plain,
                (marking - plain) / update);
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Arguments arguments = parseArguments(argc, argv, "bench_marking");
  return measure(demoTarget(arguments), arguments.rounds);
}
