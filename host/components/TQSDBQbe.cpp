/*
 * Queries again on demand, with clicks and direct callers sharing one path.
 */
#include "host/components/TQSDBQbe.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/ExceptionHandler.h"

TQSDBQbe::TQSDBQbe(QWidget* parent) : QPushButton(parent) {
  setText(QStringLiteral("&Consultar"));
  connect(this, &QPushButton::clicked, this, [this] { vcl::RunHandler([this] { Execute(); }); });
}

void TQSDBQbe::Execute() {
  if (!isEnabled())
    return; // a disabled button queries nothing, whoever asks
  if (!dataSet_)
    throw rtl::Exception(QStringLiteral("La consulta no tiene un conjunto de datos asignado"));
  // Closed before the callback runs, so an error there does not leave the previous criteria's rows
  // open.
  dataSet_->Close();
  if (OnSetupParametros)
    OnSetupParametros();
  dataSet_->Open();
}
