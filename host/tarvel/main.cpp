// tarvel: the host program. Each subcommand registers itself; main parses and runs the one chosen.
#include <CLI/CLI.hpp>
#include <iostream>

#include "host/tarvel/Command.h"
#include "host/tarvel/DemoDbCommand.h"
#include "host/tarvel/ExportCommand.h"
#include "host/tarvel/GuiCommand.h"
#include "platform/rtl/Exception.h"

int main(int argc, char** argv) {
  CLI::App app{"Programa anfitrión de la interfaz contable de nómina"};
  app.require_subcommand(1);
  tarvel::CommandAction action;
  tarvel::addDemoDbCommand(app, action);
  tarvel::addExportCommand(app, action);
  tarvel::addGuiCommand(app, action);
  CLI11_PARSE(app, argc, argv);
  try {
    return action();
  } catch (const rtl::Exception& e) {
    std::cerr << e.message().toStdString() << '\n';
    return 1;
  }
}
