/*
 * Keeps generated SQLite files for reuse, each named by its movement count, seed and a tag taken
 * from the schema script. A missing one is filled under a temporary name and renamed at the end,
 * so the final name stands for a completed fill. The journal mode is read through a connection
 * opened just for that question.
 */
#include "bench/support/BenchDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "host/appserver/Database.h"
#include "host/tarvel/demo/DemoData.h"

namespace {

// A file made with another schema is another file.
QString schemaTag() {
  const QByteArray ddl = appserver::schemaScript(QStringLiteral("sqlite")).toUtf8();
  // Eight hex digits are the first 32 bits of the hash.
  return QString::fromLatin1(
      QCryptographicHash::hash(ddl, QCryptographicHash::Sha1).toHex().left(8));
}

} // namespace

QString benchDatabase(const QString& folder, int movements, unsigned seed) {
  QDir().mkpath(folder);
  const QString path = QDir(folder).filePath(
      QStringLiteral("demo-%1-%2-%3.db").arg(movements).arg(seed).arg(schemaTag()));
  if (QFileInfo::exists(path))
    return path;
  // Made under another name first, so that a run stopped halfway leaves no partial file.
  const QString partial = path + QStringLiteral(".partial");
  QFile::remove(partial);
  std::fprintf(stderr, "making %s ...\n", qPrintable(path));
  {
    // The block ends the scope of db before the rename below.
    appserver::ConnectionValues values;
    values.protocol = QStringLiteral("sqlite");
    values.alias = partial;
    values.create = true;
    auto db = appserver::Database::open(values);
    tarvel::fillDemoData(*db, movements, seed);
  }
  QFile::rename(partial, path);
  return path;
}

QString journalMode(const QString& file) {
  appserver::ConnectionValues values;
  values.protocol = QStringLiteral("sqlite");
  values.alias = file;
  auto db = appserver::Database::open(values);
  appserver::ScopedStatement pragma = db->prepare(QStringLiteral("PRAGMA journal_mode"));
  const QString mode = pragma->next() ? pragma->value(0).toString() : QString();
  return mode;
}
