#include "host/components/SClientDataSet.h"

#include "host/components/SDCOMConnection.h"
#include "platform/rtl/Exception.h"

namespace {

bool sameNames(const db::TParams& params, const std::vector<QString>& names) {
  if (static_cast<size_t>(params.Count()) != names.size())
    return false;
  for (int i = 0; i < params.Count(); ++i)
    if (params[i].Name() != names[static_cast<size_t>(i)])
      return false;
  return true;
}

} // namespace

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

// A statement set again as it was (a routine that rebuilds its statement on every call), with
// the parameters still those read from it, keeps them: reading them again would give the same
// list and values.
db::TParams& SClientDataSet::parsedParams() const {
  if (paramsStale_) {
    if (!parsedText_ || commandText_ != *parsedText_ || !sameNames(params_, parsedNames_)) {
      params_.ParseStatement(commandText_);
      parsedText_ = commandText_;
      parsedNames_.clear();
      for (const db::TParam& p : params_)
        parsedNames_.push_back(p.Name());
    }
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

void SClientDataSet::checkRequest() const {
  if (!RemoteServer)
    throw rtl::Exception(QStringLiteral("%1: Falta la conexión remota").arg(Name()));
  if (ProviderName.isEmpty())
    throw rtl::Exception(QStringLiteral("%1: Falta el nombre del proveedor").arg(Name()));
}

// Within a snapshot the answer may be one kept in memory, opened without a copy.
std::shared_ptr<const db::DataPacket> SClientDataSet::OpenSharedCursor() {
  checkRequest();
  return RemoteServer->SharedRecords(ProviderName, commandText_, parsedParams());
}

db::DataPacket SClientDataSet::OpenCursor() {
  checkRequest();
  return RemoteServer->GetRecords(ProviderName, commandText_, parsedParams());
}
