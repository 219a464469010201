/*
 * Sets up the module's global objects for a benchmark and takes them down again; as they are
 * globals, one BenchModule may live at a time.
 */
#include "bench/support/BenchModule.h"

#include <QApplication>

#include "generation/DNmDalvo.h"
#include "host/variables/HostVariables.h"
#include "ui/UNmDalvo.h"

void ensureBenchApplication() {
  if (QApplication::instance())
    return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to argc and argv, so they must outlive this call.
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

BenchModule::BenchModule(const QString& databaseFile, int company) {
  ensureBenchApplication();
  // The host variables are set before the data module and form are constructed.
  gStProtocolo = QStringLiteral("sqlite");
  gStAliasCnx = databaseFile;
  gStParEmp = QString::number(company);
  gStCodiUsua = QStringLiteral("BENCH");
  DtmNmDalvo = new TDtmNmDalvo;
  FrmNmDalvo = new TFrmNmDalvo;
}

BenchModule::~BenchModule() {
  // Reverse of the order of creation.
  delete FrmNmDalvo;
  FrmNmDalvo = nullptr;
  delete DtmNmDalvo;
  DtmNmDalvo = nullptr;
}

TDtmNmDalvo& BenchModule::dtm() {
  return *DtmNmDalvo;
}
TFrmNmDalvo& BenchModule::form() {
  return *FrmNmDalvo;
}
appserver::AppServer& BenchModule::server() {
  return FrmNmDalvo->DCOMCnction->Server();
}
