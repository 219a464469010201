// Which ":NAME" marks of a statement are parameters: the client side (the values it sends), the
// PostgreSQL translation (where it binds them) and, for statements SQLite takes, SQLite's own
// reading must all name the same parameters.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "host/appserver/Database.h"
#include "host/appserver/PostgresStatementText.h"
#include "platform/db/SqlScanner.h"

namespace {

struct MarkCase {
  const char* name;
  const char* sql;
  QStringList names;
  bool sqliteTakesIt; // SQLite knows no casts, nested comments, E'' or $$ text
};

const MarkCase kCases[] = {
    {"SameNameInAnyCaseIsOneParameter", "SELECT :A, :b, :a", {"A", "b"}, true},
    {"NamesNextToPunctuation",
     "SELECT (:A+:B)*-:C||:D,x=:E,(:F),:G;",
     {"A", "B", "C", "D", "E", "F", "G"},
     false},
    {"NameAfterAWordOrNumber", "SELECT 1 WHERE 2=:X AND 3>=:Y", {"X", "Y"}, true},
    {"NameOfLettersDigitsAndUnderscores",
     "SELECT :_a1, :Año, :b_2c||'x'",
     {"_a1", "Año", "b_2c"},
     true},
    {"QuotedTextAndQuotedNamesHideMarks",
     "SELECT ':A', \"c:B\" FROM (SELECT 1 AS \"c:B\") WHERE 1 = :N",
     {"N"},
     true},
    {"DoubledQuotesStayInside", "SELECT 'it''s :X', \"a\"\":Y\", :Z", {"Z"}, false},
    {"LineCommentHidesMarksToTheEndOfTheLine", "SELECT :A -- :X, :Y\n, :B", {"A", "B"}, true},
    {"BlockCommentHidesMarks", "SELECT :A /* :X\n :Y */, :B", {"A", "B"}, true},
    {"BlockCommentsNest", "SELECT 1 /* :X /* :Y */ :W */, :B", {"B"}, false},
    {"CastsAreNoMarks", "SELECT x::text, :Y::date, (:Z)::int FROM t", {"Y", "Z"}, false},
    {"EscapeTextHidesMarks", "SELECT E'\\' :X', e'\\\\', :Y", {"Y"}, false},
    {"DollarTextHidesMarks", "SELECT $$ :X $$, $t$ :Y $t$, :Z", {"Z"}, false},
    {"ColonBeforeADigitABlankOrTheEndIsNoMark", "SELECT a[1:2], : x, :1, b:", {}, false},
    {"UnclosedQuoteRunsToTheEnd", "SELECT :A, ':B", {"A"}, false},
    {"UnclosedCommentRunsToTheEnd", "SELECT :A /* :B", {"A"}, false},
};

QStringList clientNames(const QString& sql) {
  QStringList names;
  for (const QString& name : db::statementParameterNames(sql))
    names << name;
  return names;
}

// SQLite keeps ":a" and ":A" apart; the server binds both from the one value named so.
QStringList sqliteNames(appserver::Database& db, const QString& sql) {
  QStringList names;
  for (const QString& name : db.prepare(sql)->parameterNames())
    if (!names.contains(name, Qt::CaseInsensitive))
      names << name;
  return names;
}

TEST(ParameterMarks, ClientServerAndEngineNameTheSameParameters) {
  QTemporaryDir dir;
  appserver::ConnectionValues values;
  values.alias = dir.filePath(QStringLiteral("marcas.db"));
  values.create = true;
  const auto sqlite = appserver::Database::open(values);
  for (const MarkCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const QString sql = QString::fromUtf8(c.sql);
    EXPECT_EQ(clientNames(sql), c.names);
    EXPECT_EQ(appserver::translateStatement(sql).names, c.names);
    if (c.sqliteTakesIt) {
      EXPECT_EQ(sqliteNames(*sqlite, sql), c.names);
    }
  }
}

} // namespace
