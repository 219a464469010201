#pragma once
// The runtime's text-to-number conversion.
#include <QString>

namespace rtl {

// Decimal integer text (blanks around allowed); otherwise fails with the conversion error.
__attribute__((visibility("default"))) int strToInt(const QString& text);

} // namespace rtl
