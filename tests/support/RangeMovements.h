#pragma once
// Six movements around January 2024 that tell a listing of company 1's pending movements of that
// month's whole days from every near miss: the range's first and last day, another company, one
// already generated, the days just before and after.
#include "tests/support/TestDatabase.h"

void addRangeMovements(TestDatabase& db);
