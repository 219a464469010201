// Bringing one value to its width: cut, or filled on the side the alignment code selects.
#include <cctype>
#include <gtest/gtest.h>
#include <ostream>

#include "generation/DNmDalvo.h"

namespace {

// One row of the table: the three texts and the width handed to the call, and the exact text it
// must return. The name doubles as the test's name, so it must stay distinct from the others even
// after punctuation is dropped.
struct Case {
  const char* name;
  const char* valor;
  const char* aling;
  // Added in whole copies until the width is reached, so a longer fill can overshoot: "A" with
  // "xy" at width 4 grows to 3, then 5 characters.
  const char* relleno;
  int width;
  const char* expected;
};

const Case kCases[] = {
    {"longer value is cut to its first characters", "ABCDEFG", "I", " ", 4, "ABCD"},
    {"cut ignores the alignment", "ABCDEFG", "D", "0", 4, "ABCD"},
    {"exact width passes unchanged", "ABCD", "D", "0", 4, "ABCD"},
    {"I keeps the value left, fill on the right", "1", "I", " ", 4, "1   "},
    {"D puts zeros in front", "123", "D", "0", 6, "000123"},
    {"D puts blanks in front", "AB", "D", " ", 5, "   AB"},
    {"lower-case i right-aligns", "AB", "i", " ", 5, "   AB"},
    {"any other code right-aligns", "AB", "", "0", 4, "00AB"},
    {"empty value becomes all fill", "", "I", " ", 3, "   "},
    {"widths count characters, not bytes", "Ñá", "I", " ", 4, "Ñá  "},
    {"a longer fill is added whole, never cut", "A", "I", "xy", 4, "Axyxy"},
    {"an empty fill leaves a short value unfilled", "AB", "I", "", 5, "AB"},
    {"zero width gives empty text", "AB", "I", " ", 0, ""},
    {"negative width gives empty text", "AB", "D", " ", -3, ""},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// otherwise a failure prints the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class FormatoCampo : public ::testing::TestWithParam<Case> {
protected:
  TDtmNmDalvo dtm;
};

TEST_P(FormatoCampo, BringsValueToWidth) {
  const Case& c = GetParam();
  // Both conversions are UTF-8, so accented literals compare by content.
  EXPECT_EQ(dtm.FormatoCampo(QString::fromUtf8(c.valor), QString::fromUtf8(c.aling),
                             QString::fromUtf8(c.relleno), c.width)
                .toStdString(),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatoCampo, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           // Test names allow only letters, digits and underscores. Each run of
                           // other characters becomes one underscore: "left, fill" gives
                           // "left_fill".
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p)))
                               name += *p;
                             else if (!name.empty() && name.back() != '_')
                               name += '_';
                           return name;
                         });

} // namespace
