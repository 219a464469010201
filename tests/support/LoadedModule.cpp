#include "tests/support/LoadedModule.h"

#include "generation/DNmDalvo.h"
#include "host/variables/HostVariables.h"
#include "ui/UNmDalvo.h"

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

LoadedModule::LoadedModule(TestDatabase& database, int company) {
  vcl::SetDialogProvider(&dialogs);
  pointHostAt(database, company);
  DtmNmDalvo = new TDtmNmDalvo;
  FrmNmDalvo = new TFrmNmDalvo;
  requests.watch(server());
}

LoadedModule::~LoadedModule() {
  delete FrmNmDalvo;
  FrmNmDalvo = nullptr;
  delete DtmNmDalvo;
  DtmNmDalvo = nullptr;
  vcl::SetDialogProvider(nullptr);
}

TDtmNmDalvo& LoadedModule::dtm() {
  return *DtmNmDalvo;
}
TFrmNmDalvo& LoadedModule::form() {
  return *FrmNmDalvo;
}
appserver::AppServer& LoadedModule::server() {
  return FrmNmDalvo->DCOMCnction->Server();
}
