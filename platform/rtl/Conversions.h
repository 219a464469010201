#pragma once
// The runtime's text-to-number conversion.
#include <QString>

#include "platform/rtl/RtlExport.h"

namespace rtl {

// Decimal integer text (blanks around allowed); otherwise fails with the conversion error.
RTL_EXPORT int strToInt(const QString& text);

} // namespace rtl
