#pragma once
// What the fuzz targets share: the input as text, and a broken contract as a crash the fuzzer
// reports with the input that caused it.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline QString fuzzText(const std::uint8_t* data, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

#define FUZZ_REQUIRE(condition)                                                                    \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "broken contract: %s (%s:%d)\n", #condition, __FILE__, __LINE__);       \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)
