#pragma once
// The module's application server: it answers the client datasets' requests for rows of its
// named providers and offers remote methods through a late-bound dispatch interface.
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

#include "host/appserver/AppServerExport.h"
#include "host/appserver/Database.h"
#include "platform/db/DataPacket.h"
#include "platform/db/Param.h"
#include "platform/rtl/Dispatch.h"

namespace appserver {

class APPSERVER_EXPORT AppServer : public rtl::IDispatch {
public:
  explicit AppServer(std::unique_ptr<Database> database);
  ~AppServer() override;

  // Rows of a provider for the parameter values; the command text is run only by providers
  // that take the client's statement, and only when it reads.
  db::DataPacket GetRecords(const QString& provider, const QString& commandText,
                            const db::TParams& params);

  // One read-only view of the data for the requests until it ends; a remote method that writes
  // fails meanwhile. A second one while the first is open is refused.
  void BeginSnapshot();
  void EndSnapshot();
  bool InSnapshot() const { return snapshot_; }

  rtl::Variant Invoke(const QString& method, const std::vector<rtl::Variant*>& args) override;

  // The remote method: runs one statement (element 0 of the first argument) with elements 1..n
  // bound to its parameters in order of appearance, in a transaction. The second argument,
  // when not empty, is a check (UpdateCheck.h): the rows the update would change must be
  // exactly the client's, or nothing changes. Returns kDone on success; kUndone when nothing
  // changed (refused, or rolled back before the commit); kOutcomeUnknown when the commit was
  // sent and failed without telling whether it took effect. The reason goes into the third.
  static constexpr int kDone = 0, kUndone = 1, kOutcomeUnknown = 2;
  int EjecutarSQL(const rtl::Variant& statementAndValues, const rtl::Variant& expected,
                  QString& error);

  // Told of every request answered: the provider's name in lower case, or "ejecutarsql" for
  // the remote method. Empty unless something watches the server.
  std::function<void(const QString& request)> OnRequest;
  // Told of every statement the remote method committed: its parameters' names and the values
  // bound to them, in the same order, and the rows it changed when nothing else could change
  // rows in its transaction (UpdateCheck::run). Empty unless something watches the server.
  std::function<void(const QStringList& parameters, const rtl::VariantArray& values,
                     std::optional<long long> changed)>
      OnCommitted;

  Database& database() { return *database_; }

private:
  void runStatement(const rtl::VariantArray& items, const rtl::Variant& expected);
  // The statement a provider runs; key is the provider's name in lower case.
  QString statementFor(const QString& provider, const QString& key,
                       const QString& commandText) const;

  std::unique_ptr<Database> database_;
  QHash<QString, QString> statements_; // lower-cased provider -> held statement (may be empty)
  bool snapshot_ = false;
};

} // namespace appserver
