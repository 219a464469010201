/*
 * Runs one prepared statement and serves its rows through a cursor. The constructor translates,
 * prepares and describes the text; bind() then fills the values, next() executes on its first call
 * and moves row by row, and value() or appendValue() read the current row. Queries stream their
 * results from the connection, while other statements keep a single whole result. reset() must
 * come before another execution.
 */
#include "host/appserver/PostgresStatement.h"

#include <libpq-fe.h>

#include "host/appserver/PostgresStatementText.h"
#include "host/appserver/PostgresTypes.h"
#include "platform/rtl/Exception.h"

namespace appserver {

PostgresStatement::PostgresStatement(PostgresConnection& connection, const QString& sql,
                                     const QByteArray& name)
    : connection_(connection), name_(name) {
  // Both refusals come before the prepare, so an empty or multiple text never reaches the server.
  const PostgresStatementText text = translateStatement(sql);
  if (text.empty)
    throw rtl::Exception(QStringLiteral("La sentencia está vacía"));
  if (text.several)
    throw rtl::Exception(QStringLiteral("Solo se admite una sentencia por solicitud"));
  names_ = text.names;
  query_ = text.query;
  values_.resize(static_cast<size_t>(names_.size()));
  // The server infers each parameter's type from where it stands in the statement.
  connection_.check(connection_.prepare(name_, text.sql.toUtf8()),
                    QStringLiteral("Error al preparar la sentencia"));
  describe();
}

void PostgresStatement::describe() {
  const PostgresResult d = connection_.check(connection_.describePrepared(name_),
                                             QStringLiteral("Error al preparar la sentencia"));
  // The translation and the server must count the same parameters: bind() checks indexes against
  // names_, and send() passes that many values.
  if (PQnparams(d.get()) != static_cast<int>(names_.size()))
    throw rtl::Exception(
        QStringLiteral("Error al preparar la sentencia: marcas de parámetro no reconocidas"));
  for (int i = 0; i < PQnfields(d.get()); ++i)
    columns_.push_back(postgresColumn(QString::fromUtf8(PQfname(d.get(), i)), PQftype(d.get(), i),
                                      PQfmod(d.get(), i)));
}

void PostgresStatement::bind(int index, const rtl::Variant& value) {
  // Indexes start at 0 but the message counts from 1: a bad index 5 is reported as parameter 6.
  if (index < 0 || index >= static_cast<int>(values_.size()))
    throw rtl::Exception(
        QStringLiteral("Error al asignar el parámetro %1: no existe").arg(index + 1));
  values_[static_cast<size_t>(index)] = postgresParameter(value);
}

int PostgresStatement::send(pg_conn* conn) const {
  std::vector<const char*> values;
  // A null pointer is how libpq takes an SQL NULL; an empty text keeps a real pointer. The
  // pointers borrow from values_, which stays unchanged during the call.
  for (const auto& v : values_)
    values.push_back(v ? v->constData() : nullptr);
  return PQsendQueryPrepared(conn, name_.constData(), static_cast<int>(values.size()),
                             values.data(), nullptr, nullptr, 0);
}

PostgresResult PostgresStatement::run() {
  return connection_.runScoped(
      query_, [this](pg_conn* conn) { return send(conn); },
      QStringLiteral("Error al ejecutar la sentencia"));
}

bool PostgresStatement::next() {
  if (query_)
    return nextRow();
  // Executes once; later calls only advance. With two returned rows row_ goes 0, 1, 2 and the
  // third call gives false; a write that returns no rows gives false at once.
  if (!result_)
    result_ = run();
  ++row_;
  return row_ < PQntuples(result_.get());
}

// A large answer (the movements of a run) is never held whole, here or in libpq.
bool PostgresStatement::nextRow() {
  const QString context = QStringLiteral("Error al ejecutar la sentencia");
  // After the last result lastResult_ stays set, so calling again at the end does not run the
  // query anew.
  if (!streaming_ && !lastResult_) {
    connection_.startRows([this](pg_conn* conn) { return send(conn); }, context, held_);
    streaming_ = true;
  }
  // With one-row results, row_ steps from 0 to 1, which is past the end, so the next result is
  // fetched and row_ goes from -1 to 0. A final result without rows ends the loop; one with rows
  // has them served first.
  while (!result_ || ++row_ >= PQntuples(result_.get())) {
    if (lastResult_)
      return false;
    result_ = fetch(context);
    row_ = -1;
    if (PQresultStatus(result_.get()) == PGRES_TUPLES_OK) {
      lastResult_ = true;
      streaming_ = false;
    }
  }
  return true;
}

PostgresResult PostgresStatement::fetch(const QString& context) {
  // Rows the connection set aside for another command come first, in order. A failure among them
  // is raised only here, when the reader reaches it.
  if (held_.empty())
    return connection_.nextRow(context);
  PostgresResult r = std::move(held_.front());
  held_.pop_front();
  const ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK)
    connection_.fail(context, r.get());
  return r;
}

rtl::Variant PostgresStatement::value(int index) const {
  if (!result_ || row_ < 0 || row_ >= PQntuples(result_.get()))
    throw rtl::Exception(QStringLiteral("No hay una fila actual"));
  // Asked first because PQgetvalue gives an empty string for a NULL too.
  if (PQgetisnull(result_.get(), row_, index))
    return rtl::Variant::null();
  return postgresValue(columns_.at(static_cast<size_t>(index)),
                       PQgetvalue(result_.get(), row_, index),
                       PQgetlength(result_.get(), row_, index));
}

void PostgresStatement::appendValue(int index, db::RowBuilder& row) const {
  if (!result_ || row_ < 0 || row_ >= PQntuples(result_.get()))
    throw rtl::Exception(QStringLiteral("No hay una fila actual"));
  if (PQgetisnull(result_.get(), row_, index)) {
    row.addNull();
    return;
  }
  appendPostgresValue(columns_.at(static_cast<size_t>(index)),
                      {PQgetvalue(result_.get(), row_, index),
                       static_cast<size_t>(PQgetlength(result_.get(), row_, index))},
                      row, scratch_);
}

long long PostgresStatement::rowsAffected() const {
  // PQcmdTuples answers in text, empty for a command without a count, which converts to 0.
  return result_ ? QByteArray(PQcmdTuples(result_.get())).toLongLong() : 0;
}

void PostgresStatement::reset() noexcept {
  // The open rows are recognized by held_, so they are drained before it is cleared. Bound values
  // and the prepared name stay for the next execution.
  if (connection_.rowsOpenFor(held_))
    connection_.finishRows();
  held_.clear();
  streaming_ = false;
  lastResult_ = false;
  result_.reset();
  row_ = -1;
}

} // namespace appserver
