#include "generation/PendingFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "platform/rtl/Exception.h"

namespace {

QString systemReason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// A hidden name beside the target that no other file has yet.
QString temporaryName(const QFileInfo& target) {
  return QStringLiteral("%1/.%2.%3.tmp")
      .arg(target.path(), target.fileName().left(64),
           QString::number(QRandomGenerator::global()->generate64(), 36));
}

} // namespace

PendingFile::PendingFile(const QString& target) : target_(target) {
  const QFileInfo info(target);
  for (int attempt = 0; fd_ < 0; ++attempt) {
    path_ = temporaryName(info);
    // Mode as any new file gets it, through the umask.
    fd_ =
        ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
      const int error = errno;
      path_.clear();
      fail(QStringLiteral("crear"), error);
    }
  }
}

PendingFile::~PendingFile() {
  if (fd_ >= 0)
    ::close(fd_);
  if (!path_.isEmpty() && !committed_ && !kept_)
    ::unlink(QFile::encodeName(path_).constData());
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)), path_(std::exchange(other.path_, QString())),
      fd_(std::exchange(other.fd_, -1)), committed_(other.committed_), kept_(other.kept_) {}

void PendingFile::write(const QByteArray& bytes) {
  append(bytes);
  sync();
}

void PendingFile::append(QByteArrayView bytes) {
  const char* data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      fail(QStringLiteral("escribir"), errno);
    data += n;
    left -= n;
  }
}

void PendingFile::sync() {
  if (::fsync(fd_) != 0)
    fail(QStringLiteral("escribir"), errno);
}

void PendingFile::close() {
  const int fd = std::exchange(fd_, -1);
  if (fd >= 0 && ::close(fd) != 0)
    fail(QStringLiteral("escribir"), errno);
}

void PendingFile::commit() {
  close();
  if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target_).constData()) != 0)
    fail(QStringLiteral("reemplazar"), errno);
  committed_ = true;
}

void PendingFile::fail(const QString& action, int error) const {
  QString message =
      QStringLiteral("No se pudo %1 el archivo %2: %3").arg(action, target_, systemReason(error));
  if (kept_)
    message += QStringLiteral(". El archivo generado quedó en %1").arg(path_);
  throw rtl::Exception(message);
}
