#include "host/tarvel/GuiCommand.h"

#include "host/forms/HostVariables.h"
#include "host/tarvel/ConnectionOptions.h"
#include "host/tarvel/GuiApplication.h"
#include "host/tarvel/HostUser.h"
#include "host/tarvel/HostWindow.h"

namespace tarvel {

namespace {

struct GuiOptions {
  ConnectionOptions connection;
  int company = 1;
};

int runGui(const GuiOptions& o) {
  const bool withDatabase = !o.connection.dbFile.empty() || o.connection.server.chosen();
  if (withDatabase) // before the window, so that a wrong option is told even without a display
    o.connection.validate();
  GuiApplication app(GuiApplication::Mode::Interactive);
  LoadValues values;
  if (withDatabase)
    values = o.connection.loadValues();
  values.company = QString::number(o.company);
  gStCodiUsua = hostUserCode(); // the user the module writes into the change columns
  HostWindow window(values);
  window.show();
  return app.app().exec();
}

} // namespace

void addGuiCommand(CLI::App& app, CommandAction& action) {
  auto o = std::make_shared<GuiOptions>();
  CLI::App* c = app.add_subcommand("gui", "Abre la ventana del programa con el módulo");
  o->connection.addTo(*c);
  c->add_option("--empresa", o->company, "Código de la empresa")->capture_default_str();
  c->callback([&action, o] { action = [o] { return runGui(*o); }; });
}

} // namespace tarvel
