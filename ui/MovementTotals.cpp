#include "ui/MovementTotals.h"

#include <cmath>

#include "platform/rtl/FormatFloat.h"

namespace {

struct Sums {
  int count = 0;
  long long debitCents = 0, creditCents = 0; // in cents, so that many rows add up exactly
};

Sums sumsOf(db::TDataSet* dataSet) {
  Sums s;
  if (!dataSet || !dataSet->Active())
    return s;
  const db::TField* nature = dataSet->FindField(QStringLiteral("NAT_TRAN"));
  const db::TField* amount = dataSet->FindField(QStringLiteral("VAL_TRAN"));
  s.count = dataSet->RecordCount();
  if (!nature || !amount)
    return s;
  // The nature is compared where it lies in the row: no text is made per row.
  const rtl::Variant debit(QStringLiteral("D")), credit(QStringLiteral("C"));
  for (int row = 0; row < s.count; ++row) {
    const db::Row& r = dataSet->RowAt(row);
    const long long cents = std::llround(r.at(amount->Index()).toDouble() * 100);
    if (r.equals(nature->Index(), debit))
      s.debitCents += cents;
    else if (r.equals(nature->Index(), credit))
      s.creditCents += cents;
  }
  return s;
}

QString money(long long cents) {
  return rtl::formatFloat(QStringLiteral("#,##0.00"), static_cast<double>(cents) / 100);
}

} // namespace

MovementTotals::MovementTotals(db::DataSetTableModel* grid, QWidget* parent)
    : QLabel(parent), grid_(grid) {
  connect(grid, &QAbstractItemModel::modelReset, this, &MovementTotals::refresh);
  refresh();
}

void MovementTotals::refresh() {
  const Sums s = sumsOf(grid_->DataSet());
  setText(QStringLiteral("%1 %2    Débitos: %3    Créditos: %4")
              .arg(s.count)
              .arg(s.count == 1 ? QStringLiteral("movimiento") : QStringLiteral("movimientos"),
                   money(s.debitCents), money(s.creditCents)));
  repaint(); // a status label shows its change at once, also while a run holds the thread
}
