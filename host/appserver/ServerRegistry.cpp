/*
 * Keeps a table from identifier to factory, in which each server is entered twice, by class and by
 * program identifier. The module's own server enters itself while the program's statics are
 * initialized; CreateServer then looks up a factory and calls it.
 */
#include "host/appserver/ServerRegistry.h"

#include <QHash>

#include "host/contract/ServerIdentity.h"
#include "platform/rtl/Exception.h"

namespace appserver {

namespace {

// Made at first use, so a registration run during static initialization finds it ready.
QHash<QString, ServerFactory>& registry() {
  static QHash<QString, ServerFactory> servers;
  return servers;
}

// The interface module's server, under the identities its form's connection names.
const bool moduleServerRegistered = [] {
  RegisterServer(QString::fromUtf16(contract::kServerGuid),
                 QString::fromUtf16(contract::kServerName), [](const ConnectionValues& values) {
                   return std::make_unique<AppServer>(Database::open(values));
                 });
  return true;
}();

} // namespace

void RegisterServer(const QString& classId, const QString& progId, ServerFactory factory) {
  // Class identifiers are keyed in upper case and program identifiers in lower, and lookups must
  // fold alike. Registering an identifier again replaces its factory.
  registry().insert(classId.toUpper(), factory);
  registry().insert(progId.toLower(), std::move(factory));
}

std::unique_ptr<AppServer> CreateServer(const QString& classId, const QString& progId,
                                        const ConnectionValues& values) {
  auto it = registry().constFind(classId.toUpper());
  if (it == registry().constEnd())
    it = registry().constFind(progId.toLower());
  if (it == registry().constEnd())
    throw rtl::Exception(QStringLiteral("Clase no registrada: %1 (%2)").arg(classId, progId));
  return (*it)(values);
}

} // namespace appserver
