// The filter text parser ends on every text and either gives an expression or fails with an
// exception carrying a message; an expression names a field.
#include "fuzz/FuzzText.h"
#include "platform/db/Filter.h"
#include "platform/rtl/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QString text = fuzzText(data, size);
  try {
    const auto expression = db::parseFilter(text);
    FUZZ_REQUIRE(expression.has_value() || text.trimmed().isEmpty());
    if (expression)
      FUZZ_REQUIRE(!expression->field.isEmpty());
  } catch (const rtl::Exception& e) {
    FUZZ_REQUIRE(!rtl::messageOf(e).isEmpty());
  }
  return 0;
}
