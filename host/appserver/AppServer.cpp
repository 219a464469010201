/*
 * Serves a client over one database connection. Reads go through GetRecords, which picks the
 * statement by provider, refuses it unless it only reads, binds its parameters by name and packs
 * the rows. Writes come in through Invoke or EjecutarSQL, which runs one statement and turns
 * exceptions into a result code and a text. The snapshot flag joins both paths: while it is set,
 * writes are refused. The observers hear of a read before its rows are fetched, and of a write's
 * values only after it has been committed.
 */
#include "host/appserver/AppServer.h"

#include <algorithm>

#include "host/appserver/EngineFailure.h"
#include "host/appserver/EngineMessages.h"
#include "host/appserver/Provider.h"
#include "host/appserver/UpdateCheck.h"
#include "platform/rtl/Exception.h"

namespace appserver {

namespace {

// A column of unknown type travels as variable text with the size the engine gave; only FixedText
// sets the fixed flag, and types other than text carry size 0.
db::FieldDef fieldOf(const ColumnInfo& c) {
  switch (c.type) {
  case ColumnType::SmallInt:
    return {c.name, db::FieldType::SmallInt, 0, false, {}};
  case ColumnType::Integer:
    return {c.name, db::FieldType::Integer, 0, false, {}};
  case ColumnType::Double:
    return {c.name, db::FieldType::Float, 0, false, {}};
  case ColumnType::DateTime:
    return {c.name, db::FieldType::DateTime, 0, false, {}};
  case ColumnType::FixedText:
    return {c.name, db::FieldType::String, c.size, true, {}};
  case ColumnType::Text:
  case ColumnType::Unknown:
    break;
  }
  return {c.name, db::FieldType::String, c.size, false, {}};
}

// The statement's own names lead the loop: a value it has no parameter for is ignored, while a
// parameter without a value fails before the statement runs.
void bindByName(Statement& stmt, const db::TParams& params) {
  const QStringList& names = stmt.parameterNames();
  for (int i = 0; i < names.size(); ++i) {
    const db::TParam* p = params.FindParam(names[i]);
    if (!p)
      throw rtl::Exception(QStringLiteral("Falta el valor del parámetro %1").arg(names[i]));
    stmt.bind(i, p->Value());
  }
}

db::DataPacket readPacket(Statement& stmt) {
  db::DataPacket packet;
  const int columns = stmt.columnCount();
  bool described = false;
  db::RowBuilder row;
  while (stmt.next()) {
    if (!described) { // expression columns are typed by their first value
      for (int c = 0; c < columns; ++c)
        packet.fields.push_back(fieldOf(stmt.column(c)));
      described = true;
    }
    row.clear();
    for (int c = 0; c < columns; ++c)
      stmt.appendValue(c, row);
    packet.rows.push_back(row.build());
  }
  // A result without rows still needs its fields, so the columns are described here without a
  // first value to type them by.
  if (!described)
    for (int c = 0; c < columns; ++c)
      packet.fields.push_back(fieldOf(stmt.column(c)));
  return packet;
}

// What a failed update means to the user; the engine's words follow as the detail.
QString updateFailure(const EngineError& e) {
  switch (e.failure) {
  case EngineFailure::Locked:
    return withDetail(QStringLiteral("Otro programa tiene tomados los movimientos y no los liberó "
                                     "a tiempo; no se marcó ningún movimiento. Espere a que "
                                     "termine y vuelva a intentarlo."),
                      e.detail);
  case EngineFailure::Cancelled:
    return withDetail(QStringLiteral("La actualización se canceló a pedido del usuario; no se "
                                     "marcó ningún movimiento."),
                      e.detail);
  case EngineFailure::Conflict:
    return withDetail(QStringLiteral("Otra ejecución marcó esos mismos movimientos al mismo "
                                     "tiempo; esta no marcó ninguno."),
                      e.detail);
  // The texts above say that nothing was marked, which cannot be claimed when the outcome is
  // unknown, so the engine's own message is returned.
  case EngineFailure::OutcomeUnknown:
  case EngineFailure::Other:
    break;
  }
  return e.message();
}

} // namespace

// Keys are stored in lower case, so a lookup must lower the name first, as GetRecords does.
AppServer::AppServer(std::unique_ptr<Database> database) : database_(std::move(database)) {
  for (const Provider& p : moduleProviders())
    statements_.insert(p.name.toLower(), p.statement);
}

AppServer::~AppServer() = default;

QString AppServer::statementFor(const QString& provider, const QString& key,
                                const QString& commandText) const {
  const auto it = statements_.constFind(key);
  if (it == statements_.constEnd())
    throw rtl::Exception(QStringLiteral("El servidor no tiene el proveedor %1").arg(provider));
  // An empty held statement means the provider takes the client's text; otherwise the client's
  // text is ignored without an error.
  const QString sql = it->isEmpty() ? commandText : *it;
  // all_of is true for an empty text too, so this refuses both an empty and a blank statement.
  if (std::all_of(sql.cbegin(), sql.cend(), [](QChar c) { return c.isSpace(); }))
    throw rtl::Exception(QStringLiteral("El proveedor %1 no recibió una sentencia").arg(provider));
  return sql;
}

db::DataPacket AppServer::GetRecords(const QString& provider, const QString& commandText,
                                     const db::TParams& params) {
  const QString key = provider.toLower();
  const QString sql = statementFor(provider, key, commandText);
  const ScopedStatement stmt = database_->prepare(sql);
  // Preparing runs nothing, so a writing statement is refused here before it can touch the data,
  // and before the observer hears of the request.
  if (!stmt->readOnly())
    throw rtl::Exception(
        QStringLiteral("El proveedor %1 solo admite consultas de lectura").arg(provider));
  if (OnRequest)
    OnRequest(key);
  bindByName(*stmt, params);
  return readPacket(*stmt);
}

void AppServer::BeginSnapshot() {
  if (snapshot_)
    throw rtl::Exception(QStringLiteral("Ya hay una lectura consistente en curso"));
  database_->beginSnapshot();
  // Set only once the engine has begun, so a failed start does not leave the flag blocking writes.
  snapshot_ = true;
}

void AppServer::EndSnapshot() {
  if (!snapshot_)
    return;
  // Cleared before the commit, so that a commit that throws does not leave the flag set and every
  // later write refused.
  snapshot_ = false;
  database_->commit();
}

rtl::Variant AppServer::Invoke(const QString& method, const std::vector<rtl::Variant*>& args) {
  if (method.compare(QLatin1String("EjecutarSQL"), Qt::CaseInsensitive) != 0)
    throw rtl::Exception(QStringLiteral("El servidor no tiene el método %1").arg(method));
  if (args.size() != 3 || !args[0] || !args[1] || !args[2])
    throw rtl::Exception(QStringLiteral("EjecutarSQL espera tres argumentos"));
  QString error;
  // The third argument is an output: its value on entry is not read, and after a success it holds
  // an empty text.
  const int result = EjecutarSQL(*args[0], *args[1], error);
  *args[2] = rtl::Variant(error);
  return rtl::Variant::int32(result);
}

int AppServer::EjecutarSQL(const rtl::Variant& statementAndValues, const rtl::Variant& expected,
                           QString& error) {
  if (OnRequest)
    OnRequest(QStringLiteral("ejecutarsql"));
  try {
    runStatement(statementAndValues.items(), expected);
    return kDone;
  } catch (const EngineError& e) {
    // The engine's failures are caught apart because only their kind can tell an unknown outcome
    // from the rest.
    error = updateFailure(e);
    return e.failure == EngineFailure::OutcomeUnknown ? kOutcomeUnknown : kUndone;
  } catch (const std::exception& e) {
    error = rtl::messageOf(e);
    return kUndone;
  }
}

namespace {

// Runs the statement with elements 1..n bound to its parameters.
void run(Statement& stmt, const rtl::VariantArray& items) {
  // Element 0 is the statement, so parameter 0 takes element 1; runStatement has already checked
  // that the counts match.
  for (int i = 0; i < stmt.parameterNames().size(); ++i)
    stmt.bind(i, items[static_cast<size_t>(i) + 1]);
  // The first next() runs the statement; the loop goes on to the end and drops any rows.
  while (stmt.next()) {
  }
}

} // namespace

void AppServer::runStatement(const rtl::VariantArray& items, const rtl::Variant& expected) {
  if (items.empty())
    throw rtl::Exception(QStringLiteral("No se recibió la sentencia a ejecutar"));
  if (snapshot_)
    throw rtl::Exception(
        QStringLiteral("No se puede modificar la base de datos durante una lectura consistente"));
  const std::optional<UpdateCheck> check = UpdateCheck::from(expected);
  std::optional<Transaction> tx;
  // A transaction is opened here unless there is a check and runsAlone accepts the database. With
  // a check the intent is ReadThenWrite, so the rows it reads stay as read until they are changed.
  if (!check || !UpdateCheck::runsAlone(*database_))
    tx.emplace(*database_, check ? Transaction::Intent::ReadThenWrite : Transaction::Intent::Any);
  const QString sql = items[0].toString();
  // Declared after the transaction and so destroyed before it: on a failure the statement is reset
  // first and the rollback follows.
  const ScopedStatement stmt = database_->prepare(sql);
  const QStringList names = stmt->parameterNames();
  // Four elements are one statement and three values, so the text must have three distinct names;
  // a name used twice counts once.
  if (static_cast<size_t>(names.size()) != items.size() - 1)
    throw rtl::Exception(
        QStringLiteral("La sentencia tiene %1 parámetros y se recibieron %2 valores")
            .arg(names.size())
            .arg(items.size() - 1));
  // Stays empty for a statement without a check, so the observer gets no count for it.
  std::optional<long long> changed;
  if (check)
    changed = check->run(*database_, sql, names, items);
  else
    run(*stmt, items);
  // An exception before this point leaves the transaction uncommitted, and its destructor rolls it
  // back.
  if (tx)
    tx->commit();
  if (OnCommitted)
    OnCommitted(names, rtl::VariantArray(items.begin() + 1, items.end()), changed);
}

} // namespace appserver
