/*
 * Checks a parser that splits a text into entries at blanks and double quotes and takes the first
 * entry beginning with "and", in any case, out as a condition. The string passed in is both input
 * and output: after the call it holds the condition or is empty, while the entries are in the
 * global gSlParams. A table pins exact results, a long text checks positions past 65535, and
 * random texts check that words survive. The list is global, so it must be read before the next
 * call replaces it.
 */
#include "module/SepararParametros.h"

#include <algorithm>
#include <ostream>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "host/variables/HostVariables.h"

// Readable failure messages for texts and lists.
void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

struct Case {
  const char* name;
  const char* text;
  std::vector<const char*> list;
  const char* condition;
};

// When two entries qualify, the second is in neither result: "AND x = 1" is the condition, alfa
// the list, and y = 2 is gone. The test is on the first three letters, so "Andes" qualifies and
// "an" does not. An empty quoted phrase makes an empty entry; blanks alone make none.
const Case kCases[] = {
    {"two words, two spaces", "uno  dos", {"uno", "dos"}, ""},
    {"number and a condition phrase", "15 \"and A.COD_EMPR = 1\"", {"15"}, "and A.COD_EMPR = 1"},
    {"two conditions, the first survives",
     "\"AND x = 1\" alfa \"AND y = 2\"",
     {"alfa"},
     "AND x = 1"},
    {"empty phrase then a word", "\"\" beta", {"", "beta"}, ""},
    {"single word", "uno", {"uno"}, ""},
    {"runs of blanks, leading blank makes no entry", "   uno    dos  \t ", {"uno", "dos"}, ""},
    {"tab inside a word", "a\tb c", {"a\tb", "c"}, ""},
    {"control characters trimmed at the ends",
     "\tuno\x01 \x1f"
     "dos\t",
     {"uno", "dos"},
     ""},
    {"characters above code 32 are not trimmed", "\u00A0uno\u00A0", {"\u00A0uno\u00A0"}, ""},
    {"phrase trimmed inside its quotes", "\" \tuno  dos\t \"", {"uno  dos"}, ""},
    {"phrase directly followed by a word", "\"uno dos\"tres", {"uno dos", "tres"}, ""},
    {"word beginning with and qualifies", "x Andes y", {"x", "y"}, "Andes"},
    {"an does not qualify", "an y", {"an", "y"}, ""},
    {"condition in mixed case, alone", "aNd", {}, "aNd"},
    {"plain word condition among others", "a \"and 1\" b andes c", {"a", "b", "c"}, "and 1"},
    {"repeated words kept in order", "uno dos uno uno", {"uno", "dos", "uno", "uno"}, ""},
    {"blank text", " \t ", {}, ""},
    {"quote inside a word ends the word", "ab\"cd ef\"gh", {"ab", "cd ef", "gh"}, ""},
    {"unclosed quote runs to the end", "15 \"and x = 1", {"15"}, "and x = 1"},
    {"unclosed quote after a word", "uno\"dos tres", {"uno", "dos tres"}, ""},
    {"lone quote at the end", "uno \"", {"uno", ""}, ""},
};

QStringList listOf(const std::vector<const char*>& entries) {
  QStringList list;
  for (const char* entry : entries)
    list.append(QString::fromUtf8(entry));
  return list;
}

TEST(SepararParametros, SplitsEntriesAndTakesOutTheCondition) {
  // Run in sequence on the host variable itself: each run must start from a new list.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    gStParHpv = QString::fromUtf8(c.text);
    SepararParametros(gStParHpv);
    EXPECT_EQ(gSlParams, listOf(c.list));
    EXPECT_EQ(gStParHpv, QString::fromUtf8(c.condition));
  }
}

// The words take 48890 digits plus a letter and a blank each, 72890 characters, so the quoted
// condition starts past what 16 bits can hold.
TEST(SepararParametros, ParsesTextsBeyondSixteenBitPositions) {
  QString text;
  for (int i = 0; i < 12000; ++i)
    text += QStringLiteral("w%1 ").arg(i);
  text += QStringLiteral("\"and z = 1\"");
  ASSERT_GT(text.size(), 65535);
  SepararParametros(text);
  ASSERT_EQ(gSlParams.size(), 12000);
  EXPECT_EQ(gSlParams.last(), QStringLiteral("w11999"));
  EXPECT_EQ(text, QStringLiteral("and z = 1"));

  // Here one entry is itself longer than 65535. Its quote is left open, so the phrase runs to the
  // end of the text.
  const QString longWord(70000, u'x');
  QString source = QStringLiteral("\"") + longWord;
  SepararParametros(source);
  EXPECT_EQ(gSlParams, QStringList{longWord});
  EXPECT_TRUE(source.isEmpty());
}

// Runs of characters between blanks and double quotes: what a parse may neither lose nor invent.
std::vector<QString> tokensOf(const QStringList& texts) {
  std::vector<QString> tokens;
  for (const QString& text : texts) {
    QString token;
    // The added blank closes a token that reaches the end of its text; without it the last word
    // would be lost.
    for (QChar c : text + QChar(u' ')) {
      if (c.unicode() > 32 && c != u'"') {
        token += c;
      } else if (!token.isEmpty()) {
        tokens.push_back(token);
        token.clear();
      }
    }
  }
  // Sorting makes the comparison ignore order, since the condition has left its place in the text,
  // but repeated words still count.
  std::sort(tokens.begin(), tokens.end());
  return tokens;
}

// Words, phrases, stray quotes and blanks without the letter a, plus at most one word that has
// it: so at most one entry can begin with AND and no entry is dropped.
QString randomText(std::mt19937& rng) {
  const auto pick = [&rng](const auto& options) {
    return options[std::uniform_int_distribution<size_t>(0, std::size(options) - 1)(rng)];
  };
  const char* const words[] = {"b", "cd", "x=1", "0.9", "e\tz", "y\x01y", "<>", "dd"};
  const char* const quotes[] = {"\"", "\"b cd\"", "\" x \"", "\"\""};
  const char* const blanks[] = {"", " ", "   ", "\t ", " \t", "\x01 "};
  const char* const aWords[] = {"and", "AND", "Andes", "aNd", "an"};

  const int pieces = std::uniform_int_distribution<int>(0, 20)(rng);
  // Only 0 to pieces - 1 places a word with an a; a negative value or pieces itself places none,
  // so texts without a condition come up too.
  const int aAt = std::uniform_int_distribution<int>(-pieces, pieces)(rng);
  QString text = QString::fromUtf8(pick(blanks));
  for (int i = 0; i < pieces; ++i) {
    const bool quote = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
    text += QString::fromUtf8(i == aAt ? pick(aWords) : quote ? pick(quotes) : pick(words));
    text += QString::fromUtf8(pick(blanks));
  }
  return text;
}

TEST(SepararParametros, RandomTextsLoseNoWord) {
  std::mt19937 rng(20240611);
  for (int run = 0; run < 5000; ++run) {
    QString source = randomText(rng);
    // The parse overwrites source, so the text is kept for the comparison.
    const QString text = source;
    SCOPED_TRACE(text.toStdString());
    SepararParametros(source);

    QStringList entries = gSlParams;
    if (!source.isEmpty())
      entries.append(source);
    ASSERT_EQ(tokensOf(entries), tokensOf({text}));
    ASSERT_TRUE(source.isEmpty() || source.startsWith(QStringLiteral("and"), Qt::CaseInsensitive));
    for (const QString& entry : gSlParams) {
      ASSERT_FALSE(entry.startsWith(QStringLiteral("and"), Qt::CaseInsensitive))
          << entry.toStdString();
      // The empty check comes first because front and back need at least one character.
      ASSERT_TRUE(entry.isEmpty() || (entry.front().unicode() > 32 && entry.back().unicode() > 32));
    }
  }
}

} // namespace
