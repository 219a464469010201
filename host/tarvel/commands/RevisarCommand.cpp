/*
 * Exports into a temporary folder and reports the outcome as control totals and an exit code.
 * Parsing only fills the options and stores an action; main calls that action later, and
 * withModuleApplication hands review the load values the run needs. review then sorts the outcome
 * in order: nothing pending, not delivered, and last whether debits and credits balance.
 */
#include "host/tarvel/commands/RevisarCommand.h"

#include <QTemporaryDir>
#include <iostream>

#include "host/tarvel/commands/ExportRun.h"
#include "host/tarvel/commands/SpanishCommandLine.h"
#include "host/tarvel/interface_file/ControlTotalsReport.h"
#include "host/tarvel/interface_file/SuccessMessage.h"

namespace tarvel {

namespace {

// The help text in addRevisarCommand lists these codes separately as plain numbers, so a change
// here has to be made there too.
constexpr int kBalanced = 0, kStopped = 3;

struct RevisarOptions {
  ExportOptions run;
  std::string format = "texto";
};

// The fields are named only when something was lost: a count of 0 ends the line after the number.
void printLoss(const char* title, const LossCount& loss, std::ostream& out) {
  out << title << loss.count;
  if (loss.count > 0)
    out << " (" << loss.fields.toStdString() << ')';
  out << '\n';
}

// What the module's closing message told; a delivered run has one.
SuccessMessage successMessageOf(const ExportOutcome& run) {
  // The first message that can be read as a success message wins; without one the caller gets a
  // default SuccessMessage.
  for (const QString& message : run.messages)
    if (auto told = readSuccessMessage(message))
      return *told;
  return {};
}

// The module's lines, less those about the file, which is not kept.
void printMessages(const ExportOutcome& run, const QString& file, std::ostream& out) {
  for (const QString& message : run.messages)
    for (const QString& line : message.split(u'\n'))
      if (!line.contains(file))
        out << line.toStdString() << '\n';
}

int review(const RevisarOptions& o, const LoadValues& values) {
  // Must live until review returns, since its destructor deletes the folder and the exported file.
  const QTemporaryDir dir;
  if (!dir.isValid())
    throw rtl::Exception(QStringLiteral("No se pudo crear la carpeta temporal: ") +
                         dir.errorString());
  const QString file = dir.filePath(QStringLiteral("revision.txt"));
  const ExportOutcome run = runModuleExport(o.run, values, file, false);
  if (run.nothingPending)
    return reportNothingPending(o.run);
  const bool csv = totalsFormat(o.format) == TotalsFormat::Csv;
  std::ostream& notes = csv ? std::cerr : std::cout; // a CSV on stdout stays a table
  printMessages(run, file, notes);
  // The messages are already out by now, so an undelivered run still shows what the module said,
  // but no totals.
  if (!run.delivered)
    return kStopped;
  printControlTotals(run.summary, notes);
  const SuccessMessage told = successMessageOf(run);
  printLoss("Valores cortados a su columna: ", told.cut, notes);
  printLoss("Caracteres escritos como '?': ", told.replaced, notes);
  if (csv)
    printAccountCsv(run.summary, std::cout);
  return run.summary.balances() ? kBalanced : kUnbalanced;
}

} // namespace

void addRevisarCommand(CLI::App& app, CommandAction& action) {
  // Shared, because the parser writes into the options after this function has returned and the
  // stored action reads them later still.
  auto o = std::make_shared<RevisarOptions>();
  CLI::App* c = app.add_subcommand(
      "revisar", "Muestra los totales de control del plano sin marcar ni guardar nada");
  o->run.addTo(*c);
  c->add_option("--formato", o->format, "texto, o csv para la tabla por cuenta")
      ->check(CLI::IsMember({"texto", "csv"}));
  setExitCodes(*c, {{0, "débitos y créditos cuadran"},
                    {1, "error"},
                    {2, "uso incorrecto, también una empresa o una base que no existe"},
                    {3, "detenido por el usuario"},
                    {4, "no hay movimientos pendientes en el rango"},
                    {5, "débitos y créditos no cuadran"}});
  c->callback([&action, o] {
    action = [o] {
      return withModuleApplication(o->run, [o](const LoadValues& v) { return review(*o, v); });
    };
  });
}

} // namespace tarvel
