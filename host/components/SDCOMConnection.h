#pragma once
// The remote connection of a process form: finds the application server by its class or
// program identifier and connects with the host's connection values.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <memory>

#include "host/appserver/AppServer.h"
#include "host/components/ComponentsExport.h"

class COMPONENTS_API SDCOMConnection : public QObject {
  Q_OBJECT
public:
  explicit SDCOMConnection(QObject* owner = nullptr);
  ~SDCOMConnection() override;

  QString ServerGUID;
  QString ServerName;

  bool Connected() const { return server_ != nullptr; }
  // Connects with the host variables (protocol, alias, server, user, password).
  void Open();
  void Close();
  // The server object; connects first when needed.
  appserver::AppServer& Server();
  // Its late-bound automation interface, for remote methods.
  rtl::IDispatch& AppServer() { return Server(); }

  // Rows of a provider for the parameter values. Within a snapshot the data cannot change, so
  // a request already answered in it is answered again from memory, without the server.
  db::DataPacket GetRecords(const QString& provider, const QString& commandText,
                            const db::TParams& params);

  // One consistent view of the server's data for every request until it ends (see
  // ReadSnapshot). Remote methods that write fail meanwhile.
  void BeginSnapshot();
  void EndSnapshot();
  bool InSnapshot() const { return server_ && server_->InSnapshot(); }

private:
  void forget();

  std::unique_ptr<appserver::AppServer> server_;
  // Within the current snapshot: the answers by request, and the requests answered once.
  QHash<QByteArray, db::DataPacket> answers_;
  QSet<size_t> askedOnce_;
  QByteArray key_; // the current request's
};
