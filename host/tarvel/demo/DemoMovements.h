#pragma once
// The demo's payroll accounting movements (NM_NCMOV) and, for their withholding lines, the
// employees' accumulations (NM_ACUMU).
#include "host/appserver/Database.h"
#include "host/tarvel/demo/DemoRandom.h"

namespace tarvel {

// Movements fall in the first months of this year.
inline constexpr int kMovementYear = 2024;
inline constexpr int kMovementMonths = 6;

void insertMovements(appserver::Database& db, DemoRandom& random, int count);

} // namespace tarvel
