/*
 * Loads the module's shared library and calls its entry points, each looked up by name when
 * needed. The constructor maps the library, load starts the module and returns its window, and
 * unload ends it, at the latest from the destructor.
 */
#include "host/tarvel/connection/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <dlfcn.h>

#include "platform/rtl/Exception.h"

namespace tarvel {

namespace {
using LoadW = unsigned long long (*)(int, const char16_t*, const char16_t*, const char16_t*,
                                     const char16_t*, const char16_t*, const char16_t*,
                                     const char16_t*, const char16_t*);
using Unload = void (*)();
using ResizeW = void (*)(const QString&, const QString&);

// The pointer leads into the string's own data, so the string must outlive the call that uses it.
const char16_t* wide(const QString& s) {
  return reinterpret_cast<const char16_t*>(s.utf16());
}
} // namespace

ModuleLoader::ModuleLoader(const QString& path) {
  // The library stays mapped after dlclose: texts the module handed over (messages, errors)
  // may point into its constant data and outlive the unload.
  library_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  // Throwing here means the destructor never runs, so dlclose is not given a null handle.
  if (!library_)
    throw rtl::Exception(QStringLiteral("No se pudo cargar el módulo %1: %2")
                             .arg(path, QString::fromLocal8Bit(dlerror())));
}

ModuleLoader::~ModuleLoader() {
  // Comes before dlclose, because unload still looks up its entry point through the library
  // handle.
  unload();
  dlclose(library_);
}

void* ModuleLoader::symbol(const char* name) const {
  void* s = dlsym(library_, name);
  if (!s)
    throw rtl::Exception(
        QStringLiteral("El módulo no tiene el punto de entrada %1").arg(QString::fromLatin1(name)));
  return s;
}

QWidget* ModuleLoader::load(const LoadValues& v) {
  // Looked up before loaded_ is set, so a module lacking this entry point is not asked to unload.
  const auto load = reinterpret_cast<LoadW>(symbol("QOpLoadDllW"));
  loaded_ = true; // a failed load may leave objects that the unload frees
  const appserver::ConnectionValues& c = v.connection;
  const WId handle = load(0, wide(c.protocol), wide(c.alias), wide(c.server), wide(c.user),
                          wide(c.password), wide(v.company), wide(v.extra), wide(v.clientVersion));
  QWidget* form = QWidget::find(handle);
  if (!form)
    throw rtl::Exception(QStringLiteral("El módulo no devolvió una ventana válida"));
  return form;
}

void ModuleLoader::unload() {
  if (!loaded_)
    return;
  // Cleared first, so the destructor does nothing more after an explicit unload.
  loaded_ = false;
  reinterpret_cast<Unload>(symbol("QOpUnLoadDll"))();
}

void ModuleLoader::resize(const QString& width, const QString& height) {
  reinterpret_cast<ResizeW>(symbol("CambiarTamanoW"))(width, height);
}

QString ModuleLoader::defaultPath() {
  const QString configured = qEnvironmentVariable("TARVEL_MODULO");
  // An empty variable counts as unset; the fallback starts from the program's folder, not the
  // working directory.
  if (!configured.isEmpty())
    return configured;
  return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/" TARVEL_MODULE_FROM_PROGRAM "/QNmDalvo.so"));
}

} // namespace tarvel
