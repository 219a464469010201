#include "tests/support/RangeMovements.h"

namespace {

void movement(TestDatabase& db, int company, rtl::Variant date, const char* state,
              const char* account) {
  db.exec(QStringLiteral("INSERT INTO NM_NCMOV (COD_EMPR, FEC_PROC, TIP_CONT, COD_CONC, "
                         "COD_TERC, COD_CUEN, NAT_TRAN, VAL_TRAN, EST_MOVI) "
                         "VALUES (:E, :F, 'N', 12, 80012345, :C, 'D', 2.75, :S)"),
          {rtl::Variant::int16(company), date, rtl::Variant(QString::fromUtf8(account)),
           rtl::Variant(QString::fromUtf8(state))});
}

} // namespace

void addRangeMovements(TestDatabase& db) {
  movement(db, 1, dt(2024, 1, 1), "P", "5105 ");   // first day of the range, padded account
  movement(db, 1, dt(2024, 1, 31), "P", "o'x;--"); // last day, a text that is only data
  movement(db, 0, dt(2024, 1, 15), "P", "1");      // company 0 is never selected
  movement(db, 1, dt(2024, 1, 15), "G", "2");      // already generated
  movement(db, 1, dt(2024, 2, 1), "P", "3");       // after the range
  movement(db, 1, dt(2023, 12, 31, 23, 59, 59), "P", "4");
}
