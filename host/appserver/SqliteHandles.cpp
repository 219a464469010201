#include "host/appserver/SqliteHandles.h"

#include <sqlite3.h>

namespace appserver {

// The _v2 close never leaves the handle open: were a statement still unfinalized, the engine
// would close the connection with its last statement.
void SqliteClose::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

void SqliteFinalize::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

void SqliteFree::operator()(char* text) const {
  sqlite3_free(text);
}

} // namespace appserver
