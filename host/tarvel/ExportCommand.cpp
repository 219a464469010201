/*
 * Runs one export from the command line by working the module's form as a clerk would: it fills
 * fields, clicks buttons and reads back a label and the collected dialogs. addExportCommand binds
 * the options and stores an action; runExport then sets up the batch application and hands over to
 * drive. The order in drive matters, since the query depends on company and dates, and accepting
 * depends on the query. Failures travel as exceptions, which runExport turns into exit codes.
 */
#include "host/tarvel/ExportCommand.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <iostream>

#include "host/components/TQSDBQbe.h"
#include "host/components/TQsCmbCodigo.h"
#include "host/forms/HostVariables.h"
#include "host/tarvel/ConnectionOptions.h"
#include "host/tarvel/FileSummary.h"
#include "host/tarvel/GuiApplication.h"
#include "host/tarvel/HostUser.h"
#include "host/tarvel/ModuleLoader.h"
#include "host/tarvel/OptionChecks.h"
#include "host/tarvel/RunFileRecorder.h"
#include "host/tarvel/TerminalProgress.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/ScriptedDialogs.h"

namespace tarvel {

namespace {

// These codes are told to the user in the command's footer, so both change together; 2, wrong
// usage, is kBadUsage.
constexpr int kDone = 0, kModuleError = 1, kStopped = 3, kNothingPending = 4;

struct ExportOptions {
  ConnectionOptions connection;
  int company = 0;
  std::string from, to, documentType, documentConcept, output;
  bool withholdingBases = false;
  bool markGenerated = false;
};

// Marks a mistake in the options, so that runExport can answer kBadUsage and not kModuleError.
struct UsageError : rtl::Exception {
  using rtl::Exception::Exception;
};

// A date as the user writes it (the short date format) or as YYYY-MM-DD, in the form's format.
QString formDate(const std::string& option, const std::string& text) {
  const QString value = QString::fromStdString(text);
  auto date = rtl::tryParseDate(value);
  if (!date)
    date = rtl::fromIsoText(value);
  if (!date)
    throw UsageError(
        QStringLiteral("%1: '%2' no es una fecha").arg(QString::fromStdString(option), value));
  return rtl::formatShortDate(*date);
}

// The search goes through nested children too, which it needs because the buttons sit in a panel
// inside the scroll box. A missing name or another widget type throws, so the reference is valid.
template <typename W> W& child(QWidget* form, const char* name) {
  auto* w = form->findChild<W*>(QLatin1String(name));
  if (!w)
    throw rtl::Exception(
        QStringLiteral("El formulario no tiene el componente %1").arg(QLatin1String(name)));
  return *w;
}

// Errors the module showed in its dialogs since the last look; thrown so the run ends there.
void raiseShownErrors(const vcl::ScriptedDialogs& dialogs) {
  // questionTypes and questions run in parallel, so index i gives the text of the same dialog. The
  // first error found is the one thrown.
  for (size_t i = 0; i < dialogs.questionTypes.size(); ++i)
    if (dialogs.questionTypes[i] == vcl::MsgDlgType::Error)
      throw rtl::Exception(dialogs.questions[static_cast<qsizetype>(i)]);
}

// The module's messages break lines with CR, LF CR or CR LF; a terminal wants LF.
QString terminalText(QString text) {
  // The pairs go before the single CR: replacing CR first would turn "a\r\nb" into two line
  // breaks.
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QStringLiteral("\n\r"), QStringLiteral("\n"))
      .replace(u'\r', u'\n');
}

long long selectedCount(QWidget* form) {
  const QString text = child<QLabel>(form, "LblRegs").text();
  // Takes the last word and drops colons, so "Total :12" gives 12. Text that is no number gives 0,
  // which drive treats as nothing pending.
  return text.section(u' ', -1).remove(u':').toLongLong();
}

// Whether the module told that it wrote the file.
bool delivered(const vcl::ScriptedDialogs& dialogs) {
  // Recognised by the start of the message, accents as written here; a new wording in the module
  // has to be followed here.
  return std::any_of(dialogs.messages.cbegin(), dialogs.messages.cend(), [](const QString& m) {
    return m.startsWith(QLatin1String("Se genero correctamente el plano"));
  });
}

void printMessages(const vcl::ScriptedDialogs& dialogs) {
  for (const QString& message : dialogs.messages)
    std::cout << terminalText(message).toStdString() << '\n';
}

void printSummary(const QString& path, const FileSummary& s, long long marked) {
  std::cout << "Archivo: " << path.toStdString() << '\n'
            << "Líneas: " << s.lines << '\n'
            << "Total débitos: " << centsText(s.debitCents).toStdString() << '\n'
            << "Total créditos: " << centsText(s.creditCents).toStdString() << '\n'
            << "Diferencia (débitos - créditos): "
            << centsText(s.debitCents - s.creditCents).toStdString() << '\n'
            << "Movimientos sin valor: " << s.zeroDebits << " débitos, " << s.zeroCredits
            << " créditos, " << s.withoutNature << " sin naturaleza\n"
            << "Movimientos marcados: " << marked << '\n';
}

// Nothing pending is an outcome of its own, not a failure of the module.
int reportNothingPending(int company, const QString& from, const QString& to) {
  std::cout << "No hay movimientos pendientes de la empresa " << company << " entre el "
            << from.toStdString() << " y el " << to.toStdString()
            << ": no se generó ningún archivo.\n";
  return kNothingPending;
}

int drive(const ExportOptions& o, const LoadValues& values) {
  // Both dates are converted before the module is loaded, so a bad one ends the run early.
  const QString from = formDate("--desde", o.from), to = formDate("--hasta", o.to);
  const QString output = QFileInfo(QString::fromStdString(o.output)).absoluteFilePath();
  vcl::ScriptedDialogs dialogs;
  // Answers the module's confirmation dialog, and so decides whether the movements are marked as
  // generated.
  dialogs.confirmAnswer = o.markGenerated ? vcl::ModalResult::Yes : vcl::ModalResult::No;
  dialogs.savePath = output;
  RunFileRecorder recorder(dialogs, connectionOf(values));
  const vcl::DialogProviderScope answered(recorder);
  gStCodiUsua = hostUserCode();

  // Declared after the dialogs, the recorder and the scope, so it is destroyed before them and
  // they still exist while the module unloads.
  ModuleLoader module(ModuleLoader::defaultPath());
  QWidget* form = module.load(values);
  if (!child<TQsCmbCodigo>(form, "cmbEmpresa").SetCodigo(o.company))
    throw UsageError(QStringLiteral("La empresa %1 no existe").arg(o.company));
  child<QLineEdit>(form, "EdFechaInicial").setText(from);
  child<QLineEdit>(form, "EdFechaFinal").setText(to);
  // click() returns after the connected handlers have run, so errors and the count can be read
  // straight away.
  child<TQSDBQbe>(form, "QSDBQbe1").click();
  raiseShownErrors(dialogs);
  const long long selected = selectedCount(form);
  if (selected == 0)
    return reportNothingPending(o.company, from, to);
  child<QLineEdit>(form, "EdTipDoc").setText(QString::fromStdString(o.documentType));
  child<QLineEdit>(form, "EdConDoc").setText(QString::fromStdString(o.documentConcept));
  child<QCheckBox>(form, "ChkBasRete").setChecked(o.withholdingBases);

  // Has to exist before the click below, because the whole export runs inside that call.
  TerminalProgress progress(o.markGenerated);
  child<QPushButton>(form, "BitBtnAcepta").click();
  raiseShownErrors(dialogs);
  // A stopped run delivers no file and marks nothing; the module's message says how far it got.
  if (progress.stopRequested() && !delivered(dialogs)) {
    progress.finish(progress.lastDone(), selected);
    printMessages(dialogs);
    return kStopped;
  }
  // The totals are read back from the written file, not taken from the form. A stop request that
  // came after delivery also ends here, as a finished run.
  const FileSummary summary = summarizeInterfaceFile(output);
  progress.finish(summary.lines, selected);
  printMessages(dialogs);
  printSummary(output, summary, o.markGenerated ? summary.lines : 0);
  return kDone;
}

int runExport(const ExportOptions& o) {
  // Outside the try, so a validation error goes on to the caller and does not become kModuleError.
  o.connection.validate();
  GuiApplication app(GuiApplication::Mode::Batch);
  try {
    LoadValues values = o.connection.loadValues();
    values.company = QString::number(o.company);
    return drive(o, values);
  } catch (const UsageError& e) {
    std::cerr << e.message().toStdString() << '\n';
    return kBadUsage;
  } catch (const std::exception& e) {
    std::cerr << terminalText(rtl::messageOf(e)).toStdString() << '\n';
    return kModuleError;
  }
}

} // namespace

void addExportCommand(CLI::App& app, CommandAction& action) {
  // The parser writes into these fields after this function has returned; the shared pointer held
  // by the lambdas keeps them alive.
  auto o = std::make_shared<ExportOptions>();
  CLI::App* c = app.add_subcommand("export", "Genera el plano de la interfaz contable");
  o->connection.addTo(*c);
  c->add_option("--empresa", o->company, "Código de la empresa")->required();
  c->add_option("--desde", o->from, "Fecha inicial (dd/mm/aaaa o aaaa-mm-dd)")->required();
  c->add_option("--hasta", o->to, "Fecha final (dd/mm/aaaa o aaaa-mm-dd)")->required();
  c->add_option("--tipo-doc", o->documentType, "Tipo de documento (de 1 a 4 caracteres)")
      ->required()
      ->check(documentCode());
  c->add_option("--concepto-doc", o->documentConcept,
                "Concepto del documento (de 1 a 4 caracteres)")
      ->required()
      ->check(documentCode());
  c->add_flag("--bases-retencion", o->withholdingBases, "Lleva las bases de retención");
  c->add_flag("--marcar-generados", o->markGenerated,
              "Marca los movimientos exportados como generados");
  c->add_option("--salida", o->output, "Archivo del plano")->required();
  c->footer("Códigos de salida: 0 plano generado; 1 error; 2 uso incorrecto; 3 detenido por el "
            "usuario; 4 no hay movimientos pendientes en el rango.");
  // Parsing just stores the action and the caller runs it later, so `action` has to outlive the
  // parse.
  c->callback([&action, o] { action = [o] { return runExport(*o); }; });
}

} // namespace tarvel
