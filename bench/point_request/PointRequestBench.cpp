// One point request through a remote dataset of the data module (close, set the parameters,
// open, read a field) beside the same statement run on the SQLite C API alone (prepared once;
// bind, step, read, reset), over the same keys of a demo database, in the same run.
// Usage: bench_point_request [requests] [folder of demo databases]
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <vector>

#include "bench/support/BenchDatabase.h"
#include "bench/support/BenchModule.h"
#include "generation/DNmDalvo.h"
#include "util/AbrirConsulta.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCompany = 1;
constexpr int kKeys = 4000;
constexpr int kRounds = 5;

// The statements the server holds for the two providers, as a C API user would write them.
const char kNcmcoSql[] =
    "SELECT MAN_BASE FROM NM_NCMCO WHERE COD_EMPR = :PSMCOD_EMPR AND COD_CONT = :PSMCOD_CONT "
    "AND COD_CUEN = :PSTCOD_CUEN AND SUB_CUE1 = :PSTSUB_CUE1 AND SUB_CUE2 = :PSTSUB_CUE2 "
    "AND SUB_CUE3 = :PSTSUB_CUE3 AND SUB_CUE4 = :PSTSUB_CUE4 AND SUB_CUE5 = :PSTSUB_CUE5";
const char kConceSql[] = "SELECT COD_CONC, NOM_CONC FROM NM_CONCE "
                         "WHERE COD_EMPR = :PSM_COD_EMPR AND COD_CONC = :PSM_COD_CONC";

// The account and concept of a movement, in the forms both sides take them.
struct Key {
  int cont = 0;
  int conc = 0;
  QString texts[6]; // COD_CUEN, SUB_CUE1..5
  QByteArray utf8[6];
};

[[noreturn]] void die(const char* what, sqlite3* db) {
  std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "");
  std::exit(1);
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
    die("prepare", db);
  return stmt;
}

// The keys of the first pending movements, in table order: hits and misses as a run has them.
std::vector<Key> movementKeys(sqlite3* db) {
  sqlite3_stmt* stmt =
      prepare(db, "SELECT COD_CONT, COD_CONC, COD_CUEN, SUB_CUE1, SUB_CUE2, "
                  "SUB_CUE3, SUB_CUE4, SUB_CUE5 FROM NM_NCMOV "
                  "WHERE EST_MOVI = 'P' AND COD_EMPR > 0 ORDER BY ID_MOVI LIMIT ?");
  sqlite3_bind_int(stmt, 1, kKeys);
  std::vector<Key> keys;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    Key k;
    k.cont = sqlite3_column_int(stmt, 0);
    k.conc = sqlite3_column_int(stmt, 1);
    for (int i = 0; i < 6; ++i) {
      // Fixed text reaches the module without its trailing blanks; the C API user gets the same.
      k.utf8[i] = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2 + i)));
      while (k.utf8[i].endsWith(' '))
        k.utf8[i].chop(1);
      k.texts[i] = QString::fromUtf8(k.utf8[i]);
    }
    keys.push_back(std::move(k));
  }
  sqlite3_finalize(stmt);
  if (keys.empty())
    die("no pending movements in the demo database", nullptr);
  return keys;
}

// Microseconds per request of the best of several rounds, each of `requests` requests;
// `request` answers one key and returns what it read, summed as a check that both agree.
struct Timing {
  double microseconds;
  long long check;
};

Timing timeRequests(int requests, const std::vector<Key>& keys,
                    const std::function<long long(const Key&)>& request) {
  double best = 1e300;
  long long check = 0;
  for (int round = 0; round < kRounds; ++round) {
    check = 0;
    const auto start = Clock::now();
    for (int i = 0; i < requests; ++i)
      check += request(keys[static_cast<size_t>(i) % keys.size()]);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    best = std::min(best, us / requests);
  }
  return {best, check};
}

long long isS(const unsigned char* text) {
  return text && text[0] == 'S' && text[1] == 0;
}

struct Row {
  const char* name;
  Timing remote;
  Timing direct;
};

void print(const Row& r) {
  const bool agree = r.remote.check == r.direct.check;
  std::printf("%-34s %9.2f us %9.2f us %7.2fx %s\n", r.name, r.remote.microseconds,
              r.direct.microseconds, r.remote.microseconds / r.direct.microseconds,
              agree ? "" : "(answers differ!)");
}

} // namespace

int main(int argc, char** argv) {
  const int requests = argc > 1 ? std::atoi(argv[1]) : 100000;
  const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : QDir::temp().filePath(QStringLiteral("tarvel-bench"));
  if (requests <= 0) {
    std::fprintf(stderr, "usage: bench_point_request [requests > 0] [folder]\n");
    return 2;
  }
  ensureBenchApplication();
  const QString file = benchDatabase(folder, 20000);
  BenchModule module(file, kCompany);
  TDtmNmDalvo& dtm = module.dtm();

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    die("open", db);
  const std::vector<Key> keys = movementKeys(db);
  sqlite3_stmt* ncmco = prepare(db, kNcmcoSql);
  sqlite3_stmt* conce = prepare(db, kConceSql);

  const Row ncmcoRow{
      "QryNcmco / DtsPNcmco (8 params)",
      timeRequests(requests, keys,
                   [&](const Key& k) {
                     dtm.ConsultarNmncmco(k.cont, k.texts[0], k.texts[1], k.texts[2], k.texts[3],
                                          k.texts[4], k.texts[5]);
                     return static_cast<long long>(
                         dtm.QryNcmco->FieldByName(QStringLiteral("MAN_BASE")).AsString() ==
                         QLatin1String("S"));
                   }),
      timeRequests(requests, keys, [&](const Key& k) {
        sqlite3_bind_int(ncmco, 1, kCompany);
        sqlite3_bind_int(ncmco, 2, k.cont);
        for (int i = 0; i < 6; ++i)
          sqlite3_bind_text(ncmco, 3 + i, k.utf8[i].constData(), static_cast<int>(k.utf8[i].size()),
                            SQLITE_STATIC);
        long long s = 0;
        if (sqlite3_step(ncmco) == SQLITE_ROW) {
          const unsigned char* text = sqlite3_column_text(ncmco, 0);
          s = isS(text);
        }
        sqlite3_reset(ncmco);
        return s;
      })};

  // QryNmConce is reopened only when the concept changes; here every request is a reopening.
  SClientDataSet& qryConce = *dtm.QryNmConce;
  const Row conceRow{
      "QryNmConce / DtsPNmConce (2 params)",
      timeRequests(
          requests, keys,
          [&](const Key& k) {
            qryConce.Close();
            qryConce.Params().ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(kCompany);
            qryConce.Params().ParamByName(QStringLiteral("PSM_COD_CONC")).SetAsSmallInt(k.conc);
            qryConce.Open();
            return static_cast<long long>(
                qryConce.FieldByName(QStringLiteral("NOM_CONC")).AsString().size());
          }),
      timeRequests(requests, keys, [&](const Key& k) {
        sqlite3_bind_int(conce, 1, kCompany);
        sqlite3_bind_int(conce, 2, k.conc);
        long long n = 0;
        if (sqlite3_step(conce) == SQLITE_ROW) {
          // The name as the module sees it: text without the fixed column's trailing blanks.
          const QString name =
              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(conce, 1)));
          n = name.size();
          while (n > 0 && name[n - 1] == u' ')
            --n;
        }
        sqlite3_reset(conce);
        return n;
      })};

  std::printf("demo database       %s (journal %s)\n", qPrintable(file),
              qPrintable(journalMode(file)));
  std::printf("requests per round  %d over %zu movement keys, best of %d rounds\n", requests,
              keys.size(), kRounds);
  std::printf("%-34s %12s %12s %8s\n", "one point request", "dataset", "C API", "ratio");
  print(ncmcoRow);
  print(conceRow);
  sqlite3_finalize(ncmco);
  sqlite3_finalize(conce);
  sqlite3_close(db);
  return ncmcoRow.remote.check == ncmcoRow.direct.check &&
                 conceRow.remote.check == conceRow.direct.check
             ? 0
             : 1;
}
