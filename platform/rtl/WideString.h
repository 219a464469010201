#pragma once
// COM wide strings: NUL-terminated UTF-16 whose 32-bit byte count stands just before the first
// character. A null pointer is the empty string.
#include <QString>

#include "platform/rtl/RtlExport.h"

namespace rtl {

using BSTR = char16_t*;

RTL_EXPORT BSTR sysAllocString(const QString& text);
RTL_EXPORT void sysFreeString(BSTR s);
RTL_EXPORT unsigned sysStringLen(const char16_t* s); // characters
RTL_EXPORT QString fromBstr(const char16_t* s);
// A NUL-terminated UTF-16 pointer; null reads as empty.
RTL_EXPORT QString fromWideZ(const char16_t* s);

} // namespace rtl
