#pragma once
// The process form as the data module sees it: its edits' texts, its count label, its free
// query and connection, and the progress window of the run in progress.
#include "generation/RunForm.h"

class TFrmNmDalvo;

class RunFormLink final : public RunForm {
public:
  explicit RunFormLink(TFrmNmDalvo& form) : form_(form) {}

  QString TipoDocumento() const override;
  QString ConceptoDocumento() const override;
  QString CodiUsua() const override;
  void MostrarRegistros(const QString& texto) override;
  SClientDataSet& QryGeneral() override;
  SDCOMConnection& Conexion() override;
  RunProgress& Progreso() override;

private:
  TFrmNmDalvo& form_;
};
