/*
 * Looks in the target's folder for names made of the target's own name plus the temporary suffix,
 * and measures each match by its line feeds.
 */
#include "host/tarvel/interface_file/RunLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tarvel {

namespace {

long long lineCount(const QString& path) {
  QFile file(path);
  // A file that cannot be opened counts 0 lines but stays in the list.
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  long long lines = 0;
  // Reads pieces of 1 MiB, so a large file is never held whole; text after the last line feed is
  // not counted.
  while (!file.atEnd())
    lines += file.read(1 << 20).count('\n');
  return lines;
}

} // namespace

std::vector<RunLeftover> leftoversBeside(const QString& target) {
  const QFileInfo info(target);
  const QRegularExpression name(QRegularExpression::anchoredPattern(
      QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.tmp-[A-Za-z0-9]{6}")));
  std::vector<RunLeftover> found;
  const QFileInfoList files =
      info.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& file : files)
    if (name.match(file.fileName()).hasMatch())
      found.push_back(
          {file.absoluteFilePath(), lineCount(file.absoluteFilePath()), file.lastModified()});
  return found;
}

} // namespace tarvel
