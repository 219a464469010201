#pragma once
// A number as a display format shows it, with the user's decimal and thousand separators.
#include <QString>

#include "platform/rtl/RtlExport.h"

namespace rtl {

// The format is a picture such as "#,##0.00": a "," in the whole part groups the thousands,
// the digit places after the "." give the decimals, rounded.
RTL_EXPORT QString formatFloat(const QString& format, double value);

} // namespace rtl
