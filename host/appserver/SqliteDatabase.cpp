#include "host/appserver/SqliteDatabase.h"

#include <QFileInfo>
#include <cstdint>
#include <new>
#include <poll.h>
#include <sqlite3.h>
#include <string>
#include <string_view>

#include "host/appserver/EngineFailure.h"
#include "host/appserver/EngineMessages.h"
#include "host/appserver/RowText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

namespace appserver {

namespace {

QString fileOf(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  return QString::fromUtf8(file ? file : "");
}

// The engine's failure, explained where the code says something a person can act on.
[[noreturn]] void fail(sqlite3* db, const QString& context, const QString& engineText) {
  const QString detail =
      context.isEmpty() ? engineText : context + QStringLiteral(": ") + engineText;
  const int code = sqlite3_extended_errcode(db);
  throw EngineError(withDetail(explainSqlite(code, engineText, fileOf(db)), detail),
                    sqliteFailure(code), detail);
}

[[noreturn]] void fail(sqlite3* db, const QString& context) {
  fail(db, context, QString::fromUtf8(sqlite3_errmsg(db)));
}

// Date-times are stored as texts of four-digit years. An instant from the year 10000 on, such as
// the bound that ends 31/12/9999, is bound as the end of that last day, which sorts after every
// stored text as the instant is after every stored date; its own text, "10000-01-01", would sort
// before them all.
QByteArray dateText(double value) {
  static const double kAfterLastDay = rtl::encodeDate(9999, 12, 31) + 1;
  return value >= kAfterLastDay ? QByteArrayLiteral("9999-12-31 24:00:00")
                                : rtl::toIsoText(value).toUtf8();
}

void check(sqlite3* db, int rc, const QString& context) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
    fail(db, context);
}

// The declared column type tells the data layer what a value is; "CHAR(20)" is fixed text.
ColumnInfo columnFromDecltype(const QString& name, const char* decl) {
  ColumnInfo info{name, ColumnType::Unknown, 0};
  const QString d = QString::fromLatin1(decl ? decl : "").trimmed().toUpper();
  const qsizetype open = d.indexOf(u'(');
  const QString base = open >= 0 ? d.left(open).trimmed() : d;
  if (open >= 0)
    info.size = d.mid(open + 1, d.indexOf(u')') - open - 1).toInt();
  if (base == QLatin1String("SMALLINT"))
    info.type = ColumnType::SmallInt;
  else if (base == QLatin1String("INTEGER") || base == QLatin1String("INT"))
    info.type = ColumnType::Integer;
  else if (base == QLatin1String("DOUBLE") || base == QLatin1String("REAL") ||
           base == QLatin1String("FLOAT") || base.startsWith(QLatin1String("DOUBLE")))
    info.type = ColumnType::Double;
  else if (base == QLatin1String("TIMESTAMP") || base == QLatin1String("DATETIME") ||
           base == QLatin1String("DATE"))
    info.type = ColumnType::DateTime;
  else if (base == QLatin1String("CHAR") || base == QLatin1String("CHARACTER"))
    info.type = ColumnType::FixedText;
  else if (base.contains(QLatin1String("CHAR")) || base == QLatin1String("TEXT"))
    info.type = ColumnType::Text;
  return info;
}

class SqliteStatement : public Statement {
public:
  SqliteStatement(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    check(db_,
          sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, &tail),
          QStringLiteral("Error al preparar la sentencia"));
    if (!stmt_)
      throw rtl::Exception(QStringLiteral("La sentencia está vacía"));
    if (tail && QByteArray(tail).trimmed().size() > 0) {
      sqlite3_finalize(stmt_);
      throw rtl::Exception(QStringLiteral("Solo se admite una sentencia por solicitud"));
    }
    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt_); ++i)
      names_ << QString::fromUtf8(sqlite3_bind_parameter_name(stmt_, i)).mid(1);
    texts_.resize(static_cast<size_t>(names_.size()));
    readColumns();
  }
  ~SqliteStatement() override { sqlite3_finalize(stmt_); }

  const QStringList& parameterNames() const override { return names_; }

  void bind(int index, const rtl::Variant& v) override {
    const int i = index + 1;
    int rc;
    if (v.isEmptyOrNull())
      rc = sqlite3_bind_null(stmt_, i);
    else if (v.kind() == rtl::VarKind::Date) {
      const QByteArray text = dateText(v.toDouble());
      rc = sqlite3_bind_text(stmt_, i, text.constData(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
    } else if (v.isInteger() || v.kind() == rtl::VarKind::Boolean)
      rc = sqlite3_bind_int64(stmt_, i, v.toInt64());
    else if (v.isFloat())
      rc = sqlite3_bind_double(stmt_, i, v.toDouble());
    else { // in the database's own encoding, so that the engine converts nothing per row
      QByteArray& text = texts_[static_cast<size_t>(index)];
      text = v.toString().toUtf8();
      // Kept here until the parameter is bound again, so the engine need not copy it.
      rc = sqlite3_bind_text(stmt_, i, text.constData(), static_cast<int>(text.size()),
                             SQLITE_STATIC);
    }
    if (rc != SQLITE_OK) // the message is built only when needed: binds are on the hot path
      fail(db_, QStringLiteral("Error al asignar el parámetro %1").arg(index + 1));
  }

  bool next() override {
    const int rc = sqlite3_step(stmt_);
    check(db_, rc, QStringLiteral("Error al ejecutar la sentencia"));
    if (rc == SQLITE_DONE)
      changes_ = sqlite3_changes64(db_);
    return rc == SQLITE_ROW;
  }

  int columnCount() const override { return static_cast<int>(columns_.size()); }

  // Expression columns have no declared type; their first value tells.
  ColumnInfo column(int index) const override {
    ColumnInfo info = columns_[static_cast<size_t>(index)];
    if (info.type == ColumnType::Unknown) {
      switch (sqlite3_column_type(stmt_, index)) {
      case SQLITE_INTEGER:
        info.type = ColumnType::Integer;
        break;
      case SQLITE_FLOAT:
        info.type = ColumnType::Double;
        break;
      default:
        info.type = ColumnType::Text;
        break;
      }
    }
    return info;
  }

  // Each value is read through the engine's value object, asked for once: the checks below need
  // its type, and the number or the text comes from it without asking the statement again. The
  // statement is used by one thread only, as the value object requires.
  rtl::Variant value(int index) const override {
    sqlite3_value* v = sqlite3_column_value(stmt_, index);
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
      return rtl::Variant::null();
    switch (columns_[static_cast<size_t>(index)].type) {
    case ColumnType::SmallInt:
      return rtl::Variant::int16(wholeNumber(index, v, type, INT16_MIN, INT16_MAX));
    case ColumnType::Integer:
      return rtl::Variant::int32(wholeNumber(index, v, type, INT32_MIN, INT32_MAX));
    case ColumnType::Double:
      return rtl::Variant::real(realNumber(index, v, type));
    case ColumnType::DateTime:
      return rtl::Variant::date(dateTime(index, v, type));
    case ColumnType::FixedText:
      return rtl::Variant(chopBlanks(textOf(v)));
    case ColumnType::Text:
      return rtl::Variant(textOf(v));
    case ColumnType::Unknown:
      break;
    }
    if (type == SQLITE_INTEGER)
      return rtl::Variant::int32(sqlite3_value_int64(v));
    if (type == SQLITE_FLOAT)
      return rtl::Variant::real(sqlite3_value_double(v));
    return rtl::Variant(textOf(v));
  }

  // The same value packed without a variant on the way, with the same checks.
  void appendValue(int index, db::RowBuilder& row) const override {
    sqlite3_value* v = sqlite3_column_value(stmt_, index);
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
      row.addNull();
      return;
    }
    const ColumnType column = columns_[static_cast<size_t>(index)].type;
    switch (column) {
    case ColumnType::SmallInt:
      row.addInteger(rtl::VarKind::Int16, wholeNumber(index, v, type, INT16_MIN, INT16_MAX));
      return;
    case ColumnType::Integer:
      row.addInteger(rtl::VarKind::Int32, wholeNumber(index, v, type, INT32_MIN, INT32_MAX));
      return;
    case ColumnType::Double:
      row.addFloat(rtl::VarKind::Double, realNumber(index, v, type));
      return;
    case ColumnType::DateTime:
      row.addFloat(rtl::VarKind::Date, dateTime(index, v, type));
      return;
    case ColumnType::FixedText:
    case ColumnType::Text:
      appendUtf8Text(row, bytesOf(v), column == ColumnType::FixedText, latin1_);
      return;
    case ColumnType::Unknown:
      break;
    }
    row.add(value(index));
  }

  long long rowsAffected() const override { return changes_; }
  bool readOnly() const override { return sqlite3_stmt_readonly(stmt_) != 0; }

  void reset() noexcept override {
    sqlite3_reset(stmt_);
    changes_ = 0;
  }

private:
  void readColumns() {
    for (int i = 0; i < sqlite3_column_count(stmt_); ++i)
      columns_.push_back(columnFromDecltype(QString::fromUtf8(sqlite3_column_name(stmt_, i)),
                                            sqlite3_column_decltype(stmt_, i)));
  }

  static std::string_view bytesOf(sqlite3_value* v) {
    const auto* chars = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (!chars) // a value with no text is one the engine could not convert for want of memory
      throw std::bad_alloc();
    return {chars, static_cast<size_t>(sqlite3_value_bytes(v))};
  }

  static QString textOf(sqlite3_value* v) {
    const std::string_view bytes = bytesOf(v);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }

  static QString chopBlanks(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
      --n;
    s.truncate(n);
    return s;
  }

  // The engine keeps whatever it is given; a value its column's type cannot hold is an error,
  // never a number or a date guessed from it.
  [[noreturn]] void failValue(int index, sqlite3_value* v, const QString& expected) const {
    const char* table = sqlite3_column_table_name(stmt_, index);
    const QString column = columns_[static_cast<size_t>(index)].name;
    throw rtl::Exception(QStringLiteral("Valor no válido en la tabla %1, columna %2: '%3' no es %4")
                             .arg(table ? QString::fromUtf8(table) : QStringLiteral("(ninguna)"),
                                  column, textOf(v), expected));
  }

  long long wholeNumber(int index, sqlite3_value* v, int type, long long low,
                        long long high) const {
    if (type != SQLITE_INTEGER)
      failValue(index, v, QStringLiteral("un número entero"));
    const long long n = sqlite3_value_int64(v);
    if (n < low || n > high)
      failValue(index, v, QStringLiteral("un número entero del tamaño de la columna"));
    return n;
  }

  double realNumber(int index, sqlite3_value* v, int type) const {
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
      failValue(index, v, QStringLiteral("un número"));
    return sqlite3_value_double(v);
  }

  // Rows in date order repeat a date-time row after row: the last one read is not read again.
  rtl::TDateTime dateTime(int index, sqlite3_value* v, int type) const {
    if (type == SQLITE_TEXT) {
      const std::string_view text = bytesOf(v);
      if (!text.empty() && text == lastDate_.text)
        return lastDate_.value;
      if (const auto date = rtl::fromIsoUtf8(text)) {
        lastDate_.text.assign(text);
        lastDate_.value = *date;
        return *date;
      }
    }
    failValue(index, v, QStringLiteral("una fecha"));
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  QStringList names_;
  std::vector<QByteArray> texts_; // the text bound to each parameter
  std::vector<ColumnInfo> columns_;
  mutable std::string latin1_; // room for a text's characters on their way into a row
  mutable struct {
    std::string text; // empty: none read yet
    rtl::TDateTime value = 0;
  } lastDate_;
  long long changes_ = 0;
};

struct LockWait {
  int interrupts;
  int limitMilliseconds;
  bool interrupted = false;
};

// The engine's busy handler: one more short wait, watching the interrupt, until the limit.
int waitForLock(void* data, int attempt) {
  constexpr int kStepMilliseconds = 10;
  auto& wait = *static_cast<LockWait*>(data);
  if (attempt * kStepMilliseconds >= wait.limitMilliseconds)
    return 0;
  pollfd interrupt{wait.interrupts, POLLIN, 0};
  if (::poll(&interrupt, 1, kStepMilliseconds) > 0) {
    wait.interrupted = true;
    return 0;
  }
  return 1;
}

} // namespace

SqliteDatabase::SqliteDatabase(const ConnectionValues& values)
    : lockWaitMilliseconds_(values.lockWaitMilliseconds) {
  const QString path = values.alias;
  if (path.isEmpty())
    throw rtl::Exception(QStringLiteral("No se ha indicado el archivo de la base de datos"));
  const bool exists = QFileInfo::exists(path);
  if (!values.create && !exists)
    throw rtl::Exception(QStringLiteral("No existe la base de datos: %1").arg(path));
  // One connection is used by one thread (the user-interface thread), so the engine's own
  // mutex around every call is left out.
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (values.create ? SQLITE_OPEN_CREATE : 0);
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const QString reason = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
    sqlite3_close(db_);
    db_ = nullptr;
    throw rtl::Exception(
        withDetail(explainSqlite(rc, reason, path),
                   QStringLiteral("No se pudo abrir la base de datos %1: %2").arg(path, reason)));
  }
  sqlite3_busy_timeout(db_, lockWaitMilliseconds_);
  sqlite3_extended_result_codes(db_, 1);
  // A file made here keeps its changes in a write-ahead log: every request is a read transaction
  // of its own, and one of a log needs a third of the system calls of one of a rollback journal
  // (readers and the writer no longer block each other either). An existing file keeps its mode.
  if (exists)
    return;
  try {
    execute(QStringLiteral("PRAGMA journal_mode = WAL"));
  } catch (...) {
    sqlite3_close(db_); // the destructor does not run for a constructor that throws
    db_ = nullptr;
    throw;
  }
}

SqliteDatabase::~SqliteDatabase() {
  statements_.clear();
  sqlite3_close(db_);
}

ScopedStatement SqliteDatabase::prepare(const QString& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end())
    it = statements_.insert(sql, std::make_shared<SqliteStatement>(db_, sql));
  (*it)->reset();
  return ScopedStatement(**it);
}

// A failed COMMIT that left the transaction open changed nothing (the caller rolls back); one
// that ended it (an I/O error while the log was written or synced) may have taken effect.
void SqliteDatabase::commit() {
  try {
    execute(QStringLiteral("COMMIT"));
  } catch (const EngineError& e) {
    if (sqlite3_get_autocommit(db_) == 0)
      throw;
    throw EngineError(commitOutcomeUnknown(e.detail), EngineFailure::OutcomeUnknown, e.detail);
  }
}

void SqliteDatabase::execute(const QString& sql) {
  run(sql, {});
}

// The write lock is waited for as long as any lock, and while an interrupt is watched the wait
// ends at it too, as a cancellation.
void SqliteDatabase::beginWrite() {
  const QString begin = QStringLiteral("BEGIN IMMEDIATE");
  const QString context = QStringLiteral("Error al iniciar la transacción");
  if (interrupts_ < 0) {
    run(begin, context);
    return;
  }
  LockWait wait{interrupts_, lockWaitMilliseconds_};
  sqlite3_busy_handler(db_, waitForLock, &wait);
  try {
    run(begin, context);
  } catch (const EngineError& e) {
    sqlite3_busy_timeout(db_, lockWaitMilliseconds_);
    if (!wait.interrupted)
      throw;
    throw EngineError(e.message(), EngineFailure::Cancelled, e.detail);
  }
  sqlite3_busy_timeout(db_, lockWaitMilliseconds_);
}

void SqliteDatabase::run(const QString& sql, const QString& context) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db_));
    sqlite3_free(error);
    fail(db_, context, message);
  }
}

void SqliteDatabase::executeScript(const QString& script) {
  execute(script);
}

} // namespace appserver
