// Database::open, the one place that knows both engines: the interface's own file includes
// neither.
#include <QLatin1String>

#include "host/appserver/Database.h"
#include "host/appserver/PostgresDatabase.h"
#include "host/appserver/SqliteDatabase.h"
#include "platform/rtl/Exception.h"

namespace appserver {

std::unique_ptr<Database> Database::open(const ConnectionValues& values) {
  const QString protocol = values.protocol.trimmed().toLower();
  if (protocol.isEmpty() || protocol == QLatin1String("sqlite"))
    return std::make_unique<SqliteDatabase>(values);
  if (protocol == QLatin1String("postgresql"))
    return std::make_unique<PostgresDatabase>(values);
  throw rtl::Exception(
      QStringLiteral("Protocolo de conexión no soportado: %1").arg(values.protocol));
}

} // namespace appserver
