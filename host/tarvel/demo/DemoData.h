#pragma once
// A demo database for the interface: three companies with their payroll set-up, business-day
// calendars, accumulations and pending accounting movements, the same for the same seed.
#include <ostream>

#include "host/appserver/Database.h"

namespace tarvel {

// Creates the schema in the empty database and fills it.
void fillDemoData(appserver::Database& db, int movements, unsigned seed);
// Fills a database that holds the server's tables, still empty.
void insertDemoData(appserver::Database& db, int movements, unsigned seed);

// The pending movements (state "P", company above 0) per company and month, with totals.
void printPendingSummary(appserver::Database& db, std::ostream& out);

} // namespace tarvel
