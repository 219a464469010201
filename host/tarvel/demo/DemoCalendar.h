#pragma once
// The demo companies' day calendars (GN_CALEN) and the calendar types they take (NM_PARES).
#include "host/appserver/Database.h"

namespace tarvel {

// Every day of the years the demo covers, per company and calendar type.
inline constexpr int kFirstCalendarYear = 2023;
inline constexpr int kLastCalendarYear = 2027;

void insertCalendars(appserver::Database& db);

} // namespace tarvel
