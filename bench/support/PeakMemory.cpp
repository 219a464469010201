/*
 * Reads this process's peak and present memory from Linux, in bytes.
 */
#include "bench/support/PeakMemory.h"

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

long long peakRssBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports KiB: 2048 becomes 2097152.
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

long long currentRssBytes() {
  long pages = 0;
  long resident = 0;
  // The second field counts resident pages; failure gives 0.
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return static_cast<long long>(resident) * sysconf(_SC_PAGESIZE);
}
