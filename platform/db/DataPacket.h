#pragma once
// What a provider sends back: field definitions and rows, values in field order.
#include <vector>

#include "platform/db/FieldType.h"
#include "platform/rtl/Variant.h"

namespace db {

using Row = std::vector<rtl::Variant>;

struct DataPacket {
  std::vector<FieldDef> fields;
  std::vector<Row> rows;
};

} // namespace db
