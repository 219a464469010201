// tarvel: the host program. Each subcommand registers itself; main parses and runs the one chosen.
#include <CLI/CLI.hpp>
#include <iostream>

#include "host/tarvel/commands/Command.h"
#include "host/tarvel/commands/DemoDbCommand.h"
#include "host/tarvel/commands/DeshacerCommand.h"
#include "host/tarvel/commands/ExportCommand.h"
#include "host/tarvel/commands/GuiCommand.h"
#include "host/tarvel/commands/HistorialCommand.h"
#include "host/tarvel/commands/RevisarCommand.h"
#include "host/tarvel/commands/SpanishCommandLine.h"
#include "host/tarvel/commands/VerificarCommand.h"
#include "platform/rtl/Exception.h"

int main(int argc, char** argv) {
  CLI::App app{"Programa anfitrión de la interfaz contable de nómina, versión " TARVEL_VERSION,
               "tarvel"};
  tarvel::speakSpanish(app);
  app.footer(
      "Variables de entorno:\n"
      "  TARVEL_CLAVE   la clave del usuario del servidor PostgreSQL; sin ella se pide sin "
      "eco\n"
      "  TARVEL_MODULO  otro archivo del módulo, en lugar del que se instaló con el programa\n");
  app.set_version_flag("-V,--version", "tarvel " TARVEL_VERSION, "Muestra la versión y termina");
  app.require_subcommand(1);
  tarvel::CommandAction action;
  tarvel::addDemoDbCommand(app, action);
  tarvel::addExportCommand(app, action);
  tarvel::addGuiCommand(app, action);
  tarvel::addHistorialCommand(app, action);
  tarvel::addDeshacerCommand(app, action);
  tarvel::addRevisarCommand(app, action);
  tarvel::addVerificarCommand(app, action);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 prints the help or the reason; every reason is bad usage, whatever its own code.
    return app.exit(e) == 0 ? 0 : tarvel::kBadUsage;
  }
  try {
    return action();
  } catch (const CLI::Error& e) { // a check that needs more than the parser, such as a missing file
    std::cerr << tarvel::spanishParseMessage(e) << '\n';
    return tarvel::kBadUsage;
  } catch (const std::exception& e) {
    std::cerr << rtl::messageOf(e).toStdString() << '\n';
    return 1;
  }
}
