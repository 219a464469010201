#pragma once
// Looking at UTF-8 bytes as they come from an engine, without decoding them into a text object.
#include <cstddef>
#include <string_view>

#include "platform/rtl/RtlExport.h"

namespace rtl {

// Where the first byte beyond ASCII is (the size when there is none), read a word at a time.
RTL_EXPORT size_t asciiPrefix(std::string_view bytes);

// The bytes without their trailing blanks, looked at eight bytes at a time: an engine may give a
// fixed text padded to its column's width, and most of such a value is blanks. A blank is never
// part of a longer character, so the bytes stay UTF-8.
RTL_EXPORT std::string_view withoutTrailingBlanks(std::string_view bytes);

// Whether the bytes are well-formed UTF-8: no overlong form, no surrogate, nothing beyond
// U+10FFFF, no sequence cut short. QString::fromUtf8 reads such bytes as exactly their
// characters; any other bytes it reads with replacement characters.
RTL_EXPORT bool isUtf8(std::string_view bytes);

} // namespace rtl
