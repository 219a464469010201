#pragma once
// The database a benchmark runs tarvel and the engine's own tool on, and the criteria of the
// export they are compared on: company 1, the first half of 2024.
#include <QString>
#include <QStringList>
#include <vector>

#include "host/appserver/Database.h"

namespace bench {

inline const char* const kCompany = "1";
inline const char* const kFrom = "01/01/2024";
inline const char* const kTo = "30/06/2024";
inline const char* const kSqlFrom = "2024-01-01 00:00:00";
inline const char* const kSqlTo = "2024-07-01 00:00:00"; // the midnight that ends the last day
inline const char* const kDocumentType = "NC";
inline const char* const kDocumentConcept = "0001";

struct Target {
  appserver::ConnectionValues values; // the database itself
  QStringList exportOptions;          // the options of tarvel that name the database
  QStringList environment;            // for every command (the password)
  QStringList toolPrefix;             // the engine's own tool up to its options ...
  QStringList toolSuffix;             // ... and after them (sqlite3 takes the file last)
  bool postgres = false;

  // The engine's tool with these options.
  QStringList tool(const QStringList& options) const { return toolPrefix + options + toolSuffix; }
  // The engine's tool running one statement.
  QStringList statement(const QString& sql) const;
};

Target sqliteTarget(const QString& file);
Target postgresTarget(const appserver::ConnectionValues& values);

// A benchmark's command line: ENGINE MOVEMENTS [ROUNDS=3] [FOLDER of SQLite demo databases].
struct Arguments {
  QString engine; // "sqlite" or "postgresql"
  int movements = 0;
  int rounds = 3;
  QString folder;
};
// The arguments, or an exit with the usage named after the program; the run's heading is printed.
Arguments parseArguments(int argc, char** argv, const char* program);

// The demo database of that many movements: an SQLite file kept in the folder between runs,
// or a database of this process's throwaway PostgreSQL cluster, filled and analysed.
Target demoTarget(const Arguments& arguments);

// A fresh copy of a demo database, for a run that changes it: the SQLite file copied into the
// folder, or a PostgreSQL database made from it as a template.
Target copyOf(const Target& target, const QString& folder);
void dropCopy(const Target& copy);

// The host programs measured: this build's, and another build's (an older one, to compare,
// named by TARVEL_BENCH_BEFORE) run in the same rounds on the same database.
struct Program {
  QString label, path;
};
std::vector<Program> programs(const QString& thisBuild);

// tarvel export of the benchmark's criteria into output, with any further options.
QStringList exportCommand(const QString& program, const Target& target, const QString& output,
                          const QStringList& extra = {});

// The pending movements of the criteria, as a condition on NM_NCMOV.
QString pendingCondition(const Target& target);

} // namespace bench
