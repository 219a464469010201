/*
 * Runs the module's export without a person: the dates are checked, the module is loaded, its form
 * is filled in and its buttons are clicked while scripted dialogs answer its questions. A click
 * returns no result, so the outcome is read back from the dialogs and the count label. Failures
 * travel as exception types, which withModuleApplication maps to exit codes around the work
 * function a command passes in.
 */
#include "host/tarvel/commands/ExportRun.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <iostream>

#include "host/appserver/AppServer.h"
#include "host/components/SDCOMConnection.h"
#include "host/components/TQSDBQbe.h"
#include "host/components/TQsCmbCodigo.h"
#include "host/contract/ModuleProtocol.h"
#include "host/tarvel/application/GuiApplication.h"
#include "host/tarvel/commands/Command.h"
#include "host/tarvel/commands/TerminalProgress.h"
#include "host/tarvel/connection/CompanyOption.h"
#include "host/tarvel/connection/ModuleLoader.h"
#include "host/tarvel/connection/OptionChecks.h"
#include "host/tarvel/history/HostUser.h"
#include "host/tarvel/history/RunFileRecorder.h"
#include "host/tarvel/interface_file/CountLabel.h"
#include "host/tarvel/interface_file/SuccessMessage.h"
#include "host/variables/HostVariables.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/ScriptedDialogs.h"

namespace tarvel {

namespace {

constexpr int kModuleError = 1, kStopped = 3, kNothingPending = 4, kOutcomeUnknown = 8;

// How the module's and the server's messages tell the two outcomes of a failed update that are
// not plain failures.
const QString kMayBeMarked = QStringLiteral("pueden haber quedado marcados");
// Outcomes are recognised by these fragments of the message text, so they must match the wording
// the user is shown; any other wording counts as a plain failure with code 1.
const QString kCancelled = QStringLiteral("La actualización se canceló a pedido del usuario");

// A date as the user writes it (the short date format) or as YYYY-MM-DD, in the form's format.
QString formDate(const std::string& option, const std::string& text) {
  const QString value = QString::fromStdString(text);
  // The short format is tried first and the ISO form second, and both leave here alike: where the
  // short format is dd/mm/yyyy, 2024-03-05 becomes 05/03/2024.
  auto date = rtl::tryParseDate(value);
  if (!date)
    date = rtl::fromIsoText(value);
  if (!date)
    throw UsageError(
        QStringLiteral("%1: '%2' no es una fecha").arg(QString::fromStdString(option), value));
  return rtl::formatShortDate(*date);
}

// findChild matches both name and type, so a control of another class counts as missing too.
// Callers get a reference and need no null check.
template <typename W> W& child(QWidget* form, const char* name) {
  auto* w = form->findChild<W*>(QLatin1String(name));
  if (!w)
    throw rtl::Exception(
        QStringLiteral("El formulario no tiene el componente %1").arg(QLatin1String(name)));
  return *w;
}

// Errors the module showed in its dialogs since the last look; thrown so the run ends there.
void raiseShownErrors(const vcl::ScriptedDialogs& dialogs) {
  // Each call scans from the first dialog again, which works because an earlier error would
  // already have ended the run. The two lists are parallel, and questions of other types are
  // passed over.
  for (size_t i = 0; i < dialogs.questionTypes.size(); ++i) {
    if (dialogs.questionTypes[i] != vcl::MsgDlgType::Error)
      continue;
    const QString& message = dialogs.questions[static_cast<qsizetype>(i)];
    // Tested before the cancellation: a message holding both texts must count as unknown, or the
    // user would be told of a stop while movements may be marked.
    if (message.contains(kMayBeMarked))
      throw OutcomeUnknownError(message);
    if (message.contains(kCancelled))
      throw StoppedError(message);
    throw rtl::Exception(message);
  }
}

// A stop during the update cancels it on the server; the update's start is the last phase line.
class UpdateWatch {
public:
  UpdateWatch(appserver::AppServer& server, TerminalProgress& progress) : server_(server) {
    server_.database().cancelWritesOn(progress.interruptDescriptor());
    // The handler keeps a reference to progress, so this object must be gone before progress is.
    server_.OnRequest = [&progress](const QString& request) {
      if (request == QLatin1String("ejecutarsql"))
        progress.updateStarts();
    };
  }
  ~UpdateWatch() {
    server_.OnRequest = nullptr;
    server_.database().cancelWritesOn(-1);
  }
  // A copy's destructor would unhook the server while the first object still relies on it.
  UpdateWatch(const UpdateWatch&) = delete;
  UpdateWatch& operator=(const UpdateWatch&) = delete;

private:
  appserver::AppServer& server_;
};

long long selectedCount(QWidget* form) {
  const QString text = child<QLabel>(form, contract::kCountLabel).text();
  const std::optional<long long> count = selectedCountIn(text);
  if (!count) // read as none, the run would say there is nothing to export
    throw rtl::Exception(
        QStringLiteral("El formulario no dice cuántos movimientos seleccionó: '%1'").arg(text));
  return *count;
}

// Whether the module told that it wrote the file.
bool delivered(const vcl::ScriptedDialogs& dialogs) {
  return std::any_of(dialogs.messages.cbegin(), dialogs.messages.cend(),
                     [](const QString& m) { return readSuccessMessage(m).has_value(); });
}

} // namespace

void ExportOptions::addTo(CLI::App& c) {
  connection.addTo(c);
  addCompanyOption(c, company)->required();
  c.add_option("--desde", from, "Fecha inicial (dd/mm/aaaa o aaaa-mm-dd)")->required();
  c.add_option("--hasta", to, "Fecha final (dd/mm/aaaa o aaaa-mm-dd)")->required();
  c.add_option("--tipo-doc", documentType, "Tipo de documento (de 1 a 4 caracteres)")
      ->required()
      ->check(documentCode());
  c.add_option("--concepto-doc", documentConcept, "Concepto del documento (de 1 a 4 caracteres)")
      ->required()
      ->check(documentCode());
  c.add_flag("--bases-retencion", withholdingBases, "Lleva las bases de retención");
}

QString terminalText(QString text) {
  // The pairs are replaced before the lone CR; the other way round, CR LF would become two line
  // breaks instead of one.
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QStringLiteral("\n\r"), QStringLiteral("\n"))
      .replace(u'\r', u'\n');
}

ExportOutcome runModuleExport(const ExportOptions& o, const LoadValues& values,
                              const QString& output, bool markGenerated) {
  // A bad date fails here, before the module is loaded, and the order is checked once both dates
  // are in the form's format.
  const QString from = formDate("--desde", o.from), to = formDate("--hasta", o.to);
  if (const QString problem = dateOrderProblem(from, to); !problem.isEmpty())
    throw UsageError(problem);
  vcl::ScriptedDialogs dialogs;
  dialogs.confirmAnswer = markGenerated ? vcl::ModalResult::Yes : vcl::ModalResult::No;
  dialogs.savePath = output;
  // The dialogs, the recorder and the scope are declared before the module, so they outlive it.
  // The recorder, not dialogs itself, is installed as the provider, and it is in place when the
  // module loads.
  RunFileRecorder recorder(dialogs, values.connection);
  const vcl::DialogProviderScope answered(recorder);
  gStCodiUsua = hostUserCode();

  ModuleLoader module(ModuleLoader::defaultPath());
  QWidget* form = module.load(values);
  recorder.watch(*form);
  if (!child<TQsCmbCodigo>(form, contract::kCompanyBox).SetCodigo(o.company))
    throw UsageError(QStringLiteral("La empresa %1 no existe").arg(o.company));
  child<QLineEdit>(form, contract::kFromDateEdit).setText(from);
  child<QLineEdit>(form, contract::kToDateEdit).setText(to);
  // The click runs the query with the dates set above. Its errors are raised before the count is
  // read, so that a label left by a failed query cannot decide that nothing is pending.
  child<TQSDBQbe>(form, contract::kQueryButton).click();
  raiseShownErrors(dialogs);
  const long long selected = selectedCount(form);
  ExportOutcome outcome;
  outcome.nothingPending = selected == 0;
  if (outcome.nothingPending)
    return outcome;
  child<QLineEdit>(form, contract::kDocumentTypeEdit)
      .setText(QString::fromStdString(o.documentType));
  child<QLineEdit>(form, contract::kDocumentConceptEdit)
      .setText(QString::fromStdString(o.documentConcept));
  child<QCheckBox>(form, contract::kWithholdingBasesBox).setChecked(o.withholdingBases);

  TerminalProgress progress(markGenerated);
  const rtl::TDateTime began = rtl::now();
  {
    // The watch lives only for the click, so the later count of marked movements runs without the
    // cancel hook.
    const UpdateWatch watch(child<SDCOMConnection>(form, contract::kConnection).Server(), progress);
    child<QPushButton>(form, contract::kAcceptButton).click();
  }
  const rtl::TDateTime ended = rtl::now();
  raiseShownErrors(dialogs);
  for (const QString& message : dialogs.messages)
    outcome.messages << terminalText(message);
  // A stopped run delivers no file and marks nothing; the module's message says how far it got.
  outcome.delivered = !progress.stopRequested() || delivered(dialogs);
  // A stop can come too late: if the module still reported a written file, the run goes on as
  // delivered. Without a stop, getting here with no error shown counts as delivery.
  if (!outcome.delivered) {
    progress.finish(progress.lastDone(), selected);
    return outcome;
  }
  // The recorder's own summary is preferred; the file is read back only when there is none.
  const std::optional<FileSummary> read = recorder.summaryOf(output);
  outcome.summary = read ? *read : summarizeInterfaceFile(output);
  try {
    outcome.marked = recorder.markedByThisRun(began, ended);
  } catch (const std::exception& e) { // the file is delivered: the run stays a success
    outcome.warnings << QStringLiteral("Advertencia: no se pudo leer de la base de datos cuántos "
                                       "movimientos quedaron marcados: %1")
                            .arg(terminalText(rtl::messageOf(e)));
  }
  progress.finish(outcome.summary.lines, selected);
  return outcome;
}

int reportNothingPending(const ExportOptions& o) {
  std::cout << "No hay movimientos pendientes de la empresa " << o.company << " entre el "
            << formDate("--desde", o.from).toStdString() << " y el "
            << formDate("--hasta", o.to).toStdString() << ": no se generó ningún archivo.\n";
  return kNothingPending;
}

int withModuleApplication(const ExportOptions& o,
                          const std::function<int(const LoadValues&)>& work) {
  // This stands outside the try, so its exceptions go to the caller and not through the mapping
  // below.
  o.connection.validate();
  // The record loop pumps the queue twice for every movement.
  GuiApplication app(GuiApplication::Mode::Batch, GuiApplication::Pump::Lean);
  // The specific types are caught before std::exception, which would otherwise take them all and
  // give 1. The application object is created outside this block, so it outlives whatever work
  // creates.
  try {
    LoadValues values = o.connection.loadValues();
    values.company = QString::number(o.company);
    return work(values);
  } catch (const UsageError& e) {
    std::cerr << e.message().toStdString() << '\n';
    return kBadUsage;
  } catch (const StoppedError& e) {
    std::cerr << terminalText(e.message()).toStdString() << '\n';
    return kStopped;
  } catch (const OutcomeUnknownError& e) {
    std::cerr << terminalText(e.message()).toStdString() << '\n'
              << "Revise con tarvel historial --empresa " << o.company
              << " si esta ejecución marcó los movimientos antes de volver a exportarlos.\n";
    return kOutcomeUnknown;
  } catch (const std::exception& e) {
    std::cerr << terminalText(rtl::messageOf(e)).toStdString() << '\n';
    return kModuleError;
  }
}

} // namespace tarvel
