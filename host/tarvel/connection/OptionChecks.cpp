/*
 * Checks option values as plain text: a check returns an empty string to accept a value, or the
 * Spanish message that CLI11 reports as a usage error. Three small factories wrap such checks as
 * validators that can be attached to an option. The other two public functions weigh one value
 * against another, which a validator of a single option cannot do, and they too answer with an
 * empty text when nothing is wrong. The checks take their input as const, so a value is judged and
 * never rewritten.
 */
#include "host/tarvel/connection/OptionChecks.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <cerrno>
#include <iconv.h>
#include <sys/stat.h>

#include "platform/rtl/DateTime.h"

namespace tarvel {

namespace {

// The module writes the interface file in this page unless the host sets another.
constexpr const char* kFileCodePage = "WINDOWS-1252";
constexpr qsizetype kDocumentCodeWidth = 4;

// The first character of the text the page cannot hold, or an empty text when all fit.
QString firstUnwritable(const QString& text) {
  // The byte order is named because each character is handed over as a char32_t straight from
  // memory, little-endian here.
  const iconv_t cd = iconv_open(kFileCodePage, "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1))
    return {};
  QString bad;
  for (const uint u : text.toUcs4()) {
    const char32_t c = u;
    char32_t in = c;
    char out[8];
    char* inPtr = reinterpret_cast<char*>(&in);
    char* outPtr = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      // Leaves by break, not return, so that the converter is still closed below.
      bad = QString::fromUcs4(&c, 1);
      break;
    }
  }
  iconv_close(cd);
  return bad;
}

// Counts code points, neither UTF-8 bytes nor UTF-16 units: "AÑO1" is five bytes but four
// characters and passes, while "NOMIN" is refused with its length, 5.
std::string checkDocumentCode(const std::string& value) {
  const QString text = QString::fromStdString(value);
  const qsizetype length = text.toUcs4().size();
  if (length == 0)
    return "no puede estar vacío";
  if (length > kDocumentCodeWidth)
    return QStringLiteral("'%1' tiene %2 caracteres y caben %3")
        .arg(text)
        .arg(length)
        .arg(kDocumentCodeWidth)
        .toStdString();
  const QString bad = firstUnwritable(text);
  if (!bad.isEmpty())
    return QStringLiteral("el carácter '%1' no se puede escribir en el plano (%2)")
        .arg(bad, QLatin1String(kFileCodePage))
        .toStdString();
  return {};
}

bool isPort(const QString& text) {
  bool ok = false;
  const int port = text.toInt(&ok);
  // toInt accepts a leading plus sign, so "+5432" has to be refused separately.
  return ok && !text.startsWith(u'+') && port >= 1 && port <= 65535;
}

// "[::1]:5433" splits into host "::1" and port "5433"; "db:5433" splits at its only colon. "::1"
// has several colons and a socket folder normally none, so both get the default port. "db:" leaves
// an empty port and is refused.
std::string checkServerAddress(const std::string& value) {
  const QString s = QString::fromStdString(value).trimmed();
  const qsizetype close = s.startsWith(u'[') ? s.indexOf(u']') : -1;
  QString host = s, port;
  if (close > 0) {
    host = s.mid(1, close - 1);
    const QString rest = s.mid(close + 1);
    // Text after the bracket that is no port, as in "[::1]x", empties the host so that the test at
    // the end refuses the value.
    if (!rest.isEmpty() && !rest.startsWith(u':'))
      host.clear();
    port = rest.mid(1);
    if (rest.isEmpty())
      port = QStringLiteral("5432");
  } else if (s.count(u':') == 1) {
    host = s.section(u':', 0, 0);
    port = s.section(u':', 1);
  } else {
    port = QStringLiteral("5432"); // no port, or a bare v6 address: the default one
  }
  if (host.isEmpty() || !isPort(port))
    return QStringLiteral("'%1' no es HOST:PUERTO (el puerto es un número de 1 a 65535)")
        .arg(QString::fromStdString(value))
        .toStdString();
  return {};
}

std::string checkOutputFile(const std::string& value) {
  if (QString::fromStdString(value).trimmed().isEmpty())
    return "el nombre del archivo no puede estar vacío";
  return {};
}

// The path with its folder's links resolved (the file need not exist), and a link's file.
QStringList spellingsOf(const QString& path) {
  const QFileInfo info(path);
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  // A folder that does not exist has no canonical path, so the plain absolute path stands in.
  QStringList names{folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName()};
  const QString file = info.canonicalFilePath();
  if (!file.isEmpty())
    names << file;
  return names;
}

bool sameFile(const QString& a, const QString& b) {
  struct stat x {
  }, y{};
  // Inode numbers are unique only within a device, so both must match; a file that does not exist
  // matches nothing.
  return ::stat(QFile::encodeName(a).constData(), &x) == 0 &&
         ::stat(QFile::encodeName(b).constData(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

} // namespace

QString databaseFileOwning(const QString& output, const QString& databaseFile) {
  if (databaseFile.isEmpty())
    return {};
  const QStringList outputs = spellingsOf(output);
  const QStringList databases = spellingsOf(databaseFile);
  // Names are compared as well as inodes because a -wal or -journal file may not exist yet: for
  // /d/demo.db, the output /d/demo.db-wal is caught by name alone.
  for (const QString& database : databases)
    for (const QString& ending :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
      const QString owned = database + ending;
      const bool hit = outputs.contains(owned) || sameFile(output, owned); // a hard link too
      if (hit)
        return owned;
    }
  return {};
}

CLI::Validator outputFile() {
  return CLI::Validator(checkOutputFile, "");
}

CLI::Validator documentCode() {
  return CLI::Validator(checkDocumentCode, "");
}

CLI::Validator serverAddress() {
  return CLI::Validator(checkServerAddress, "");
}

QString dateOrderProblem(const QString& from, const QString& to) {
  const auto first = rtl::tryParseDate(from), last = rtl::tryParseDate(to);
  // A text that is no date is not reported here, and a range of one day, first equal to last, is
  // accepted.
  if (!first || !last || *last >= *first)
    return {};
  return QStringLiteral("--hasta %1 es anterior a --desde %2: la fecha final no puede ser menor "
                        "que la inicial")
      .arg(to, from);
}

} // namespace tarvel
