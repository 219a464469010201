/*
 * Runs a command under time(1) and gathers its cost from two sources: the elapsed time from a
 * monotonic clock around the child, the processor time and peak memory from the file that time
 * writes. Figures keeps the runs of several rounds as parallel lists and reduces each to its
 * median when asked.
 */
#include "bench/support/ProcessRun.h"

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

extern char** environ;

namespace {

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The pointers lead into the byte arrays, so bytes must stay alive and unchanged while the list is
// in use. The closing null is the end mark that posix_spawnp expects of argv and envp.
std::vector<char*> pointers(std::vector<QByteArray>& bytes) {
  std::vector<char*> list;
  for (QByteArray& b : bytes)
    list.push_back(b.data());
  list.push_back(nullptr);
  return list;
}

std::vector<QByteArray> environmentWith(const QStringList& entries) {
  std::vector<QByteArray> bytes;
  for (char** e = environ; *e; ++e)
    bytes.emplace_back(*e);
  for (const QString& e : entries)
    bytes.push_back(e.toLocal8Bit());
  return bytes;
}

} // namespace

// A file that cannot be opened reads as empty, which runProgram then meets as missing figures.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The processor time and peak memory come through time(1): a child started from this process
// would count this process's memory in its peak (the kernel carries the largest size over an
// exec), while time's own child starts from a process of a few hundred kilobytes.
Run runProgram(const QStringList& command, const QString& input, const QString& output,
               const QStringList& environment) {
  QTemporaryDir scratch;
  const QString stats = scratch.filePath(QStringLiteral("time"));
  // The order user, system, peak is the one sscanf reads below. -o keeps the figures in a file of
  // their own, and -- ends time's options so that those of the command are left to it.
  std::vector<QByteArray> bytes = {"/usr/bin/time",          "-f", "%U %S %M", "-o",
                                   QFile::encodeName(stats), "--"};
  for (const QString& a : command)
    bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv = pointers(bytes);
  std::vector<QByteArray> envBytes = environmentWith(environment);
  std::vector<char*> envp = pointers(envBytes);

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
  // Includes the short start-up of time itself.
  run.seconds = now() - start;
  // time passes on the command's exit status, so this also catches a command that failed or was
  // not found; the check of rc above covers only the start of time.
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

// Needs at least one value. It sorts its own copy, so the caller's rounds keep their order: 3, 1,
// 2 gives 2, and 4, 1, 2, 3 gives 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double mib(long long bytes) {
  return static_cast<double>(bytes) / 1048576.0;
}

void Figures::add(const Run& run) {
  seconds.push_back(run.seconds);
  cpu.push_back(run.cpu);
  peaks.push_back(static_cast<double>(run.peakBytes));
}

// -1 means that the system gave no figure.
double loadAverage() {
  double load = 0;
  return getloadavg(&load, 1) == 1 ? load : -1;
}
