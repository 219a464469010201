#pragma once
// Whole programs timed as a user runs them: the clock, the processor time and the peak memory
// of one run, and the medians of several.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct Run {
  double seconds = 0;
  double cpu = 0; // user + system
  long long peakBytes = 0;
};

// Runs a program to its end, standard input and output from and to the given files (empty:
// /dev/null), the environment's further entries added; a failed start or a non-zero exit ends
// the benchmark.
Run runProgram(const QStringList& command, const QString& input, const QString& output,
               const QStringList& environment = {});

QByteArray readAll(const QString& path);
double median(std::vector<double> values);
double mib(long long bytes);

// The rounds of one command.
struct Figures {
  std::vector<double> seconds, cpu, peaks;
  void add(const Run& run);
  double medianSeconds() const { return median(seconds); }
  double medianCpu() const { return median(cpu); }
  double medianPeak() const { return median(peaks); }
};

// The one-minute load average, to print beside figures taken on a shared machine.
double loadAverage();
