// The interface file checker ends on any bytes, as a file handed in may hold anything; it keeps
// the first of the problems it counts, each at a place in the file, whatever blocks the file
// comes in, and a file it passes is whole lines of 365 bytes and CR LF.
#include <algorithm>

#include "fuzz/FuzzText.h"
#include "host/tarvel/interface_file/InterfaceFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const tarvel::FileCheck check =
      tarvel::checkInterfaceFile(QByteArrayView(data, static_cast<qsizetype>(size)));
  const long long kept = static_cast<long long>(check.problems.size());
  FUZZ_REQUIRE(kept == std::min<long long>(check.problemCount, tarvel::FileCheck::kKeptProblems));
  for (const tarvel::FileProblem& p : check.problems)
    FUZZ_REQUIRE(p.line >= 1 && p.column >= 1 && !p.field.isEmpty() && !p.text.isEmpty());
  // Read in blocks, as from a file: the same findings wherever the blocks split.
  tarvel::InterfaceFileChecker checker;
  const QByteArrayView bytes(data, static_cast<qsizetype>(size));
  const qsizetype split = size > 0 ? data[0] % (bytes.size() + 1) : 0;
  checker.feed(bytes.first(split));
  checker.feed(bytes.sliced(split));
  const tarvel::FileCheck fed = checker.finish();
  FUZZ_REQUIRE(fed.problemCount == check.problemCount && fed.totals.lines == check.totals.lines);
  for (size_t i = 0; i < check.problems.size(); ++i)
    FUZZ_REQUIRE(fed.problems[i].line == check.problems[i].line &&
                 fed.problems[i].column == check.problems[i].column &&
                 fed.problems[i].text == check.problems[i].text);
  if (check.wellFormed())
    FUZZ_REQUIRE(size % 367 == 0 && check.totals.lines == static_cast<long long>(size / 367));
  return 0;
}
