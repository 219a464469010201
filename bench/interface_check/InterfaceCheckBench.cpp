// How fast "verificar" checks a file, by what the file holds: a good plan, and files of the same
// size that are all faults (zeros, as a sparse file reads; random bytes; lines of random letters).
// A file of faults must go at least as fast as a good one, and memory stays the same.
// Usage: bench_interface_check [MiB, default 512] [rounds, default 3]
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/support/PeakMemory.h"
#include "host/tarvel/interface_file/InterfaceFileCheck.h"

namespace {

QByteArray goodLines() {
  QByteArray line(365, ' ');
  const auto put = [&line](int column, const char* text) {
    line.replace(column - 1, qstrlen(text), text);
  };
  put(1, "NM");
  put(5, "12");
  put(17, "05/03/2024");
  put(27, "51050601");
  put(59, "0000000000001001");
  put(299, "NOMINA 2024-03");
  put(363, "1");
  QByteArray debit = line, credit = line;
  debit.replace(264 + 11, 6, "123456");
  credit.replace(281 + 11, 6, "123456");
  return debit + "\r\n" + credit + "\r\n";
}

using Fill = void (*)(QFile&, qint64);

void good(QFile& file, qint64 size) {
  const QByteArray lines = goodLines();
  for (qint64 written = 0; written + lines.size() <= size; written += lines.size())
    file.write(lines);
}

void zeros(QFile& file, qint64 size) {
  file.resize(size); // sparse
}

void randomBytes(QFile& file, qint64 size) {
  std::mt19937_64 random(7);
  std::vector<quint64> block(1 << 17);
  for (qint64 written = 0; written < size; written += qint64(block.size() * 8)) {
    std::ranges::generate(block, random);
    file.write(reinterpret_cast<const char*>(block.data()), qint64(block.size() * 8));
  }
}

void randomLetters(QFile& file, qint64 size) {
  std::mt19937 random(7);
  QByteArray line(365, ' ');
  line += "\r\n";
  for (qint64 written = 0; written + line.size() <= size; written += line.size()) {
    for (int i = 0; i < 365; ++i)
      line[i] = char('A' + random() % 26);
    file.write(line);
  }
}

} // namespace

int main(int argc, char** argv) {
  const qint64 mib = argc > 1 ? std::atoll(argv[1]) : 512;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  QTemporaryDir dir;
  const struct {
    const char* name;
    Fill fill;
  } kinds[] = {{"good plan", good},
               {"all zeros (sparse)", zeros},
               {"random bytes", randomBytes},
               {"random letters, 365 a line", randomLetters}};
  std::printf("%-28s %12s %10s %14s\n", "file", "bytes", "MB/s", "problems");
  for (const auto& kind : kinds) {
    const QString path = dir.filePath(QStringLiteral("plano.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 1;
    kind.fill(file, mib << 20);
    file.close();
    std::vector<double> seconds;
    long long problems = 0;
    for (int r = 0; r < rounds; ++r) {
      QElapsedTimer timer;
      timer.start();
      problems = tarvel::checkInterfaceFile(path).problemCount;
      seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::ranges::sort(seconds);
    std::printf("%-28s %12lld %10.0f %14lld\n", kind.name, static_cast<long long>(file.size()),
                file.size() / 1e6 / seconds[seconds.size() / 2], problems);
  }
  std::printf("peak memory: %.1f MiB\n", peakRssBytes() / 1048576.0);
  return 0;
}
