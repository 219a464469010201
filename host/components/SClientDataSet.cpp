#include "host/components/SClientDataSet.h"

#include "host/components/SDCOMConnection.h"
#include "platform/rtl/Exception.h"

SClientDataSet::SClientDataSet(const QString& name, QObject* owner)
    : QObject(owner), db::TClientDataSet(name) {
  setObjectName(name);
}

void SClientDataSet::SetSQL(const QStringList& lines) {
  sql_ = lines;
  commandText_ = SQLText();
  params_.ParseStatement(commandText_);
}

void SClientDataSet::AddSQL(const QString& line) {
  QStringList lines = sql_;
  lines << line;
  SetSQL(lines);
}

QString SClientDataSet::SQLText() const {
  QString text;
  for (const QString& line : sql_)
    text += line + QStringLiteral("\r\n");
  return text;
}

db::DataPacket SClientDataSet::OpenCursor() {
  if (!RemoteServer)
    throw rtl::Exception(QStringLiteral("%1: Falta la conexión remota").arg(Name()));
  if (ProviderName.isEmpty())
    throw rtl::Exception(QStringLiteral("%1: Falta el nombre del proveedor").arg(Name()));
  return RemoteServer->Server().GetRecords(ProviderName, commandText_, params_);
}
