#pragma once
// The embedded engine's handles, each released by its own call whichever way its owner ends.
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace appserver {

struct SqliteClose {
  void operator()(sqlite3* db) const;
};
struct SqliteFinalize {
  void operator()(sqlite3_stmt* statement) const;
};
// For texts the engine allocates for us, such as sqlite3_exec's error message.
struct SqliteFree {
  void operator()(char* text) const;
};

using SqliteConnection = std::unique_ptr<sqlite3, SqliteClose>;
using SqlitePrepared = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;
using SqliteText = std::unique_ptr<char, SqliteFree>;

} // namespace appserver
