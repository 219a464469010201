#pragma once
// Demo databases for the benchmarks: made once per size and seed and kept, since making the
// larger ones takes longer than a run.
#include <QString>

// The SQLite demo file of that many movements in the folder, made when missing (the name tells
// the movements, the seed and the schema it was made with).
QString benchDatabase(const QString& folder, int movements, unsigned seed = 1);

// The file's journal mode ("wal", "delete", ...): it sets what a read transaction costs.
QString journalMode(const QString& file);
