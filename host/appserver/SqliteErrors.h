#pragma once
// The embedded engine's failures, raised as EngineError with what can be done about them.
#include <QString>

struct sqlite3;

namespace appserver {

// The engine's failure, explained where the code says something a person can act on.
[[noreturn]] void fail(sqlite3* db, const QString& context, const QString& engineText);
[[noreturn]] void fail(sqlite3* db, const QString& context);

} // namespace appserver
