/*
 * Counts marked movements through the connection component found inside the module's form, so the
 * count is read where the form itself reads. The two public functions differ only in the provider
 * they name and the parameters they fill; countOf() does the request for both. The parameter names
 * are the link to the provider and must stay in agreement with it.
 */
#include "host/tarvel/history/MarkedByRun.h"

#include "host/appserver/AppServer.h"
#include "host/components/SDCOMConnection.h"
#include "host/contract/ModuleProtocol.h"
#include "host/variables/HostVariables.h"
#include "platform/db/Param.h"
#include "platform/rtl/Exception.h"

namespace tarvel {

namespace {

// The provider's answer is expected to hold the count in the first column of its first row.
long long countOf(QWidget* form, const QString& provider, const db::TParams& params) {
  auto* connection = form->findChild<SDCOMConnection*>(QLatin1String(contract::kConnection));
  if (!connection)
    throw rtl::Exception(QStringLiteral("El formulario del módulo no tiene su conexión"));
  const db::DataPacket count = connection->Server().GetRecords(provider, {}, params);
  return count.rows.at(0).at(0).toInt64();
}

} // namespace

// Here DESDE and HASTA bound the time of the stamp; in markedByUpdate() the same names carry the
// movements' dates, and MARCA the exact stamp.
long long markedByThisRun(QWidget* form, rtl::TDateTime began, rtl::TDateTime ended) {
  db::TParams params;
  params.Add(db::TParam(QStringLiteral("ACT_USUA"))).SetAsString(gStCodiUsua);
  params.Add(db::TParam(QStringLiteral("DESDE"))).SetAsDateTime(began);
  params.Add(db::TParam(QStringLiteral("HASTA"))).SetAsDateTime(ended);
  return countOf(form, QStringLiteral("DtsPNmNcmovMarcados"), params);
}

long long markedByUpdate(QWidget* form, rtl::TDateTime stamp, const QString& user,
                         const appserver::MarkedRange& range) {
  db::TParams params;
  params.Add(db::TParam(QStringLiteral("DESDE"))).SetAsDateTime(range.from);
  params.Add(db::TParam(QStringLiteral("HASTA"))).SetAsDateTime(range.to);
  params.Add(db::TParam(QStringLiteral("CODEMPR"))).SetAsSmallInt(range.company);
  params.Add(db::TParam(QStringLiteral("ACT_USUA"))).SetAsString(user);
  params.Add(db::TParam(QStringLiteral("MARCA"))).SetAsDateTime(stamp);
  return countOf(form, QStringLiteral("DtsPNmNcmovMarcadosEnRango"), params);
}

} // namespace tarvel
