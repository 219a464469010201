// Turning our ":NAME" marks into PostgreSQL's "$n" without touching quoted text, comments or
// casts, and telling queries from writing statements.
#include <gtest/gtest.h>

#include "host/appserver/PostgresStatementText.h"

using appserver::translateStatement;

namespace {

struct MarkCase {
  // Ends up in the test's name through the suite's name generator, so it must be unique in the
  // table and hold only ASCII letters and digits.
  const char* name;
  const char* sql;
  const char* translated;
  // In order of first appearance and spelled as first met, so names[0] belongs to $1: ":A, :b, :a"
  // gives A and b, and the third mark reuses $1.
  QStringList names;
};

const MarkCase kMarks[] = {
    {"SameNameTwiceIsOneParameter", "SELECT :A, :b, :a", "SELECT $1, $2, $1", {"A", "b"}},
    {"CastsStay",
     "SELECT x::text FROM t WHERE y = :Y::date",
     "SELECT x::text FROM t WHERE y = $1::date",
     {"Y"}},
    {"QuotedTextAndNamesStay",
     "SELECT ':A', \"c:B\" FROM t WHERE n = :N",
     "SELECT ':A', \"c:B\" FROM t WHERE n = $1",
     {"N"}},
    {"DoubledQuoteStaysInside", "SELECT 'it''s :X', :Y", "SELECT 'it''s :X', $1", {"Y"}},
    {"BackslashEscapesInEscapeText", "SELECT E'\\' :X', :Y", "SELECT E'\\' :X', $1", {"Y"}},
    {"CommentsStay",
     "SELECT 1 -- :X\n, :Y /* :Z /* nested */ :W */",
     "SELECT 1 -- :X\n, $1 /* :Z /* nested */ :W */",
     {"Y"}},
    {"DollarQuotedTextStays",
     "SELECT $$ :X $$, $t$ :Y $t$, :Z",
     "SELECT $$ :X $$, $t$ :Y $t$, $1",
     {"Z"}},
    {"ALoneColonIsNoMark", "SELECT a[1:2], : FROM t", "SELECT a[1:2], : FROM t", {}},
};

class Marks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marks, BecomeNumberedParameters) {
  const auto text = translateStatement(QString::fromUtf8(GetParam().sql));
  EXPECT_EQ(text.sql, QString::fromUtf8(GetParam().translated));
  EXPECT_EQ(text.names, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(Cases, Marks, ::testing::ValuesIn(kMarks),
                         [](const auto& info) { return std::string(info.param.name); });

// The first word does not settle it: a SELECT with INTO or FOR UPDATE, or a WITH holding a DELETE,
// counts as writing. Words in quotes, or inside a longer name such as update_time, do not count.
TEST(StatementKind, QueriesAreToldFromWritingStatements) {
  const struct {
    const char* sql;
    bool query;
  } cases[] = {
      {"SELECT 1", true},
      {"  with x AS (SELECT 1) SELECT * FROM x", true},
      {"(SELECT 1) UNION (SELECT 2)", true},
      {"-- a note\nVALUES (1)", true},
      {"SELECT 'DELETE', \"update\" FROM t", true},
      {"SELECT update_time FROM t", true},
      {"UPDATE t SET a = 1", false},
      {"INSERT INTO t VALUES (1)", false},
      {"SELECT a INTO copia FROM t", false},
      {"WITH d AS (DELETE FROM t RETURNING a) SELECT a FROM d", false},
      {"SELECT a FROM t FOR UPDATE", false},
      {"CREATE TABLE t (a int)", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(translateStatement(QString::fromUtf8(c.sql)).query, c.query) << c.sql;
}

TEST(StatementKind, OnlyOneStatementAndNotAnEmptyOne) {
  // What follows the semicolon decides: another statement or even a lone text makes several, while
  // blanks and comments do not.
  EXPECT_TRUE(translateStatement(QStringLiteral("SELECT 1; SELECT 2")).several);
  EXPECT_TRUE(translateStatement(QStringLiteral("SELECT 1; 'x'")).several);
  EXPECT_FALSE(translateStatement(QStringLiteral("SELECT 1;  -- the end\n")).several);
  EXPECT_FALSE(translateStatement(QStringLiteral("SELECT ';' /* ; x */")).several);
  // A semicolon with only blanks and comments before it is still an empty statement.
  EXPECT_TRUE(translateStatement(QStringLiteral("  -- x\n /* y */ ;")).empty);
  EXPECT_FALSE(translateStatement(QStringLiteral("SELECT 1")).empty);
}

} // namespace
