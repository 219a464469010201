/*
 * Takes one marking run back to pending. The company and the stamp find the candidate runs, the
 * user name settles between runs that share the stamp, and the chosen run is shown, confirmed and
 * then undone. A step that fails or is declined ends the command before the undo.
 */
#include "host/tarvel/commands/DeshacerCommand.h"

#include <iostream>
#include <string>
#include <unistd.h>

#include "host/appserver/MarkingRuns.h"
#include "host/tarvel/commands/SpanishCommandLine.h"
#include "host/tarvel/connection/CompanyOption.h"
#include "host/tarvel/connection/CompanyServer.h"
#include "host/tarvel/connection/ConnectionOptions.h"
#include "host/tarvel/history/HostUser.h"
#include "host/tarvel/history/MarkingRunText.h"
#include "platform/rtl/Exception.h"

namespace tarvel {

namespace {

constexpr int kDone = 0, kStopped = 3;

struct DeshacerOptions {
  ConnectionOptions connection;
  int company = 0;
  // An empty runUser means that --de-usuario was not given, which is enough while a single run
  // carries the stamp.
  std::string stamp, runUser;
  bool yes = false;
};

rtl::TDateTime stampOf(const std::string& text) {
  if (auto stamp = appserver::parseMarkStamp(QString::fromStdString(text)))
    return *stamp;
  throw CLI::ValidationError("--marca", "'" + text +
                                            "' no es una marca: escríbala como la muestra "
                                            "historial (aaaa-mm-dd hh:mm:ss[.zzz])");
}

// The run of the stamp; when users share it, the one named by --de-usuario.
appserver::MarkingRun chosenRun(const std::vector<appserver::MarkingRun>& runs,
                                const DeshacerOptions& o, const QString& stamp) {
  if (runs.empty())
    throw rtl::Exception(QStringLiteral("La marca %1 no corresponde a ningún movimiento de la "
                                        "empresa %2; no se cambió nada.")
                             .arg(stamp)
                             .arg(o.company));
  QStringList users;
  for (const appserver::MarkingRun& run : runs) {
    // The user must match exactly, including case; the names passed over are kept for the message
    // below.
    if (run.user == QString::fromStdString(o.runUser))
      return run;
    users << run.user;
  }
  // A single run is taken without naming its user, but a wrong name is refused even then: with one
  // run by user A1 and --de-usuario B2, the error lists A1.
  if (runs.size() == 1 && o.runUser.empty())
    return runs.front();
  throw rtl::Exception(QStringLiteral("La marca %1 la tienen movimientos de %2; indique cuál con "
                                      "--de-usuario. No se cambió nada.")
                           .arg(stamp, users.join(QStringLiteral(", "))));
}

// Yes only when a person at the terminal says so.
bool confirmed(const DeshacerOptions& o) {
  if (o.yes)
    return true;
  // A script has nobody to answer, so without --si it fails here instead of waiting for input or
  // consuming what is piped in.
  if (!isatty(STDIN_FILENO))
    throw CLI::ValidationError("--si", "sin una terminal que pregunte, confirme con --si");
  std::cout << "¿Devolver estos movimientos a pendiente? (s/N): " << std::flush;
  std::string answer;
  std::getline(std::cin, answer);
  // Only the first character counts: "si" and "S" are yes, while an empty line, end of input or a
  // leading space is no.
  return !answer.empty() && (answer[0] == 's' || answer[0] == 'S');
}

int runDeshacer(const DeshacerOptions& o) {
  o.connection.validate();
  // The stamp is read before the company's server is opened, so a malformed one fails without that
  // connection.
  const rtl::TDateTime stamp = stampOf(o.stamp);
  const auto server = openCompanyServer(o.connection.databaseValues(), o.company);
  appserver::MarkingRuns runs(server->database());
  const appserver::MarkingRun run =
      chosenRun(runs.withStamp(o.company, stamp), o, appserver::markStampText(stamp));
  std::cout << undoPreview(run).toStdString() << '\n';
  if (run.notGenerated == 0 && !confirmed(o)) { // a run that cannot be undone is refused below
    std::cout << "No se cambió nada.\n";
    return kStopped;
  }
  // undo gets the very run that the preview showed, not one read again, so the request matches
  // what the user confirmed. The host user and the current time go with it.
  const long long undone = runs.undo(o.company, run, hostUserCode(), rtl::now());
  std::cout << "Se devolvieron a pendiente " << undone << " movimientos de la marca "
            << appserver::markStampText(run.stamp).toStdString() << ".\n";
  return kDone;
}

} // namespace

void addDeshacerCommand(CLI::App& app, CommandAction& action) {
  auto o = std::make_shared<DeshacerOptions>();
  CLI::App* c = app.add_subcommand("deshacer",
                                   "Devuelve a pendiente los movimientos que marcó una ejecución");
  setExitCodes(*c, {{0, "movimientos devueltos a pendiente"},
                    {1, "rehusado sin cambiar nada: la marca no corresponde a ningún movimiento, "
                        "alguno ya no está generado o cambiaron después de mostrarlos"},
                    {2, "uso incorrecto: una empresa que no existe, un texto que no es una marca, "
                        "o sin terminal y sin --si"},
                    {3, "respondió que no"}});
  o->connection.addTo(*c);
  addCompanyOption(*c, o->company)->required();
  c->add_option("--marca", o->stamp, "La marca como la muestra historial")->required();
  c->add_option("--de-usuario", o->runUser,
                "El usuario de la ejecución, cuando varios comparten la marca");
  c->add_flag("--si", o->yes, "No pregunta (para scripts)");
  // Parsing only stores the action; the copied pointer keeps the options alive until it runs.
  c->callback([&action, o] { action = [o] { return runDeshacer(*o); }; });
}

} // namespace tarvel
