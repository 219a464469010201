/*
 * Opens a path, refuses it unless the opened descriptor is a regular file, and passes the content
 * on in blocks of up to 1 MiB. The file's status is taken before the first read and again after
 * the last, and both are compared with the bytes counted. Blocks are handed over before that
 * comparison, so what a caller gathers from them holds only if the call returns without throwing.
 */
#include "host/tarvel/interface_file/RegularFileReader.h"

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/Exception.h"

namespace tarvel {

namespace {

constexpr qsizetype kBlock = 1 << 20;

[[noreturn]] void refuse(const QString& path, const QString& reason) {
  throw rtl::Exception(QStringLiteral("No se pudo leer %1: %2").arg(path, reason));
}

QString systemReason(int error) {
  return QStringLiteral("error del sistema %1 (%2)")
      .arg(error)
      .arg(QString::fromLocal8Bit(std::strerror(error)));
}

QString openFailure(const QByteArray& name, int error) {
  struct stat link {};
  switch (error) {
  case ENOENT:
    // open gives ENOENT for a missing name and for a link whose target is missing; lstat does not
    // follow the link, so it tells them apart.
    return ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode)
               ? QStringLiteral("el enlace simbólico no lleva a ningún archivo")
               : QStringLiteral("el archivo no existe");
  case ELOOP:
    return QStringLiteral("los enlaces simbólicos forman un ciclo");
  case EACCES:
  case EPERM:
    return QStringLiteral("no hay permiso para leerlo");
  case ENOTDIR:
    return QStringLiteral("una parte de la ruta no es una carpeta");
  case ENAMETOOLONG:
    return QStringLiteral("la ruta es demasiado larga");
  default:
    return systemReason(error);
  }
}

// Why what was opened is not read; nothing when it is a regular file.
QString notRegular(mode_t mode) {
  if (S_ISREG(mode))
    return {};
  if (S_ISDIR(mode))
    return QStringLiteral("es una carpeta, no un archivo");
  if (S_ISFIFO(mode))
    return QStringLiteral("es una tubería (FIFO), no un archivo");
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return QStringLiteral("es un dispositivo, no un archivo");
  if (S_ISSOCK(mode))
    return QStringLiteral("es un socket, no un archivo");
  return QStringLiteral("no es un archivo regular");
}

// The modification time, down to nanoseconds, can reveal a rewrite that left the size as it was.
bool sameVersion(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Owns the descriptor, so it is closed on every way out, including exceptions from refuse or from
// the callback. A copy would close it twice.
class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

} // namespace

void readRegularFile(const QString& path, const std::function<void(QByteArrayView)>& block) {
  const QByteArray name = path.toLocal8Bit();
  // Non-blocking, so that a FIFO without a writer opens at once and is refused by what the
  // opened descriptor is, not by what the path named a moment before.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    refuse(path, openFailure(name, errno));
  const Descriptor file(fd);
  struct stat before {};
  if (::fstat(fd, &before) != 0)
    refuse(path, systemReason(errno));
  if (const QString reason = notRegular(before.st_mode); !reason.isEmpty())
    refuse(path, reason);
  QByteArray buffer(kBlock, Qt::Uninitialized);
  long long total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    // A signal arrived before any byte was read; nothing is lost by trying again.
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      refuse(path, systemReason(errno));
    if (n == 0)
      break;
    total += n;
    // The next read overwrites the buffer, so the callback must use or copy the bytes before it
    // returns.
    block(QByteArrayView(buffer.constData(), n));
  }
  struct stat after {};
  if (::fstat(fd, &after) != 0)
    refuse(path, systemReason(errno));
  // With 100 bytes at the start, a total of 80 is reported here as shortened, while 120 falls to
  // the next test as changed.
  if (total < before.st_size)
    refuse(path, QStringLiteral("el archivo se acortó mientras se revisaba"));
  if (total != before.st_size || !sameVersion(before, after))
    refuse(path, QStringLiteral("el archivo cambió mientras se revisaba"));
}

} // namespace tarvel
