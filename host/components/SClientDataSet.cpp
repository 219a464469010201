#include "host/components/SClientDataSet.h"

#include "host/components/SDCOMConnection.h"
#include "platform/rtl/Exception.h"

SClientDataSet::SClientDataSet(const QString& name, QObject* owner)
    : QObject(owner), db::TClientDataSet(name) {
  setObjectName(name);
}

// A statement is often written a line at a time; its parameters are read once it is asked for
// them, not after every line.
void SClientDataSet::SetSQL(const QStringList& lines) {
  sql_ = lines;
  commandText_ = SQLText();
  paramsStale_ = true;
}

void SClientDataSet::AddSQL(const QString& line) {
  sql_ << line;
  commandText_ += line + QStringLiteral("\r\n");
  paramsStale_ = true;
}

db::TParams& SClientDataSet::parsedParams() const {
  if (paramsStale_) {
    params_.ParseStatement(commandText_);
    paramsStale_ = false;
  }
  return params_;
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
  return RemoteServer->GetRecords(ProviderName, commandText_, parsedParams());
}
