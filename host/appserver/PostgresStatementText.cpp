/*
 * Rewrites a statement in one pass over the scanner's tokens: parameters become numbered marks and
 * everything else is copied unchanged. The same pass gathers the flags; comments are copied before
 * any flag is touched, so they never count as content, as the first word or as a second statement.
 */
#include "host/appserver/PostgresStatementText.h"

#include "platform/db/SqlScanner.h"

namespace appserver {

namespace {

bool isQueryWord(const QString& w) {
  static const QStringList words = {QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                    QStringLiteral("VALUES"), QStringLiteral("TABLE")};
  return words.contains(w, Qt::CaseInsensitive);
}

// Words that make a query write (a data-modifying WITH, SELECT INTO, row locks).
bool isWritingWord(const QString& w) {
  static const QStringList words = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                    QStringLiteral("DELETE"), QStringLiteral("MERGE"),
                                    QStringLiteral("INTO")};
  return words.contains(w, Qt::CaseInsensitive);
}

// Gives the zero-based place of the name, adding it at the end when it is new. Case is ignored, so
// :Cod and :COD share one place.
qsizetype parameterIndex(QStringList& names, const QString& name) {
  for (qsizetype i = 0; i < names.size(); ++i)
    if (names[i].compare(name, Qt::CaseInsensitive) == 0)
      return i;
  names << name;
  return names.size() - 1;
}

} // namespace

PostgresStatementText translateStatement(const QString& sql) {
  PostgresStatementText out;
  QString firstWord;
  bool writes = false;
  bool ended = false; // a ";" was seen
  db::SqlScanner scanner(sql);
  db::SqlToken token;
  while (scanner.next(token)) {
    const QStringView text = scanner.text(token);
    if (token.piece == db::SqlPiece::Comment) {
      out.sql += text;
      continue;
    }
    const QChar c = sql[token.start];
    if (!c.isSpace() && c != u';') {
      // Set only by content that follows a semicolon: "SELECT 1;" is one statement, "SELECT 1;
      // SELECT 2" is several.
      out.several = out.several || ended;
      out.empty = false;
    }
    if (token.piece == db::SqlPiece::Parameter) {
      out.sql += u'$' + QString::number(parameterIndex(out.names, text.toString()) + 1);
      continue;
    }
    if (token.piece == db::SqlPiece::Word) {
      if (firstWord.isEmpty())
        firstWord = text.toString();
      writes = writes || isWritingWord(text.toString());
    }
    ended = ended || (token.piece == db::SqlPiece::Other && c == u';');
    out.sql += text;
  }
  // "WITH d AS (DELETE ...) SELECT ..." opens like a query, but its DELETE has set writes, so it
  // does not count as one.
  out.query = isQueryWord(firstWord) && !writes;
  return out;
}

} // namespace appserver
