/*
 * Creates the real data module and form in their global pointers and removes them again.
 */
#include "tests/support/LoadedModule.h"

#include "generation/DNmDalvo.h"
#include "ui/UNmDalvo.h"

LoadedModule::LoadedModule(TestDatabase& database, int company) {
  vcl::SetDialogProvider(&dialogs);
  pointHostAt(database, company);
  DtmNmDalvo = new TDtmNmDalvo;
  FrmNmDalvo = new TFrmNmDalvo;
  requests.watch(server());
}

LoadedModule::~LoadedModule() {
  // Reverse order of creation: the form goes first, while the data module still exists, and no
  // global is left dangling.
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
