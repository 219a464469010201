// The packed row gives back every value as it was stored, of every kind and size, and compares
// as rtl::Variant does.
#include <cmath>
#include <gtest/gtest.h>

#include "platform/db/Row.h"

using db::Row;
using rtl::Variant;
using rtl::VarKind;

namespace {

struct Case {
  const char* name;
  Variant value;
};

// The text is decoded before it is repeated, so times counts copies of whole characters and not of
// bytes.
QString repeated(const char* text, int times) {
  return QString::fromUtf8(text).repeated(times);
}

// Shared by the tests of the row, the builder and the draft, so a value added here is tried in
// each. The lowest 32-bit number is written as a subtraction because 2147483648 does not fit an
// int. ÿ is the last character of Latin-1; the en dash and the euro sign lie beyond it.
const Case kValues[] = {
    {"Empty", Variant()},
    {"Null", Variant::null()},
    {"ByteSized", Variant::int16(-128)},
    {"TwoBytes", Variant::int16(32767)},
    {"FourBytes", Variant::int32(-2147483647 - 1)},
    {"EightBytes", Variant::int64(-9000000000000000000LL)},
    {"Unsigned", Variant(VarKind::UInt32, std::int64_t{4000000000})},
    {"Double", Variant::real(1234567.891)},
    {"Single", Variant(VarKind::Single, 0.5)},
    {"Date", Variant::date(45292.75)},
    {"True", Variant(true)},
    {"False", Variant(false)},
    {"EmptyText", Variant(QString())},
    {"Latin1Text", Variant(QStringLiteral("Nómina año ÑÜ ÿ"))},
    {"TextBeyondLatin1", Variant(QStringLiteral("Nómina – señor €"))},
    {"TextOf200Characters", Variant(repeated("0123456789", 20))},
    {"Array", Variant(rtl::VariantArray{Variant::int16(7), Variant(QStringLiteral("P")),
                                        Variant(rtl::VariantArray{Variant::real(2.5)})})},
};

// The kind is checked apart from the value because numbers of different kinds can be equal: a
// whole 10 equals a floating 10. Arrays are compared item by item.
void expectSame(const Variant& got, const Variant& want, const char* name) {
  EXPECT_EQ(got.kind(), want.kind()) << name;
  if (want.kind() == VarKind::Array)
    EXPECT_EQ(got.items(), want.items()) << name;
  else
    EXPECT_TRUE(got == want) << name;
}

TEST(Row, EveryKindComesBackAsStored) {
  std::vector<Variant> values;
  for (const Case& c : kValues)
    values.push_back(c.value);
  const Row row(values);
  // The sizes must agree before the loop, or a missing column would read as null and hide the
  // cause.
  ASSERT_EQ(row.size(), static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i)
    expectSame(row.at(static_cast<int>(i)), kValues[i].value, kValues[i].name);
}

// Reading past the end gives null and no error, also on a row with no columns; set, by contrast,
// throws there.
TEST(Row, AColumnPastTheEndIsNull) {
  EXPECT_TRUE(Row({Variant::int16(1)}).at(1).isNull());
  EXPECT_TRUE(Row().at(0).isNull());
  EXPECT_TRUE(Row().empty());
}

// Past 64 KiB a row keeps wider offsets; the values stay reachable.
TEST(Row, ARowBeyond64KiB) {
  // One such text is already longer than 65535, so every value after it starts at an offset that
  // 16 bits cannot hold.
  const QString big = repeated("x", 70000);
  const Row row({Variant(big), Variant::int16(5), Variant(big), Variant(QStringLiteral("fin"))});
  EXPECT_EQ(row.at(0).toString(), big);
  EXPECT_EQ(row.at(1).toInt64(), 5);
  EXPECT_EQ(row.at(2).toString().size(), 70000);
  EXPECT_EQ(row.at(3).toString(), QStringLiteral("fin"));
}

// Rows are packed on the stack when small and straight into their block otherwise; rows on
// either side of that line, of one-byte and wide texts, with blanks and with many values, come
// back whole, and the same row packed a value at a time is the same.
TEST(Row, RowsAroundThePackingRoomComeBackWhole) {
  // At two bytes a character, 2045 and 2050 euro signs make 4090 and 4100 bytes, the same sizes as
  // the one-byte texts above them. The number of values is tried on both sides of 64 as well.
  const struct {
    const char* name;
    std::vector<Variant> values;
  } cases[] = {
      {"OneByteTextFillingTheRoom", {Variant(repeated("a", 4090))}},
      {"OneByteTextPastTheRoom", {Variant(repeated("a", 4100))}},
      {"WideTextFillingTheRoom", {Variant(repeated("€", 2045))}},
      {"WideTextPastTheRoom", {Variant(repeated("€", 2050))}},
      {"BlanksAroundTexts",
       {Variant(QStringLiteral("   x   ")), Variant(repeated(" ", 1500)),
        Variant(QStringLiteral("€  "))}},
      {"SixtyFourValues", std::vector<Variant>(64, Variant(QStringLiteral("5105 ")))},
      {"SixtyFiveValues", std::vector<Variant>(65, Variant::int16(-3))},
  };
  for (const auto& c : cases) {
    const Row row(c.values);
    db::RowBuilder builder;
    for (const Variant& v : c.values)
      builder.add(v);
    const Row built = builder.build();
    ASSERT_EQ(row.size(), static_cast<int>(c.values.size())) << c.name;
    ASSERT_EQ(built.size(), row.size()) << c.name;
    for (int i = 0; i < row.size(); ++i) {
      // The packed row is checked against the source values first, then the builder's row against
      // the packed one, so a failure shows which way of packing is wrong.
      expectSame(row.at(i), c.values[static_cast<size_t>(i)], c.name);
      expectSame(built.at(i), row.at(i), c.name);
    }
  }
}

TEST(Row, EqualsAsVariants) {
  // Column 0 is a one-byte text and column 1 a wide one, so both forms are compared.
  const Row row({Variant(QStringLiteral("Año")), Variant(QStringLiteral("€uro")),
                 Variant::int16(10), Variant::real(2.75), Variant::null()});
  // Numbers compare by value across kinds, so 10 equals 10.0, but a number never equals its digits
  // as text, and null is not an empty text.
  struct Compare {
    const char* name;
    int column;
    Variant value;
    bool equal;
  } cases[] = {
      {"SameLatin1Text", 0, Variant(QStringLiteral("Año")), true},
      {"TextDiffersInCase", 0, Variant(QStringLiteral("AÑO")), false},
      {"ShorterText", 0, Variant(QStringLiteral("Añ")), false},
      {"TextAgainstNumber", 0, Variant::int16(0), false},
      {"SameWideText", 1, Variant(QStringLiteral("€uro")), true},
      {"OtherWideText", 1, Variant(QStringLiteral("€urs")), false},
      {"IntegerAgainstDouble", 2, Variant::real(10), true},
      {"IntegerAgainstText", 2, Variant(QStringLiteral("10")), false},
      {"DoubleAgainstOther", 3, Variant::real(2.7), false},
      {"NullAgainstNull", 4, Variant::null(), true},
      {"NullAgainstEmptyText", 4, Variant(QString()), false},
  };
  for (const Compare& c : cases)
    EXPECT_EQ(row.equals(c.column, c.value), c.equal) << c.name;
}

// Texts brought to a column's width keep their blanks as counts: every shape of blanks comes
// back exactly, compares exactly (a blank more or less is another text) and is appended whole.
TEST(Row, TextsWithBlanksAroundThemComeBackAndCompareExactly) {
  // 300 blanks before and 130 after, so both counts pass 127.
  const QString wide = QString(300, u' ') + QStringLiteral("x") + QString(130, u' ');
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"AllBlanks", QString(17, u' ')},
      {"ThreeBlanksKeptAsTheyAre", QStringLiteral(" a  ")},
      {"LeadingBlanks", QStringLiteral("           1250075")},
      {"TrailingBlanks", QStringLiteral("510505          ")},
      {"BothSides", QStringLiteral("   NC 01   ")},
      {"BlanksInsideAndAround", QStringLiteral("  SUELDO  BASICO 2024-01      ")},
      {"Latin1AndBlanks", QStringLiteral("AÑO Ñ        ")},
      {"CountsPast127", wide},
  };
  std::vector<Variant> values;
  for (const auto& c : cases)
    values.push_back(Variant(c.text));
  const Row row(values);
  QString appended;
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const QString& text = cases[i].text;
    EXPECT_EQ(row.at(i).toString(), text) << cases[i].name;
    EXPECT_TRUE(row.equals(i, Variant(text))) << cases[i].name;
    EXPECT_FALSE(row.equals(i, Variant(text + u' '))) << cases[i].name;
    // Same length with other characters, so comparing lengths alone would not be enough.
    EXPECT_FALSE(row.equals(i, Variant(QString(text).replace(u' ', u'_')))) << cases[i].name;
    // Each case has a blank at one end at least, so its trimmed form is a different text.
    EXPECT_FALSE(row.equals(i, Variant(text.trimmed()))) << cases[i].name;
    // appendText adds to what the string already holds, so it is cleared for each case.
    appended.clear();
    EXPECT_TRUE(row.appendText(i, appended));
    EXPECT_EQ(appended, text) << cases[i].name;
  }
  // A number is refused with false and is not turned into text.
  EXPECT_FALSE(Row({Variant::int16(1)}).appendText(0, appended));
}

TEST(Row, SetChangesOneValueAndSelectReorders) {
  Row row({Variant::int16(1), Variant(QStringLiteral("uno")), Variant::real(1.5)});
  // The new text is longer than the old one, so the value after it has to move; columns 0 and 2
  // are read back to show that they survived.
  row.set(1, Variant(QStringLiteral("un texto bastante más largo que el anterior")));
  EXPECT_EQ(row.at(0).toInt64(), 1);
  EXPECT_EQ(row.at(1).toString(), QStringLiteral("un texto bastante más largo que el anterior"));
  EXPECT_EQ(row.at(2).toDouble(), 1.5);
  EXPECT_THROW(row.set(3, Variant::int16(0)), std::out_of_range);

  // The list gives source columns in their new order: column 2 comes first, then column 0, and
  // column 1 is left out.
  const Row picked = row.select({2, 0});
  ASSERT_EQ(picked.size(), 2);
  EXPECT_EQ(picked.at(0).toDouble(), 1.5);
  EXPECT_EQ(picked.at(1).toInt64(), 1);
}

TEST(Row, CopiesAreIndependent) {
  Row original({Variant(QStringLiteral("a")), Variant::int16(2)});
  Row copy = original;
  // The change must reach only the copy, whether or not the two rows shared their storage until
  // now.
  copy.set(0, Variant(QStringLiteral("b")));
  EXPECT_EQ(original.at(0).toString(), QStringLiteral("a"));
  EXPECT_EQ(copy.at(0).toString(), QStringLiteral("b"));
  // Assignment replaces the contents of a row that already holds values, unlike the copy
  // construction above.
  original = copy;
  EXPECT_EQ(original.at(0).toString(), QStringLiteral("b"));
  const Row moved = std::move(original);
  EXPECT_EQ(moved.values().size(), 2u);
}

// A builder packs what the vector constructor packs, and serves the next row after clear.
TEST(RowBuilder, PacksAsTheVectorConstructorAndIsReusable) {
  db::RowBuilder builder;
  // The first row is longer than the start of the next, so bytes left behind by clear would show
  // up in the second row.
  builder.add(Variant(QStringLiteral("primera fila con un texto largo")));
  builder.build();
  builder.clear();
  builder.addLatin1("5105", 4);
  builder.add(Variant::int16(-3));
  // A length of zero packs an empty text, not a null.
  builder.addLatin1("", 0);
  builder.add(Variant(QStringLiteral("€")));
  const Row built = builder.build();
  const Row expected({Variant(QStringLiteral("5105")), Variant::int16(-3), Variant(QString()),
                      Variant(QStringLiteral("€"))});
  ASSERT_EQ(built.size(), expected.size());
  for (int i = 0; i < expected.size(); ++i)
    expectSame(built.at(i), expected.at(i), "column");
  EXPECT_TRUE(built.equals(0, Variant(QStringLiteral("5105"))));
  builder.clear();
  EXPECT_TRUE(builder.build().empty());
}

// The typed adds pack what add() packs for a variant of the same kind and value, at every
// width a whole number can take.
TEST(RowBuilder, TypedAddsPackAsTheVariantOfTheSameKind) {
  std::vector<Variant> values;
  for (const Case& c : kValues)
    if (c.value.isNumeric() || c.value.kind() == VarKind::Null)
      values.push_back(c.value);
  // The numbers sit at the edges of the storage widths: 127 is the most a signed byte holds, 128
  // and -129 need more, and 4294967296 is one past 32 bits.
  for (std::int64_t n : {std::int64_t{0}, std::int64_t{127}, std::int64_t{128}, std::int64_t{-129},
                         std::int64_t{65535}, std::int64_t{2147483647}, std::int64_t{4294967296},
                         INT64_MIN, INT64_MAX})
    values.push_back(Variant(VarKind::Int64, n));
  values.push_back(Variant::real(-0.0));
  values.push_back(Variant::date(-693593.5)); // 0001-01-01 12:00
  db::RowBuilder builder;
  for (const Variant& v : values) {
    // The kind is passed along with the number, so a narrow kind stays narrow even though the
    // value travels as 64 bits.
    if (v.isInteger())
      builder.addInteger(v.kind(), v.toInt64());
    else if (v.isFloat())
      builder.addFloat(v.kind(), v.toDouble());
    else
      builder.addNull();
  }
  const Row built = builder.build();
  const Row expected(values);
  ASSERT_EQ(built.size(), expected.size());
  for (int i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    expectSame(built.at(i), expected.at(i), "typed");
    if (expected.at(i).isFloat()) {
      // Minus zero equals zero in a comparison, so only the sign bit shows whether it was kept.
      EXPECT_EQ(std::signbit(built.at(i).toDouble()), std::signbit(expected.at(i).toDouble()));
    }
  }
}

// Texts are packed eight units at a time: blanks and characters on every side of those blocks,
// one-byte or wide, come back exactly, packed whole or a value at a time into a draft.
TEST(Row, TextsAcrossTheBlocksOfEightComeBackExactly) {
  // The lengths fall just below, on and just above 8 and 16, with 33 for four whole blocks and one
  // more.
  const size_t blanks[] = {0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 33};
  // The empty middle gives texts made only of blanks, and none at all when both sides are 0. The
  // others mix short and long, one-byte and wide, and a run of blanks inside that must not be
  // taken for one at the ends.
  const char* const middles[] = {"",           "x",        "1250075", "abcdefghij",
                                 "NÓMINA año", "a €uro b", "€",       "A        B"};
  db::RowDraft draft;
  for (size_t lead : blanks)
    for (size_t trail : blanks)
      for (const char* middle : middles) {
        const QString text = QString(static_cast<qsizetype>(lead), u' ') +
                             QString::fromUtf8(middle) +
                             QString(static_cast<qsizetype>(trail), u' ');
        const std::string name = '"' + text.toStdString() + '"';
        draft.reset(1);
        draft.setText(0, text);
        // Both ways of packing the same text go through the same checks.
        for (const Row& row : {Row({Variant(text)}), draft.build()}) {
          EXPECT_EQ(row.at(0).toString(), text) << name;
          EXPECT_TRUE(row.equals(0, Variant(text))) << name;
        }
      }
}

// A draft gives back what was set and builds the row the vector constructor packs; it serves
// record after record, a value set again replacing the one before.
TEST(RowDraft, BuildsTheRowOfItsValuesAndIsReusable) {
  db::RowDraft draft;
  draft.reset(3);
  // A first record with a long text, built and dropped, so the next one starts from a draft that
  // has been used. Its column 1 is left unset.
  draft.set(0, Variant(repeated("un texto largo ", 20)));
  draft.setText(2, QStringLiteral("€"));
  draft.build();

  // One column more than there are values; the last stays unset on purpose.
  draft.reset(static_cast<int>(std::size(kValues)) + 1);
  for (size_t i = 0; i < std::size(kValues); ++i)
    draft.set(static_cast<int>(i), Variant(QStringLiteral("antes")));
  // Every column already holds a text, so each set must replace a value and often its kind too.
  for (size_t i = 0; i < std::size(kValues); ++i)
    draft.set(static_cast<int>(i), kValues[i].value);
  const int unset = static_cast<int>(std::size(kValues));
  for (size_t i = 0; i < std::size(kValues); ++i)
    expectSame(draft.at(static_cast<int>(i)), kValues[i].value, kValues[i].name);
  // Three ways to find nothing: a column never set reads as Empty, while one past the end or
  // before the start reads as Null. Setting outside the range throws.
  EXPECT_TRUE(draft.at(unset).isEmpty());
  EXPECT_TRUE(draft.at(unset + 1).isNull());
  EXPECT_TRUE(draft.at(-1).isNull());
  EXPECT_THROW(draft.set(unset + 1, Variant::int16(1)), std::out_of_range);
  EXPECT_THROW(draft.setText(-1, u"x"), std::out_of_range);

  const Row row = draft.build();
  ASSERT_EQ(row.size(), unset + 1);
  for (size_t i = 0; i < std::size(kValues); ++i)
    expectSame(row.at(static_cast<int>(i)), kValues[i].value, kValues[i].name);
  // Building keeps the difference: the unset column is still Empty and does not become Null.
  EXPECT_TRUE(row.at(unset).isEmpty());

  draft.reset(0);
  EXPECT_TRUE(draft.build().empty());
}

// A row of one-byte texts is written as a fixed-width record: each text at the left of its
// column, filled with blanks or cut, an empty or null value as blanks; any other value refuses.
TEST(Row, CopiesOneByteTextsIntoColumns) {
  // A text is cut at its width wherever that falls: eight blanks and "12" in a width of 5 give
  // five blanks, and the digits are never reached. A width of 0 writes nothing and is still
  // accepted.
  const struct {
    const char* name;
    Variant value;
    int width;
    const char* columns; // null: refused
  } cases[] = {
      {"Exact", Variant(QStringLiteral("5105")), 4, "5105"},
      {"Filled", Variant(QStringLiteral("NC")), 4, "NC  "},
      {"Cut", Variant(QStringLiteral("51050601999")), 8, "51050601"},
      {"BlanksKeptAsCounts", Variant(QStringLiteral("           1250075")), 18,
       "           1250075"},
      {"CutInsideItsLeadingBlanks", Variant(QStringLiteral("        12")), 5, "     "},
      {"CutInsideItsTrailingBlanks", Variant(QStringLiteral("ab          ")), 6, "ab    "},
      {"Latin1", Variant(QStringLiteral("Año")), 4, "A\xF1o "},
      {"EmptyText", Variant(QString()), 3, "   "},
      {"Empty", Variant(), 2, "  "},
      {"Null", Variant::null(), 2, "  "},
      {"NoWidth", Variant(QStringLiteral("x")), 0, ""},
      {"Wide", Variant(QStringLiteral("€1")), 4, nullptr},
      {"Number", Variant::int16(5), 4, nullptr},
      {"Date", Variant::date(45292), 10, nullptr},
  };
  for (const auto& c : cases) {
    // The neighbours show where the value landed: a column written too wide or too narrow would
    // shift or overwrite the z.
    const Row row({Variant(QStringLiteral("ab")), c.value, Variant(QStringLiteral("z"))});
    // Two columns for "ab", one for "z", and a last byte that must still be # afterwards, which
    // proves that nothing, not even a terminating zero, is written past the widths.
    QByteArray out(3 + c.width + 1, '#');
    const bool copied = row.copyLatin1Columns({2, c.width, 1}, out.data());
    EXPECT_EQ(copied, c.columns != nullptr) << c.name;
    // After a refusal the buffer is not looked at, so a caller should not count on what it holds.
    if (copied) {
      EXPECT_EQ(out, QByteArray("ab") + c.columns + "z#") << c.name;
    }
  }
  const Row two({Variant(QStringLiteral("a")), Variant(QStringLiteral("b"))});
  char out[4];
  EXPECT_FALSE(two.copyLatin1Columns({1}, out)); // a width for every value
  // A negative width is refused even though the number of widths is right.
  EXPECT_FALSE(two.copyLatin1Columns({1, -1}, out));
  // No values and no widths agree, so this succeeds and has nothing to write.
  EXPECT_TRUE(Row().copyLatin1Columns({}, out));
}

} // namespace
