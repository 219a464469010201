/*
 * Fills a combo box with one entry per company row, showing code and name and keeping the code as
 * item data, which lookups by code compare against.
 */
#include "host/components/TQsCmbCodigo.h"

#include "host/appserver/AppServer.h"
#include "host/components/SDCOMConnection.h"
#include "platform/vcl/ExceptionHandler.h"

TQsCmbCodigo::TQsCmbCodigo(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::currentIndexChanged, this, [this] {
    if (OnChange)
      vcl::RunHandler([this] { OnChange(this); });
  });
}

void TQsCmbCodigo::Load(SDCOMConnection& connection) {
  // Read before the list is cleared, so a request that raises leaves the old entries in place.
  const db::DataPacket packet =
      connection.Server().GetRecords(QStringLiteral("DtsPGnEmpre"), {}, db::TParams());
  const QSignalBlocker quiet(this); // loading is no change of company
  clear();
  for (const db::Row& row : packet.rows)
    addItem(QStringLiteral("%1 - %2").arg(row.at(0).toString(), row.at(1).toString()),
            static_cast<int>(row.at(0).toInt64()));
}

int TQsCmbCodigo::Codigo() const {
  return currentIndex() < 0 ? 0 : currentData().toInt();
}

bool TQsCmbCodigo::SetCodigo(int code) {
  const int index = findData(code);
  if (index < 0)
    return false;
  // setCurrentIndex emits nothing for the index already current, so OnChange is called here; for
  // another index the constructor's connection calls it.
  if (index == currentIndex() && OnChange)
    vcl::RunHandler([this] { OnChange(this); }); // choosing the same company again still counts
  setCurrentIndex(index);
  return true;
}
