#pragma once
// A marking run as the host shows it, in the history's table (terminal, CSV, window) and in the
// question before an undo.
#include <QStringList>

#include "host/appserver/MarkingRuns.h"

namespace tarvel {

// How much of the run's file the table shows: nothing, or its name, lines and totals with the
// fingerprint's first 12 digits or with the whole of it.
enum class FileColumns { None, Short, Whole };

// The amounts as a person reads them (grouped), or as a program does (CSV: plain digits, ".").
enum class Readers { People, Programs };

// The columns' titles, the run's cells, and whether a column holds numbers (aligned right).
QStringList runColumnTitles(FileColumns file);
QStringList runCells(const appserver::MarkingRun& run, FileColumns file,
                     Readers readers = Readers::People);
bool numericRunColumn(qsizetype column);
// What an undo of the run would return to pending, in a sentence or two.
QString undoPreview(const appserver::MarkingRun& run);

} // namespace tarvel
