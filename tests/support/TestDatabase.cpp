/*
 * Gives a test its own database: a clone of the cluster's template on PostgreSQL, or a new file
 * with a freshly created schema on SQLite. Both are then used through the same connection, over
 * which exec and scalar prepare, bind and step their statements.
 */
#include "tests/support/TestDatabase.h"

#include "platform/rtl/DateTime.h"
#include "tests/support/PostgresServer.h"

TestDatabase::TestDatabase(Engine engine) : engine_(engine) {
  if (engine_ == Engine::Postgres) { // the cluster's template database holds the schema
    // The name, like the SQLite path below, must be set before connectionValues() is called, which
    // reads it.
    name_ = PostgresServer::instance().createDatabase();
    db_ = appserver::Database::open(connectionValues());
    return;
  }
  path_ = dir_.filePath(QStringLiteral("test.db"));
  appserver::ConnectionValues values = connectionValues();
  values.create = true;
  db_ = appserver::Database::open(values);
  appserver::createSchema(*db_);
}

TestDatabase::~TestDatabase() {
  // Our connection closes before the drop, and before dir_ removes the SQLite file.
  db_.reset();
  if (engine_ != Engine::Postgres)
    return;
  try {
    // A destructor must not let an exception out, so a failed drop becomes a warning.
    PostgresServer::instance().dropDatabase(name_);
  } catch (const std::exception& e) { // the cluster goes away with the program anyway
    qWarning("could not drop %s: %s", qPrintable(name_), e.what());
  }
}

appserver::ConnectionValues TestDatabase::connectionValues() const {
  if (engine_ == Engine::Postgres)
    return PostgresServer::instance().connectionValues(name_);
  appserver::ConnectionValues values;
  values.protocol = QStringLiteral("sqlite");
  values.alias = path_;
  return values;
}

void TestDatabase::exec(const QString& sql, std::initializer_list<rtl::Variant> values) {
  appserver::ScopedStatement stmt = db_->prepare(sql);
  int i = 0;
  for (const rtl::Variant& v : values)
    stmt->bind(i++, v);
  // Stepping to the end makes the statement run in full; rows it returns are discarded.
  while (stmt->next()) {
  }
}

rtl::Variant TestDatabase::scalar(const QString& sql, std::initializer_list<rtl::Variant> values) {
  appserver::ScopedStatement stmt = db_->prepare(sql);
  int i = 0;
  for (const rtl::Variant& v : values)
    stmt->bind(i++, v);
  // A query without rows gives null, just as a null in the first column does.
  rtl::Variant result = stmt->next() ? stmt->value(0) : rtl::Variant::null();
  return result;
}

void TestDatabase::addCompany(int code, const QString& name) {
  exec(QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (:C, :N)"),
       {rtl::Variant::int16(code), rtl::Variant(name)});
}

rtl::Variant dt(int y, int m, int d, int h, int n, int s) {
  return rtl::Variant::date(rtl::encodeDate(y, m, d) + rtl::encodeTime(h, n, s, 0));
}
