/*
 * Answers a Qt view's questions straight from a dataset, keeping no copy of its rows. Each change
 * the dataset reports becomes a full model reset, after which the view asks again for counts,
 * cells and headers. The dataset is not owned: it must outlive the model or be detached with
 * SetDataSet(nullptr).
 */
#include "platform/db/DataSetTableModel.h"

namespace db {

DataSetTableModel::DataSetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetTableModel::~DataSetTableModel() {
  if (dataSet_)
    dataSet_->RemoveObserver(this);
}

void DataSetTableModel::SetDataSet(TDataSet* dataSet) {
  beginResetModel();
  // Removed before it is added again, so setting the same dataset twice leaves one registration.
  if (dataSet_)
    dataSet_->RemoveObserver(this);
  dataSet_ = dataSet;
  if (dataSet_)
    dataSet_->AddObserver(this);
  endResetModel();
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !dataSet_ || !dataSet_->Active() ? 0 : dataSet_->RecordCount();
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const {
  // Unlike rows, columns are counted while the dataset is closed too, so headers remain for its
  // declared fields.
  return parent.isValid() || !dataSet_ ? 0 : dataSet_->FieldCount();
}

QString DataSetTableModel::cellText(int row, int column) const {
  const TField& field = dataSet_->Fields(column);
  return field.DisplayTextOf(dataSet_->RowAt(row).at(column));
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const {
  // RowAt checks no range, so an index past the current rows is stopped here.
  if (!index.isValid() || !dataSet_ || index.row() >= rowCount() || index.column() >= columnCount())
    return {};
  if (role == Qt::DisplayRole)
    return cellText(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) {
    const FieldType t = dataSet_->Fields(index.column()).DataType();
    const bool number =
        t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Float;
    return QVariant::fromValue(Qt::Alignment(number ? Qt::AlignRight : Qt::AlignLeft) |
                               Qt::AlignVCenter);
  }
  return {};
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || !dataSet_)
    return {};
  if (orientation == Qt::Vertical)
    return section + 1;
  if (section < 0 || section >= columnCount())
    return {};
  return dataSet_->Fields(section).DisplayLabel();
}

void DataSetTableModel::dataSetChanged() {
  beginResetModel();
  endResetModel();
}

} // namespace db
