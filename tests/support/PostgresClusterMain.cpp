// Starts or stops the PostgreSQL cluster that a whole ctest run shares:
//   test_pg_cluster start|stop FOLDER
#include <QCoreApplication>
#include <cstdio>
#include <exception>

#include "tests/support/PostgresServer.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3 || (args[1] != u"start" && args[1] != u"stop")) {
    std::fprintf(stderr, "usage: test_pg_cluster start|stop FOLDER\n");
    return 2;
  }
  try {
    if (args[1] == u"start")
      PostgresServer::startShared(args[2]);
    else
      PostgresServer::stopShared(args[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
