#pragma once
// A marking run as the host shows it, in the history's table (terminal, CSV, window) and in the
// question before an undo.
#include <QStringList>

#include "host/appserver/MarkingRuns.h"

namespace tarvel {

// The columns' titles; the file's column only when asked for.
QStringList runColumnTitles(bool withFile);
// The amounts as a person reads them (grouped), or as a program does (CSV: plain digits, ".").
enum class Readers { People, Programs };
QStringList runCells(const appserver::MarkingRun& run, bool withFile,
                     Readers readers = Readers::People);
// What an undo of the run would return to pending, in a sentence or two.
QString undoPreview(const appserver::MarkingRun& run);

} // namespace tarvel
