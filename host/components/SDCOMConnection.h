#pragma once
// The remote connection of a process form: finds the application server by its class or
// program identifier and connects with the host's connection values.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/components/ComponentsExport.h"
#include "platform/db/DataPacket.h"
#include "platform/db/Param.h"
#include "platform/rtl/Dispatch.h"

// The server stays behind the connection: its clients see the dispatch interface and the rows
// of a provider; the server's own headers are for the host and the tests.
namespace appserver {
class AppServer;
}

class COMPONENTS_EXPORT SDCOMConnection : public QObject {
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
  rtl::IDispatch& AppServer();

  // Rows of a provider for the parameter values. Within a snapshot the data cannot change, so
  // a request already answered in it is answered again from memory, without the server.
  db::DataPacket GetRecords(const QString& provider, const QString& commandText,
                            const db::TParams& params);
  // The same within a snapshot, as a packet a kept answer shares with every request for it;
  // null outside one.
  std::shared_ptr<const db::DataPacket>
  SharedRecords(const QString& provider, const QString& commandText, const db::TParams& params);

  // One consistent view of the server's data for every request until it ends (see
  // ReadSnapshot). Remote methods that write fail meanwhile.
  void BeginSnapshot();
  void EndSnapshot();
  bool InSnapshot() const;

private:
  // Within the current snapshot, for one statement of one provider: the answers by parameters,
  // and the parameters answered once.
  struct Statement {
    QString provider, commandText;
    std::vector<QString> names; // of the parameters of its first request
    QHash<QByteArray, std::shared_ptr<const db::DataPacket>> answers;
    QSet<size_t> askedOnce;
  };
  Statement& statementOf(const QString& provider, const QString& commandText,
                         const db::TParams& params);
  void forget();

  std::unique_ptr<appserver::AppServer> server_;
  std::deque<Statement> statements_; // a deque: a statement found stays where it is
  std::string key_;                  // the current request's parameters
};
