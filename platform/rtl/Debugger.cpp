#include "platform/rtl/Debugger.h"

#include <fstream>
#include <string>

namespace rtl {

// Plain standard streams, no Qt: the flag must be readable from any process state, a freshly
// forked child included.
bool debuggerPresent() {
  std::ifstream status("/proc/self/status");
  const std::string key = "TracerPid:";
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, key.size(), key) == 0)
      return std::stol(line.substr(key.size())) != 0;
  return false;
}

} // namespace rtl
