/*
 * Builds a demonstration database, either as a new SQLite file or inside a PostgreSQL database.
 * Parsing only stores an action; when that runs, it takes the file path or the server path, and
 * each of them first refuses or clears what is already there. Both then meet in the same filling
 * and reporting step.
 */
#include "host/tarvel/commands/DemoDbCommand.h"

#include <QFile>
#include <QFileInfo>
#include <iostream>
#include <memory>

#include "host/tarvel/commands/SpanishCommandLine.h"
#include "host/tarvel/connection/ServerTarget.h"
#include "host/tarvel/demo/DemoData.h"
#include "platform/rtl/Exception.h"

namespace tarvel {

namespace {

struct DemoDbOptions {
  std::string file;
  ServerTarget server;
  int movements = 2000;
  unsigned seed = 1;
  bool replace = false;
};

// Exit code for a database that is there already and may not be replaced.
constexpr int kAlreadyThere = 2;

const char* const kTables[] = {"GN_EMPRE", "NM_NCMOV", "NM_PARCO", "NM_CONCE", "NM_BEPRO",
                               "NM_NCMCO", "NM_PADEF", "NM_ACUMU", "GN_CALEN", "NM_PARES"};

void fillAndReport(appserver::Database& db, const std::string& target,
                   const DemoDbOptions& options) {
  fillDemoData(db, options.movements, options.seed);
  std::cout << "Base de datos de demostración creada: " << target << " (" << options.movements
            << " movimientos, semilla " << options.seed << ")\n";
  printPendingSummary(db, std::cout);
}

// A negative cache_size is in KiB, so 65536 gives this connection a page cache of 64 MiB; the
// setting ends with the connection and is not stored in the file.
std::unique_ptr<appserver::Database> createFile(const QString& path) {
  appserver::ConnectionValues values;
  values.protocol = QStringLiteral("sqlite");
  values.alias = path;
  values.create = true;
  auto db = appserver::Database::open(values);
  // The movement index outgrows the default page cache long before a million rows.
  db->execute(QStringLiteral("PRAGMA cache_size = -65536"));
  return db;
}

int runOnFile(const DemoDbOptions& options) {
  const QString path = QFile::decodeName(options.file.c_str());
  if (QFileInfo::exists(path)) {
    if (!options.replace) {
      std::cerr << "El archivo " << options.file
                << " ya existe; use --reemplazar para reemplazarlo.\n";
      return kAlreadyThere;
    }
    if (!QFile::remove(path))
      throw rtl::Exception(QStringLiteral("No se pudo eliminar el archivo %1").arg(path));
  }
  auto db = createFile(path);
  try {
    fillAndReport(*db, options.file, options);
  } catch (...) { // no half-made database stays behind
    // The connection is closed before its file is removed, and the bare throw passes on the
    // original error. With --reemplazar the earlier file is already gone at this point.
    db.reset();
    QFile::remove(path);
    throw;
  }
  return 0;
}

// One table stands for the whole set, looked up only in the current schema; lower() makes the
// match independent of the case the name was stored in. COUNT yields a row even when nothing
// matches, so the value is what decides.
bool hasTables(appserver::Database& db) {
  appserver::ScopedStatement query = db.prepare(
      QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                     "WHERE table_schema = current_schema() AND lower(table_name) = 'nm_ncmov'"));
  return query->next() && query->value(0).toInt64() > 0;
}

void dropTables(appserver::Database& db) {
  // PostgreSQL can roll back DROP TABLE, so the commit after the loop makes the drops take effect
  // together. IF EXISTS lets an incomplete set of tables pass.
  appserver::Transaction transaction(db);
  for (const char* table : kTables)
    db.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
  transaction.commit();
}

int runOnServer(const DemoDbOptions& options) {
  auto db = appserver::Database::open(connectionValues(options.server));
  if (hasTables(*db)) {
    if (!options.replace) {
      std::cerr << "La base " << options.server.database
                << " ya tiene las tablas del servidor; use --reemplazar para reemplazarlas.\n";
      return kAlreadyThere;
    }
    // The drops are committed before the filling starts, so a failure there does not bring the old
    // tables back.
    dropTables(*db);
  }
  fillAndReport(*db, options.server.database + " en " + options.server.server, options);
  return 0;
}

} // namespace

void addDemoDbCommand(CLI::App& app, CommandAction& action) {
  // Parsing writes into these fields and the action reads them later, so the lambdas share
  // ownership to keep them alive after this function returns.
  auto options = std::make_shared<DemoDbOptions>();
  CLI::App* command = app.add_subcommand(
      "demo-db", "Crea las tablas del servidor con datos de demostración, en un archivo SQLite "
                 "o en una base PostgreSQL");
  setExitCodes(*command, {{0, "base de demostración creada"},
                          {1, "error de la base de datos"},
                          {2, "uso incorrecto, también una base que ya existe sin --reemplazar"}});
  CLI::Option* file = command->add_option("ARCHIVO", options->file, "Archivo de la base de datos");
  CLI::Option* server = addServerOptions(*command, options->server);
  file->excludes(server);
  command
      ->add_option("--movimientos", options->movements, "Número de movimientos (hasta 100000000)")
      ->capture_default_str()
      ->check(CLI::Range(0, 100000000).description(""));
  command->add_option("--semilla", options->seed, "Semilla de los datos")->capture_default_str();
  command->add_flag("--reemplazar", options->replace, "Reemplaza la base si ya existe");
  command->callback([&action, options, file, server] {
    // excludes() rejects both targets given together and this check rejects neither being given.
    if (!*file && !*server)
      throw CLI::RequiredError("Indique el ARCHIVO o --servidor, --base y --usuario",
                               CLI::ExitCodes::RequiredError);
    action = [options] {
      return options->server.chosen() ? runOnServer(*options) : runOnFile(*options);
    };
  });
}

} // namespace tarvel
