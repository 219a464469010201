#pragma once
// Application servers found by class identifier or program identifier, as COM classes are.
#include <functional>
#include <memory>

#include "host/appserver/AppServer.h"

namespace appserver {

using ServerFactory = std::function<std::unique_ptr<AppServer>(const ConnectionValues&)>;

APPSERVER_EXPORT void RegisterServer(const QString& classId, const QString& progId,
                                     ServerFactory factory);
// Fails with "Clase no registrada" when neither identifier is known.
APPSERVER_EXPORT std::unique_ptr<AppServer>
CreateServer(const QString& classId, const QString& progId, const ConnectionValues& values);

} // namespace appserver
