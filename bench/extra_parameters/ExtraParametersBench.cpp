// Times SepararParametros on texts of 64 KiB, 1 MiB and 10 MiB of each shape the host can send,
// so that a shape which makes the parse grow faster than the text shows at once.
// Usage: bench_extra_parameters [largest size in KiB, default 10240]; prints the best of three.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QString>

#include "host/variables/HostVariables.h"
#include "module/SepararParametros.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Shape {
  const char* name;
  std::function<QString(qsizetype)> make; // a text of about that many characters
};

QString repeated(const QString& piece, qsizetype size) {
  return piece.repeated(std::max<qsizetype>(1, size / piece.size()));
}

const Shape kShapes[] = {
    {"plain words", [](qsizetype n) { return repeated(QStringLiteral("w123 "), n); }},
    {"quoted phrases", [](qsizetype n) { return repeated(QStringLiteral("\"x = 1\" "), n); }},
    {"conditions then words",
     [](qsizetype n) {
       return repeated(QStringLiteral("\"and x = 1\" "), n / 2) +
              repeated(QStringLiteral("w "), n / 2);
     }},
    {"condition words only", [](qsizetype n) { return repeated(QStringLiteral("AND "), n); }},
    {"runs of blanks", [](qsizetype n) { return repeated(QStringLiteral("a \t \x01  "), n); }},
    {"quotes inside words", [](qsizetype n) { return repeated(QStringLiteral("ab\"c d\"e "), n); }},
    {"one unclosed quote",
     [](qsizetype n) { return QStringLiteral("w \"") + repeated(QStringLiteral("x "), n); }},
    {"one long word", [](qsizetype n) { return QString(n, u'x'); }},
};

// The best of three parses, so that a page fault or a neighbour's burst does not count.
double secondsToParse(const QString& text) {
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    QString copy = text;
    copy.detach();
    const auto start = Clock::now();
    SepararParametros(copy);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

} // namespace

int main(int argc, char** argv) {
  const qsizetype largestKiB = argc > 1 ? std::atoll(argv[1]) : 10240;
  std::printf("%-24s %10s %12s %10s\n", "shape", "KiB", "seconds", "entries");
  for (const Shape& shape : kShapes) {
    for (qsizetype kib : {qsizetype(64), qsizetype(1024), qsizetype(10240)}) {
      if (kib > largestKiB)
        continue;
      const QString text = shape.make(kib * 1024); // one character a byte, as the host sends it
      const double seconds = secondsToParse(text);
      std::printf("%-24s %10lld %12.4f %10lld\n", shape.name, static_cast<long long>(kib), seconds,
                  static_cast<long long>(gSlParams.size()));
    }
  }
  return 0;
}
