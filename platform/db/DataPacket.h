#pragma once
// What a provider sends back: field definitions and rows, values in field order.
#include <vector>

#include "platform/db/FieldType.h"
#include "platform/db/Row.h"

namespace db {

struct DataPacket {
  std::vector<FieldDef> fields;
  std::vector<Row> rows;
};

} // namespace db
