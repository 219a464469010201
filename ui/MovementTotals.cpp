#include "ui/MovementTotals.h"

#include <cmath>
#include <optional>

#include "generation/AmountText.h"
#include "platform/rtl/FormatFloat.h"

namespace {

// A total in cents, so that many rows add up exactly; nothing once it holds an amount that is no
// number or has no exact cents, or once it has grown beyond what its integer holds.
using Total = std::optional<long long>;

void add(Total& total, double amount) {
  if (!total)
    return;
  long long sum = 0;
  if (!std::isfinite(amount) || std::fabs(amount) > kLargestAmount ||
      __builtin_add_overflow(*total, std::llround(amount * 100), &sum))
    total.reset();
  else
    total = sum;
}

struct Sums {
  int count = 0;
  Total debitCents = 0, creditCents = 0;
  int badRow = -1; // the first debit or credit whose amount is NULL or no number
  AmountValue::Kind badKind = AmountValue::Kind::Number;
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
    const bool isDebit = r.equals(nature->Index(), debit);
    if (!isDebit && !r.equals(nature->Index(), credit))
      continue;
    const AmountValue value = amountValue(r.at(amount->Index()));
    if (value.kind != AmountValue::Kind::Number) {
      s.badRow = row;
      s.badKind = value.kind;
      return s;
    }
    add(isDebit ? s.debitCents : s.creditCents, value.number);
  }
  return s;
}

QString money(const Total& cents) {
  if (!cents)
    return QStringLiteral("no se puede mostrar");
  return rtl::formatFloat(QStringLiteral("#,##0.00"), static_cast<double>(*cents) / 100);
}

QString countText(int count) {
  return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("movimiento")
                                                           : QStringLiteral("movimientos"));
}

// A movement without a readable amount is named as the run names it when it refuses one.
QString badAmountText(db::TDataSet& dataSet, const Sums& s) {
  const db::Row& r = dataSet.RowAt(s.badRow);
  const auto value = [&](const char* name) {
    const db::TField* field = dataSet.FindField(QLatin1String(name));
    return field ? r.at(field->Index()) : rtl::Variant();
  };
  const QString what =
      s.badKind == AmountValue::Kind::Empty
          ? QStringLiteral("VAL_TRAN vacío")
          : QStringLiteral("VAL_TRAN '%1' no es un número").arg(value("VAL_TRAN").toString());
  return what + QStringLiteral(": ") +
         movementText(value("FEC_PROC").isEmptyOrNull() ? 0 : value("FEC_PROC").toDouble(),
                      value("COD_CUEN").toString().trimmed(), value("COD_TERC"));
}

QString totalsText(db::TDataSet* dataSet) {
  const Sums s = sumsOf(dataSet);
  if (s.badRow >= 0)
    return countText(s.count) + QStringLiteral("    ") + badAmountText(*dataSet, s);
  return countText(s.count) + QStringLiteral("    Débitos: %1    Créditos: %2")
                                  .arg(money(s.debitCents), money(s.creditCents));
}

} // namespace

MovementTotals::MovementTotals(db::DataSetTableModel* grid, QWidget* parent)
    : QLabel(parent), grid_(grid) {
  connect(grid, &QAbstractItemModel::modelReset, this, &MovementTotals::refresh);
  refresh();
}

void MovementTotals::refresh() {
  setText(totalsText(grid_->DataSet()));
  repaint(); // a status label shows its change at once, also while a run holds the thread
}
