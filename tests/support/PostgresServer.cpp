/*
 * Sets up a PostgreSQL cluster with initdb, starts it, and fills one template database that later
 * databases are cloned from. The cluster is either a child of this process or, for a whole run, a
 * detached server started through pg_ctl. In the detached case a file in the cluster's folder
 * holds the test role's password, and other processes read it to attach. Building a cluster has a
 * fixed order: initialise, start, connect as administrator, create the template. That
 * administrator connection then carries out the creating and dropping of databases and roles.
 */
#include "tests/support/PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Only names the socket file: the folder is the cluster's alone, so no port can clash.
constexpr int kPort = 5433;

// A configured folder is returned without looking inside it. Otherwise the highest version folder
// that holds initdb wins, compared as numbers: 9, 15 and 16 are tried as 16, 15, 9, where a text
// sort would put 9 first. A name that is not a whole number counts as 0 and comes last.
QString findBinDir() {
  const QString configured = qEnvironmentVariable("TARVEL_PG_BINDIR");
  if (!configured.isEmpty())
    return configured;
  const QDir root(QStringLiteral("/usr/lib/postgresql"));
  QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  std::sort(versions.begin(), versions.end(),
            [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
  for (const QString& v : versions)
    if (QFile::exists(root.filePath(v + QStringLiteral("/bin/initdb"))))
      return root.filePath(v + QStringLiteral("/bin"));
  throw std::runtime_error("PostgreSQL server programs (initdb) not found: run scripts/setup");
}

struct ServerUser {
  uid_t uid;
  gid_t gid;
};

// Empty unless we are root, and then the callers change neither the process's user nor a file's
// owner.
std::optional<ServerUser> serverUser() {
  if (geteuid() != 0)
    return std::nullopt;
  const passwd* pw = getpwnam("postgres");
  if (!pw)
    throw std::runtime_error("as root the server runs as the 'postgres' user, which is missing");
  return ServerUser{pw->pw_uid, pw->pw_gid};
}

// Runs the child as the server user when we are root, and has it end when we do.
void runAsServerUser(QProcess& process, std::optional<ServerUser> user) {
  // This runs in the child just before the program is executed. Groups and gid must change while
  // the child is still root, because after setuid it may no longer change them.
  process.setChildProcessModifier([user] {
    if (user && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0))
      _exit(126);
    // A fork does not inherit this setting, so it reaches pg_ctl but not the server that pg_ctl
    // leaves behind.
    prctl(PR_SET_PDEATHSIG, SIGINT); // after setuid, which clears it
  });
}

// Changes the owner of this one path, not of what a folder contains.
void giveTo(const QString& path, std::optional<ServerUser> user) {
  if (user && chown(QFile::encodeName(path).constData(), user->uid, user->gid) != 0)
    throw std::runtime_error("cannot hand " + path.toStdString() + " to the server user");
}

// 16 random bytes become 32 hexadecimal digits, which need no escaping in an SQL literal or in the
// description file.
QString randomPassword() {
  QByteArray bytes(16, '\0');
  QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
  return QString::fromLatin1(bytes.toHex());
}

// Its presence tells instance() that a shared cluster is ready to attach to, so it is written
// last.
QString describedServerFile(const QString& folder) {
  return folder + QStringLiteral("/cluster");
}

// pg_ctl as the server user, waiting for it to finish.
void runPgCtl(const QString& binDir, const QStringList& arguments, bool mustSucceed) {
  QProcess pgctl;
  runAsServerUser(pgctl, serverUser());
  pgctl.setProcessChannelMode(QProcess::MergedChannels);
  pgctl.start(binDir + QStringLiteral("/pg_ctl"), arguments);
  // A timeout after two minutes, a crash and a nonzero exit code all count as failure, which is
  // ignored unless mustSucceed is set.
  const bool ok = pgctl.waitForFinished(120000) && pgctl.exitStatus() == QProcess::NormalExit &&
                  pgctl.exitCode() == 0;
  if (!ok && mustSucceed)
    throw std::runtime_error("pg_ctl failed: " + pgctl.readAll().toStdString());
}

// The fsync, synchronous_commit and full_page_writes settings give up crash safety for speed,
// which a cluster that is thrown away can afford.
QStringList serverSettings(const QString& folder) {
  QStringList settings{QStringLiteral("-k"), folder, QStringLiteral("-p"), QString::number(kPort)};
  for (const char* s : {"listen_addresses=", "fsync=off", "synchronous_commit=off",
                        "full_page_writes=off", "shared_buffers=16MB", "max_connections=200"})
    settings << QStringLiteral("-c") << QString::fromLatin1(s);
  return settings;
}

} // namespace

PostgresServer& PostgresServer::instance() {
  // Built on the first call and destroyed at program exit, which stops a cluster of our own. The
  // QProcess member rules out copying and moving, so both returns must stay temporaries that are
  // constructed in place.
  static PostgresServer server = [] {
    const QString shared = qEnvironmentVariable("TARVEL_TEST_PG_CLUSTER");
    if (!shared.isEmpty() && QFile::exists(describedServerFile(shared)))
      return PostgresServer(shared);
    return PostgresServer(QString(), Lifetime::Process);
  }();
  return server;
}

// An empty folder name asks for a temporary one. ownDir_ is declared before postmaster_, so it is
// destroyed after it and the folder is removed once the server process is gone.
PostgresServer::PostgresServer(const QString& folder, Lifetime lifetime) : folder_(folder) {
  if (folder_.isEmpty()) {
    ownDir_.emplace(QDir::tempPath() + QStringLiteral("/tarvel-pg-XXXXXX"));
    if (!ownDir_->isValid())
      throw std::runtime_error("cannot create a folder for the test cluster");
    folder_ = ownDir_->path();
  }
  binDir_ = findBinDir();
  password_ = randomPassword();
  initialise();
  start(lifetime);
  connectAdmin();
  createTemplate();
}

// Starts no process: postmaster_ stays NotRunning, so the destructor closes the administrator's
// connection and leaves the shared server alone.
PostgresServer::PostgresServer(const QString& sharedFolder) : folder_(sharedFolder) {
  QFile description(describedServerFile(folder_));
  if (!description.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read the test cluster's description");
  password_ = QString::fromLatin1(description.readAll().trimmed());
  connectAdmin();
}

PostgresServer::~PostgresServer() {
  admin_.reset();
  if (postmaster_.state() != QProcess::NotRunning) {
    ::kill(static_cast<pid_t>(postmaster_.processId()), SIGINT); // fast shutdown
    // Allows 30 seconds for an orderly stop, then kills the process and waits up to 5 more seconds
    // for it to be reaped.
    if (!postmaster_.waitForFinished(30000))
      postmaster_.kill();
    postmaster_.waitForFinished(5000);
  }
}

void PostgresServer::startShared(const QString& folder) {
  stopShared(folder); // what an interrupted run left behind
  if (!QDir().mkpath(folder))
    throw std::runtime_error("cannot create " + folder.toStdString());
  // By the time the constructor returns the template exists, so a process that finds the
  // description can clone it at once. The local object's end closes its connection but not the
  // detached server.
  PostgresServer server(folder, Lifetime::Run);
  server.writeDescription();
}

void PostgresServer::stopShared(const QString& folder) {
  // The pid file may be left over from a server that died, so a failing stop is tolerated and the
  // folder is removed regardless. Everything in that folder is deleted, so it must belong to the
  // cluster alone.
  if (QFile::exists(folder + QStringLiteral("/data/postmaster.pid")))
    runPgCtl(findBinDir(),
             {QStringLiteral("-D"), folder + QStringLiteral("/data"), QStringLiteral("-m"),
              QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
             false);
  QDir(folder).removeRecursively();
}

void PostgresServer::initialise() {
  const std::optional<ServerUser> user = serverUser();
  // initdb runs as the server user and must be able to create the data folder in here.
  giveTo(folder_, user);
  QProcess initdb;
  runAsServerUser(initdb, user);
  initdb.setWorkingDirectory(folder_);
  initdb.setProcessChannelMode(QProcess::MergedChannels);
  initdb.start(binDir_ + QStringLiteral("/initdb"),
               {QStringLiteral("-D"), folder_ + QStringLiteral("/data"), QStringLiteral("-U"),
                QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"),
                QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
                QStringLiteral("--no-sync")});
  if (!initdb.waitForFinished(120000) || initdb.exitStatus() != QProcess::NormalExit ||
      initdb.exitCode() != 0)
    throw std::runtime_error("initdb failed: " + initdb.readAll().toStdString());
  // The administrator needs no password; every other role logs in with one.
  const QString hba = folder_ + QStringLiteral("/data/pg_hba.conf");
  // The first matching line decides, so the postgres line must come before the general one. The
  // file is replaced before the first start, so the server never runs with initdb's own rules.
  QFile file(hba);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write("local all postgres trust\nlocal all all scram-sha-256\n") < 0)
    throw std::runtime_error("cannot write pg_hba.conf");
  file.close();
  giveTo(hba, user);
}

// A cluster of this process is its child and ends with it; the run's cluster is detached.
void PostgresServer::start(Lifetime lifetime) {
  const QString log = logFile();
  const QString data = folder_ + QStringLiteral("/data");
  if (lifetime == Lifetime::Run) {
    // With -w, pg_ctl returns once the server is up or has failed to start.
    runPgCtl(binDir_,
             {QStringLiteral("-D"), data, QStringLiteral("-l"), log, QStringLiteral("-w"),
              QStringLiteral("-o"), serverSettings(folder_).join(u' '), QStringLiteral("start")},
             true);
    return;
  }
  runAsServerUser(postmaster_, serverUser());
  postmaster_.setWorkingDirectory(folder_);
  postmaster_.setProcessChannelMode(QProcess::MergedChannels);
  postmaster_.setStandardOutputFile(log);
  postmaster_.start(binDir_ + QStringLiteral("/postgres"),
                    QStringList{QStringLiteral("-D"), data} + serverSettings(folder_));
  // This tells only that the program was launched, not that it accepts connections; connectAdmin()
  // waits for that.
  if (!postmaster_.waitForStarted(30000))
    throw std::runtime_error("cannot start postgres: " + postmaster_.errorString().toStdString());
}

void PostgresServer::connectAdmin() {
  appserver::ConnectionValues values;
  values.protocol = QStringLiteral("postgresql");
  values.server = server();
  values.alias = QStringLiteral("postgres");
  values.user = QStringLiteral("postgres");
  // 600 attempts with 50 ms between them give the server at least 30 seconds.
  for (int attempt = 0; attempt < 600; ++attempt) {
    // Gives up at once, with the log, when our own server has died. The ownDir_ test is needed
    // because for a shared cluster postmaster_ is never started and would look stopped.
    if (ownDir_ && postmaster_.state() == QProcess::NotRunning)
      throw std::runtime_error("postgres stopped while starting:\n" + logTail().toStdString());
    try {
      admin_ = appserver::Database::open(values);
      return;
    } catch (const std::exception&) {
      QThread::msleep(50); // still starting
    }
  }
  throw std::runtime_error("postgres did not accept connections:\n" + logTail().toStdString());
}

void PostgresServer::writeDescription() const {
  // Access is narrowed to the owner before the password is written.
  QFile file(describedServerFile(folder_));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(password_.toLatin1()) < 0)
    throw std::runtime_error("cannot write the test cluster's description");
}

// The role comes first because it owns the database. The schema is created over a connection of
// that role, so its tables belong to it too. That connection closes on return, as it must:
// PostgreSQL refuses to copy a database that has other sessions.
void PostgresServer::createTemplate() {
  admin_->execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(user(), password_));
  admin_->execute(QStringLiteral("CREATE DATABASE tarvel_plantilla OWNER %1").arg(user()));
  const auto db = appserver::Database::open(connectionValues(QStringLiteral("tarvel_plantilla")));
  appserver::createSchema(*db);
}

QString PostgresServer::createDatabase() {
  return copyDatabase(QStringLiteral("tarvel_plantilla"));
}

// In process 4321 the names run prueba_4321_1, prueba_4321_2 and so on. The counter advances
// before the statement runs, so a failed copy does not give its name to the next one.
QString PostgresServer::copyDatabase(const QString& from) {
  // Test programs run side by side on one cluster: the process id keeps their names apart.
  const QString name =
      QStringLiteral("prueba_%1_%2").arg(QCoreApplication::applicationPid()).arg(++databases_);
  admin_->execute(
      QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 OWNER %3").arg(name, from, user()));
  return name;
}

QString PostgresServer::createRole(const QString& password) {
  const QString name =
      QStringLiteral("clave_%1_%2").arg(QCoreApplication::applicationPid()).arg(++roles_);
  QString quoted = password;
  // Doubling the quotes keeps the password one literal: a'b is sent as 'a''b'.
  quoted.replace(u'\'', QStringLiteral("''"));
  // Both values go into one arg() call, which substitutes them in a single pass; with chained
  // calls a password containing %2 would itself be substituted.
  admin_->execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(name, quoted));
  return name;
}

// FORCE ends sessions still connected to the database, which would otherwise make the drop fail.
void PostgresServer::dropDatabase(const QString& name) {
  admin_->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

QString PostgresServer::server() const {
  return QStringLiteral("%1:%2").arg(folder_).arg(kPort);
}

appserver::ConnectionValues PostgresServer::connectionValues(const QString& database) const {
  appserver::ConnectionValues values;
  values.protocol = QStringLiteral("postgresql");
  values.server = server();
  values.alias = database;
  values.user = user();
  values.password = password_;
  return values;
}

QString PostgresServer::logTail() const {
  QFile log(logFile());
  if (!log.open(QIODevice::ReadOnly))
    return {};
  // The last 2000 bytes are enough for an error message; a log that cannot be opened gives an
  // empty text, so the caller's own error still gets through.
  const QByteArray text = log.readAll();
  return QString::fromUtf8(text.right(2000));
}
