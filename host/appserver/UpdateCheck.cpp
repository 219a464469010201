#include "host/appserver/UpdateCheck.h"

#include <QRegularExpression>
#include <future>

#include "host/appserver/PostgresDatabase.h"
#include "host/appserver/SqliteRowFeed.h"
#include "host/appserver/SqliteSideReading.h"
#include "platform/db/Row.h"
#include "platform/db/SqlScanner.h"
#include "platform/rtl/Exception.h"

namespace appserver {

namespace {

const QString kNothingChanged = QStringLiteral("no se actualizó ningún movimiento.");

[[noreturn]] void badArgument() {
  throw rtl::Exception(
      QStringLiteral("El segundo argumento de EjecutarSQL no es una comprobación válida"));
}

bool isPlainName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return plain.match(name).hasMatch();
}

// The table and the condition of "UPDATE <table> SET ... [WHERE ...]", words read by the one
// scanner of statements, so quoted text and comments are passed over as the engines do; the
// condition runs from its WHERE to the end.
struct UpdateParts {
  QString table;
  QString condition;
  qsizetype conditionAt = 0; // where the condition starts, or the end
};

UpdateParts partsOf(const QString& update) {
  UpdateParts parts;
  parts.conditionAt = update.size();
  db::SqlScanner scanner(update);
  db::SqlToken token;
  int words = 0;
  while (scanner.next(token)) {
    if (token.piece != db::SqlPiece::Word)
      continue;
    const QStringView word = scanner.text(token);
    ++words;
    if (words == 1 && word.compare(u"UPDATE", Qt::CaseInsensitive) != 0)
      break;
    if (words == 2)
      parts.table = word.toString();
    if (words > 2 && word.compare(u"WHERE", Qt::CaseInsensitive) == 0) {
      parts.condition = update.mid(token.start);
      parts.conditionAt = token.start;
      break;
    }
  }
  if (parts.table.isEmpty())
    throw rtl::Exception(
        QStringLiteral("Solo se puede comprobar una sentencia UPDATE de una tabla"));
  return parts;
}

// The values of the update's parameters that the query names, by name.
void bindByName(Statement& query, const QStringList& names, const rtl::VariantArray& values) {
  const QStringList& wanted = query.parameterNames();
  for (int i = 0; i < wanted.size(); ++i) {
    const qsizetype at = names.indexOf(wanted[i]);
    if (at < 0)
      throw rtl::Exception(QStringLiteral("Falta el valor del parámetro %1").arg(wanted[i]));
    query.bind(i, values[static_cast<size_t>(at) + 1]);
  }
}

// The update with the feed's call added to its condition. The call sits in a CASE of the whole
// condition, so it runs for exactly the rows the update changes, in whatever order the engine
// tests the condition's terms; the condition stays outside it as well, for the index.
QString feedingUpdate(const QString& update, const UpdateParts& parts, const QString& call) {
  const QString head = update.left(parts.conditionAt);
  if (parts.condition.isEmpty())
    return head + QStringLiteral(" WHERE ") + call;
  const QString body = parts.condition.mid(QStringLiteral("WHERE").size());
  return head + QStringLiteral("WHERE (%1\n) AND CASE WHEN (%1\n) THEN %2 END").arg(body, call);
}

// Any trigger may change or delete, inside the update, rows the update has still to change.
bool hasTriggers(Database& db) {
  const ScopedStatement count = db.prepare(
      QStringLiteral("SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger') + "
                     "(SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'trigger')"));
  return count->next() && count->value(0).toInt64() > 0;
}

long long runToEnd(Statement& stmt) {
  while (stmt.next()) {
  }
  return stmt.rowsAffected();
}

// The digest of the rows the update's condition selects, of the checked columns.
db::RowDigest rowsSelected(Database& db, const QStringList& checked, const UpdateParts& parts,
                           const QStringList& names, const rtl::VariantArray& values) {
  db::RowDigest held;
  const ScopedStatement query =
      db.prepare(QStringLiteral("SELECT %1 FROM %2 %3")
                     .arg(checked.join(QStringLiteral(", ")), parts.table, parts.condition));
  bindByName(*query, names, values);
  // Each row packed as a read packs it, texts straight from the engine's bytes: the digest
  // then takes its values where they lie.
  db::RowBuilder row;
  const int columns = query->columnCount();
  while (query->next()) {
    row.clear();
    for (int c = 0; c < columns; ++c)
      query->appendValue(c, row);
    row.build().addToDigest(held, columns);
    held.endRow();
  }
  return held;
}

} // namespace

std::optional<UpdateCheck> UpdateCheck::from(const rtl::Variant& argument) {
  if (argument.kind() != rtl::VarKind::Array || argument.items().empty())
    return std::nullopt;
  const rtl::VariantArray& items = argument.items();
  if (items.size() < 2 || !items[0].isString())
    badArgument();
  std::optional<db::RowDigest> digest = db::RowDigest::fromText(items[0].toString());
  if (!digest)
    badArgument();
  QStringList columns;
  for (size_t i = 1; i < items.size(); ++i) {
    if (!items[i].isString() || !isPlainName(items[i].toString()))
      badArgument();
    columns << items[i].toString();
  }
  return UpdateCheck(std::move(*digest), std::move(columns));
}

bool UpdateCheck::runsAlone(Database& db) {
  return dynamic_cast<SqliteDatabase*>(&db) && !hasTriggers(db);
}

std::optional<long long> UpdateCheck::run(Database& db, const QString& update,
                                          const QStringList& parameterNames,
                                          const rtl::VariantArray& values) const {
  auto* sqlite = dynamic_cast<SqliteDatabase*>(&db);
  if (!sqlite) {
    runBesideSnapshot(dynamic_cast<PostgresDatabase&>(db), update, parameterNames, values);
    return std::nullopt;
  }
  if (sqlite->inTransaction())
    return runFeeding(*sqlite, update, parameterNames, values, Commit::Outside);
  if (std::unique_ptr<SqliteSideReading> side =
          SqliteSideReading::prepare(*sqlite, partsOf(update).table))
    return runBesideReading(*sqlite, *side, update, parameterNames, values);
  return runFeeding(*sqlite, update, parameterNames, values, Commit::Alone);
}

std::optional<long long> UpdateCheck::runFeeding(SqliteDatabase& db, const QString& update,
                                                 const QStringList& names,
                                                 const rtl::VariantArray& values,
                                                 Commit commit) const {
  const UpdateParts parts = partsOf(update);
  std::vector<ColumnType> types;
  {
    const ScopedStatement columns = db.prepare(
        QStringLiteral("SELECT %1 FROM %2").arg(columns_.join(QStringLiteral(", ")), parts.table));
    for (int c = 0; c < columns->columnCount(); ++c)
      types.push_back(columns->column(c).type);
  }
  // The server prepared the update as sent before the function existed: it cannot call it to
  // feed rows of its own.
  const SqliteRowFeed feed(db.handle(), std::move(types));
  const ScopedStatement stmt =
      db.prepare(feedingUpdate(update, parts, SqliteRowFeed::call(columns_)));
  bindByName(*stmt, names, values);
  if (commit == Commit::Outside) {
    const long long changed = runToEnd(*stmt);
    compare(feed.digest());
    verifyChanged(changed);
    return std::nullopt; // the caller's transaction, and its triggers, may change rows yet
  }
  // Without triggers every row fed is a row changed: the feed's count is the update's, known
  // before the commit, when the statement's own count is not yet.
  const db::RowDigest& fed = feed.digest();
  if (db.runAlone(*stmt, [&] { return agrees(fed) && fed.rows() == digest_.rows(); }))
    return fed.rows();
  compare(fed);
  verifyChanged(fed.rows());
  return std::nullopt;
}

std::optional<long long> UpdateCheck::runBesideReading(SqliteDatabase& db, SqliteSideReading& side,
                                                       const QString& update,
                                                       const QStringList& names,
                                                       const rtl::VariantArray& values) const {
  const UpdateParts parts = partsOf(update);
  const ScopedStatement stmt = db.prepare(update);
  bindByName(*stmt, names, values);
  side.start(
      [&](Database& reader) { return rowsSelected(reader, columns_, parts, names, values); });
  // The commit hook cannot pass an exception through the engine: what the reading raised is
  // raised once the update is undone.
  std::optional<db::RowDigest> read;
  std::exception_ptr failure;
  const bool committed = db.runAlone(*stmt, [&] {
    try {
      read = side.rows();
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
    return agrees(*read) && side.changed() == digest_.rows();
  });
  if (committed)
    return side.changed();
  if (failure)
    std::rethrow_exception(failure);
  compare(*read);
  verifyChanged(side.changed());
  return std::nullopt;
}

void UpdateCheck::runBesideSnapshot(PostgresDatabase& db, const QString& update,
                                    const QStringList& names,
                                    const rtl::VariantArray& values) const {
  const UpdateParts parts = partsOf(update);
  const ScopedStatement stmt = db.prepare(update);
  bindByName(*stmt, names, values);
  const std::unique_ptr<PostgresDatabase> reader = db.readerOfThisSnapshot();
  // Should the update fail, its reason is told once the reading is over too.
  std::future<db::RowDigest> read = std::async(
      std::launch::async, [&] { return rowsSelected(*reader, columns_, parts, names, values); });
  const long long changed = runToEnd(*stmt);
  compare(read.get());
  verifyChanged(changed);
}

bool UpdateCheck::agrees(const db::RowDigest& held) const {
  return held.compare(digest_).none();
}

void UpdateCheck::compare(const db::RowDigest& held) const {
  const db::RowDigest::Difference d = held.compare(digest_);
  if (!d.none())
    throw rtl::Exception(QStringLiteral("Los movimientos que se marcarían no son los del archivo: "
                                        "%1 no están en el archivo y %2 del archivo cambiaron o "
                                        "ya no se marcarían; ")
                             .arg(d.onlyHere)
                             .arg(d.onlyThere) +
                         kNothingChanged);
}

void UpdateCheck::verifyChanged(long long changed) const {
  if (changed != digest_.rows())
    throw rtl::Exception(
        QStringLiteral("La actualización afectaría %1 movimientos y el archivo contiene %2; ")
            .arg(changed)
            .arg(digest_.rows()) +
        kNothingChanged);
}

} // namespace appserver
