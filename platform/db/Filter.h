#pragma once
// The filter expressions the datasets understand: FIELD = value, with a number or quoted text.
#include <QString>
#include <optional>

#include "platform/db/DbExport.h"
#include "platform/rtl/Variant.h"

namespace db {

struct FilterExpression {
  QString field;
  rtl::Variant value;
};

// Empty text gives no expression; anything else not of that shape fails with a message.
DB_EXPORT std::optional<FilterExpression> parseFilter(const QString& text);

} // namespace db
