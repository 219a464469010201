#pragma once
// The host's remote client dataset: rows of a named provider of the application server behind
// its remote connection, sent with its command text and parameter values.
#include <QObject>
#include <QStringList>
#include <optional>
#include <vector>

#include "host/components/ComponentsExport.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Param.h"

class SDCOMConnection;

class COMPONENTS_EXPORT SClientDataSet : public QObject, public db::TClientDataSet {
  Q_OBJECT
public:
  explicit SClientDataSet(const QString& name, QObject* owner = nullptr);

  QString ProviderName;
  SDCOMConnection* RemoteServer = nullptr;
  int Company = 0;           // 0: no narrowing to the current company
  bool SAuditFields = false; // no audit columns added

  db::TParams& Params() { return parsedParams(); }
  const db::TParams& Params() const { return parsedParams(); }

  // The statement: the command text and the same text as a list of lines.
  const QString& CommandText() const { return commandText_; }
  const QStringList& SQL() const { return sql_; }
  void SetSQL(const QStringList& lines);
  void ClearSQL() { SetSQL({}); }
  void AddSQL(const QString& line);
  // The statement list joined, every line followed by CR LF.
  QString SQLText() const;

protected:
  db::DataPacket OpenCursor() override;
  std::shared_ptr<const db::DataPacket> OpenSharedCursor() override;

private:
  void checkRequest() const;
  // The parameters of the statement as it stands, read from it when first asked for.
  db::TParams& parsedParams() const;

  mutable db::TParams params_;
  mutable bool paramsStale_ = false; // the statement changed since the parameters were read
  mutable std::optional<QString> parsedText_; // the statement they were last read from
  mutable std::vector<QString> parsedNames_;  // and the names read
  QString commandText_;
  QStringList sql_;
};
