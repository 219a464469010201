#pragma once
// The host variables of a load, pointing at the test database: a connection opened after it
// reaches the module's server on that database.
#include "tests/support/TestDatabase.h"

void pointHostAt(TestDatabase& database, int company = 1);
