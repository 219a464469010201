// Loaded with LD_PRELOAD into a program under test: the process is killed (SIGKILL, nothing
// runs after it) when it is about to rename a file onto a name that ends with the text of
// KILL_BEFORE_RENAME_TO. The export renames its file into place right after the state update's
// commit, so this is a crash in the narrowest window of the run.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) {
  const char* ending = std::getenv("KILL_BEFORE_RENAME_TO");
  const size_t n = ending ? std::strlen(ending) : 0;
  const size_t length = std::strlen(to);
  if (n > 0 && length >= n && std::strcmp(to + length - n, ending) == 0)
    std::raise(SIGKILL);
  using Rename = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  return real(from, to);
}
