#include "host/tarvel/history/MarkedByRun.h"

#include "host/appserver/AppServer.h"
#include "host/components/SDCOMConnection.h"
#include "host/contract/ModuleProtocol.h"
#include "host/variables/HostVariables.h"
#include "platform/db/Param.h"
#include "platform/rtl/Exception.h"

namespace tarvel {

long long markedByThisRun(QWidget* form, rtl::TDateTime began, rtl::TDateTime ended,
                          const std::optional<RunFileRecorder::Marking>& committed) {
  auto* connection = form->findChild<SDCOMConnection*>(QLatin1String(contract::kConnection));
  if (!connection)
    throw rtl::Exception(QStringLiteral("El formulario del módulo no tiene su conexión"));
  db::TParams params;
  QString provider = QStringLiteral("DtsPNmNcmovMarcados");
  if (committed && committed->range) {
    provider = QStringLiteral("DtsPNmNcmovMarcadosEnRango");
    params.Add(db::TParam(QStringLiteral("ACT_USUA"))).SetAsString(committed->user);
    params.Add(db::TParam(QStringLiteral("DESDE"))).SetAsDateTime(committed->range->from);
    params.Add(db::TParam(QStringLiteral("HASTA"))).SetAsDateTime(committed->range->to);
    params.Add(db::TParam(QStringLiteral("CODEMPR"))).SetAsSmallInt(committed->range->company);
    params.Add(db::TParam(QStringLiteral("MARCA"))).SetAsDateTime(committed->stamp);
  } else {
    params.Add(db::TParam(QStringLiteral("ACT_USUA"))).SetAsString(gStCodiUsua);
    params.Add(db::TParam(QStringLiteral("DESDE"))).SetAsDateTime(began);
    params.Add(db::TParam(QStringLiteral("HASTA"))).SetAsDateTime(ended);
  }
  const db::DataPacket count = connection->Server().GetRecords(provider, {}, params);
  return count.rows.at(0).at(0).toInt64();
}

} // namespace tarvel
