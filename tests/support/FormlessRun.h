#pragma once
// The data module run as a form runs it, with no form: the host pointed at a test database,
// the data module bound to a stand-in of the form (the typed texts, the count label and the
// progress window as values), the company chosen, dialogs answered by a script. Nothing of it
// is a widget.
#include <QStringList>

#include "generation/DNmDalvo.h"
#include "generation/RunForm.h"
#include "host/components/SClientDataSet.h"
#include "host/components/SDCOMConnection.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/HostPointing.h"
#include "tests/support/RequestCounter.h"
#include "tests/support/TestDatabase.h"

// The progress window of a run as the calls it took: what a test reads after the run, and a
// stop it can ask for at any moment, as the window's stop button would.
class RecordedProgress : public RunProgress {
public:
  void Inicializar(int pCantidadDeRegistros, bool pResetAll) override;
  void MensajeDelProceso(const QString& Value) override;
  void NombreItemActual(const QString& Value) override;
  void ItemActualTerminado() override;
  bool ContinuarProceso() const override { return !stopped; }
  void Finalizar() override { finished = true; }

  int total = -1; // as last initialised; -1 before
  // Since the last reset, as the window keeps them:
  QStringList messages; // every message of the process, in order
  QString currentItem;  // the last item named
  int itemsDone = 0;
  bool finished = false; // Finalizar was called
  bool stopped = false;  // set by the test: the run is to stop
};

class FormStandIn : public RunForm {
public:
  FormStandIn();

  QString TipoDocumento() const override { return tipoDocumento; }
  QString ConceptoDocumento() const override { return conceptoDocumento; }
  // The host's current user, read as the form reads it: when the run asks.
  QString CodiUsua() const override;
  void MostrarRegistros(const QString& texto) override { registros = texto; }
  SClientDataSet& QryGeneral() override { return freeQuery; }
  SDCOMConnection& Conexion() override { return connection; }
  RunProgress& Progreso() override { return progress; }

  QString tipoDocumento, conceptoDocumento;
  QString registros; // the count label's text as last shown
  RecordedProgress progress;
  SDCOMConnection connection;
  SClientDataSet freeQuery{QStringLiteral("QryGeneral")};
};

class FormlessRun {
public:
  // The database must already hold the company's rows.
  explicit FormlessRun(TestDatabase& database, int company = 1);
  ~FormlessRun();
  FormlessRun(const FormlessRun&) = delete;
  FormlessRun& operator=(const FormlessRun&) = delete;

  // Opens the company's parameters, as the form does when the company is chosen.
  void openCompanyParameters();

  vcl::ScriptedDialogs dialogs;
  FormStandIn form;
  TDtmNmDalvo dtm;
  RequestCounter requests; // of the connection's server, from the start on
};
