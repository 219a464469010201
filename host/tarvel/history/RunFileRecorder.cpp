#include "host/tarvel/history/RunFileRecorder.h"

#include <future>

#include "host/appserver/MarkingRuns.h"
#include "host/components/SDCOMConnection.h"
#include "host/contract/ModuleProtocol.h"
#include "host/tarvel/history/MarkedByRun.h"
#include "host/tarvel/interface_file/FileSummary.h"
#include "host/tarvel/interface_file/SuccessMessage.h"
#include "platform/rtl/Exception.h"

namespace tarvel {

namespace {

// The module's state update names the change columns' values so, and the movement query's
// company and dates so.
const QString kStamp = QStringLiteral("P_ACT_HORA"), kUser = QStringLiteral("P_ACT_USUA");
const QString kCompany = QStringLiteral("CODEMPR"), kFrom = QStringLiteral("FECINIC"),
              kTo = QStringLiteral("FECFINA");

// The company and dates the update selected, when it names them all.
std::optional<appserver::MarkedRange> rangeOf(const QStringList& parameters,
                                              const rtl::VariantArray& values) {
  const qsizetype company = parameters.indexOf(kCompany), from = parameters.indexOf(kFrom),
                  to = parameters.indexOf(kTo);
  if (company < 0 || from < 0 || to < 0)
    return std::nullopt;
  const rtl::Variant& c = values[static_cast<size_t>(company)];
  const rtl::Variant& f = values[static_cast<size_t>(from)];
  const rtl::Variant& t = values[static_cast<size_t>(to)];
  if (!c.isInteger() || f.kind() != rtl::VarKind::Date || t.kind() != rtl::VarKind::Date)
    return std::nullopt;
  return appserver::MarkedRange{static_cast<int>(c.toInt64()), f.toDouble(), t.toDouble()};
}

} // namespace

RunFileRecorder::RunFileRecorder(vcl::DialogProvider& inner, appserver::ConnectionValues values)
    : inner_(inner), values_(std::move(values)) {}

void RunFileRecorder::watch(QWidget& form) {
  form_ = &form;
  auto* connection = form.findChild<SDCOMConnection*>(QLatin1String(contract::kConnection));
  if (!connection)
    throw rtl::Exception(QStringLiteral("El formulario no tiene el componente %1")
                             .arg(QLatin1String(contract::kConnection)));
  connection->Server().OnCommitted =
      [this](const QStringList& parameters, const rtl::VariantArray& values,
             std::optional<long long> changed) { committed(parameters, values, changed); };
}

void RunFileRecorder::committed(const QStringList& parameters, const rtl::VariantArray& values,
                                std::optional<long long> changed) {
  const qsizetype stamp = parameters.indexOf(kStamp), user = parameters.indexOf(kUser);
  if (stamp < 0 || user < 0)
    return;
  // Told from inside the server's call: nothing here may fail it after its commit.
  const rtl::Variant& when = values[static_cast<size_t>(stamp)];
  const QString* who = values[static_cast<size_t>(user)].text();
  if (when.kind() == rtl::VarKind::Date && who)
    marking_ = Marking{when.toDouble(), *who, rangeOf(parameters, values), changed};
}

vcl::ModalResult RunFileRecorder::MessageDlg(const QString& text, vcl::MsgDlgType type,
                                             vcl::MsgDlgButtons buttons) {
  return inner_.MessageDlg(text, type, buttons);
}

// The save dialog opens just before a run: what an earlier run marked is not this one's.
std::optional<QString> RunFileRecorder::SaveFile(const vcl::SaveDialogOptions& options) {
  marking_.reset();
  counted_.reset();
  read_.reset();
  return inner_.SaveFile(options);
}

void RunFileRecorder::ShowMessage(const QString& text) {
  if (const auto told = marking_ ? readSuccessMessage(text) : std::nullopt) {
    const Marking marking = *marking_;
    marking_.reset();
    record(marking, told->file);
  }
  inner_.ShowMessage(text);
}

std::optional<FileSummary> RunFileRecorder::summaryOf(const QString& file) const {
  if (read_ && read_->first == file)
    return read_->second;
  return std::nullopt;
}

long long RunFileRecorder::markedByThisRun(rtl::TDateTime began, rtl::TDateTime ended) const {
  if (!counted_)
    return tarvel::markedByThisRun(form_, began, ended);
  if (counted_->failure)
    throw rtl::Exception(*counted_->failure);
  return counted_->movements;
}

// Told, not raised: the summary reports it where it reports the count. An update that committed
// alone left exactly the rows it changed: those need not be walked again.
void RunFileRecorder::countMarked(const Marking& marking) {
  if (marking.changed) {
    counted_ = MarkedCount{*marking.changed, std::nullopt};
    return;
  }
  if (!marking.range)
    return;
  try {
    counted_ = MarkedCount{markedByUpdate(form_, marking.stamp, marking.user, *marking.range),
                           std::nullopt};
  } catch (const std::exception& e) {
    counted_ = MarkedCount{0, rtl::messageOf(e)};
  }
}

void RunFileRecorder::record(const Marking& marking, const QString& file) {
  try {
    // The file is read back on a thread of its own while the database counts what was marked.
    std::future<FileFingerprint> reading =
        std::async(std::launch::async, fingerprintInterfaceFile, file);
    countMarked(marking);
    const FileFingerprint f = reading.get();
    read_.emplace(file, f.summary);
    const appserver::DeliveredFile delivered{
        file, f.sha256, f.bytes, f.summary.lines, f.summary.debitCents, f.summary.creditCents};
    const auto db = appserver::Database::open(values_);
    appserver::MarkingRuns(*db).recordFile(marking.user, marking.stamp, delivered, marking.range);
  } catch (const std::exception& e) { // the run itself is done: it is told, not undone
    inner_.ShowMessage(
        QStringLiteral("No se pudo guardar el archivo de la ejecución en el historial: %1")
            .arg(rtl::messageOf(e)));
  }
}

} // namespace tarvel
