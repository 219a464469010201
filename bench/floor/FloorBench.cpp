// How near the export comes to the engine's own read: tarvel export beside the engine's tool
// (sqlite3 or psql) reading the same columns of the same pending movements through the same
// index and printing them to a file, and beside writing the file's bytes alone (cat of the
// export's file). The commands run in turn, the first one changing every round; the target is
// the export at most 1.5 times the read.
// Usage: bench_floor sqlite|postgresql MOVEMENTS [ROUNDS=3] [FOLDER of SQLite demo databases]
//   TARVEL_BENCH_BEFORE=path runs another build's tarvel as well, in the same rounds.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/support/BenchTarget.h"
#include "bench/support/ProcessRun.h"

namespace {

using namespace bench;

// The movement query's columns.
const char* const kColumns =
    "FEC_PROC, COD_CONT, COD_IPRO, TIP_CONT, COD_CONC, COD_CCOS, COD_TERC, CAM_RELA, CCO_RELA, "
    "COD_TREL, COD_CUEN, SUB_CUE1, SUB_CUE2, SUB_CUE3, SUB_CUE4, SUB_CUE5, NAT_TRAN, POR_DIST, "
    "VAL_BASE, VAL_TRAN, OBS_ERVA, EST_MOVI";

struct Command {
  QString label;
  QStringList line;
  QString input;
};

std::vector<Command> commands(const Target& target, const QString& folder) {
  std::vector<Command> list;
  for (const Program& program : programs(QStringLiteral(TARVEL_PATH)))
    list.push_back({program.label,
                    exportCommand(program.path, target, folder + "/" + program.label + ".txt"),
                    {}});
  const QString read = QStringLiteral("SELECT %1 FROM NM_NCMOV WHERE %2")
                           .arg(QString::fromLatin1(kColumns), pendingCondition(target));
  list.push_back({QStringLiteral("read"), target.statement(read), {}});
  list.push_back({QStringLiteral("write"), {QStringLiteral("cat")}, folder + "/export.txt"});
  return list;
}

int measure(const Target& target, int rounds) {
  QTemporaryDir scratch;
  const std::vector<Command> list = commands(target, scratch.path());
  const QString output = scratch.filePath(QStringLiteral("read.txt"));
  std::vector<Figures> figures(list.size());
  runProgram(list.front().line, {}, {}, target.environment); // the file cat writes
  for (int round = 0; round < rounds; ++round) {
    std::printf("round %d", round + 1);
    for (size_t step = 0; step < list.size(); ++step) {
      const size_t c = (step + static_cast<size_t>(round)) % list.size();
      const Run run = runProgram(list[c].line, list[c].input, output, target.environment);
      figures[c].add(run);
      std::printf("  %s %.2f s", qPrintable(list[c].label), run.seconds);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  const size_t exports = list.size() - 2;
  const double read = figures[exports].medianSeconds();
  const double write = figures[exports + 1].medianSeconds();
  std::printf("median read %.2f s, write %.2f s, floor %.2f s, load %.1f\n", read, write,
              read + write, loadAverage());
  for (size_t e = 0; e < exports; ++e)
    std::printf("median %s %.2f s: %.2fx the read and write (target 1.5x)\n",
                qPrintable(list[e].label), figures[e].medianSeconds(),
                figures[e].medianSeconds() / (read + write));
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Arguments arguments = parseArguments(argc, argv, "bench_floor");
  return measure(demoTarget(arguments), arguments.rounds);
}
