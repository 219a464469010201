#include "host/appserver/PostgresStatementText.h"

namespace appserver {

namespace {

bool isNameStart(QChar c) {
  return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_';
}

QChar at(const QString& s, qsizetype i) {
  return i < s.size() ? s[i] : QChar();
}

// A quote doubled inside is part of the text; in E'...' text a backslash escapes too.
qsizetype quotedLength(const QString& s, qsizetype start, QChar quote, bool backslash) {
  qsizetype i = start + 1;
  while (i < s.size()) {
    if (backslash && s[i] == u'\\') {
      i += 2;
    } else if (s[i] == quote) {
      if (at(s, i + 1) != quote)
        return i + 1 - start;
      i += 2;
    } else {
      ++i;
    }
  }
  return s.size() - start;
}

qsizetype lineCommentLength(const QString& s, qsizetype start) {
  const qsizetype end = s.indexOf(u'\n', start);
  return (end < 0 ? s.size() : end) - start;
}

// Block comments nest in PostgreSQL.
qsizetype blockCommentLength(const QString& s, qsizetype start) {
  int depth = 0;
  qsizetype i = start;
  while (i < s.size()) {
    if (s[i] == u'/' && at(s, i + 1) == u'*') {
      ++depth;
      i += 2;
    } else if (s[i] == u'*' && at(s, i + 1) == u'/') {
      i += 2;
      if (--depth == 0)
        return i - start;
    } else {
      ++i;
    }
  }
  return s.size() - start;
}

// $tag$ ... $tag$ text; "$1" is not a tag.
qsizetype dollarQuotedLength(const QString& s, qsizetype start) {
  if (start > 0 && isNameChar(s[start - 1]))
    return 0;
  qsizetype i = start + 1;
  if (i < s.size() && isNameStart(s[i]))
    while (i < s.size() && isNameChar(s[i]))
      ++i;
  if (at(s, i) != u'$')
    return 0;
  const QString tag = s.mid(start, i + 1 - start);
  const qsizetype close = s.indexOf(tag, i + 1);
  return close < 0 ? s.size() - start : close + tag.size() - start;
}

bool isEscapeStringQuote(const QString& s, qsizetype i) {
  return i > 0 && (s[i - 1] == u'E' || s[i - 1] == u'e') && !(i > 1 && isNameChar(s[i - 2]));
}

// Length of the quoted text or comment that starts at i; 0 when none does.
qsizetype literalLength(const QString& s, qsizetype i) {
  const QChar c = s[i];
  if (c == u'\'')
    return quotedLength(s, i, c, isEscapeStringQuote(s, i));
  if (c == u'"')
    return quotedLength(s, i, c, false);
  if (c == u'$')
    return dollarQuotedLength(s, i);
  return 0;
}

qsizetype commentLength(const QString& s, qsizetype i) {
  if (s[i] == u'-' && at(s, i + 1) == u'-')
    return lineCommentLength(s, i);
  if (s[i] == u'/' && at(s, i + 1) == u'*')
    return blockCommentLength(s, i);
  return 0;
}

qsizetype wordEnd(const QString& s, qsizetype i) {
  while (i < s.size() && isNameChar(s[i]))
    ++i;
  return i;
}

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
  qsizetype i = 0;
  while (i < sql.size()) {
    const QChar c = sql[i];
    if (const qsizetype n = commentLength(sql, i)) {
      out.sql += sql.mid(i, n);
      i += n;
      continue;
    }
    if (!c.isSpace() && c != u';') {
      out.several = out.several || ended;
      out.empty = false;
    }
    if (const qsizetype n = literalLength(sql, i)) {
      out.sql += sql.mid(i, n);
      i += n;
    } else if (c == u':' && at(sql, i + 1) == u':') {
      out.sql += QStringLiteral("::");
      i += 2;
    } else if (c == u':' && isNameStart(at(sql, i + 1))) {
      const qsizetype end = wordEnd(sql, i + 1);
      const qsizetype index = parameterIndex(out.names, sql.mid(i + 1, end - i - 1));
      out.sql += u'$' + QString::number(index + 1);
      i = end;
    } else if (isNameStart(c)) {
      const qsizetype end = wordEnd(sql, i);
      const QString word = sql.mid(i, end - i);
      if (firstWord.isEmpty())
        firstWord = word;
      writes = writes || isWritingWord(word);
      out.sql += word;
      i = end;
    } else {
      ended = ended || c == u';';
      out.sql += c;
      ++i;
    }
  }
  out.query = isQueryWord(firstWord) && !writes;
  return out;
}

} // namespace appserver
