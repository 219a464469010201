#pragma once
// The application server for a host command that works on one company's data without the
// module (the export history): it refuses, as bad usage, a company the database does not have.
#include <memory>

#include "host/appserver/AppServer.h"

namespace tarvel {

std::unique_ptr<appserver::AppServer> openCompanyServer(const appserver::ConnectionValues& values,
                                                        int company);

} // namespace tarvel
