/*
 * Makes, measures, reads and frees length-prefixed UTF-16 strings. sysAllocString returns a
 * pointer just past the count, and sysFreeString and sysStringLen step back over it, so they must
 * be given that same pointer.
 */
#include "platform/rtl/WideString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace rtl {

BSTR sysAllocString(const QString& text) {
  const std::uint32_t bytes = static_cast<std::uint32_t>(text.size()) * 2;
  // For "ab" the count is 4 and the block takes 4 + 4 + 2 = 10 bytes.
  auto* block = static_cast<char*>(std::malloc(sizeof(std::uint32_t) + bytes + 2));
  std::memcpy(block, &bytes, sizeof bytes);
  auto* chars = reinterpret_cast<char16_t*>(block + sizeof bytes);
  std::memcpy(chars, text.utf16(), bytes);
  chars[text.size()] = u'\0';
  return chars;
}

void sysFreeString(BSTR s) {
  if (s)
    std::free(reinterpret_cast<char*>(s) - sizeof(std::uint32_t));
}

unsigned sysStringLen(const char16_t* s) {
  if (!s)
    return 0;
  std::uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const char*>(s) - sizeof bytes, sizeof bytes);
  return bytes / 2;
}

// Reads by the stored count, so a NUL inside the text does not end it.
QString fromBstr(const char16_t* s) {
  return s ? QString::fromUtf16(s, sysStringLen(s)) : QString();
}

QString fromWideZ(const char16_t* s) {
  return s ? QString::fromUtf16(s) : QString();
}

} // namespace rtl
