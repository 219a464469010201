/*
 * Writes the accounting interface file by driving the module's form, then prints what the module
 * said and what the file holds. The work runs inside withModuleApplication, which turns the
 * exceptions of a run into exit codes, while the ordinary outcomes get theirs here.
 */
#include "host/tarvel/commands/ExportCommand.h"

#include <QFileInfo>
#include <iostream>

#include "host/tarvel/commands/ExportRun.h"
#include "host/tarvel/commands/SpanishCommandLine.h"
#include "host/tarvel/connection/OptionChecks.h"
#include "host/tarvel/interface_file/ControlTotalsReport.h"

namespace tarvel {

namespace {

constexpr int kDone = 0, kStopped = 3;

struct ExportCommandOptions {
  ExportOptions run;
  std::string output;
  bool markGenerated = false;
};

// marked is empty when the count could not be read from the database, which is not the same as
// zero.
void printSummary(const QString& path, const FileSummary& s, std::optional<long long> marked) {
  for (const QString& line : runSummaryLines(path, s, marked))
    std::cout << line.toStdString() << '\n';
}

int runExport(const ExportCommandOptions& o) {
  return withModuleApplication(o.run, [&o](const LoadValues& values) {
    // The path is made absolute once, so the check, the module and the summary all use the same
    // one.
    const QString output = QFileInfo(QString::fromStdString(o.output)).absoluteFilePath();
    const QString ownedBy =
        databaseFileOwning(output, QString::fromStdString(o.run.connection.dbFile));
    // Refused before the module is loaded, because the engine could delete or overwrite a file of
    // that name during the run.
    if (!ownedBy.isEmpty())
      throw UsageError(QStringLiteral("--salida: %1 es un archivo de la base de datos %2 (el motor "
                                      "lo crea y lo borra); elija otro archivo para el plano")
                           .arg(QString::fromStdString(o.output), ownedBy));
    const ExportOutcome run = runModuleExport(o.run, values, output, o.markGenerated);
    // This must come before the delivered test: with nothing pending, delivered is false too, and
    // the command would exit with 3 instead of 4.
    if (run.nothingPending)
      return reportNothingPending(o.run);
    // A stopped run prints its messages as well; warnings are filled in only after a delivery.
    for (const QString& message : run.messages + run.warnings)
      std::cout << message.toStdString() << '\n';
    if (!run.delivered)
      return kStopped;
    printSummary(output, run.summary, run.marked);
    return kDone;
  });
}

} // namespace

void addExportCommand(CLI::App& app, CommandAction& action) {
  auto o = std::make_shared<ExportCommandOptions>();
  CLI::App* c = app.add_subcommand("export", "Genera el plano de la interfaz contable");
  o->run.addTo(*c);
  c->add_flag("--marcar-generados", o->markGenerated,
              "Marca los movimientos exportados como generados");
  // The path is checked while parsing, so a bad one is refused before the run starts.
  c->add_option("--salida", o->output, "Archivo del plano")->required()->check(outputFile());
  setExitCodes(*c, {{0, "plano generado"},
                    {1, "error (el mensaje del módulo o de la base de datos lo dice)"},
                    {2, "uso incorrecto, también una empresa o una base que no existe"},
                    {3, "detenido por el usuario (Ctrl-C, SIGTERM o SIGHUP): no se entregó el "
                        "plano ni se marcó nada"},
                    {4, "no hay movimientos pendientes en el rango: no se escribió el plano"},
                    {8, "no se sabe si la actualización del estado quedó hecha: el plano completo "
                        "quedó con su nombre temporal y los movimientos pueden estar marcados "
                        "(revise con tarvel historial)"}});
  c->callback([&action, o] { action = [o] { return runExport(*o); }; });
}

} // namespace tarvel
