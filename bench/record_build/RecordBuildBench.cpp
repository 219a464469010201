// Builds the interface records of a month of demo movements the way the form's run does (the
// progress window up, offscreen), writes them with ExpTXT, and puts beside it what a database
// user would run instead: one statement (peer.sql) in the sqlite3 tool that prints the same
// lines. Prints times, movements per second, requests per movement by provider, peak memory
// and the ratios, all from the same run.
// Usage: bench_record_build [movements] [folder of demo databases]
//   Without a count it runs 100000 and then 1000000, each in a process of its own, so that
//   each peak memory is its own.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchModule.h"
#include "bench/support/PeakMemory.h"
#include "bench/support/PeerOutput.h"
#include "generation/DNmDalvo.h"
#include "tests/support/RequestCounter.h"
#include "ui/UINFOP50.h"
#include "ui/UNmDalvo.h"

namespace {

constexpr int kCompany = 1;
constexpr int kRecordBytes = 367; // a line of the interface file, CR LF included
// January (to its last midnight) holds about 13.7% of the demo's movements; the database is made a
// little larger.
constexpr double kJanuaryShare = 0.136;

double mib(long long bytes) {
  return static_cast<double>(bytes) / 1048576.0;
}

// Processor seconds (user and system) of this process, or of its finished children: on a busy
// machine they say more than the clock about the work itself.
double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Peer {
  double seconds = 0;
  double cpu = 0;
  QByteArray lines; // as the tool printed them (UTF-8)
};

// The peer's statement in the sqlite3 tool, its output to a file as the module's goes to one.
Peer runPeer(const QString& database, const QString& output) {
  QProcess tool;
  tool.setStandardInputFile(QStringLiteral(PEER_SQL_PATH));
  tool.setStandardOutputFile(output);
  const QStringList args = {QStringLiteral("-cmd"),
                            QStringLiteral(".parameter set :CODEMPR %1").arg(kCompany),
                            QStringLiteral("-cmd"),
                            QStringLiteral(".parameter set :FECINIC \"'2024-01-01 00:00:00'\""),
                            QStringLiteral("-cmd"),
                            QStringLiteral(".parameter set :FECFINA \"'2024-02-01 00:00:00'\""),
                            QStringLiteral("-cmd"),
                            QStringLiteral(".parameter set :TIPDOC \"'NC'\""),
                            QStringLiteral("-cmd"),
                            QStringLiteral(".parameter set :CONDOC \"'0001'\""),
                            database};
  QElapsedTimer clock;
  clock.start();
  const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
  tool.start(QStringLiteral("sqlite3"), args);
  if (!tool.waitForFinished(-1) || tool.exitCode() != 0) {
    std::fprintf(stderr, "sqlite3 failed: %s\n", tool.readAllStandardError().constData());
    std::exit(1);
  }
  Peer peer;
  peer.seconds = clock.nsecsElapsed() / 1e9;
  peer.cpu = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
  QFile file(output);
  if (file.open(QIODevice::ReadOnly))
    peer.lines = file.readAll();
  return peer;
}

void openMovements(TDtmNmDalvo& dtm, TFrmNmDalvo& form) {
  form.EdTipDoc->SetText(QStringLiteral("NC"));
  form.EdConDoc->SetText(QStringLiteral("0001"));
  form.EdFechaInicial->SetText(QStringLiteral("01/01/2024"));
  form.EdFechaFinal->SetText(QStringLiteral("31/01/2024"));
  dtm.QryNmNcmov->Close();
  form.QSDBQbe1SetupParametros();
  dtm.QryNmNcmov->Open();
  // As in the form's run: the grid stays where it is while the builder walks the movements.
  dtm.QryNmNcmov->DisableControls();
}

void printRequests(const RequestCounter& requests, int movements) {
  const char* providers[] = {"DtsPNcmco", "DtsPNmConce", "DtsPNmNcmco", "DtsPNmAcumu",
                             "DtsPGeneral"};
  std::printf("requests per movement   ");
  for (const char* p : providers)
    std::printf(" %s %.4f ", p,
                static_cast<double>(requests.count(QString::fromLatin1(p))) / movements);
  std::printf(" (all %.4f)\n", static_cast<double>(requests.total()) / movements);
}

int runOnce(int wanted, const QString& folder) {
  const QString database = benchDatabase(folder, static_cast<int>(wanted / kJanuaryShare));
  BenchModule module(database, kCompany);
  TDtmNmDalvo& dtm = module.dtm();
  QTemporaryDir scratch;
  const QString planoPath = scratch.filePath(QStringLiteral("plano.txt"));

  QElapsedTimer clock;
  clock.start();
  openMovements(dtm, module.form());
  const double openSeconds = clock.nsecsElapsed() / 1e9;
  const int movements = dtm.QryNmNcmov->RecordCount();
  const long long rssOpen = currentRssBytes();

  FrmInfoP50 = new TFrmInfoP50;
  RequestCounter requests;
  requests.watch(module.server());
  clock.restart();
  const double cpuBefore = cpuSeconds(RUSAGE_SELF);
  dtm.LLenarCDS();
  const double buildSeconds = clock.nsecsElapsed() / 1e9;
  const double buildCpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
  const long long peakBuild = peakRssBytes();
  const long long rssBuilt = currentRssBytes();
  delete FrmInfoP50;
  FrmInfoP50 = nullptr;

  clock.restart();
  dtm.ExpTXT(dtm.CdsPlano, planoPath);
  const double writeSeconds = clock.nsecsElapsed() / 1e9;
  const long long peakWrite = peakRssBytes();
  QFile plano(planoPath);
  plano.open(QIODevice::ReadOnly);
  const QByteArray planoBytes = plano.readAll();
  const long long fileBytes = planoBytes.size();

  const Peer peer = runPeer(database, scratch.filePath(QStringLiteral("peer.txt")));
  const long long differ = differingLines(planoBytes, toWindows1252(peer.lines));

  std::printf("demo database           %s (journal %s)\n", qPrintable(database),
              qPrintable(journalMode(database)));
  std::printf("movements               %d (01/01/2024 to 31/01/2024, company %d)\n", movements,
              kCompany);
  std::printf("open QryNmNcmov         %.3f s\n", openSeconds);
  std::printf("record build LLenarCDS  %.3f s, %.0f movements/s, %.2f us/movement (cpu %.3f s)\n",
              buildSeconds, movements / buildSeconds, buildSeconds * 1e6 / movements, buildCpu);
  printRequests(requests, movements);
  std::printf("ExpTXT                  %.3f s, %lld bytes (%lld a record)\n", writeSeconds,
              fileBytes, movements ? fileBytes / movements : 0);
  std::printf("peer (sqlite3 tool)     %.3f s (cpu %.3f s), %lld bytes, %lld lines differ from the "
              "file\n",
              peer.seconds, peer.cpu, static_cast<long long>(peer.lines.size()), differ);
  std::printf("build / peer            %.2fx (target 2x); build + open / peer %.2fx; cpu %.2fx\n",
              buildSeconds / peer.seconds, (buildSeconds + openSeconds) / peer.seconds,
              buildCpu / peer.cpu);
  std::printf("memory                  movements open %.0f MiB, records built %.0f MiB (now)\n",
              mib(rssOpen), mib(rssBuilt));
  std::printf("peak memory             %.0f MiB after the build, %.0f MiB after ExpTXT\n",
              mib(peakBuild), mib(peakWrite));
  const double fileMiB = mib(static_cast<long long>(movements) * kRecordBytes);
  std::printf("peak / file             %.2fx after the build, %.2fx after ExpTXT (target 3x of "
              "%.0f MiB)\n",
              mib(peakBuild) / fileMiB, mib(peakWrite) / fileMiB, fileMiB);
  return 0;
}

// Each size in a process of its own, so that the peak memory of one is not the other's.
int runEach(const char* self, const QString& folder) {
  for (const char* size : {"100000", "1000000"}) {
    std::printf("== %s movements\n", size);
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QString::fromLocal8Bit(self), {QString::fromLatin1(size), folder});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
      return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  ensureBenchApplication();
  const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : QDir::temp().filePath(QStringLiteral("tarvel-bench"));
  if (argc < 2)
    return runEach(argv[0], folder);
  const int wanted = std::atoi(argv[1]);
  if (wanted <= 0) {
    std::fprintf(stderr, "usage: bench_record_build [movements > 0] [folder]\n");
    return 2;
  }
  return runOnce(wanted, folder);
}
