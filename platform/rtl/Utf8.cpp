/*
 * Scans bytes in place and allocates nothing. isUtf8 jumps over runs of ASCII with asciiPrefix and
 * has sequenceAt check each longer sequence, stopping at the first bad one. withoutTrailingBlanks
 * returns a view into the caller's bytes, so the result lives no longer than they do.
 */
#include "platform/rtl/Utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace rtl {

size_t asciiPrefix(std::string_view bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + sizeof(std::uint64_t) <= bytes.size(); i += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    // The lowest high bit set marks the first byte beyond ASCII: if that is bit 23, then 23 / 8
    // gives byte 2 of the word.
    if (word & kHighBits) // the lowest address is the lowest byte
      return i + static_cast<size_t>(std::countr_zero(word & kHighBits)) / 8;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
    ++i;
  return i;
}

std::string_view withoutTrailingBlanks(std::string_view bytes) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  size_t n = bytes.size();
  if (n == 0 || bytes.back() != ' ')
    return bytes; // a value stored without padding
  for (std::uint64_t word; n >= sizeof word; n -= sizeof word) {
    std::memcpy(&word, bytes.data() + n - sizeof word, sizeof word);
    // A mixed word ends the fast loop and the byte loop finishes it: for "ab" and 14 spaces, n
    // goes from 16 to 8 here, then to 2 below.
    if (word != kBlanks)
      break;
  }
  while (n > 0 && bytes[n - 1] == ' ')
    --n;
  return bytes.substr(0, n);
}

namespace {

bool continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the well-formed sequence at p (at most end - p bytes), or 0. The second byte's
// range rules out overlong forms, surrogates and code points beyond U+10FFFF.
size_t sequenceAt(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = *p;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 9F BF would be an overlong U+07FF, and ED A0 80 the surrogate U+D800.
    if (lead == 0xE0)
      low = 0xA0;
    else if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;
    else if (lead == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  // The length is tested first, so p[1] is not read past the end.
  if (static_cast<size_t>(end - p) < length || p[1] < low || p[1] > high)
    return 0;
  for (size_t i = 2; i < length; ++i)
    if (!continuation(p[i]))
      return 0;
  return length;
}

} // namespace

bool isUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    if (*p < 0x80) {
      const size_t ascii = asciiPrefix(
          std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)));
      // The byte at p is ASCII, so this advances by at least one.
      p += ascii;
      continue;
    }
    const size_t length = sequenceAt(p, end);
    if (length == 0)
      return false;
    p += length;
  }
  return true;
}

} // namespace rtl
