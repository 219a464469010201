#pragma once
// The movements that a run of the module's form marked, as the database holds them afterwards:
// what both the terminal's and the window's summaries of a run report.
#include <QWidget>

#include "platform/rtl/DateTime.h"

namespace tarvel {

// Generated, with the host user's stamp, whose time (kept to the millisecond) lies between the
// run's start and its end; read through the form's own connection.
long long markedByThisRun(QWidget* form, rtl::TDateTime began, rtl::TDateTime ended);

} // namespace tarvel
