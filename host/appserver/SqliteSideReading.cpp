#include "host/appserver/SqliteSideReading.h"

#include <sqlite3.h>

namespace appserver {

namespace {

bool isWriteAheadLog(SqliteDatabase& db) {
  const ScopedStatement mode = db.prepare(QStringLiteral("PRAGMA journal_mode"));
  return mode->next() && mode->value(0).toString().compare(u"wal", Qt::CaseInsensitive) == 0;
}

bool hasRowids(SqliteDatabase& db, const QString& table) {
  const ScopedStatement list = db.prepare(QStringLiteral(
      "SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = :T COLLATE NOCASE"));
  list->bind(0, rtl::Variant(table));
  return list->next() && list->value(0).toInt64() == 0;
}

} // namespace

std::unique_ptr<SqliteSideReading> SqliteSideReading::prepare(SqliteDatabase& writer,
                                                              const QString& table) {
  if (!isWriteAheadLog(writer) || !hasRowids(writer, table))
    return nullptr;
  std::unique_ptr<SqliteDatabase> reader = writer.anotherConnection();
  if (!reader)
    return nullptr;
  return std::make_unique<SqliteSideReading>(writer, std::move(reader));
}

SqliteSideReading::SqliteSideReading(SqliteDatabase& writer, std::unique_ptr<SqliteDatabase> reader)
    : writer_(writer), reader_(std::move(reader)) {}

SqliteSideReading::~SqliteSideReading() {
  sqlite3_update_hook(writer_.handle(), nullptr, nullptr);
  letGo(Go::Abandon);
  if (reading_.valid())
    reading_.wait();
}

void SqliteSideReading::start(std::function<db::RowDigest(Database&)> read) {
  sqlite3_update_hook(writer_.handle(), rowChanged, this);
  reading_ = std::async(std::launch::async, [this, read = std::move(read)] {
    std::unique_lock lock(mutex_);
    told_.wait(lock, [this] { return go_ != Go::Waiting; });
    if (go_ == Go::Abandon)
      return db::RowDigest();
    lock.unlock();
    return read(*reader_);
  });
}

db::RowDigest SqliteSideReading::rows() {
  letGo(Go::Read); // an update that changed no row holds its lock now too
  return reading_.get();
}

// Told by the engine after each row the update changes, on the update's own thread.
void SqliteSideReading::rowChanged(void* self, int, const char*, const char*, long long) {
  auto& reading = *static_cast<SqliteSideReading*>(self);
  if (++reading.changed_ == 1)
    reading.letGo(Go::Read);
}

// Only the first word counts: a reading let go is not abandoned, nor the other way round.
void SqliteSideReading::letGo(Go go) {
  {
    const std::lock_guard lock(mutex_);
    if (go_ != Go::Waiting)
      return;
    go_ = go;
  }
  told_.notify_all();
}

} // namespace appserver
