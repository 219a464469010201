#pragma once
// The demo companies' reference tables: companies, parameters, concepts, account set-up and
// provision and contribution entities.
#include "host/appserver/Database.h"

namespace tarvel {

void insertReferenceData(appserver::Database& db);

} // namespace tarvel
