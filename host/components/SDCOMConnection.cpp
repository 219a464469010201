#include "host/components/SDCOMConnection.h"

#include "host/appserver/ServerRegistry.h"
#include "host/forms/HostVariables.h"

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

appserver::AppServer& SDCOMConnection::Server() {
  Open();
  return *server_;
}
