// The order-independent digest of a set of rows: one canonical form per kind of value, framing
// that keeps values apart, and a comparison that counts the rows each side lacks.
#include <gtest/gtest.h>

#include <QSet>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Row.h"
#include "platform/db/RowDigest.h"
#include "platform/rtl/Exception.h"

using rtl::Variant;

namespace {

using Rows = std::vector<std::vector<Variant>>;

// Digests rows one value at a time; endRow closes each row, and without it neighbouring rows would
// run together. The other ways of building a digest are compared with this one.
db::RowDigest digestOf(const Rows& rows) {
  db::RowDigest d;
  for (const auto& row : rows) {
    for (const Variant& v : row)
      d.addValue(v);
    d.endRow();
  }
  return d;
}

TEST(RowDigest, TheOrderOfTheRowsDoesNotMatter) {
  const Rows rows = {{Variant::int16(1), Variant("uno")},
                     {Variant::int16(2), Variant("dos")},
                     {Variant::int16(3), Variant::null()}};
  const Rows reversed(rows.rbegin(), rows.rend());
  EXPECT_EQ(digestOf(rows).text(), digestOf(reversed).text());
  EXPECT_TRUE(digestOf(rows).compare(digestOf(reversed)).none());
  EXPECT_EQ(digestOf(rows).rows(), 3);
}

TEST(RowDigest, ValuesAreTakenByWhatTheyAreNotByTheirWidth) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each case digests two values as rows of their own and says whether the results must agree.
  // Amounts are compared exactly: 0.1 + 0.2 gives 0.30000000000000004, which is not 0.3. A
  // millisecond is 1/86400000 of a day.
  const struct {
    const char* name;
    Variant a, b;
    bool same;
  } cases[] = {
      {"whole numbers of any width", Variant::int16(-5), Variant::int64(-5), true},
      {"empty and null are both nothing", Variant(), Variant::null(), true},
      {"minus zero is zero", Variant::real(-0.0), Variant::real(0.0), true},
      {"every NaN is the same", Variant::real(nan), Variant::real(-nan), true},
      {"a whole number is not a floating one", Variant::int32(5), Variant::real(5.0), false},
      {"a date is not its number", Variant::date(45000.5), Variant::real(45000.5), false},
      {"the last bit of an amount", Variant::real(0.1 + 0.2), Variant::real(0.3), false},
      {"a millisecond", Variant::date(45000.0), Variant::date(45000.0 + 1.0 / 86400000), false},
      {"an empty text is not nothing", Variant(QString()), Variant::null(), false},
      {"letter case", Variant("ñandú"), Variant("Ñandú"), false},
      {"a text of digits is not the number", Variant("5"), Variant::int32(5), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(digestOf({{c.a}}).text() == digestOf({{c.b}}).text(), c.same);
  }
}

TEST(RowDigest, ValuesAndRowsKeepTheirBoundaries) {
  // Both sides join to "abc", so only the marking of where a value ends tells them apart.
  EXPECT_NE(digestOf({{Variant("ab"), Variant("c")}}).text(),
            digestOf({{Variant("a"), Variant("bc")}}).text());
  EXPECT_NE(digestOf({{Variant("a"), Variant("b")}}).text(),
            digestOf({{Variant("a")}, {Variant("b")}}).text());
  // A row twice is two rows: they do not cancel out.
  const Rows once = {{Variant("a")}};
  const Rows twice = {{Variant("a")}, {Variant("a")}};
  EXPECT_NE(digestOf(once).text(), digestOf(twice).text());
  // If equal rows cancelled out in pairs, two of them would digest like no rows at all.
  EXPECT_NE(digestOf({}).text(), digestOf(twice).text());
}

TEST(RowDigest, TheComparisonCountsTheRowsEachSideLacks) {
  Rows file;
  // The first column makes all 1000 rows distinct, so each change below alters a known number of
  // them.
  for (int i = 0; i < 1000; ++i)
    file.push_back({Variant::int32(i), Variant::real(i * 1.25)});
  const struct {
    const char* name;
    std::function<void(Rows&)> change;
    // onlyHere counts rows found only in the digest compare is called on, the changed copy;
    // onlyThere counts those only in its argument. A row altered in place counts once on each
    // side: the old form is missing here and the new one there.
    long long onlyHere, onlyThere;
  } cases[] = {
      {"one more",
       [](Rows& r) {
         r.push_back({Variant::int32(5000), Variant::real(1)});
       },
       1, 0},
      {"two fewer", [](Rows& r) { r.resize(r.size() - 2); }, 0, 2},
      {"one swapped for another",
       [](Rows& r) {
         r[10] = {Variant::int32(5000), Variant::real(1)};
       },
       1, 1},
      {"three amounts changed",
       [](Rows& r) {
         // Row 0 is avoided because its amount is 0 and minus zero digests as zero, so that row
         // would not change.
         for (int i : {1, 500, 999})
           r[static_cast<size_t>(i)][1] = Variant::real(-1.0 * i);
       },
       3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rows database = file;
    c.change(database);
    const db::RowDigest::Difference d = digestOf(database).compare(digestOf(file));
    EXPECT_EQ(d.onlyHere, c.onlyHere);
    EXPECT_EQ(d.onlyThere, c.onlyThere);
  }
}

// The client digests the rows it holds packed; the server digests the engine's UTF-8 bytes, or
// variants. Every value must come out the same from each.
db::RowDigest packed(const std::vector<Variant>& row) {
  db::RowDigest d;
  // The row adds its values but does not close itself, so endRow must follow. The second argument
  // is how many columns to digest, which may be more than the row has.
  db::Row(row).addToDigest(d, static_cast<int>(row.size()));
  d.endRow();
  return d;
}

TEST(RowDigest, ATextIsTheSameFromAVariantARowAndTheEnginesBytes) {
  // Malformed bytes must digest as the text QString::fromUtf8 makes of them, or the two ends would
  // disagree over the same value. Some literals are split after a hex escape because a following
  // letter such as a or b would be read as part of the escape.
  const struct {
    const char* name;
    std::string bytes; // as the engine holds them; the client reads them with QString::fromUtf8
  } cases[] = {
      {"empty", ""},
      {"ASCII", "CUENTA 5105 neto"},
      {"Latin-1", "\xC3\xB1"
                  "and\xC3\xBA \xC3\x91"},
      {"blanks around, packed as counts", "     centro de costo      "},
      {"beyond Latin-1", "\xE2\x82\xAC neto"},
      {"beyond the basic plane", "a\xF0\x9F\x98\x80"
                                 "b"},
      {"a byte-order mark", "\xEF\xBB\xBF"
                            "abc"},
      {"a noncharacter", "\xEF\xBF\xBE"
                         "x\xEF\xB7\x90"},
      {"a zero inside", std::string("a\0b", 3)},
      {"a Latin-1 byte written raw", "caf\xE9"},
      {"a sequence cut short", "\xC3("
                               "fin\xE2\x82"},
      {"a lone continuation byte", "\x80"
                                   "abc"},
      {"an overlong form", "\xC0\xAF\xE0\x80\xAF"},
      {"a surrogate", "\xED\xA0\x80z"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80\xFF"},
  };
  // Some malformed sequences may decode to equal texts, so distinct digests are counted against
  // distinct texts and not against the number of cases.
  QSet<QString> texts, digests;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The length is passed explicitly so that the zero byte in one case does not end the text
    // early.
    const Variant text(QString::fromUtf8(c.bytes.data(), static_cast<qsizetype>(c.bytes.size())));
    db::RowDigest fromBytes;
    fromBytes.addUtf8(c.bytes);
    fromBytes.endRow();
    EXPECT_TRUE(fromBytes.text() == digestOf({{text}}).text());
    EXPECT_TRUE(fromBytes.text() == packed({text}).text());
    texts.insert(text.toString());
    digests.insert(fromBytes.text());
  }
  EXPECT_EQ(digests.size(), texts.size()); // texts that differ digest apart
}

TEST(RowDigest, ANumberOrNothingIsTheSameFromAVariantAndARow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Variant> values = {
      Variant::null(),
      Variant(),
      Variant::int16(INT16_MIN),
      Variant::int32(INT32_MAX),
      Variant::int64(INT64_MIN),
      Variant(rtl::VarKind::UInt8, std::int64_t{200}),
      Variant(true),
      Variant(false),
      Variant::real(-0.0),
      Variant::real(-nan),
      Variant::real(0.1 + 0.2),
      Variant(rtl::VarKind::Currency, 12.5),
      Variant::date(45000.0 + 1.0 / 86400000),
  };
  // Each value is digested alone first, so a failure names the value at fault before the whole row
  // is tried.
  for (const Variant& v : values) {
    SCOPED_TRACE(v.toString().toStdString());
    EXPECT_TRUE(packed({v}).text() == digestOf({{v}}).text());
  }
  // A whole row, and the columns past a row's end as nothing.
  EXPECT_TRUE(packed(values).text() == digestOf({values}).text());
  // The row holds one value but two columns are asked for; the second must digest as a null.
  db::RowDigest pastTheEnd;
  db::Row({Variant("a")}).addToDigest(pastTheEnd, 2);
  pastTheEnd.endRow();
  EXPECT_TRUE(pastTheEnd.text() == digestOf({{Variant("a"), Variant::null()}}).text());
}

TEST(RowDigest, TheTextTravelsAndNothingElsePassesForIt) {
  const db::RowDigest d = digestOf({{Variant("a"), Variant::int16(1)}, {Variant::null()}});
  // The text carries the row count along with the digest, so both come back from it.
  const std::optional<db::RowDigest> back = db::RowDigest::fromText(d.text());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text(), d.text());
  EXPECT_EQ(back->rows(), 2);
  // The last two are a valid text made four characters shorter and four longer; neither may be
  // read as a digest.
  for (const QString& text : {QString(), QStringLiteral("no es un resumen"), d.text().chopped(4),
                              d.text() + QStringLiteral("AAAA")})
    EXPECT_FALSE(db::RowDigest::fromText(text)) << text.left(40).toStdString();
}

// A large set is digested by several threads at once: the sum must be the one reading's, rows
// at the shares' edges neither lost nor counted twice, and a row that cannot be digested must
// fail the whole digest, whichever thread meets it.
TEST(RowDigest, ManyRowsDigestedInSharesGiveTheOneReadingsDigest) {
  // Adds the values of row i without closing the row: ofRows closes its rows itself, while the
  // plain loop below calls endRow. The values depend on i alone, so the rows can be digested in
  // any order and by several threads at once.
  const auto addRow = [](qsizetype i, db::RowDigest& d) {
    d.addWhole(i);
    d.addValue(i % 7 == 0 ? Variant::null() : Variant(QString::number(i * 31)));
  };
  // No rows, a single row, and an odd count that no even number of shares can divide equally.
  for (const qsizetype count : {qsizetype{0}, qsizetype{1}, qsizetype{100003}}) {
    db::RowDigest one;
    for (qsizetype i = 0; i < count; ++i) {
      addRow(i, one);
      one.endRow();
    }
    const db::RowDigest shared = db::RowDigest::ofRows(count, addRow);
    EXPECT_EQ(shared.rows(), count);
    EXPECT_EQ(shared.text(), one.text()) << count;
  }
  const auto failsAt = [](qsizetype bad) {
    // The index is captured by value because the returned function outlives the parameter.
    return [bad](qsizetype i, db::RowDigest& d) {
      // An array is a kind of value the digest refuses, which makes exactly one row fail.
      d.addValue(i == bad ? Variant(rtl::VariantArray{Variant(1)}) : Variant(1));
    };
  };
  // The failing row is the very first, then the very last, so that shares at both ends are tried.
  for (const qsizetype bad : {qsizetype{0}, qsizetype{99999}})
    EXPECT_THROW(db::RowDigest::ofRows(100000, failsAt(bad)), rtl::Exception) << bad;
}

} // namespace
