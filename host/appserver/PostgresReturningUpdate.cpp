#include "host/appserver/PostgresReturningUpdate.h"

#include "platform/db/SqlScanner.h"

namespace appserver {

namespace {

bool isWord(const db::SqlScanner& scanner, const db::SqlToken& token, QStringView word) {
  return token.piece == db::SqlPiece::Word &&
         scanner.text(token).compare(word, Qt::CaseInsensitive) == 0;
}

// A piece after which the rewrite could not be read as the update was: a statement of its own
// after a ";", rows it returns itself, or a quoted name that may be a checked column.
bool breaksRewrite(const db::SqlScanner& scanner, const db::SqlToken& token) {
  const QStringView text = scanner.text(token);
  return isWord(scanner, token, u"RETURNING") ||
         (token.piece == db::SqlPiece::Other && text == u";") ||
         (token.piece == db::SqlPiece::Quoted && text.startsWith(u'"'));
}

// Which checked columns the SET names; nothing unless the head is "UPDATE <name> SET ..." with
// no FROM of its own.
std::optional<std::vector<bool>> namedInSet(const QString& head, const QStringList& columns) {
  std::vector<bool> named(static_cast<size_t>(columns.size()), false);
  db::SqlScanner scanner(head);
  db::SqlToken token;
  int words = 0;
  while (scanner.next(token)) {
    if (breaksRewrite(scanner, token) || isWord(scanner, token, u"FROM"))
      return std::nullopt;
    if (token.piece != db::SqlPiece::Word)
      continue;
    ++words;
    if (words == 3 && !isWord(scanner, token, u"SET"))
      return std::nullopt;
    if (words > 3) {
      const qsizetype at = columns.indexOf(scanner.text(token).toString(), Qt::CaseInsensitive);
      if (at >= 0)
        named[static_cast<size_t>(at)] = true;
    }
  }
  if (words < 3)
    return std::nullopt;
  return named;
}

bool plainCondition(const QString& condition) {
  db::SqlScanner scanner(condition);
  db::SqlToken token;
  while (scanner.next(token))
    if (breaksRewrite(scanner, token))
      return false;
  return true;
}

// A fixed text goes without its trailing blanks, as the client reads it: far fewer bytes.
QString returned(const QString& source, const QString& column, ColumnType type) {
  const QString value = source + u'.' + column;
  return type == ColumnType::FixedText ? QStringLiteral("(%1)::text").arg(value) : value;
}

} // namespace

std::optional<ReturningUpdate> returningUpdate(const QString& head, const QString& condition,
                                               const QString& table, const QStringList& columns,
                                               const std::vector<ColumnType>& types) {
  const std::optional<std::vector<bool>> named = namedInSet(head, columns);
  if (!named || !plainCondition(condition) || types.size() != static_cast<size_t>(columns.size()))
    return std::nullopt;
  QStringList values;
  QStringList old{table + QStringLiteral(".ctid AS tarvel_fila")};
  for (qsizetype c = 0; c < columns.size(); ++c) {
    const auto i = static_cast<size_t>(c);
    if (!(*named)[i]) {
      values << returned(table, columns[c], types[i]);
      continue;
    }
    const QString alias = QStringLiteral("tarvel_antes_%1").arg(c);
    old << returned(table, columns[c], types[i]) + QStringLiteral(" AS ") + alias;
    values << QStringLiteral("tarvel_antes.") + alias;
  }
  const QString returning = QStringLiteral("\nRETURNING ") + values.join(QStringLiteral(", "));
  // The "\n" ends a comment the condition may close with.
  if (old.size() == 1)
    return ReturningUpdate{head + u' ' + condition + returning, false};
  return ReturningUpdate{
      QStringLiteral("%1 FROM (SELECT %2 FROM %3 %4\n) AS tarvel_antes WHERE %3.ctid = "
                     "tarvel_antes.tarvel_fila")
              .arg(head, old.join(QStringLiteral(", ")), table, condition) +
          returning,
      true};
}

} // namespace appserver
