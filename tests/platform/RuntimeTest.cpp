// Runtime pieces: date-time scale, patterns, parsing in the user's format, variants, wide strings.
#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/WideString.h"

using namespace rtl;

TEST(DateTimeScale, CountsDaysFromTheOrigin) {
  EXPECT_EQ(encodeDate(1899, 12, 30), 0);
  EXPECT_EQ(encodeDate(2024, 3, 15), 45366);
  const DateParts d = decodeDate(45366.75);
  EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, 20240315);
  EXPECT_EQ(decodeTime(45366.75).hour, 18);
  EXPECT_THROW(encodeDate(2100, 2, 29), Exception);
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_FALSE(isLeapYear(1900));
}

TEST(DateTimePatterns, FormatAndParseInTheUserFormat) {
  const TDateTime v = encodeDate(2024, 3, 5) + encodeTime(7, 8, 9, 0);
  EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy"), v), QStringLiteral("05/03/2024"));
  EXPECT_EQ(formatDateTime(QStringLiteral("dd-mm-yyyy"), v), QStringLiteral("05-03-2024"));
  EXPECT_EQ(formatDateTime(QStringLiteral("yyyy-mm"), v), QStringLiteral("2024-03"));
  EXPECT_EQ(toIsoText(v), QStringLiteral("2024-03-05 07:08:09"));
  EXPECT_EQ(*fromIsoText(QStringLiteral("2024-03-05 07:08:09")), v);
  EXPECT_EQ(parseDate(QStringLiteral("5/3/2024")), encodeDate(2024, 3, 5));
  EXPECT_EQ(*tryParseDateTime(QStringLiteral("05/03/2024 07:08:09")), v);
  for (const char* bad : {"31/02/2024", "2024-03-05", "ab/cd/efgh", "", "05/03/2024 25:00"})
    EXPECT_FALSE(tryParseDateTime(QString::fromUtf8(bad)).has_value()) << bad;

  FormatSettings saved = formatSettings();
  formatSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
  formatSettings().dateSeparator = u'-';
  EXPECT_EQ(parseDate(QStringLiteral("2024-03-05")), encodeDate(2024, 3, 5));
  EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy"), v), QStringLiteral("05-03-2024"));
  formatSettings() = saved;
}

TEST(FormatFloat, GroupsAndRoundsWithTheUserSeparators) {
  struct Case {
    const char* format;
    double value;
    const char* dotAndComma; // the default separators
    const char* commaAndDot; // decimal comma, thousands point
  } cases[] = {
      {"#,##0.00", 1234567.891, "1,234,567.89", "1.234.567,89"},
      {"#,##0.00", 999.995, "1,000.00", "1.000,00"}, // 999.995 is stored just above
      {"#,##0.00", -1250000, "-1,250,000.00", "-1.250.000,00"},
      {"#,##0.00", -0.004, "0.00", "0,00"}, // no sign on a zero
      {"#,##0.00", 0.05, "0.05", "0,05"},
      {"#,##0.00", 100, "100.00", "100,00"},
      {"#,##0", 1234.5, "1,235", "1.235"},
      {"0.0", 1234.56, "1234.6", "1234,6"},
  };
  const FormatSettings saved = formatSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + std::string(" ") + std::to_string(c.value));
    formatSettings() = saved;
    EXPECT_EQ(formatFloat(QString::fromLatin1(c.format), c.value),
              QString::fromLatin1(c.dotAndComma));
    formatSettings().decimalSeparator = u',';
    formatSettings().thousandSeparator = u'.';
    EXPECT_EQ(formatFloat(QString::fromLatin1(c.format), c.value),
              QString::fromLatin1(c.commaAndDot));
  }
  formatSettings() = saved;
}

TEST(Variants, CompareAsValuesAndConvertWithMessages) {
  EXPECT_EQ(Variant::int16(7), Variant::int32(7));
  EXPECT_EQ(Variant::int16(7), Variant::real(7.0));
  EXPECT_FALSE(Variant("7") == Variant::int32(7));
  EXPECT_FALSE(Variant::null() == Variant());
  EXPECT_EQ(Variant(" 42 ").toInt64(), 42);
  EXPECT_THROW(Variant("abc").toInt64(), Exception);
  EXPECT_EQ(floatToText(12345678), QStringLiteral("12345678"));
  EXPECT_EQ(floatToText(2.5), QStringLiteral("2.5"));
}

TEST(WideStrings, CarryTheirByteCountBeforeTheText) {
  BSTR s = sysAllocString(QStringLiteral("Ñandú"));
  EXPECT_EQ(sysStringLen(s), 5u);
  EXPECT_EQ(fromBstr(s), QStringLiteral("Ñandú"));
  sysFreeString(s);
  EXPECT_EQ(fromBstr(nullptr), QString());
  EXPECT_EQ(fromWideZ(nullptr), QString());
}
