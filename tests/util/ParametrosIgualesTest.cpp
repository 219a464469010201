// The comparison that lets an open dataset be reused: position by position, as values.
#include <gtest/gtest.h>

#include "util/ParametrosIguales.h"

using rtl::Variant;

// The list is matched from the first parameter and may be shorter than the query's: a lone 1
// equals P1 although P2 and P3 follow. Numbers match across kinds, so 1.0 equals the 16-bit 1, but
// the text "1" does not. Text must match exactly, including case and trailing blanks.
TEST(ParametrosIguales, ComparesTheListedPositionsAsValues) {
  SClientDataSet q(QStringLiteral("QryPrueba"));
  q.Params().Add(db::TParam(QStringLiteral("P1"))).SetAsSmallInt(1);
  q.Params().Add(db::TParam(QStringLiteral("P2"))).SetAsString(QStringLiteral("A"));
  // Stays null so that the last case can show that a zero does not count as equal to an unassigned
  // parameter.
  q.Params().Add(db::TParam(QStringLiteral("P3"))); // never assigned

  struct Case {
    const char* name;
    std::vector<Variant> values;
    bool equal;
  } cases[] = {
      {"an empty list", {}, false},
      {"a 32-bit value against the 16-bit parameter", {Variant::int32(1)}, true},
      {"the same kinds", {Variant::int16(1), Variant("A")}, true},
      {"a float of the same number", {Variant::real(1.0)}, true},
      {"another number", {Variant::int32(2)}, false},
      {"a text against the number", {Variant("1")}, false},
      {"text in another case", {Variant::int32(1), Variant("a")}, false},
      {"text with a trailing blank", {Variant::int32(1), Variant("A ")}, false},
      {"a null value", {Variant::null()}, false},
      {"an empty value", {Variant()}, false},
      {"a null after equal values", {Variant::int32(1), Variant::null()}, false},
      {"a value against a null parameter",
       {Variant::int32(1), Variant("A"), Variant::int32(0)},
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParametrosIguales(q, c.values), c.equal) << c.name;
}
