/*
 * Opens the database and returns its application server only if the requested company is among the
 * records read.
 */
#include "host/tarvel/connection/CompanyServer.h"

#include <CLI/CLI.hpp>

namespace tarvel {

std::unique_ptr<appserver::AppServer> openCompanyServer(const appserver::ConnectionValues& values,
                                                        int company) {
  auto server = std::make_unique<appserver::AppServer>(appserver::Database::open(values));
  const db::DataPacket companies = server->GetRecords(QStringLiteral("DtsPGnEmpre"), {}, {});
  // The code is matched against the first column; an empty list falls through to the error too.
  for (const db::Row& row : companies.rows)
    if (row.at(0).toInt64() == company)
      return server;
  throw CLI::ValidationError(QStringLiteral("La empresa %1 no existe").arg(company).toStdString());
}

} // namespace tarvel
