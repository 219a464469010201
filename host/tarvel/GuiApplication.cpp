#include "host/tarvel/GuiApplication.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace tarvel {

namespace {

QString privateRuntimeDir() {
  const QString dir = QDir::tempPath() + QStringLiteral("/tarvel-runtime-%1").arg(getuid());
  QDir().mkpath(dir);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir;
}

int argc = 1;
char name[] = "tarvel";
char* argv[] = {name, nullptr};
} // namespace

GuiApplication::GuiApplication(Mode mode) {
  if (mode == Mode::Batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // The record loop pumps the queue once per movement; Qt's own event loop costs half of
  // what the GLib one does per pump, and a batch run has no GLib sources to serve.
  if (mode == Mode::Batch && qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
    qputenv("QT_NO_GLIB", "1");
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) // Qt wants one, and warns without it
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(privateRuntimeDir()));
  app_ = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Tarvel"));
}

} // namespace tarvel
