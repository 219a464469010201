/*
 * Ends transactions and runs the schema scripts, read from Qt resources by engine name, inside one
 * transaction per call.
 */
#include "host/appserver/Database.h"

#include <QFile>

#include "platform/rtl/Exception.h"

namespace appserver {

Transaction::~Transaction() {
  if (done_)
    return;
  try {
    db_.rollback();
  } catch (...) {
    // A destructor must not throw; the engine undoes an unfinished transaction on its own.
  }
}

void Transaction::commit() {
  // If this throws, done_ stays false and the destructor still attempts the rollback.
  db_.commit();
  done_ = true;
}

namespace {

QString resourceScript(const QString& path, const QString& engine) {
  // The engine name fills the path's %1: "sqlite" gives ":/schema/sqlite.sql".
  QFile file(path.arg(engine));
  if (!file.open(QIODevice::ReadOnly))
    throw rtl::Exception(QStringLiteral("No hay esquema para el motor %1").arg(engine));
  return QString::fromUtf8(file.readAll());
}

QString additionsScript(const QString& engine) {
  return resourceScript(QStringLiteral(":/schema/additions/%1.sql"), engine);
}

} // namespace

QString schemaScript(const QString& engine) {
  return resourceScript(QStringLiteral(":/schema/%1.sql"), engine);
}

// Runs the base script, then the additions that upgradeSchema runs alone.
void createSchema(Database& db) {
  Transaction tx(db);
  db.executeScript(schemaScript(db.engine()));
  db.executeScript(additionsScript(db.engine()));
  tx.commit();
}

void upgradeSchema(Database& db) {
  Transaction tx(db);
  db.executeScript(additionsScript(db.engine()));
  tx.commit();
}

} // namespace appserver
