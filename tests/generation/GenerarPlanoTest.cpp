// The generation run on small databases through the real server, on both engines: the file, the
// state update of exactly the exported movements, and each way a run can fail or be stopped.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unistd.h>

#include "generation/DNmDalvo.h"
#include "host/appserver/ServerRegistry.h"
#include "host/tarvel/interface_file/InterfaceFileCheck.h"
#include "host/variables/HostVariables.h"
#include "platform/db/RowDigest.h"
#include "platform/rtl/Exception.h"
#include "tests/support/Engines.h"
#include "tests/support/FormlessRun.h"
#include "tests/support/ServerFaults.h"
#include "util/AbrirConsulta.h"

using rtl::Variant;

namespace {

const QString kUpdateHead = QStringLiteral(
    "UPDATE NM_NCMOV   SET EST_MOVI = 'G',       ACT_HORA = :P_ACT_HORA,       ACT_USUA = "
    ":P_ACT_USUA,       ACT_ESTA = :P_ACT_ESTA   ");
const QString kMovementUpdate =
    kUpdateHead +
    QStringLiteral(
        "WHERE COD_EMPR = :CODEMPR\r\n  AND FEC_PROC >= :FECINIC\r\n  AND FEC_PROC < :FECFINA\r\n"
        "  AND EST_MOVI = 'P'\r\n ");
const QString kSuccess = QStringLiteral("Se genero correctamente el plano en la ruta: ");
const QString kUpdateFailed = QStringLiteral(
    "Error al generar el plano: Error al actualizar tabla de movimiento contable: \n\r");

constexpr double kSecond = 1.0 / 86400;

// The module's server, watched: it keeps what every remote call received and, when a test asks,
// changes what it answers after running the call for real.
class WatchedServer : public appserver::AppServer {
public:
  using AppServer::AppServer;
  Variant Invoke(const QString& method, const std::vector<Variant*>& args) override {
    std::vector<Variant> copies;
    for (const Variant* a : args)
      copies.push_back(*a);
    received.push_back(std::move(copies));
    Variant result = AppServer::Invoke(method, args);
    if (answer)
      answer(result, *args.at(2));
    return result;
  }

  std::vector<std::vector<Variant>> received;
  std::function<void(Variant& result, Variant& error)> answer;
};

const QString kWatchedProgId = QStringLiteral("Pruebas.ServidorVigilado");

const bool watchedServerRegistered = [] {
  appserver::RegisterServer(QStringLiteral("{0D5C7E1A-7F4B-4C53-9A57-1E2B3C4D5E6F}"),
                            kWatchedProgId, [](const appserver::ConnectionValues& values) {
                              return std::make_unique<WatchedServer>(
                                  appserver::Database::open(values));
                            });
  return true;
}();

// Does something once, as a person at the screen would, when the progress window shows the
// given record: presses its stop button, or adds a movement from another desk. The run holds
// the thread and only lets others act in its pumps of the message queue; a zero-interval timer
// fires in every one of them, so the window is looked at in each pump the run makes.
class WhenShown {
public:
  WhenShown(const RecordedProgress& window, const QString& record, std::function<void()> action)
      : record_(record), action_(std::move(action)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this, &window] {
      if (window.currentItem == record_) {
        timer_.stop();
        action_();
      }
    });
    timer_.start();
  }
  bool done() const { return !timer_.isActive(); }

private:
  QString record_;
  std::function<void()> action_;
  QTimer timer_;
};

using Row = QMap<QString, QString>;

std::string text(const Row& row) {
  QStringList parts;
  for (auto it = row.cbegin(); it != row.cend(); ++it)
    parts << it.key() + u'=' + it.value();
  return parts.join(u'|').toStdString();
}

class GenerationRun : public ::testing::TestWithParam<Engine> {
protected:
  GenerationRun() {
    db.addCompany(1);
    db.exec(QStringLiteral("INSERT INTO NM_PARCO (cod_empr) VALUES (1)"));
    db.exec(QStringLiteral("INSERT INTO NM_PADEF (COD_EMPR, COD_RTBO) VALUES (1, 0)"));
    db.exec(QStringLiteral("INSERT INTO NM_CONCE (COD_EMPR, COD_CONC, NOM_CONC) "
                           "VALUES (1, 12, 'SUELDO')"));
    // Ten pending movements of January, both ends of the range among them: the last one has a
    // time of day.
    const Variant days[] = {dt(2024, 1, 1),  dt(2024, 1, 4),     dt(2024, 1, 7),  dt(2024, 1, 10),
                            dt(2024, 1, 13), dt(2024, 1, 16),    dt(2024, 1, 19), dt(2024, 1, 22),
                            dt(2024, 1, 25), dt(2024, 1, 31, 18)};
    for (int i = 0; i < 10; ++i)
      movement(1, days[i], "P", QStringLiteral("5105%1").arg(i + 1, 2, 10, QChar(u'0')));
    // Rows the run must leave alone: other states, outside the range, other companies.
    movement(1, dt(2024, 1, 15), "G", QStringLiteral("YA GENERADA"));
    movement(1, dt(2024, 1, 15), "A", QStringLiteral("ANULADA"));
    movement(1, dt(2023, 12, 31, 23, 59, 59), "P", QStringLiteral("ANTES"));
    movement(1, dt(2024, 2, 1), "P", QStringLiteral("DESPUES"));
    for (int company : {0, 2, 3})
      movement(company, dt(2024, 1, 15), "P", QStringLiteral("EMPRESA %1").arg(company));

    module = std::make_unique<FormlessRun>(db);
    form().tipoDocumento = QStringLiteral("NC");
    form().conceptoDocumento = QStringLiteral("01");
    module->openCompanyParameters();
    path = dir.path() + QStringLiteral("/./plano de nómina.txt");
  }

  void movement(int company, const Variant& date, const char* state, const QString& account) {
    db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, TIP_CONT, COD_CONC, "
                           "COD_TERC, COD_CUEN, SUB_CUE1, SUB_CUE2, NAT_TRAN, VAL_TRAN, OBS_ERVA, "
                           "EST_MOVI, ACT_HORA, ACT_USUA, ACT_ESTA) VALUES (:E, :F, 'N', 12, "
                           "80012345, :C, '.', '.', 'D', 2.75, 'NOMINA', :S, :H, 'ANTES', 'A')"),
            {Variant::int16(company), date, Variant(account), Variant(QString::fromUtf8(state)),
             dt(2023, 12, 1, 8)});
  }

  TDtmNmDalvo& dtm() { return module->dtm; }
  FormStandIn& form() { return module->form; }
  RecordedProgress& progress() { return module->form.progress; }
  int remoteCalls() { return module->requests.count(QStringLiteral("EjecutarSQL")); }

  // The pending movements of January's whole days, as the form's query button opens them.
  void openMovements() {
    SClientDataSet& q = *dtm().QryNmNcmov;
    q.Close();
    q.Params().ParamByName(QStringLiteral("FECINIC")).SetAsDateTime(rtl::encodeDate(2024, 1, 1));
    q.Params().ParamByName(QStringLiteral("FECFINA")).SetAsDateTime(rtl::encodeDate(2024, 2, 1));
    q.Open();
  }

  // The run's error message; empty when it ended normally.
  QString run(bool cambiarEstado) {
    dtm().gBlCambiarEstado = cambiarEstado;
    try {
      dtm().GenerarPlano(path);
    } catch (const rtl::Exception& e) {
      return e.message();
    }
    return {};
  }

  // From now on the form's connection reaches the watched server.
  WatchedServer& watchServer() {
    SDCOMConnection& connection = form().connection;
    connection.Close();
    connection.ServerGUID.clear();
    connection.ServerName = kWatchedProgId;
    auto& server = dynamic_cast<WatchedServer&>(connection.Server());
    module->requests.watch(server);
    return server;
  }

  // Every movement, column by column, in key order.
  std::vector<Row> movements() {
    appserver::ScopedStatement s =
        db.db().prepare(QStringLiteral("SELECT * FROM NM_NCMOV ORDER BY ID_MOVI"));
    std::vector<Row> rows;
    while (s->next()) {
      Row row;
      for (int c = 0; c < s->columnCount(); ++c)
        row.insert(s->column(c).name.toUpper(), s->value(c).toString());
      rows.push_back(row);
    }
    return rows;
  }
  void expectRefusedUpdate(const QString& reason, const QStringList& oldContent);
  void expectUnchanged(const std::vector<Row>& before) {
    const std::vector<Row> after = movements();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(text(after[i]), text(before[i]));
  }

  // The file's lines; every line, the last one too, ends with CR LF.
  static QStringList linesOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
      return {QStringLiteral("(no se pudo leer %1)").arg(file)};
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeLast(), QString());
    return lines;
  }
  // The lines of a file the run wrote, which the host's checker finds well formed.
  static QStringList exportedLines(const QString& file) {
    EXPECT_TRUE(tarvel::checkInterfaceFile(file).wellFormed()) << file.toStdString();
    return linesOf(file);
  }
  // The account of every line (columns 27 to 42).
  static QStringList accountsOf(const QStringList& lines) {
    QStringList accounts;
    for (const QString& line : lines) {
      EXPECT_EQ(line.size(), 365);
      accounts << line.mid(26, 16).trimmed();
    }
    return accounts;
  }
  QStringList folder() const {
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  static QStringList januaryAccounts() {
    QStringList accounts;
    for (int i = 1; i <= 10; ++i)
      accounts << QStringLiteral("5105%1").arg(i, 2, 10, QChar(u'0'));
    return accounts;
  }

  TestDatabase db{GetParam()};
  std::unique_ptr<FormlessRun> module;
  QTemporaryDir dir;
  QString path;
};

TEST_P(GenerationRun, WithoutTheStateChangeWritesTheFileAndCallsNothingRemote) {
  openMovements();
  const std::vector<Row> before = movements();
  ASSERT_EQ(run(false), QString());
  EXPECT_EQ(remoteCalls(), 0);
  QStringList accounts = accountsOf(exportedLines(path));
  accounts.sort();
  EXPECT_EQ(accounts, januaryAccounts());
  expectUnchanged(before);
  EXPECT_EQ(module->dialogs.messages, QStringList{kSuccess + path}); // the path as given
  EXPECT_EQ(folder(), QStringList{QStringLiteral("plano de nómina.txt")});
}

TEST_P(GenerationRun, MarksExactlyTheExportedMovements) {
  gStCodiUsua = QStringLiteral("CONTA01"); // read through the form when the run sends
  openMovements();
  const std::vector<Row> before = movements();
  const rtl::TDateTime start = rtl::now();
  ASSERT_EQ(run(true), QString());
  const rtl::TDateTime end = rtl::now();
  EXPECT_EQ(remoteCalls(), 1);
  const QStringList exported = accountsOf(exportedLines(path));
  ASSERT_EQ(exported.size(), 10);
  const std::vector<Row> after = movements();
  ASSERT_EQ(after.size(), before.size());
  int marked = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    Row expected = before[i];
    if (exported.contains(before[i].value(QStringLiteral("COD_CUEN")))) {
      ++marked;
      expected[QStringLiteral("EST_MOVI")] = QStringLiteral("G");
      expected[QStringLiteral("ACT_USUA")] = QStringLiteral("CONTA01");
      expected[QStringLiteral("ACT_ESTA")] = QStringLiteral("M");
      expected[QStringLiteral("ACT_HORA")] = after[i].value(QStringLiteral("ACT_HORA"));
      const double hora =
          db.scalar(QStringLiteral("SELECT ACT_HORA FROM NM_NCMOV WHERE ID_MOVI = :I"),
                    {Variant::int32(after[i].value(QStringLiteral("ID_MOVI")).toInt())})
              .toDouble();
      EXPECT_GE(hora, start - kSecond); // the client's time of the run, kept to the second
      EXPECT_LE(hora, end + kSecond);
    }
    EXPECT_EQ(text(after[i]), text(expected));
  }
  EXPECT_EQ(marked, 10);
  EXPECT_EQ(module->dialogs.messages, QStringList{kSuccess + path});
}

TEST_P(GenerationRun, SendsTheUpdateOfTheMovementQueryWithItsValuesInOrderAndTheCheckOfTheFile) {
  WatchedServer& server = watchServer();
  openMovements();
  const rtl::TDateTime start = rtl::now();
  ASSERT_EQ(run(true), QString());
  ASSERT_EQ(server.received.size(), 1u);
  const std::vector<Variant>& args = server.received[0];
  ASSERT_EQ(args.size(), 3u);
  const rtl::VariantArray& values = args[0].items();
  ASSERT_EQ(values.size(), 7u);
  EXPECT_EQ(values[0].kind(), rtl::VarKind::String);
  EXPECT_EQ(values[0].toString().toStdString(), kMovementUpdate.toStdString());
  EXPECT_EQ(values[1].kind(), rtl::VarKind::Date);
  EXPECT_GE(values[1].toDouble(), start);
  EXPECT_LE(values[1].toDouble(), rtl::now());
  EXPECT_EQ(values[2], Variant("PRUEBAS"));
  EXPECT_EQ(values[3], Variant("M"));
  // Then the movement query's values as its condition names them: company, whole-day range.
  EXPECT_EQ(values[4], Variant::int16(1));
  EXPECT_EQ(values[4].kind(), rtl::VarKind::Int16);
  EXPECT_EQ(values[5], dt(2024, 1, 1));
  EXPECT_EQ(values[6], dt(2024, 2, 1));
  for (int i : {2, 3})
    EXPECT_EQ(values[static_cast<size_t>(i)].kind(), rtl::VarKind::String);
  for (int i : {5, 6})
    EXPECT_EQ(values[static_cast<size_t>(i)].kind(), rtl::VarKind::Date);
  // The second argument carries the digest of the exported movements and the query's columns it
  // covers; the third goes out empty.
  ASSERT_EQ(args[1].kind(), rtl::VarKind::Array);
  const rtl::VariantArray& check = args[1].items();
  ASSERT_EQ(check.size(), 23u);
  const std::optional<db::RowDigest> digest = db::RowDigest::fromText(check[0].toString());
  ASSERT_TRUE(digest);
  EXPECT_EQ(digest->rows(), 10);
  EXPECT_EQ(check[1], Variant("FEC_PROC"));
  EXPECT_EQ(check[22], Variant("EST_MOVI"));
  EXPECT_EQ(args[2], Variant(QString()));
}

// A refused update: the message names the server's reason, no movement changes, the target is
// as it was (absent, or the old file), no temporary is left, and the clean-up stays with the form.
void GenerationRun::expectRefusedUpdate(const QString& reason, const QStringList& oldContent) {
  openMovements();
  const std::vector<Row> before = movements();
  EXPECT_EQ(run(true).toStdString(), (kUpdateFailed + reason).toStdString());
  expectUnchanged(before);
  if (oldContent.isEmpty()) {
    EXPECT_TRUE(folder().isEmpty());
  } else {
    EXPECT_EQ(linesOf(path), oldContent);
    EXPECT_EQ(folder(), QStringList{QStringLiteral("plano de nómina.txt")});
  }
  EXPECT_TRUE(module->dialogs.messages.isEmpty());
  EXPECT_TRUE(dtm().QryNmNcmov->Active());
}

TEST_P(GenerationRun, ATriggerRefusingOneMovementUndoesTheWholeUpdateAndWritesNoFile) {
  movement(1, dt(2024, 1, 20), "P", kBlockedAccount); // changed after some of the others
  blockUpdatesOfBlockedAccount(db);
  expectRefusedUpdate(blockedReason(), {});
}

TEST_P(GenerationRun, AReadOnlyDatabaseLeavesTheOldFileInPlace) {
  makeReadOnly(form().connection.Server().database());
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("plano anterior\r\n");
  old.close();
  expectRefusedUpdate(readOnlyReason(GetParam(), true), {QStringLiteral("plano anterior")});
}

// A target that cannot take the file is found before the build: nothing asked of the server.
TEST_P(GenerationRun, ATargetThatCannotTakeTheFileStopsTheRunBeforeTheBuild) {
  QFile plain(dir.filePath(QStringLiteral("archivo")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("carpeta")));
  const struct {
    const char* name;
    QString target;
    QString reason;
  } cases[] = {
      {"its folder is a regular file", plain.fileName() + QStringLiteral("/plano.txt"),
       QStringLiteral("No se pudo crear el archivo %1/plano.txt: %2")
           .arg(plain.fileName(), QString::fromLocal8Bit(std::strerror(ENOTDIR)))},
      {"its folder does not exist", dir.filePath(QStringLiteral("no existe/plano.txt")),
       QStringLiteral("No se pudo crear el archivo %1: %2")
           .arg(dir.filePath(QStringLiteral("no existe/plano.txt")),
                QString::fromLocal8Bit(std::strerror(ENOENT)))},
      {"it is a folder", dir.filePath(QStringLiteral("carpeta")),
       QStringLiteral("El destino %1 es una carpeta; el plano debe ser un archivo")
           .arg(dir.filePath(QStringLiteral("carpeta")))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    path = c.target;
    openMovements();
    const std::vector<Row> before = movements();
    module->requests.reset();
    EXPECT_EQ(run(true).toStdString(), ("Error al generar el plano: " + c.reason).toStdString());
    EXPECT_EQ(module->requests.total(), 0);
    expectUnchanged(before);
  }
  EXPECT_EQ(folder(), (QStringList{QStringLiteral("archivo"), QStringLiteral("carpeta")}));
}

// The database the run reads, or any other SQLite file, is never replaced, whatever the name
// that leads to it.
TEST_P(GenerationRun, ADatabaseFileIsNeverTheTarget) {
  QString database = db.path();
  if (GetParam() == Engine::Postgres) { // the run reads no file: any SQLite database will do
    TestDatabase other;
    database = dir.filePath(QStringLiteral("otra.db"));
    ASSERT_TRUE(QFile::copy(other.path(), database));
  }
  const QString linked = dir.filePath(QStringLiteral("enlace.txt"));
  const QString hardLinked = dir.filePath(QStringLiteral("copia dura.txt"));
  ASSERT_EQ(
      ::symlink(QFile::encodeName(database).constData(), QFile::encodeName(linked).constData()), 0);
  ASSERT_EQ(
      ::link(QFile::encodeName(database).constData(), QFile::encodeName(hardLinked).constData()),
      0);
  const QString relative = QDir::current().relativeFilePath(database);
  QFile file(database);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray content = file.readAll();
  file.close();
  const QString pending = QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE EST_MOVI = 'P'");
  const long long pendingBefore = db.scalar(pending).toInt64();
  for (const QString& target : {database, relative, linked, hardLinked}) {
    SCOPED_TRACE(target.toStdString());
    path = target;
    openMovements();
    module->requests.reset();
    EXPECT_EQ(run(true), QStringLiteral("Error al generar el plano: El destino %1 es una base de "
                                        "datos; el plano no puede reemplazarla")
                             .arg(target));
    EXPECT_EQ(module->requests.total(), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    file.close();
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
  }
  // The write-ahead log holds committed changes not yet in the database file.
  if (GetParam() == Engine::Sqlite) {
    path = db.path() + QStringLiteral("-wal");
    ASSERT_GT(QFileInfo(path).size(), 0);
    openMovements();
    EXPECT_EQ(run(true), QStringLiteral("Error al generar el plano: El destino %1 es una base de "
                                        "datos; el plano no puede reemplazarla")
                             .arg(path));
  }
  EXPECT_EQ(db.scalar(pending).toInt64(), pendingBefore);
}

TEST_P(GenerationRun, AFailedRenameAfterTheUpdateKeepsTheFileAndSaysWhere) {
  path = dir.filePath(QStringLiteral("plano.txt"));
  openMovements();
  // Something takes the target's name while the records are built: nothing can replace it.
  WhenShown inTheWay(progress(), QStringLiteral("Registro No: 2 / 10"),
                     [&] { ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("plano.txt"))); });
  const QString message = run(true);
  ASSERT_TRUE(inTheWay.done());
  EXPECT_EQ(remoteCalls(), 1);
  EXPECT_EQ(
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE ACT_ESTA = 'M'")).toInt64(),
      10);
  const QStringList kept =
      QDir(dir.path()).entryList({QStringLiteral("plano.txt.tmp-??????")}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  const QString temporary = dir.filePath(kept[0]);
  EXPECT_EQ(message, QStringLiteral("Error al generar el plano: No se pudo reemplazar el archivo "
                                    "%1: %2. El archivo generado quedó en %3")
                         .arg(path, QString::fromLocal8Bit(std::strerror(EISDIR)), temporary));
  QStringList accounts = accountsOf(exportedLines(temporary)); // the exported data is all there
  accounts.sort();
  EXPECT_EQ(accounts, januaryAccounts());
}

TEST_P(GenerationRun, AStopAfterThreeOfTenDeliversNoFileAndMarksNothing) {
  const QByteArray old = "plano anterior\r\nsegunda l\xednea\r\n";
  for (bool cambiarEstado : {true, false}) {
    for (bool existing : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << "cambiarEstado " << cambiarEstado << ", existing " << existing);
      QFile::remove(path);
      if (existing) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
      }
      openMovements();
      module->dialogs.messages.clear();
      const std::vector<Row> before = movements();
      WhenShown stop(progress(), QStringLiteral("Registro No: 3 / 10"),
                     [this] { progress().stopped = true; });
      ASSERT_EQ(run(cambiarEstado), QString());
      EXPECT_TRUE(stop.done());
      EXPECT_EQ(dtm().CdsPlano.RecordCount(), 3);
      if (existing) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old); // byte for byte
        EXPECT_EQ(folder(), QStringList{QStringLiteral("plano de nómina.txt")});
      } else {
        EXPECT_TRUE(folder().isEmpty()); // neither the file nor a temporary
      }
      EXPECT_EQ(remoteCalls(), 0);
      expectUnchanged(before);
      EXPECT_EQ(module->dialogs.messages,
                QStringList{QStringLiteral(
                    "El proceso fue detenido: se construyeron 3 de 10 registros; no se generó el "
                    "plano ni se actualizó el estado de los movimientos.")});
      EXPECT_TRUE(dtm().QryNmNcmov->Active());
    }
  }
}

// Another user changes the movements through a connection of their own while the records are
// built: whenever the rows the update would change are not the file's, nothing is marked and
// no file is delivered, even when their number still matches.
TEST_P(GenerationRun, MovementsChangedDuringTheRunMakeTheUpdateRefuse) {
  const struct {
    const char* name;
    std::function<void()> change;
    int notInFile, gone;
  } cases[] = {
      {"one enters the range", [&] { movement(1, dt(2024, 1, 30), "P", QStringLiteral("TARDIA")); },
       1, 0},
      {"one is swapped for another",
       [&] {
         db.exec(QStringLiteral("DELETE FROM NM_NCMOV WHERE COD_CUEN = '510509'"));
         movement(1, dt(2024, 1, 30), "P", QStringLiteral("TARDIA"));
       },
       1, 1},
      {"an amount changes",
       [&] {
         db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = 2.76 WHERE COD_CUEN = '510509'"));
       },
       1, 1},
      {"one is marked by another run",
       [&] {
         db.exec(QStringLiteral("UPDATE NM_NCMOV SET EST_MOVI = 'G' WHERE COD_CUEN = '510509'"));
       },
       0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db.exec(QStringLiteral("DELETE FROM NM_NCMOV"));
    const int days[] = {1, 4, 7, 10, 13, 16, 19, 22, 25, 31};
    for (int i = 0; i < 10; ++i)
      movement(1, dt(2024, 1, days[i]), "P",
               QStringLiteral("5105%1").arg(i + 1, 2, 10, QChar(u'0')));
    openMovements();
    std::vector<Row> before;
    WhenShown change(progress(), QStringLiteral("Registro No: 2 / 10"), [&] {
      c.change();
      before = movements();
    });
    const QString message = run(true);
    ASSERT_TRUE(change.done());
    EXPECT_EQ(
        message.toStdString(),
        (kUpdateFailed +
         QStringLiteral("Los movimientos que se marcarían no son los del archivo: %1 no están "
                        "en el archivo y %2 del archivo cambiaron o ya no se marcarían; no "
                        "se actualizó ningún movimiento.")
             .arg(c.notInFile)
             .arg(c.gone))
            .toStdString());
    EXPECT_TRUE(folder().isEmpty());
    expectUnchanged(before);
  }
}

// The values travel from the server to the module and back into the digest: whatever their
// type, both ends take them in the same form.
TEST_P(GenerationRun, AwkwardValuesOfEveryTypeStillMatch) {
  db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = :V, POR_DIST = :P, COD_TERC = NULL, "
                         "OBS_ERVA = 'Año ñandú €  ', CAM_RELA = '', FEC_PROC = :F "
                         "WHERE COD_CUEN = '510504'"),
          {Variant::real(0.1 + 0.2), Variant::real(-0.0),
           Variant::date(rtl::encodeDate(2024, 1, 10) + rtl::encodeTime(23, 59, 59, 999))});
  db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = :V, COD_CCOS = -32768 "
                         "WHERE COD_CUEN = '510505'"),
          {Variant::real(98765432109.87)}); // no exact binary form, the largest the file holds
  openMovements();
  ASSERT_EQ(run(true).toStdString(), "");
  EXPECT_EQ(
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE ACT_ESTA = 'M'")).toInt64(),
      10);
}

// Every record comes from the data as the build first read them: a concept renamed by another
// user during the run names no record, though its name is asked again after the change (the
// concepts alternate, and an answer is kept only from its second request on). A run that fails
// ends its snapshot as well: the next one marks.
TEST_P(GenerationRun, ANameChangedDuringTheRunNamesNoRecordAndAFailedRunEndsItsSnapshot) {
  db.exec(QStringLiteral("INSERT INTO NM_CONCE (COD_EMPR, COD_CONC, NOM_CONC) "
                         "VALUES (1, 13, 'PRIMA')"));
  db.exec(QStringLiteral("UPDATE NM_NCMOV SET COD_CONC = 13 WHERE COD_CUEN IN "
                         "('510502', '510504', '510506', '510508', '510510')"));
  openMovements();
  WhenShown rename(progress(), QStringLiteral("Registro No: 2 / 10"), [&] {
    db.exec(QStringLiteral("UPDATE NM_CONCE SET NOM_CONC = 'SALARIO' WHERE COD_CONC = 12"));
  });
  ASSERT_EQ(run(false), QString());
  ASSERT_TRUE(rename.done());
  const QStringList lines = linesOf(path);
  EXPECT_EQ(lines.filter(QStringLiteral("SUELDO 2024-01")).size(), 5)
      << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.filter(QStringLiteral("PRIMA 2024-01")).size(), 5);

  dtm().QryNmConce->AfterOpen = [](db::TDataSet&) {
    throw rtl::Exception(QStringLiteral("sin conceptos"));
  };
  EXPECT_EQ(run(true), QStringLiteral("Error al generar el plano: sin conceptos"));
  dtm().QryNmConce->AfterOpen = nullptr;
  ASSERT_EQ(run(true), QString());
  EXPECT_EQ(linesOf(path).filter(QStringLiteral("SALARIO 2024-01")).size(), 5);
  EXPECT_EQ(
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE ACT_ESTA = 'M'")).toInt64(),
      10);
}

TEST_P(GenerationRun, AZeroResultIsSuccessWhateverTheThirdArgumentHolds) {
  WatchedServer& server = watchServer();
  server.answer = [](Variant&, Variant& error) { error = Variant(QStringLiteral("aviso")); };
  openMovements();
  ASSERT_EQ(run(true), QString());
  EXPECT_EQ(
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV WHERE ACT_ESTA = 'M'")).toInt64(),
      10);
  EXPECT_EQ(exportedLines(path).size(), 10);
  EXPECT_EQ(module->dialogs.messages, QStringList{kSuccess + path});
}

TEST_P(GenerationRun, AFailureWithoutReasonEndsTheMessageWithLineFeedAndCarriageReturn) {
  movement(1, dt(2024, 1, 20), "P", kBlockedAccount);
  blockUpdatesOfBlockedAccount(db);
  WatchedServer& server = watchServer(); // a server that gives no reason
  server.answer = [](Variant&, Variant& error) { error = Variant(QString()); };
  expectRefusedUpdate(QString(), {});
  EXPECT_EQ(server.received.size(), 1u);
}

// The message says, in a line of its own, how many values were cut to their column and how
// many characters the code page has not; and says nothing of it when there were none.
TEST_P(GenerationRun, TheMessageTellsOfValuesCutAndCharactersWrittenAsQuestionMarks) {
  // A description of 56 characters and the period fill the 64 columns exactly.
  const QString fits(56, u'D');
  struct Case {
    const char* name;
    std::vector<const char*> updates; // each changes the movements of its own accounts; %D
                                      // stands for the description that fits
    QString lines;
  } cases[] = {
      {"nothing lost: a question mark of its own, letters of the page",
       {"UPDATE NM_NCMOV SET TIP_CONT = 'O', OBS_ERVA = '¿QUÉ? ÑANDÚ' WHERE COD_CUEN = '510501'",
        "UPDATE NM_NCMOV SET CCO_RELA = '1234567890123456' WHERE COD_CUEN = '510502'",
        "UPDATE NM_NCMOV SET TIP_CONT = 'O', OBS_ERVA = '%D' WHERE COD_CUEN = '510503'"},
       {}},
      {"one character",
       {"UPDATE NM_NCMOV SET TIP_CONT = 'O', OBS_ERVA = 'PAGO ✓' WHERE COD_CUEN = '510501'"},
       "\r\n1 carácter no existe en la página de códigos y se escribió como '?' (OBS_ERVA)."},
      {"characters of two fields, counted by field in record order",
       {"UPDATE NM_NCMOV SET TIP_CONT = 'O', OBS_ERVA = '✓ ✓ Ω' WHERE COD_CUEN = '510501'",
        "UPDATE NM_NCMOV SET COD_CUEN = '5105✓' WHERE COD_CUEN = '510502'"},
       "\r\n4 caracteres no existen en la página de códigos y se escribieron como '?' "
       "(COD_CUEN: 1, OBS_ERVA: 3)."},
      {"values cut: account, profit centre, third party, description",
       {"UPDATE NM_NCMOV SET COD_CUEN = '51050123456789012' WHERE COD_CUEN = '510501'",
        "UPDATE NM_NCMOV SET CCO_RELA = '12345678901234567' WHERE COD_CUEN IN ('510502', "
        "'510503')",
        "UPDATE NM_NCMOV SET COD_TERC = 12345678901234567 WHERE COD_CUEN = '510504'",
        "UPDATE NM_NCMOV SET TIP_CONT = 'O', OBS_ERVA = '%DX' WHERE COD_CUEN = '510505'"},
       "\r\n5 valores no cabían en su columna y se cortaron "
       "(COD_CUEN: 1, CEN_UTIL: 2, COD_TERC: 1, OBS_ERVA: 1)."},
      {"both, the characters first",
       {"UPDATE NM_NCMOV SET TIP_CONT = 'O', OBS_ERVA = 'PAGO ✓' WHERE COD_CUEN = '510501'",
        "UPDATE NM_NCMOV SET CCO_RELA = '12345678901234567' WHERE COD_CUEN = '510502'"},
       "\r\n1 carácter no existe en la página de códigos y se escribió como '?' (OBS_ERVA)."
       "\r\n1 valor no cabía en su columna y se cortó (CEN_UTIL)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.exec(QStringLiteral("UPDATE NM_NCMOV SET TIP_CONT = 'N', OBS_ERVA = 'NOMINA', "
                           "CCO_RELA = '', COD_TERC = 80012345"));
    for (const char* update : c.updates)
      db.exec(QString::fromUtf8(update).replace(QStringLiteral("%D"), fits));
    module->dialogs.messages.clear();
    openMovements();
    ASSERT_EQ(run(false), QString());
    EXPECT_EQ(module->dialogs.messages, QStringList{kSuccess + path + c.lines});
    EXPECT_EQ(exportedLines(path).size(), 10); // cut or not, every value stays in its column
    // The next case starts from the fixture's accounts again.
    db.exec(QStringLiteral("UPDATE NM_NCMOV SET COD_CUEN = '510501' WHERE COD_CUEN = "
                           "'51050123456789012'"));
    db.exec(QStringLiteral("UPDATE NM_NCMOV SET COD_CUEN = '510502' WHERE COD_CUEN = '5105✓'"));
  }
}

// An amount the file's 17 columns cannot hold, or whose cents a double no longer holds, and a
// third party that is no number stop the run before anything is written or marked; the message
// names the movement and the column. SQLite keeps no NaN (it stores NULL),
// so that case runs on PostgreSQL only.
TEST_P(GenerationRun, AnAmountTheFileCannotHoldRefusesTheRunNamingTheMovement) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    const char* column; // set on the fifth movement, of 13/01/2024
    const char* nature;
    double value;
    const char* shown;
  } cases[] = {
      {"NaN debit", "VAL_TRAN", "D", std::numeric_limits<double>::quiet_NaN(), "nan en VAL_DEBL"},
      {"infinite debit", "VAL_TRAN", "D", inf, "inf en VAL_DEBL"},
      {"negative infinite credit", "VAL_TRAN", "C", -inf, "-inf en VAL_CREL"},
      {"1e15 credit, one digit too many", "VAL_TRAN", "C", 1e15, "1000000000000000.00 en VAL_CREL"},
      {"1e17 debit, beyond the cents' integer", "VAL_TRAN", "D", 1e17,
       "100000000000000000.00 en VAL_DEBL"},
      {"1e15 withholding base", "VAL_BASE", "D", 1e15, "1000000000000000.00 en VAL_BASE"},
      {"99999999999999.99 debit, beyond exact cents", "VAL_TRAN", "D", 99999999999999.99,
       "99999999999999.98 en VAL_DEBL"},
      {"a cent above 2^53 cents", "VAL_TRAN", "C", 90071992547410.0,
       "90071992547410.00 en VAL_CREL"},
      {"a third party that is no number", "COD_TERC", "D", std::numeric_limits<double>::quiet_NaN(),
       "nan en COD_TERC"},
      {"an infinite third party", "COD_TERC", "D", inf, "inf en COD_TERC"},
  };
  // Concept 12 withholds and its bases are carried, so VAL_BASE reaches the file.
  db.exec(QStringLiteral("UPDATE NM_PARCO SET cod_rete = 12"));
  dtm().QryNmParco->Close();
  AbrirConsulta(*dtm().QryNmParco, {Variant::int16(1)});
  dtm().gBoBasRete = true;
  const QByteArray old = "plano anterior\r\n";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(old);
  file.close();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::isnan(c.value) && GetParam() == Engine::Sqlite)
      continue;
    db.exec(QStringLiteral("UPDATE NM_NCMOV SET %1 = :V, NAT_TRAN = :N WHERE COD_CUEN = '510505'")
                .arg(QLatin1String(c.column)),
            {Variant::real(c.value), Variant(QLatin1String(c.nature))});
    openMovements();
    const std::vector<Row> before = movements();
    EXPECT_EQ(run(true).toStdString(),
              QStringLiteral("Error al generar el plano: El plano no puede llevar el valor %1: "
                             "movimiento del 13/01/2024, cuenta 510505, tercero %2.")
                  .arg(QLatin1String(c.shown), QLatin1String(c.column) == QLatin1String("COD_TERC")
                                                   ? QString::number(c.value)
                                                   : QStringLiteral("80012345"))
                  .toStdString());
    EXPECT_EQ(remoteCalls(), 0);
    expectUnchanged(before);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    file.close();
    EXPECT_EQ(folder(), QStringList{QStringLiteral("plano de nómina.txt")});
    EXPECT_TRUE(module->dialogs.messages.isEmpty());
    db.exec(QStringLiteral("UPDATE NM_NCMOV SET VAL_TRAN = 2.75, VAL_BASE = 0, NAT_TRAN = 'D', "
                           "COD_TERC = 80012345"));
  }
}

// A control character inside a value is one blank in the file: every record stays one line of
// 365 characters and CR LF, whatever a description or a profit centre holds.
TEST_P(GenerationRun, ControlCharactersInAValueAreWrittenAsBlanks) {
  const struct {
    const char* name;
    const char* account;
    const char* text;
    const char* written;
  } cases[] = {
      {"CR LF", "510501", "PAGO\r\nNOMINA", "PAGO  NOMINA"},
      {"LF", "510502", "PAGO\nNOMINA", "PAGO NOMINA"},
      {"CR", "510503", "PAGO\rNOMINA", "PAGO NOMINA"},
      {"TAB", "510504", "PAGO\tNOMINA", "PAGO NOMINA"},
      {"other controls", "510505", "PAGO\x01\x1b\x1fNOMINA", "PAGO   NOMINA"},
      {"DEL", "510506", "PAGO\x7fNOMINA", "PAGO NOMINA"},
  };
  for (const auto& c : cases)
    db.exec(QStringLiteral("UPDATE NM_NCMOV SET TIP_CONT = 'O', OBS_ERVA = :T, CCO_RELA = :T "
                           "WHERE COD_CUEN = :C"),
            {Variant(QString::fromLatin1(c.text)), Variant(QLatin1String(c.account))});
  openMovements();
  ASSERT_EQ(run(false), QString());
  EXPECT_EQ(QFileInfo(path).size(), 10 * 367);
  const QStringList lines = exportedLines(path);
  ASSERT_EQ(accountsOf(lines).size(), 10); // each 365 characters
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const QString& l) {
      return l.mid(26, 16).trimmed() == QLatin1String(c.account);
    });
    ASSERT_NE(line, lines.cend());
    const QString written = QString::fromLatin1(c.written);
    EXPECT_EQ(line->mid(298, 64), (written + QStringLiteral(" 2024-01")).leftJustified(64));
    EXPECT_EQ(line->mid(42, 16), written.rightJustified(16));
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, GenerationRun, bothEngines(), engineName);

// The update derived from the statement that QryNmNcmov holds at the time of the run.
TEST(UpdateStatement, ReusesTheSelectionConditionUpToAnOrderingClause) {
  const struct {
    const char* name;
    QStringList statement; // empty: the movement query as the data module holds it
    QString update;        // empty: refused with the error below
    QString error;
  } cases[] = {
      {"the movement query", {}, kMovementUpdate, {}},
      {"ORDER BY after the condition",
       {"SELECT FEC_PROC FROM NM_NCMOV", "WHERE EST_MOVI = 'P'", "ORDER BY FEC_PROC"},
       kUpdateHead + "WHERE EST_MOVI = 'P'\r\n ",
       {}},
      {"order by after the condition",
       {"SELECT FEC_PROC FROM NM_NCMOV", "WHERE EST_MOVI = 'P'", "order by FEC_PROC"},
       kUpdateHead + "WHERE EST_MOVI = 'P'\r\n ",
       {}},
      {"order only before WHERE keeps the whole condition",
       {"SELECT FEC_PROC AS fecha_order, COD_CUEN AS ORDER_CTA", "FROM NM_NCMOV",
        "WHERE EST_MOVI = 'P'"},
       kUpdateHead + "WHERE EST_MOVI = 'P'\r\n ",
       {}},
      {"a lower-case clause wins over an upper-case word before it",
       {"SELECT FEC_PROC FROM NM_NCMOV", "WHERE OBS_ERVA <> 'ORDER'", "order by FEC_PROC"},
       kUpdateHead + "WHERE OBS_ERVA <> 'ORDER'\r\n ",
       {}},
      {"no upper-case WHERE: no condition to reuse",
       {"SELECT FEC_PROC FROM NM_NCMOV", "where EST_MOVI = 'P'"},
       {},
       "La consulta de movimientos no tiene condición WHERE"},
  };
  TestDatabase db;
  db.addCompany(1);
  FormlessRun module(db);
  SClientDataSet& query = *module.dtm.QryNmNcmov;
  const QStringList moduleStatement = query.SQL();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    query.SetSQL(c.statement.isEmpty() ? moduleStatement : c.statement);
    try {
      EXPECT_EQ(module.dtm.SentenciaActualizacion().toStdString(), c.update.toStdString());
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.message().toStdString(), c.error.toStdString());
    }
  }
}

} // namespace
