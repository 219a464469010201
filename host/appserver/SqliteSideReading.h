#pragma once
// The rows an update on one SQLite connection changes, read on a second connection to the same
// file while the update runs, on a thread of its own. The reading starts once the update holds
// the write lock (at its first changed row, or at its commit): no other writer can commit before
// the update ends, and a write-ahead log shows a reader the last commit, so the rows are read as
// the update finds them, without the update decoding them itself.
#include <QString>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "host/appserver/SqliteDatabase.h"
#include "platform/db/RowDigest.h"

namespace appserver {

class SqliteSideReading {
public:
  // Nothing when the rows cannot be read so: not a write-ahead log (a rollback journal's writer
  // waits for its readers to let go), a database without a file, or a table without rowids (the
  // engine tells no changed row of those).
  static std::unique_ptr<SqliteSideReading> prepare(SqliteDatabase& writer, const QString& table);

  SqliteSideReading(SqliteDatabase& writer, std::unique_ptr<SqliteDatabase> reader);
  // A reading not let go by then (the update failed before its lock) is abandoned unread.
  ~SqliteSideReading();
  SqliteSideReading(const SqliteSideReading&) = delete;
  SqliteSideReading& operator=(const SqliteSideReading&) = delete;

  // Starts the thread: `read` runs on the second connection once the update holds its lock.
  void start(std::function<db::RowDigest(Database&)> read);
  // From the update's commit, its lock held: the rows read. Raises what the reading raised.
  db::RowDigest rows();
  // The rows the update changed so far.
  long long changed() const { return changed_; }

private:
  enum class Go { Waiting, Read, Abandon };
  static void rowChanged(void* self, int, const char*, const char*, long long);
  void letGo(Go go);

  SqliteDatabase& writer_;
  std::unique_ptr<SqliteDatabase> reader_;
  long long changed_ = 0;
  std::mutex mutex_;
  std::condition_variable told_;
  Go go_ = Go::Waiting;
  std::future<db::RowDigest> reading_;
};

} // namespace appserver
