/*
 * Activates the dataset without rows first, then notifies of the change.
 */
#include "platform/db/ClientDataSet.h"

namespace db {

void TClientDataSet::CreateDataSet() {
  SetActiveWithoutRows();
  NotifyChanged();
}

} // namespace db
