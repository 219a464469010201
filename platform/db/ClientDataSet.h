#pragma once
// The in-memory client dataset: declared fields, rows appended and posted by the program.
#include "platform/db/DataSet.h"

namespace db {

class DB_EXPORT TClientDataSet : public TDataSet {
public:
  using TDataSet::TDataSet;

  // Makes the dataset active and empty with its declared fields.
  void CreateDataSet();
  void EmptyDataSet() {
    ClearRows();
    NotifyChanged();
  }
  void Append() { AppendRow(); }
  void Post() { PostRow(); }

protected:
  DataPacket OpenCursor() override { return {}; }
};

} // namespace db
