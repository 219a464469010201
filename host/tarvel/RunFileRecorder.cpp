#include "host/tarvel/RunFileRecorder.h"

#include <QRegularExpression>

#include "host/appserver/MarkingRuns.h"
#include "host/forms/HostVariables.h"
#include "platform/rtl/Exception.h"

namespace tarvel {

namespace {

// The module's closing message starts so and names the file up to the end of its first line.
const QString kDone = QStringLiteral("Se genero correctamente el plano en la ruta: ");

// The module's stamp is its clock's reading kept to the millisecond: a reading taken within
// half a millisecond before it may be written as a later one.
constexpr rtl::TDateTime kMillisecond = 1.0 / 86400000.0;

} // namespace

RunFileRecorder::RunFileRecorder(vcl::DialogProvider& inner, appserver::ConnectionValues values)
    : inner_(inner), values_(std::move(values)) {}

vcl::ModalResult RunFileRecorder::MessageDlg(const QString& text, vcl::MsgDlgType type,
                                             vcl::MsgDlgButtons buttons) {
  return inner_.MessageDlg(text, type, buttons);
}

std::optional<QString> RunFileRecorder::SaveFile(const vcl::SaveDialogOptions& options) {
  runStart_ = rtl::now();
  return inner_.SaveFile(options);
}

void RunFileRecorder::ShowMessage(const QString& text) {
  if (runStart_ && text.startsWith(kDone)) {
    const QString rest = text.mid(kDone.size());
    record(rest.left(rest.indexOf(QRegularExpression(QStringLiteral("[\r\n]")))));
  }
  inner_.ShowMessage(text);
}

void RunFileRecorder::record(const QString& file) {
  const rtl::TDateTime from = *runStart_ - kMillisecond, to = rtl::now() + kMillisecond;
  runStart_.reset();
  try {
    const auto db = appserver::Database::open(values_);
    appserver::MarkingRuns(*db).recordFile(gStCodiUsua, from, to, file);
  } catch (const std::exception& e) { // the run itself is done: it is told, not undone
    inner_.ShowMessage(
        QStringLiteral("No se pudo guardar el archivo de la ejecución en el historial: %1")
            .arg(rtl::messageOf(e)));
  }
}

} // namespace tarvel
