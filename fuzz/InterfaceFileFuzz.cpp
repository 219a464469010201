// The interface file checker ends on any bytes, as a file handed in may hold anything; it keeps
// the first of the problems it counts, each at a place in the file, and a file it passes is
// whole lines of 365 bytes and CR LF.
#include <algorithm>

#include "fuzz/FuzzText.h"
#include "host/tarvel/InterfaceFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const tarvel::FileCheck check =
      tarvel::checkInterfaceFile(QByteArrayView(data, static_cast<qsizetype>(size)));
  const long long kept = static_cast<long long>(check.problems.size());
  FUZZ_REQUIRE(kept == std::min<long long>(check.problemCount, tarvel::FileCheck::kKeptProblems));
  for (const tarvel::FileProblem& p : check.problems)
    FUZZ_REQUIRE(p.line >= 1 && p.column >= 1 && !p.field.isEmpty() && !p.text.isEmpty());
  if (check.wellFormed())
    FUZZ_REQUIRE(size % 367 == 0 && check.totals.lines == static_cast<long long>(size / 367));
  return 0;
}
