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

// A value as its kind and its exact bits, so that 1 and 1.0 or "1" are different requests. Texts
// come first: most parameters are texts.
void appendValue(std::string& key, const rtl::Variant& value) {
  appendBytes(key, static_cast<int>(value.kind()));
  if (const QString* text = value.text())
    appendText(key, *text);
  else if (value.isInteger())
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
  } else if (!value.isEmptyOrNull())
    appendText(key, value.toString());
}

// Whether the parameters are named as the statement's were when it was first sent.
bool namedAs(const db::TParams& params, const std::vector<QString>& names) {
  if (static_cast<size_t>(params.Count()) != names.size())
    return false;
  size_t i = 0;
  for (const db::TParam& p : params)
    if (p.Name() != names[i++])
      return false;
  return true;
}

// The parameters of a request to a statement: their values, and their names too when they are
// not the statement's usual ones (the first byte tells which). Written over the previous
// request's key, so that making it allocates nothing.
void writeParamsKey(std::string& key, const db::TParams& params, bool usualNames) {
  key.assign(1, usualNames ? '\0' : '\1');
  for (const db::TParam& p : params) {
    if (!usualNames)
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
  if (const auto shared = SharedRecords(provider, commandText, params))
    return *shared;
  return Server().GetRecords(provider, commandText, params);
}

std::shared_ptr<const db::DataPacket> SDCOMConnection::SharedRecords(const QString& provider,
                                                                     const QString& commandText,
                                                                     const db::TParams& params) {
  appserver::AppServer& server = Server();
  if (!server.InSnapshot())
    return nullptr;
  Statement& statement = statementOf(provider, commandText, params);
  writeParamsKey(key_, params, namedAs(params, statement.names));
  // Looked up without a copy of its bytes; only a key that is kept is copied.
  const QByteArray key = QByteArray::fromRawData(key_.data(), static_cast<qsizetype>(key_.size()));
  const auto known = statement.answers.constFind(key);
  if (known != statement.answers.constEnd())
    return *known;
  auto packet =
      std::make_shared<const db::DataPacket>(server.GetRecords(provider, commandText, params));
  // An answer is kept once its request comes a second time: many requests come only once in a
  // run (the module keeps what it makes of them), and keeping those would cost more memory than
  // the repeated ones save.
  const size_t hash = qHash(key);
  if (statement.askedOnce.contains(hash))
    statement.answers.insert(QByteArray(key.constData(), key.size()), packet);
  else
    statement.askedOnce.insert(hash);
  return packet;
}

// A run sends few statements, the same ones again and again: they are told apart by comparing
// their texts, and only the parameters make a request's key. The names the first request gave
// are kept, so that later keys need only the values.
SDCOMConnection::Statement& SDCOMConnection::statementOf(const QString& provider,
                                                         const QString& commandText,
                                                         const db::TParams& params) {
  for (Statement& s : statements_)
    if (s.commandText == commandText && s.provider == provider)
      return s;
  std::vector<QString> names;
  for (const db::TParam& p : params)
    names.push_back(p.Name());
  statements_.push_back({provider, commandText, std::move(names), {}, {}});
  return statements_.back();
}

void SDCOMConnection::BeginSnapshot() {
  Server().BeginSnapshot();
  forget();
}

void SDCOMConnection::forget() {
  statements_.clear();
}

void SDCOMConnection::EndSnapshot() {
  forget();
  if (server_)
    server_->EndSnapshot();
}
