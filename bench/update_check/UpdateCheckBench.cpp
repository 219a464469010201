// What the check of the state update costs: the client's digest of the exported movements, and
// the server's update with the check (locking read, digest, comparison) beside the plain update
// of the same rows, on both engines, over demo movements.
// Usage: bench_update_check [movements]
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "host/appserver/AppServer.h"
#include "host/tarvel/demo/DemoData.h"
#include "platform/db/RowDigest.h"
#include "tests/support/TestDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;
using rtl::Variant;

// The one list serves both the SELECT and the column names handed over with the digest, so both
// keep the same order. It is split at comma and space, so each entry must be parted exactly that
// way.
const QString kColumns = QStringLiteral(
    "FEC_PROC, COD_CONT, COD_IPRO, TIP_CONT, COD_CONC, COD_CCOS, COD_TERC, CAM_RELA, CCO_RELA, "
    "COD_TREL, COD_CUEN, SUB_CUE1, SUB_CUE2, SUB_CUE3, SUB_CUE4, SUB_CUE5, NAT_TRAN, POR_DIST, "
    "VAL_BASE, VAL_TRAN, OBS_ERVA, EST_MOVI");
const QString kCondition = QStringLiteral(
    "WHERE COD_EMPR > 0\r\n  AND FEC_PROC >= :FECINIC\r\n  AND FEC_PROC <= :FECFINA\r\n"
    "  AND EST_MOVI = 'P'\r\n ");
// The trailing blanks let kCondition be joined on directly.
const QString kUpdate = QStringLiteral(
    "UPDATE NM_NCMOV   SET EST_MOVI = 'G',       ACT_HORA = :P_ACT_HORA,       ACT_USUA = "
    ":P_ACT_USUA,       ACT_ESTA = :P_ACT_ESTA   ");

double seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Fills a database, fetches the pending movements through the server, digests them as the client
// would, then times the update with that digest and without it. The rows must stand as they were
// fetched whenever the checked update runs, since the digest describes that state.
void run(Engine engine, int movements) {
  TestDatabase db(engine);
  tarvel::insertDemoData(db.db(), movements, 1);
  appserver::AppServer server(appserver::Database::open(db.connectionValues()));
  db::TParams params;
  params.Add(db::TParam(QStringLiteral("FECINIC"))).SetAsDateTime(rtl::encodeDate(2000, 1, 1));
  params.Add(db::TParam(QStringLiteral("FECFINA"))).SetAsDateTime(rtl::encodeDate(2100, 1, 1));
  const db::DataPacket packet = server.GetRecords(
      QStringLiteral("DtsPNmNcmov"),
      QStringLiteral("SELECT %1 FROM NM_NCMOV %2").arg(kColumns, kCondition), params);

  // The fastest of a few rounds: on a shared machine the others measure the neighbours.
  db::RowDigest digest;
  double client = 0;
  for (int round = 0; round < 5; ++round) {
    db::RowDigest fresh;
    const double took = seconds([&] {
      for (const db::Row& row : packet.rows) {
        row.addToDigest(fresh, row.size());
        fresh.endRow();
      }
    });
    // The first round sets the minimum; the initial 0 would otherwise win over any measured time.
    client = round == 0 ? took : std::min(client, took);
    // Each round digests the same packet from a fresh start, so whichever digest is kept is the
    // same. The move stays outside the timed work.
    digest = std::move(fresh);
  }
  // The argument is the digest's text followed by the names of the columns it covers.
  rtl::VariantArray check{Variant(digest.text())};
  for (const QString& column : kColumns.split(QStringLiteral(", ")))
    check.push_back(Variant(column));

  // The values follow the placeholders in the joined text: time, user and state of the SET part,
  // then FECINIC and FECFINA. The two dates equal those of the fetch, so that both select the same
  // rows.
  const Variant statement(rtl::VariantArray{
      Variant(kUpdate + kCondition), Variant::date(rtl::now()), Variant("BENCH"), Variant("M"),
      Variant::date(rtl::encodeDate(2000, 1, 1)), Variant::date(rtl::encodeDate(2100, 1, 1))});
  const auto update = [&](const Variant& argument) {
    QString error;
    if (server.EjecutarSQL(statement, argument, error) != 0) {
      std::fprintf(stderr, "EjecutarSQL: %s\n", error.toUtf8().constData());
      std::exit(1);
    }
    // Puts the rows back to 'P', found by the user the update has just stamped on them. Without it
    // the next update would select none of them, as its condition asks for 'P'. This runs inside
    // the timed work, so both figures carry its cost and their difference largely cancels it.
    db.exec(QStringLiteral("UPDATE NM_NCMOV SET EST_MOVI = 'P' WHERE ACT_USUA = 'BENCH'"));
  };
  const double checked = seconds([&] { update(Variant(check)); });
  // An empty array in place of the digest asks for the update alone.
  const double plain = seconds([&] { update(Variant(rtl::VariantArray{})); });

  // Scales by the rows selected, not by the number asked for: with 250,000 rows the factor is 0.4,
  // so a difference of 0.5 s prints as 0.2 s.
  const double per100k = 100000.0 / static_cast<double>(packet.rows.size());
  std::printf("%-10s %zu movements selected\n", engine == Engine::Sqlite ? "SQLite" : "PostgreSQL",
              packet.rows.size());
  std::printf("  client digest            %.3f s (%.3f s per 100,000)\n", client, client * per100k);
  std::printf("  update with the check    %.3f s\n", checked);
  std::printf("  plain update             %.3f s\n", plain);
  std::printf("  cost of the check        %.3f s per 100,000 movements\n",
              (checked - plain) * per100k);
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int movements = argc > 1 ? std::atoi(argv[1]) : 100000;
  run(Engine::Sqlite, movements);
  run(Engine::Postgres, movements);
  return 0;
}
