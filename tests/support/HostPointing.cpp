/*
 * Copies the test database's connection values into the global host variables, which keep them
 * until the next call, and sets a fixed test user.
 */
#include "tests/support/HostPointing.h"

#include "host/variables/HostVariables.h"

void pointHostAt(TestDatabase& database, int company) {
  const appserver::ConnectionValues values = database.connectionValues();
  gStProtocolo = values.protocol;
  gStAliasCnx = values.alias;
  gStParSrv = values.server;
  gStParUsu = values.user;
  gStParPas = values.password;
  gStParEmp = QString::number(company);
  gStCodiUsua = QStringLiteral("PRUEBAS");
}
