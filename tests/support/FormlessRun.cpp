#include "tests/support/FormlessRun.h"

#include "host/contract/ServerIdentity.h"
#include "host/variables/HostVariables.h"
#include "platform/vcl/Application.h"
#include "util/AbrirConsulta.h"

void RecordedProgress::Inicializar(int pCantidadDeRegistros, bool pResetAll) {
  total = pCantidadDeRegistros;
  // The total is replaced on every call, but counts and messages survive unless a reset is asked
  // for, so they can add up over several stages.
  if (pResetAll) { // a fresh run, as the window shows one
    messages.clear();
    currentItem.clear();
    itemsDone = 0;
    finished = false;
    stopped = false;
  }
}

void RecordedProgress::MensajeDelProceso(const QString& Value) {
  messages << Value;
}

void RecordedProgress::NombreItemActual(const QString& Value) {
  currentItem = Value;
}

void RecordedProgress::ItemActualTerminado() {
  ++itemsDone;
}

QString FormStandIn::CodiUsua() const {
  return gStCodiUsua;
}

FormStandIn::FormStandIn() {
  connection.ServerGUID = QString::fromUtf16(contract::kServerGuid);
  connection.ServerName = QString::fromUtf16(contract::kServerName);
  freeQuery.ProviderName = QStringLiteral("DtsPGeneral");
  freeQuery.RemoteServer = &connection;
}

FormlessRun::FormlessRun(TestDatabase& database, int company) {
  pointHostAt(database, company);
  vcl::SetDialogProvider(&dialogs);
  vcl::Application().SetTag(company);
  dtm.BindForm(&form);
  // The company chosen, as the form's selector leaves the movement query.
  dtm.QryNmNcmov->Params().ParamByName(QStringLiteral("CODEMPR")).SetAsSmallInt(company);
  requests.watch(form.connection.Server());
}

// The module and the application hold plain pointers to members of this object, so they are
// cleared before those members are destroyed.
FormlessRun::~FormlessRun() {
  dtm.BindForm(nullptr);
  vcl::SetDialogProvider(nullptr);
  vcl::Application().SetTag(0);
}

void FormlessRun::openCompanyParameters() {
  // The company comes from the application's tag, set in the constructor, and is the single
  // parameter given to each query.
  const rtl::Variant company = rtl::Variant::int32(vcl::Application().Tag());
  for (SClientDataSet* q : {dtm.QryNmParco, dtm.QryNmBepro, dtm.QryNmPadef})
    AbrirConsulta(*q, {company});
}
