#pragma once
// The status line under the movement grid: how many movements it lists and the sums of their
// debits and credits, with the user's separators, kept with the grid's rows.
#include <QLabel>

#include "platform/db/DataSetTableModel.h"

class MovementTotals : public QLabel {
public:
  MovementTotals(db::DataSetTableModel* grid, QWidget* parent);

private:
  void refresh();

  db::DataSetTableModel* grid_;
};
