#pragma once
// The module's application server: it answers the client datasets' requests for rows of its
// named providers and offers remote methods through a late-bound dispatch interface.
#include <QHash>
#include <memory>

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

  rtl::Variant Invoke(const QString& method, const std::vector<rtl::Variant*>& args) override;

  // Requests answered per provider, so callers can check that needless ones are spared.
  int RequestCount(const QString& provider) const { return requests_.value(provider.toLower()); }
  int TotalRequests() const;
  void ResetRequestCounts() { requests_.clear(); }

  Database& database() { return *database_; }

private:
  QString statementFor(const QString& provider, const QString& commandText) const;

  std::unique_ptr<Database> database_;
  QHash<QString, QString> statements_; // lower-cased provider -> held statement (may be empty)
  QHash<QString, int> requests_;
};

} // namespace appserver
