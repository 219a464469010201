#pragma once
// Loads the interface module the way the payroll suite does: dlopen, then its entry points.
#include <QString>
#include <QWidget>

#include "host/appserver/Database.h"

namespace tarvel {

// The host's connection and login values, as the suite hands them to a module: the connection's
// protocol, alias, server, user and password, which serve a connection of the host's own too.
struct LoadValues {
  appserver::ConnectionValues connection;
  QString company, extra, clientVersion;
};

class ModuleLoader {
public:
  // Opens the library; fails with the loader's message.
  explicit ModuleLoader(const QString& path);
  ~ModuleLoader(); // unloads the module, then closes the library
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;

  // QOpLoadDllW; returns the form the handle names.
  QWidget* load(const LoadValues& values);
  void unload();
  void resize(const QString& width, const QString& height); // CambiarTamanoW

  // The module in the program's library folder, unless TARVEL_MODULO names another file.
  static QString defaultPath();

private:
  void* symbol(const char* name) const;

  void* library_ = nullptr;
  bool loaded_ = false;
};

} // namespace tarvel
