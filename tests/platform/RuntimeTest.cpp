// Runtime pieces: date-time scale, patterns, parsing in the user's format, variants, wide strings,
// SHA-256.
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Sha256.h"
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
  // A moment is the plain sum of its two parts: day 45356 plus 25689 / 86400 for 07:08:09.
  const TDateTime v = encodeDate(2024, 3, 5) + encodeTime(7, 8, 9, 0);
  // The slash in a pattern stands for the user's date separator, while the hyphen in the next
  // pattern is a literal. The two look alike under the default settings; the second half of this
  // test tells them apart.
  EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy"), v), QStringLiteral("05/03/2024"));
  EXPECT_EQ(formatDateTime(QStringLiteral("dd-mm-yyyy"), v), QStringLiteral("05-03-2024"));
  EXPECT_EQ(formatDateTime(QStringLiteral("yyyy-mm"), v), QStringLiteral("2024-03"));
  EXPECT_EQ(toIsoText(v), QStringLiteral("2024-03-05 07:08:09"));
  // Exact equality on purpose: the text must lead back to the very same double, not to a near one.
  EXPECT_EQ(*fromIsoText(QStringLiteral("2024-03-05 07:08:09")), v);
  EXPECT_EQ(parseDate(QStringLiteral("5/3/2024")), encodeDate(2024, 3, 5));
  EXPECT_EQ(*tryParseDateTime(QStringLiteral("05/03/2024 07:08:09")), v);
  // In order: a day the month lacks, a year-first text under day-first settings, letters, nothing
  // at all, and an hour out of range. Each must give an empty optional.
  for (const char* bad : {"31/02/2024", "2024-03-05", "ab/cd/efgh", "", "05/03/2024 25:00"})
    EXPECT_FALSE(tryParseDateTime(QString::fromUtf8(bad)).has_value()) << bad;

  // formatSettings() hands out the shared settings by reference, so a copy is kept here and put
  // back at the end; otherwise later tests in the process would run with the changed format.
  FormatSettings saved = formatSettings();
  formatSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
  formatSettings().dateSeparator = u'-';
  EXPECT_EQ(parseDate(QStringLiteral("2024-03-05")), encodeDate(2024, 3, 5));
  // With the separator now a hyphen, the same slash pattern yields hyphens.
  EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy"), v), QStringLiteral("05-03-2024"));
  formatSettings() = saved;
}

// The database's date texts read from their bytes give what the text reader gives, both for the
// forms read on the spot and for those handed over to it; the value or the refusal is exact.
TEST(DateTimeIso, TheBytesReadAsTheTextOfThem) {
  // Each row gives the bytes and the value in days, written out as day number plus seconds /
  // 86400. The row with six decimals expects 9.123 seconds, as digits past the millisecond are
  // dropped.
  const struct {
    const char* bytes;
    std::optional<double> expected; // none: refused
  } cases[] = {
      {"2024-03-05 07:08:09", 45356 + (7 * 3600 + 8 * 60 + 9) / 86400.0},
      {"2024-03-05", 45356},
      {"2024-02-29 23:59:59", 45351 + 86399 / 86400.0},
      {"1899-12-30 00:00:00", 0},
      {"0001-01-01", -693593},
      {"9999-12-31 23:59:59", 2958465 + 86399 / 86400.0},
      // Read by the text reader: a "T", fractions of a second.
      {"2024-03-05T07:08:09", 45356 + (7 * 3600 + 8 * 60 + 9) / 86400.0},
      {"2024-03-05 07:08:09.5", 45356 + (7 * 3600 + 8 * 60 + 9.5) / 86400.0},
      {"2024-03-05 07:08:09.123456", 45356 + (7 * 3600 + 8 * 60 + 9.123) / 86400.0},
      // Refused by both.
      {"2024-02-30", std::nullopt},
      {"2023-02-29 00:00:00", std::nullopt},
      {"0000-01-01", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-03-05 24:00:00", std::nullopt},
      {"2024-03-05 07:60:00", std::nullopt},
      {"2024-03-05 07:08:60", std::nullopt},
      {"2024-03-05xyz", std::nullopt},
      {"2024-03-05 07:08", std::nullopt},
      {"2024-03-05 07:08:09.", std::nullopt},
      {"2024-3-05 07:08:09", std::nullopt},
      {"2024/03/05", std::nullopt},
      {"2024-03-05 07-08-09", std::nullopt},
      {" 2024-03-05", std::nullopt},
      {"2024-03-05 ", std::nullopt},
      {"+024-03-05", std::nullopt},
      {"2024-03-0\xc3\xa9", std::nullopt},
      {"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x94-03-05", std::nullopt}, // full-width digits
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::optional<TDateTime> fromBytes = fromIsoUtf8(c.bytes);
    const std::optional<TDateTime> fromText = fromIsoText(QString::fromUtf8(c.bytes));
    // Compares the optionals whole: both empty, or both holding the identical double.
    EXPECT_EQ(fromBytes, fromText);
    // An ASSERT, not an EXPECT, because the dereference below needs a value in fromBytes whenever
    // one is expected; a mismatch ends the test here.
    ASSERT_EQ(fromBytes.has_value(), c.expected.has_value());
    if (c.expected) {
      // The tolerance of 1e-9 days is about 0.09 ms. It absorbs rounding in the expected sums yet
      // still catches undropped microseconds: 0.456 ms would be off by some 5.3e-9.
      EXPECT_NEAR(*fromBytes, *c.expected, 1e-9);
    }
  }
}

// Each value is formatted twice from the same pattern, where comma and point are only
// placeholders: the characters written come from the settings. Halves round away from zero, so
// 1234.5 under "#,##0" gives 1,235, not the even 1,234.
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
    // The previous round left the decimal comma in place, so the defaults must return before the
    // first check of each round.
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

// Numbers compare by value across their stored types, but a text never equals a number here, and
// null differs from a variant that was never assigned. Conversion is looser than comparison: " 42
// " converts despite its blanks, while "abc" throws.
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
  // The length is in UTF-16 units, five here, although the same text takes seven bytes in UTF-8.
  EXPECT_EQ(sysStringLen(s), 5u);
  EXPECT_EQ(fromBstr(s), QStringLiteral("Ñandú"));
  sysFreeString(s);
  // A null pointer reads as an empty text. QString compares null and empty as equal, so these two
  // checks do not tell one from the other.
  EXPECT_EQ(fromBstr(nullptr), QString());
  EXPECT_EQ(fromWideZ(nullptr), QString());
}

// The published vectors, a text fed in uneven pieces against Qt's own implementation, and a
// result that starts the hasher again.
TEST(Sha256Hash, GivesTheStandardDigestWhateverThePieces) {
  Sha256 hash;
  // Asking for the result before adding anything gives the digest of the empty message.
  EXPECT_EQ(Sha256::hex(hash.result()),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  hash.add("abc");
  EXPECT_EQ(Sha256::hex(hash.result()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  QByteArray text;
  // The bytes repeat every 251 positions, a prime, so the 64-byte blocks of the hash do not line
  // up with the pattern.
  for (int i = 0; i < 100000; ++i)
    text.append(static_cast<char>(i * 31 % 251));
  // Piece sizes run 1, 4, 13, 40, 121, 364, 93 and so on, falling short of, across and beyond the
  // 64-byte block. The + 1 keeps a piece from being zero, which would stall the loop, and std::min
  // trims the last one to what is left.
  for (qsizetype at = 0, piece = 1; at < text.size(); at += piece, piece = piece * 3 % 1000 + 1)
    hash.add(QByteArrayView(text).sliced(at, std::min(piece, text.size() - at)));
  EXPECT_EQ(
      Sha256::hex(hash.result()),
      QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()));
  hash.add("abc");
  EXPECT_EQ(Sha256::hex(hash.result()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
