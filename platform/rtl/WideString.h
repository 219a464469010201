#pragma once
// COM wide strings: NUL-terminated UTF-16 whose 32-bit byte count stands just before the first
// character. A null pointer is the empty string.
#include <QString>

namespace rtl {

using BSTR = char16_t*;

__attribute__((visibility("default"))) BSTR sysAllocString(const QString& text);
__attribute__((visibility("default"))) void sysFreeString(BSTR s);
__attribute__((visibility("default"))) unsigned sysStringLen(const char16_t* s); // characters
__attribute__((visibility("default"))) QString fromBstr(const char16_t* s);
// A NUL-terminated UTF-16 pointer; null reads as empty.
__attribute__((visibility("default"))) QString fromWideZ(const char16_t* s);

} // namespace rtl
