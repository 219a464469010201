// Loaded with LD_PRELOAD into a program under test: every fsync or fdatasync of a file whose
// path ends with the text of FAIL_SYNC_OF fails with EIO, as a failing disk would. With "-wal"
// it is the embedded engine's commit that fails, after its log was written.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

bool failing(int fd) {
  const char* ending = std::getenv("FAIL_SYNC_OF");
  if (!ending || !*ending)
    return false;
  char link[64], path[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0)
    return false;
  path[n] = '\0';
  const size_t length = std::strlen(ending);
  return static_cast<size_t>(n) >= length && std::strcmp(path + n - length, ending) == 0;
}

using Sync = int (*)(int);

int syncOrFail(int fd, const char* name) {
  if (failing(fd)) {
    errno = EIO;
    return -1;
  }
  return reinterpret_cast<Sync>(dlsym(RTLD_NEXT, name))(fd);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
  return syncOrFail(fd, "fsync");
}

extern "C" __attribute__((visibility("default"))) int fdatasync(int fd) {
  return syncOrFail(fd, "fdatasync");
}
