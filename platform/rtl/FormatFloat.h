#pragma once
// A number as a display format shows it, with the user's decimal and thousand separators.
#include <QString>

namespace rtl {

// The format is a picture such as "#,##0.00": a "," in the whole part groups the thousands,
// the digit places after the "." give the decimals, rounded.
__attribute__((visibility("default"))) QString formatFloat(const QString& format, double value);

} // namespace rtl
