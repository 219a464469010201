// The date texts (the user's short date format and the database's ISO form) end on every text;
// what one of them reads, written back in its own form, reads as the same value, and the ISO form
// read from its bytes reads as from its text.
#include <cmath>

#include "fuzz/FuzzText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

namespace {

bool sameInstant(rtl::TDateTime a, rtl::TDateTime b) {
  return std::abs(a - b) < 1.0 / 86400000.0; // within a millisecond
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QString text = fuzzText(data, size);
  // The bytes as they lie read as the text made of them.
  FUZZ_REQUIRE(rtl::fromIsoUtf8({reinterpret_cast<const char*>(data), size}) ==
               rtl::fromIsoText(text));
  if (const auto v = rtl::fromIsoText(text)) {
    const auto again = rtl::fromIsoText(rtl::toIsoText(*v));
    FUZZ_REQUIRE(again && sameInstant(*again, *v));
  }
  if (const auto v = rtl::tryParseDate(text)) {
    const auto again = rtl::tryParseDate(rtl::formatShortDate(*v));
    FUZZ_REQUIRE(again && sameInstant(*again, rtl::dateOf(*v)));
  }
  if (const auto v = rtl::tryParseDateTime(text)) {
    const auto again = rtl::tryParseDateTime(rtl::formatDateTime(*v));
    FUZZ_REQUIRE(again && sameInstant(*again, *v));
  }
  try {
    rtl::parseDate(text);
  } catch (const rtl::Exception& e) {
    FUZZ_REQUIRE(!rtl::messageOf(e).isEmpty());
  }
  return 0;
}
