#include "host/tarvel/commands/GuiCommand.h"

#include "host/tarvel/application/GuiApplication.h"
#include "host/tarvel/application/PasswordPrompt.h"
#include "host/tarvel/commands/SpanishCommandLine.h"
#include "host/tarvel/connection/CompanyOption.h"
#include "host/tarvel/connection/ConnectionOptions.h"
#include "host/tarvel/history/HostUser.h"
#include "host/tarvel/window/HostWindow.h"
#include "host/variables/HostVariables.h"

#include <iostream>

namespace tarvel {

namespace {

struct GuiOptions {
  ConnectionOptions connection;
  int company = 1;
  bool companyGiven = false; // without --empresa the form may pick the first company there is
};

int runGui(const GuiOptions& o) {
  const bool withDatabase = !o.connection.dbFile.empty() || o.connection.server.chosen();
  if (withDatabase) // before the window, so that a wrong option is told even without a display
    o.connection.validate();
  GuiApplication app(GuiApplication::Mode::Interactive);
  LoadValues values;
  if (withDatabase)
    values = o.connection.loadValues(askInDialog);
  values.company = QString::number(o.company);
  gStCodiUsua = hostUserCode(); // the user the module writes into the change columns
  HostWindow window(values);
  if (o.companyGiven && window.hasModule() && window.company() != o.company) { // it fell back
    std::cerr << "La empresa " << o.company << " no existe\n";
    return kBadUsage;
  }
  window.show();
  return app.app().exec();
}

} // namespace

void addGuiCommand(CLI::App& app, CommandAction& action) {
  auto o = std::make_shared<GuiOptions>();
  CLI::App* c = app.add_subcommand("gui", "Abre la ventana del programa con el módulo");
  setExitCodes(*c, {{0, "ventana cerrada"},
                    {1, "sin pantalla, una pantalla que no responde, u otro error"},
                    {2, "uso incorrecto, también una empresa o una base que no existe"}});
  o->connection.addTo(*c);
  CLI::Option* company = addCompanyOption(*c, o->company)->capture_default_str();
  c->callback([&action, o, company] {
    o->companyGiven = company->count() > 0;
    action = [o] { return runGui(*o); };
  });
}

} // namespace tarvel
