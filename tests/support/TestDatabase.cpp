#include "tests/support/TestDatabase.h"

#include "platform/rtl/DateTime.h"

TestDatabase::TestDatabase() {
  path_ = dir_.filePath(QStringLiteral("test.db"));
  appserver::ConnectionValues values = connectionValues();
  values.create = true;
  db_ = appserver::Database::open(values);
  appserver::createSchema(*db_);
}

TestDatabase::~TestDatabase() = default;

appserver::ConnectionValues TestDatabase::connectionValues() const {
  appserver::ConnectionValues values;
  values.protocol = QStringLiteral("sqlite");
  values.alias = path_;
  return values;
}

void TestDatabase::exec(const QString& sql, std::initializer_list<rtl::Variant> values) {
  appserver::Statement& stmt = db_->prepare(sql);
  int i = 0;
  for (const rtl::Variant& v : values)
    stmt.bind(i++, v);
  while (stmt.next()) {
  }
  stmt.reset();
}

rtl::Variant TestDatabase::scalar(const QString& sql, std::initializer_list<rtl::Variant> values) {
  appserver::Statement& stmt = db_->prepare(sql);
  int i = 0;
  for (const rtl::Variant& v : values)
    stmt.bind(i++, v);
  rtl::Variant result = stmt.next() ? stmt.value(0) : rtl::Variant::null();
  stmt.reset();
  return result;
}

void TestDatabase::addCompany(int code, const QString& name) {
  exec(QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (:C, :N)"),
       {rtl::Variant::int16(code), rtl::Variant(name)});
}

rtl::Variant dt(int y, int m, int d, int h, int n, int s) {
  return rtl::Variant::date(rtl::encodeDate(y, m, d) + rtl::encodeTime(h, n, s, 0));
}
