/*
 * Cuts an SQL statement into consecutive pieces, so that a colon inside a comment or a quote is
 * never taken for a parameter. next() asks pieceLength() for the kind and length of the piece at
 * at_, then moves at_ past it; the helpers that measure pieces take a text and a position and keep
 * no state. The scanner holds only a view, so the statement's characters must outlive it.
 * statementParameterNames() runs a scanner to the end and gathers the distinct names.
 */
#include "platform/db/SqlScanner.h"

#include <QString>

namespace db {

namespace {

bool isNameStart(QChar c) {
  return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}

// Past the end this gives the null character, which equals none of the marks looked for, so
// callers can look one ahead without testing the size.
QChar charAt(QStringView s, qsizetype i) {
  return i < s.size() ? s[i] : QChar();
}

qsizetype nameEnd(QStringView s, qsizetype i) {
  while (i < s.size() && isNameChar(s[i]))
    ++i;
  return i;
}

// From the opening quote at start; a doubled quote stays inside.
qsizetype quotedTextLength(QStringView s, qsizetype start, QChar quote, bool backslash) {
  qsizetype i = start + 1;
  while (i < s.size()) {
    if (backslash && s[i] == u'\\') {
      i += 2;
    } else if (s[i] == quote) {
      if (charAt(s, i + 1) != quote)
        return i + 1 - start;
      // Both quotes are skipped as one: in 'a''b' the index goes from 2 to 4, and the quote at 5
      // closes a piece of length 6.
      i += 2;
    } else {
      ++i;
    }
  }
  return s.size() - start;
}

qsizetype lineCommentLength(QStringView s, qsizetype start) {
  // The line break stays outside the comment and comes next as a piece of its own.
  const qsizetype end = s.indexOf(u'\n', start);
  return (end < 0 ? s.size() : end) - start;
}

qsizetype blockCommentLength(QStringView s, qsizetype start) {
  int depth = 0;
  qsizetype i = start;
  while (i < s.size()) {
    if (s[i] == u'/' && charAt(s, i + 1) == u'*') {
      ++depth;
      i += 2;
    } else if (s[i] == u'*' && charAt(s, i + 1) == u'/') {
      i += 2;
      if (--depth == 0)
        return i - start;
    } else {
      ++i;
    }
  }
  return s.size() - start;
}

// $tag$ ... $tag$ from the first "$"; 0 when it opens none ("$1", or a "$" inside a name).
qsizetype dollarQuotedLength(QStringView s, qsizetype start) {
  if (start > 0 && isNameChar(s[start - 1]))
    return 0;
  qsizetype i = start + 1;
  if (i < s.size() && isNameStart(s[i]))
    i = nameEnd(s, i);
  if (charAt(s, i) != u'$')
    return 0;
  // The tag includes both of its "$" signs, so $q$ text may hold $$ and ends only at the next $q$.
  const QStringView tag = s.sliced(start, i + 1 - start);
  const qsizetype close = s.indexOf(tag, i + 1);
  return close < 0 ? s.size() - start : close + tag.size() - start;
}

} // namespace

qsizetype SqlScanner::commentLength() const {
  if (sql_[at_] == u'-' && charAt(sql_, at_ + 1) == u'-')
    return lineCommentLength(sql_, at_);
  if (sql_[at_] == u'/' && charAt(sql_, at_ + 1) == u'*')
    return blockCommentLength(sql_, at_);
  return 0;
}

qsizetype SqlScanner::quotedLength() const {
  const QChar c = sql_[at_];
  if (c == u'\'' || c == u'"')
    return quotedTextLength(sql_, at_, c, false);
  if (c == u'$')
    return dollarQuotedLength(sql_, at_);
  // E'...' escape text: the E is a word of its own, not the end of a longer one.
  if ((c == u'E' || c == u'e') && charAt(sql_, at_ + 1) == u'\'' &&
      !(at_ > 0 && isNameChar(sql_[at_ - 1])))
    return 1 + quotedTextLength(sql_, at_ + 1, u'\'', true);
  return 0;
}

qsizetype SqlScanner::pieceLength(SqlPiece& piece) const {
  // Zero means "not this kind". Quotes must be tried before words, or the E of E'...' would pass
  // for a word and its backslashes would lose their meaning.
  if (const qsizetype n = commentLength()) {
    piece = SqlPiece::Comment;
    return n;
  }
  if (const qsizetype n = quotedLength()) {
    piece = SqlPiece::Quoted;
    return n;
  }
  const QChar c = sql_[at_];
  // Taking both colons together keeps the second one of "::int" from starting a parameter.
  if (c == u':' && charAt(sql_, at_ + 1) == u':') {
    piece = SqlPiece::Cast;
    return 2;
  }
  if (c == u':' && isNameStart(charAt(sql_, at_ + 1))) {
    piece = SqlPiece::Parameter;
    return nameEnd(sql_, at_ + 1) - at_;
  }
  if (isNameStart(c)) {
    piece = SqlPiece::Word;
    return nameEnd(sql_, at_) - at_;
  }
  piece = SqlPiece::Other;
  return 1;
}

bool SqlScanner::next(SqlToken& token) {
  if (at_ >= sql_.size())
    return false;
  token.start = at_;
  token.length = pieceLength(token.piece);
  at_ += token.length;
  return true;
}

QStringView SqlScanner::text(const SqlToken& token) const {
  if (token.piece == SqlPiece::Parameter)
    return sql_.sliced(token.start + 1, token.length - 1);
  return sql_.sliced(token.start, token.length);
}

std::vector<QString> statementParameterNames(QStringView sql) {
  std::vector<QString> names;
  SqlScanner scanner(sql);
  SqlToken token;
  while (scanner.next(token)) {
    if (token.piece != SqlPiece::Parameter)
      continue;
    const QStringView name = scanner.text(token);
    bool seen = false;
    // The first spelling is the one kept: ":Id" followed by ":ID" gives just "Id".
    for (const QString& n : names)
      seen = seen || QStringView(n).compare(name, Qt::CaseInsensitive) == 0;
    if (!seen)
      names.push_back(name.toString());
  }
  return names;
}

} // namespace db
