#include "host/tarvel/GuiApplication.h"

namespace tarvel {

namespace {
int argc = 1;
char name[] = "tarvel";
char* argv[] = {name, nullptr};
} // namespace

GuiApplication::GuiApplication(Mode mode) {
  if (mode == Mode::Batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  app_ = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Tarvel"));
}

} // namespace tarvel
