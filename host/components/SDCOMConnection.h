#pragma once
// The remote connection of a process form: finds the application server by its class or
// program identifier and connects with the host's connection values.
#include <QObject>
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
  void Close() { server_.reset(); }
  // The server object; connects first when needed.
  appserver::AppServer& Server();
  // Its late-bound automation interface, for remote methods.
  rtl::IDispatch& AppServer() { return Server(); }

private:
  std::unique_ptr<appserver::AppServer> server_;
};
