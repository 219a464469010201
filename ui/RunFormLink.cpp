/*
 * Forwards each call straight to the form's own widgets and data objects and keeps no copies, so
 * an edit changed between two calls gives two different texts.
 */
#include "ui/RunFormLink.h"

#include "ui/UINFOP50.h"
#include "ui/UNmDalvo.h"

QString RunFormLink::TipoDocumento() const {
  return form_.EdTipDoc->text();
}
QString RunFormLink::ConceptoDocumento() const {
  return form_.EdConDoc->text();
}
QString RunFormLink::CodiUsua() const {
  return form_.CodiUsua();
}

void RunFormLink::MostrarRegistros(const QString& texto) {
  form_.LblRegs->setText(texto);
  form_.LblRegs->repaint();
}

SClientDataSet& RunFormLink::QryGeneral() {
  return *form_.QryGeneral;
}
SDCOMConnection& RunFormLink::Conexion() {
  return *form_.DCOMCnction;
}
// The form creates the window for each run and frees it after.
RunProgress& RunFormLink::Progreso() {
  // Call this only while a run's window exists; the global pointer starts out null.
  return *FrmInfoP50;
}
