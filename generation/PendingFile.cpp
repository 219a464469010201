#include "generation/PendingFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/rtl/Exception.h"

namespace {

const QString kIncompleteMark = QStringLiteral(".parcial-");
const QString kCompleteMark = QStringLiteral(".tmp-");
constexpr int kRandomLength = 6;
const QString kEngineFileEndings[] = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                      QStringLiteral("-journal")};

QString systemReason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

QString randomSuffix() {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString suffix;
  for (int i = 0; i < kRandomLength; ++i)
    suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
  return suffix;
}

// An SQLite database, its write-ahead log or its rollback journal, told by their first bytes
// whatever the name or the link that leads to them. Replacing any of them loses data.
bool isDatabaseFile(QFile& file) {
  const QByteArray head = file.read(16);
  static const QByteArray database("SQLite format 3\0", 16);
  static const QByteArray logs[] = {QByteArray("\x37\x7f\x06\x82", 4),
                                    QByteArray("\x37\x7f\x06\x83", 4),
                                    QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8)};
  return head == database || std::any_of(std::begin(logs), std::end(logs),
                                         [&](const QByteArray& l) { return head.startsWith(l); });
}

bool isDatabaseAt(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// The names the target reaches, links of its folder resolved, and the file a link leads to.
QStringList resolvedNames(const QString& target) {
  const QFileInfo info(target);
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  QStringList names{folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName()};
  if (info.isSymLink())
    names << info.symLinkTarget();
  return names;
}

// The engine keeps its logs beside the database under the database's name and an ending; they
// come and go with its connections, so a target is refused by its name whether they exist or
// not: a file renamed there is unlinked, or replayed into the database, by the engine.
QString databaseOwning(const QString& target) {
  for (const QString& name : resolvedNames(target))
    for (const QString& ending : kEngineFileEndings)
      if (name.endsWith(ending) && isDatabaseAt(name.chopped(ending.size())))
        return name.chopped(ending.size());
  return {};
}

QString folderOf(const QString& path) {
  return QFileInfo(path).path();
}

long long lineCount(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  long long lines = 0;
  while (!file.atEnd()) {
    const QByteArray chunk = file.read(1 << 20);
    lines += std::count(chunk.cbegin(), chunk.cend(), '\n');
  }
  return lines;
}

rtl::TDateTime dateTimeOf(const QDateTime& t) {
  const QDate d = t.date();
  const QTime h = t.time();
  return rtl::encodeDate(d.year(), d.month(), d.day()) +
         rtl::encodeTime(h.hour(), h.minute(), h.second(), h.msec());
}

// "<some target>.tmp-XXXXXX" (complete) or "<some target>.parcial-XXXXXX"; a hidden name is
// no temporary of ours.
const QRegularExpression& temporaryName() {
  static const QRegularExpression name(
      QStringLiteral("^[^.].*(\\.tmp-|\\.parcial-)[A-Za-z0-9]{%1}$").arg(kRandomLength));
  return name;
}

std::vector<PendingFile::Leftover> leftoversIn(const QString& folder) {
  std::vector<PendingFile::Leftover> found;
  const QFileInfoList files =
      QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& f : files) {
    const QRegularExpressionMatch m = temporaryName().match(f.fileName());
    if (m.hasMatch())
      found.push_back({f.filePath(), lineCount(f.filePath()), dateTimeOf(f.lastModified()),
                       m.captured(1) == kCompleteMark});
  }
  return found;
}

bool syncFolder(const QString& folderPath, int& error) {
  const int folder =
      ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = folder >= 0 && ::fsync(folder) == 0;
  error = errno;
  if (folder >= 0)
    ::close(folder);
  return synced;
}

} // namespace

bool PendingFile::isTemporaryOf(const QString& fileName, const QString& targetName) {
  const QRegularExpression name(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(targetName) +
      QStringLiteral("(\\.tmp-|\\.parcial-)[A-Za-z0-9]{%1}").arg(kRandomLength)));
  return !targetName.startsWith(u'.') && name.match(fileName).hasMatch();
}

PendingFile::PendingFile(const QString& target) : target_(target) {
  checkTarget();
  leftovers_ = leftoversIn(folderOf(target_));
  create();
}

void PendingFile::checkTarget() const {
  const QFileInfo info(target_);
  if (info.isDir())
    throw rtl::Exception(
        QStringLiteral("El destino %1 es una carpeta; el plano debe ser un archivo").arg(target_));
  if (info.exists())
    checkExisting(info);
  const QString database = databaseOwning(target_);
  if (!database.isEmpty())
    throw rtl::Exception(QStringLiteral("El destino %1 es un archivo de la base de datos %2; el "
                                        "plano no puede escribirse allí")
                             .arg(target_, database));
}

void PendingFile::checkExisting(const QFileInfo& info) const {
  if (!info.isFile()) // a device or a pipe is not replaced by a rename
    throw rtl::Exception(
        QStringLiteral("El destino %1 no es un archivo que el plano pueda reemplazar")
            .arg(target_));
  QFile old(target_);
  if (!old.open(QIODevice::ReadOnly))
    throw rtl::Exception(QStringLiteral("No se pudo leer el archivo %1 para reemplazarlo: %2")
                             .arg(target_, old.errorString()));
  if (isDatabaseFile(old))
    throw rtl::Exception(
        QStringLiteral("El destino %1 es una base de datos; el plano no puede reemplazarla")
            .arg(target_));
}

void PendingFile::create() {
  const QFileInfo info(target_);
  struct stat old {};
  const bool replaces = ::stat(QFile::encodeName(target_).constData(), &old) == 0;
  for (int attempt = 0; fd_ < 0; ++attempt) {
    path_ = info.path() + u'/' + info.fileName() + kIncompleteMark + randomSuffix();
    // A new file gets its mode as any does, through the umask.
    fd_ =
        ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
      const int error = errno;
      path_.clear();
      fail(QStringLiteral("crear"), error);
    }
  }
  // The replaced file's readers stay its readers: payroll data kept private stays private.
  if (replaces && ::fchmod(fd_, old.st_mode & 07777) != 0) {
    const int error = errno;
    ::close(std::exchange(fd_, -1));
    ::unlink(QFile::encodeName(path_).constData());
    path_.clear();
    fail(QStringLiteral("crear"), error);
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
      leftovers_(std::move(other.leftovers_)), fd_(std::exchange(other.fd_, -1)),
      committed_(other.committed_), kept_(other.kept_) {}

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

// A run killed after this leaves its file under the complete name, one killed before under the
// incomplete one; the new name is on the disk before anything is marked.
void PendingFile::markComplete() {
  QString complete = path_;
  complete.replace(complete.size() - kRandomLength - kIncompleteMark.size(), kIncompleteMark.size(),
                   kCompleteMark);
  if (::renameat2(AT_FDCWD, QFile::encodeName(path_).constData(), AT_FDCWD,
                  QFile::encodeName(complete).constData(), RENAME_NOREPLACE) != 0)
    fail(QStringLiteral("preparar"), errno);
  path_ = complete;
  // A folder this process cannot read (mode 0333) cannot be synced, and marking must not depend
  // on it: commit() syncs the same folder and tells the user when that fails.
  int error = 0;
  syncFolder(folderOf(target_), error);
}

QString PendingFile::commit() {
  close();
  if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target_).constData()) != 0)
    fail(QStringLiteral("reemplazar"), errno);
  committed_ = true;
  // The rename itself reaches the disk only with its folder.
  int error = 0;
  if (syncFolder(folderOf(target_), error))
    return {};
  return QStringLiteral("Advertencia: el plano quedó en %1, pero no se pudo guardar en disco su "
                        "carpeta: %2")
      .arg(target_, systemReason(error));
}

void PendingFile::fail(const QString& action, int error) const {
  QString message =
      QStringLiteral("No se pudo %1 el archivo %2: %3").arg(action, target_, systemReason(error));
  if (kept_ && !committed_)
    message += QStringLiteral(". El archivo generado quedó en %1").arg(path_);
  throw rtl::Exception(message);
}
