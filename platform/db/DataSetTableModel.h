#pragma once
// A table model over a dataset, for a data grid: one column per field, titled by its label.
#include <QAbstractTableModel>

#include "platform/db/DataSet.h"

namespace db {

class DB_EXPORT DataSetTableModel : public QAbstractTableModel, private DataSetObserver {
  Q_OBJECT
public:
  explicit DataSetTableModel(QObject* parent = nullptr);
  ~DataSetTableModel() override;

  void SetDataSet(TDataSet* dataSet);
  TDataSet* DataSet() const { return dataSet_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

private:
  void dataSetChanged() override;
  QString cellText(int row, int column) const;

  TDataSet* dataSet_ = nullptr;
};

} // namespace db
