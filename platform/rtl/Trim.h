#pragma once
// The runtime's trim: spaces and every control character (code 32 or less) at both ends.
#include <QStringView>

namespace rtl {

__attribute__((visibility("default"))) QStringView trimBlanks(QStringView text);

} // namespace rtl
