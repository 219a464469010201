#pragma once
// What an engine's failure means to the person at the screen: what is wrong and what to do, in
// Spanish, with the engine's own text after it as the detail. One place for both engines, so
// that the same trouble reads the same on SQLite and on PostgreSQL.
#include <QString>

namespace appserver {

// The explanation of a failure of an SQLite call (its result code and text, the database file),
// or an empty text for a failure with nothing to add to the engine's words.
QString explainSqlite(int resultCode, const QString& engineText, const QString& file);

// The explanation of a failed PostgreSQL connection (the database and the server as written).
QString explainPostgresConnect(const QString& engineText, const QString& database,
                               const QString& server);

// The explanation of a failed PostgreSQL statement by its SQLSTATE, or an empty text.
QString explainPostgresStatement(const QString& sqlState, const QString& engineText);

// The explanation, then the engine's text as the detail; the detail alone without explanation.
QString withDetail(const QString& explanation, const QString& detail);

} // namespace appserver
