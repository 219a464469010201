#include "host/components/SDCOMConnection.h"

#include <cstring>
#include <string>

#include "host/appserver/AppServer.h"
#include "host/appserver/ServerRegistry.h"
#include "host/variables/HostVariables.h"

namespace {

// The key is written into a standard string, whose appends are inline copies: a run writes one
// for every lookup it opens.
template <typename T> void appendBytes(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendText(std::string& key, QStringView text) {
  appendBytes(key, text.size());
  key.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// A value as its kind and its exact bits, so that 1 and 1.0 or "1" are different requests.
void appendValue(std::string& key, const rtl::Variant& value) {
  appendBytes(key, static_cast<int>(value.kind()));
  if (value.isInteger())
    appendBytes(key, value.toInt64());
  else if (value.isFloat() || value.kind() == rtl::VarKind::Date ||
           value.kind() == rtl::VarKind::Currency)
    appendBytes(key, value.toDouble());
  else if (value.kind() == rtl::VarKind::Boolean)
    appendBytes(key, value.toBool());
  else if (value.kind() == rtl::VarKind::Array) {
    appendBytes(key, value.items().size());
    for (const rtl::Variant& item : value.items())
      appendValue(key, item);
  } else if (const QString* text = value.text())
    appendText(key, *text);
  else if (!value.isEmptyOrNull())
    appendText(key, value.toString());
}

// Everything the server's answer depends on: the provider, the statement and the parameters.
// Written over the previous request's key, so that making it allocates nothing.
void writeRequestKey(std::string& key, const QString& provider, const QString& commandText,
                     const db::TParams& params) {
  key.clear();
  appendText(key, provider);
  appendText(key, commandText);
  for (const db::TParam& p : params) {
    appendText(key, p.Name());
    appendValue(key, p.Value());
  }
}

} // namespace

SDCOMConnection::SDCOMConnection(QObject* owner) : QObject(owner) {}
SDCOMConnection::~SDCOMConnection() = default;

void SDCOMConnection::Open() {
  if (server_)
    return;
  appserver::ConnectionValues values;
  values.protocol = gStProtocolo;
  values.alias = gStAliasCnx;
  values.server = gStParSrv;
  values.user = gStParUsu;
  values.password = gStParPas;
  server_ = appserver::CreateServer(ServerGUID, ServerName, values);
}

void SDCOMConnection::Close() {
  forget();
  server_.reset();
}

appserver::AppServer& SDCOMConnection::Server() {
  Open();
  return *server_;
}

rtl::IDispatch& SDCOMConnection::AppServer() {
  return Server();
}

bool SDCOMConnection::InSnapshot() const {
  return server_ && server_->InSnapshot();
}

db::DataPacket SDCOMConnection::GetRecords(const QString& provider, const QString& commandText,
                                           const db::TParams& params) {
  appserver::AppServer& server = Server();
  if (!server.InSnapshot())
    return server.GetRecords(provider, commandText, params);
  writeRequestKey(key_, provider, commandText, params);
  // Looked up without a copy of its bytes; only a key that is kept is copied.
  const QByteArray key = QByteArray::fromRawData(key_.data(), static_cast<qsizetype>(key_.size()));
  const auto known = answers_.constFind(key);
  if (known != answers_.constEnd())
    return *known;
  db::DataPacket packet = server.GetRecords(provider, commandText, params);
  // An answer is kept once its request comes a second time: many requests come only once in a
  // run (the module keeps what it makes of them), and keeping those would cost more memory than
  // the repeated ones save.
  const size_t hash = qHash(key);
  if (askedOnce_.contains(hash))
    answers_.insert(QByteArray(key.constData(), key.size()), packet);
  else
    askedOnce_.insert(hash);
  return packet;
}

void SDCOMConnection::BeginSnapshot() {
  Server().BeginSnapshot();
  forget();
}

void SDCOMConnection::forget() {
  answers_.clear();
  askedOnce_.clear();
}

void SDCOMConnection::EndSnapshot() {
  forget();
  if (server_)
    server_->EndSnapshot();
}
