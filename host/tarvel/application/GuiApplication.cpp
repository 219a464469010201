/*
 * Builds the Qt application in an order that matters: the platform, the runtime folder, the locale
 * and the event dispatcher are settled first, because QApplication takes them up as it is
 * constructed. Qt's translations go in afterwards, since installing them needs the application.
 * Where a display is missing or cannot be opened, the constructor throws a message for the user
 * instead of letting Qt abort.
 */
#include "host/tarvel/application/GuiApplication.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <cstdio>
#include <unistd.h>

#include "platform/rtl/Exception.h"
#include "platform/vcl/MessagePump.h"

namespace tarvel {

namespace {

QString privateRuntimeDir() {
  const QString dir = QDir::tempPath() + QStringLiteral("/tarvel-runtime-%1").arg(getuid());
  QDir().mkpath(dir);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir;
}

// QApplication keeps references to argc and argv for as long as it lives, so they have static
// storage.
int argc = 1;
char name[] = "tarvel";
char* argv[] = {name, nullptr};

// Without a platform named, Qt picks the display's, and aborts when there is none or it cannot
// reach it: the program says so instead.
bool hasDisplay() {
  // These variables tell that a display is named, not that it can be reached; the constructor
  // finds that out later from the platform Qt loaded.
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
         !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The display's platforms, then offscreen as the last resort, which tells an unreachable display.
bool withOffscreenLastResort() {
  // A platform that the user named is left alone, and false keeps a chosen offscreen from being
  // taken for a failed display.
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    return false;
  // Qt tries the names from left to right and stays with the first that starts.
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                 ? "xcb;offscreen"
                                 : "wayland;xcb;offscreen");
  return true;
}

// Qt's texts in Spanish, from the translations that the system's Qt installs.
std::unique_ptr<QTranslator> qtInSpanish() {
  auto translator = std::make_unique<QTranslator>();
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                        folder)) {
    std::fprintf(stderr,
                 "Aviso: no se encontraron las traducciones de Qt al español en %s; "
                 "los botones y diálogos de Qt saldrán en inglés.\n",
                 QFile::encodeName(folder).constData());
    // Missing translations cost a warning, not the run; translator_ then stays null.
    return nullptr;
  }
  QApplication::installTranslator(translator.get());
  return translator;
}

} // namespace

GuiApplication::GuiApplication(Mode mode, Pump pump) {
  if (mode == Mode::Batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!hasDisplay())
    throw rtl::Exception(QStringLiteral(
        "No hay una pantalla donde abrir la ventana (DISPLAY no está definida): ejecute "
        "tarvel gui en una sesión gráfica, o tarvel export para generar el plano en la terminal."));
  const bool lastResort = mode == Mode::Interactive && withOffscreenLastResort();
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) // Qt wants one, and warns without it
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(privateRuntimeDir()));
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Colombia));
  // The dispatcher can be set only before the application exists. The comparison is exact, so the
  // list "xcb;offscreen" keeps Qt's own.
  if (pump == Pump::Lean && qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
    QCoreApplication::setEventDispatcher(vcl::newMessagePump());
  app_ = std::make_unique<QApplication>(argc, argv);
  // Ending on offscreen after asking for "xcb;offscreen" means that xcb did not start, and a
  // window there would never be seen.
  if (lastResort && QGuiApplication::platformName() == QLatin1String("offscreen"))
    throw rtl::Exception(
        QStringLiteral("No se pudo abrir la pantalla %1: revise DISPLAY o la sesión gráfica, o use "
                       "tarvel export para generar el plano en la terminal.")
            .arg(qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY"))));
  QApplication::setApplicationDisplayName(QStringLiteral("Tarvel"));
  translator_ = qtInSpanish();
}

} // namespace tarvel
