#pragma once
// The runtime's trim: spaces and every control character (code 32 or less) at both ends.
#include <QStringView>

#include "platform/rtl/RtlExport.h"

namespace rtl {

RTL_EXPORT QStringView trimBlanks(QStringView text);

} // namespace rtl
