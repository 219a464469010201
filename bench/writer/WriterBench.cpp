// Writes N full-width interface records with ExpTXT and compares the time with one write of
// the same bytes, synced the same way. Usage: bench_writer [records] [folder] [rounds]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "bench/support/PeakMemory.h"
#include "generation/DNmDalvo.h"

namespace {

using Clock = std::chrono::steady_clock;

// A steady clock does not move when the system time is set, so no round comes out negative or
// stretched.
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double inMiB(long long bytes) {
  return static_cast<double>(bytes) / 1048576.0;
}

// Pads with zeros, then keeps the last width characters, so a number that is too long loses its
// leading digits instead of widening the field: digits(7, 8) gives "00000007", digits(123456789,
// 8) gives "23456789".
QString digits(long long n, int width) {
  return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')).right(width);
}

// One record as the record builder leaves it: every field at its full width, values varying
// from record to record.
void appendRecord(db::TClientDataSet& cds, long long n) {
  // The remainder has at most nine digits, so 14 digits and ".00" fill 17 characters: n = 1 gives
  // "00000000000037.00", and n = 27027028 wraps round to "00000000000036.00".
  const QString amount = digits(n * 37 % 1000000000, 14) + QStringLiteral(".00");
  const QString values[] = {
      QStringLiteral("NC  "),
      QStringLiteral("0001"),
      digits(n, 8),
      QStringLiteral("31/01/2024"),
      QStringLiteral("%1").arg(510506 + n % 97, -16),
      QStringLiteral("%1").arg(n % 50, 16),
      QStringLiteral("%1").arg(80000000 + n, 16),
      QStringLiteral("    "),
      QString(16, u' '),
      QStringLiteral("  "),
      QStringLiteral("  "),
      QStringLiteral("31/01/2024"),
      QStringLiteral("29/02/2024"),
      QStringLiteral("31/01/2024"),
      digits(0, 17),
      digits(0, 8),
      QString(16, u' '),
      amount,
      digits(0, 17),
      digits(n % 1000, 17),
      QStringLiteral("31/01/2024"),
      amount,
      digits(0, 17),
      amount,
      digits(0, 17),
      QStringLiteral("%1").arg(QStringLiteral("Nómina enero, movimiento %1").arg(n), -64),
      QStringLiteral("1   ")};
  // Values go in by position, so the array must follow the field order of CdsPlano and have an
  // entry for each of its fields; a field added to the record layout needs one here too.
  cds.Append();
  for (int f = 0; f < cds.FieldCount(); ++f)
    cds.Fields(f).SetValue(rtl::Variant(values[f]));
  cds.Post();
}

// The baseline: the same bytes in one write, synced and closed like the writer's file.
double oneWrite(const QByteArray& bytes, const QString& path) {
  const Clock::time_point start = Clock::now();
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  // write may take fewer bytes than it is given, so the loop goes on from the first byte not yet
  // taken; an error or a zero ends it instead of repeating forever.
  while (left > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
    if (n <= 0)
      break;
    data += n;
    left -= n;
  }
  ::fsync(fd);
  ::close(fd);
  return secondsSince(start);
}

// Sorts its own copy, so the caller's rounds keep their order. The list must not be empty; of an
// even count it takes the upper middle value, the third smallest of four.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const long long records = argc > 1 ? std::atoll(argv[1]) : 1000000;
  const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
  // At least one round, as median needs a value: "0" or a word gives 1.
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const QString target = folder + QStringLiteral("/bench_writer_plano.txt");
  const QString baseline = folder + QStringLiteral("/bench_writer_baseline.txt");

  TDtmNmDalvo dtm;
  Clock::time_point start = Clock::now();
  for (long long n = 1; n <= records; ++n)
    appendRecord(dtm.CdsPlano, n);
  const double fillSeconds = secondsSince(start);
  const double rssBeforeWrite = inMiB(currentRssBytes());

  // The first round also gives the writer's peak memory, before the file is read back.
  std::vector<double> writer;
  std::vector<double> oneWrites;
  std::vector<double> ratios;
  QByteArray bytes;
  double peakAfterWrite = 0;
  for (int round = 0; round < rounds; ++round) {
    // Both write new files: freeing the blocks of a replaced file is the file system's work.
    QFile::remove(target);
    QFile::remove(baseline);
    // Started after the removals, so that deleting old files is not timed.
    start = Clock::now();
    dtm.ExpTXT(dtm.CdsPlano, target);
    writer.push_back(secondsSince(start));
    if (round == 0) {
      peakAfterWrite = inMiB(peakRssBytes());
      QFile file(target);
      file.open(QIODevice::ReadOnly);
      bytes = file.readAll();
    }
    oneWrites.push_back(oneWrite(bytes, baseline));
    // Each ratio pairs times of the same round, so a disk that is slow for a while weighs on both.
    // It can differ from the ratio of the medians: 2, 4, 3 against 1, 1, 3 gives 2, not 3.
    ratios.push_back(writer.back() / oneWrites.back());
    std::printf("round %d                      ExpTXT %.3f s, one write %.3f s, ratio %.2f\n",
                round + 1, writer.back(), oneWrites.back(), ratios.back());
  }
  const double writeSeconds = median(writer);
  const double syncedSeconds = median(oneWrites);
  const double fileMiB = static_cast<double>(bytes.size()) / 1048576.0;

  std::printf("records                      %lld (%d rounds, medians)\n", records, rounds);
  // A line is 365 bytes and CR LF, so a million records make 367,000,000 bytes, or 350.0 MiB.
  // Another size is only reported: the run still returns 0.
  std::printf("file                         %.1f MiB (%lld bytes, %s)\n", fileMiB,
              static_cast<long long>(bytes.size()),
              bytes.size() == records * 367 ? "367 bytes a line" : "UNEXPECTED SIZE");
  std::printf("filling the record set       %.3f s (not part of the writer)\n", fillSeconds);
  std::printf("ExpTXT                       %.3f s, %.0f lines/s\n", writeSeconds,
              static_cast<double>(records) / writeSeconds);
  std::printf("one write of the same bytes  %.3f s (write + fsync + close)\n", syncedSeconds);
  std::printf("time ratio                   %.2f (median of the rounds' ratios; target < 3)\n",
              median(ratios));
  std::printf("RSS with the record set      %.1f MiB\n", rssBeforeWrite);
  std::printf("peak RSS of the process      %.1f MiB\n", peakAfterWrite);
  // What the writer added to the filled record set: 500 MiB before and 850 MiB at the peak give
  // 350 MiB, 1.00 times a 350 MiB file.
  std::printf("writer's own peak            %.1f MiB = %.2f x file (target < 3)\n",
              peakAfterWrite - rssBeforeWrite, (peakAfterWrite - rssBeforeWrite) / fileMiB);
  QFile::remove(target);
  QFile::remove(baseline);
  return 0;
}
