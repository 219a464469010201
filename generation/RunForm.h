#pragma once
// What the data module needs from the form that runs it, and nothing of its widgets: the
// document's type and concept as typed, the user, the count label, the free query, the
// connection to the server and the progress window of the run. The form hands it over when it binds
// the data module.
#include <QString>

class SClientDataSet;
class SDCOMConnection;

// The progress window of a run, as the record build drives it.
class RunProgress {
public:
  virtual void Inicializar(int pCantidadDeRegistros, bool pResetAll) = 0;
  virtual void MensajeDelProceso(const QString& Value) = 0;
  virtual void NombreItemActual(const QString& Value) = 0;
  virtual void ItemActualTerminado() = 0;
  virtual bool ContinuarProceso() const = 0;
  virtual void Finalizar() = 0;

protected:
  ~RunProgress() = default;
};

class RunForm {
public:
  // The document type and concept, as typed.
  virtual QString TipoDocumento() const = 0;
  virtual QString ConceptoDocumento() const = 0;
  // The host's current user.
  virtual QString CodiUsua() const = 0;
  // Shows the count of selected movements, at once.
  virtual void MostrarRegistros(const QString& texto) = 0;
  // The form's free query, shared with whatever the form runs next.
  virtual SClientDataSet& QryGeneral() = 0;
  virtual SDCOMConnection& Conexion() = 0;
  // The progress window of the run in progress.
  virtual RunProgress& Progreso() = 0;

protected:
  ~RunForm() = default;
};
