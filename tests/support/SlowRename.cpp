// Loaded with LD_PRELOAD into a program under test: a rename onto a name that ends with the text
// of SLOW_RENAME_TO waits SLOW_RENAME_MS milliseconds first. The export renames its file into
// place right after the state update's commit, so this holds a run between its marking and its
// delivery while another run goes on.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <thread>

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) {
  const char* ending = std::getenv("SLOW_RENAME_TO");
  const char* wait = std::getenv("SLOW_RENAME_MS");
  const size_t n = ending ? std::strlen(ending) : 0;
  const size_t length = std::strlen(to);
  if (wait && n > 0 && length >= n && std::strcmp(to + length - n, ending) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(wait)));
  using Rename = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  return real(from, to);
}
