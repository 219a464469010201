#pragma once
// Demo databases for the benchmarks: made once per size and seed and kept, since making the
// larger ones takes longer than a run.
#include <QString>

// The SQLite demo file of that many movements in the folder, made when missing.
QString benchDatabase(const QString& folder, int movements, unsigned seed = 1);
