#pragma once
// A dataset: named fields over rows, a cursor, locate, filter and open/close events.
// Subclasses say where the rows come from (in memory, a remote provider).
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/DataPacket.h"
#include "platform/db/DbExport.h"
#include "platform/db/Field.h"
#include "platform/db/Filter.h"

namespace db {

// Told when the rows change, unless the dataset's display updates are suspended.
class DataSetObserver {
public:
  virtual ~DataSetObserver() = default;
  virtual void dataSetChanged() = 0; // opened, closed, refiltered, rows added
};

enum class DataSetState { Inactive, Browse, Insert };

class DB_EXPORT TDataSet {
public:
  explicit TDataSet(QString name = {});
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  const QString& Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }

  // Persistent fields, declared before opening; without them the data packet defines them.
  TField& AddField(FieldDef def);
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int i) { return *fields_.at(static_cast<size_t>(i)); }
  TField* FindField(const QString& name);
  // Fails with "<dataset>: Campo 'X' no encontrado".
  TField& FieldByName(const QString& name);

  void Open();
  void Close();
  bool Active() const { return state_ != DataSetState::Inactive; }
  DataSetState State() const { return state_; }

  void First();
  void Next();
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return visibleCount() == 0; }
  int RecordCount() const { return visibleCount(); }
  int RecNo() const { return IsEmpty() ? 0 : cursor_ + 1; }

  // Moves to the first row whose fields (";"-separated list) equal the values exactly;
  // several fields take an array value. Returns whether one was found.
  bool Locate(const QString& fieldNames, const rtl::Variant& values);

  // "FIELD = value" with a number or a quoted text; applies while Filtered is on.
  void SetFilter(const QString& text);
  const QString& Filter() const { return filterText_; }
  void SetFiltered(bool on);
  bool Filtered() const { return filtered_; }

  // Display updates: observers hear nothing between Disable and the matching Enable.
  void DisableControls() { ++controlsDisabled_; }
  void EnableControls();
  bool ControlsDisabled() const { return controlsDisabled_ > 0; }
  void AddObserver(DataSetObserver* o) { observers_.push_back(o); }
  void RemoveObserver(DataSetObserver* o);

  std::function<void(TDataSet&)> AfterOpen;
  std::function<void(TDataSet&)> AfterClose;

  // Access for fields: a value of the record under the cursor (or being inserted); null when
  // there is none.
  rtl::Variant CurrentValue(int column) const;
  void SetCurrentValue(int column, rtl::Variant value);
  // As SetCurrentValue with a text, packed where it lies while a record is being inserted.
  void SetCurrentText(int column, QStringView text);
  // Appends the current text value of a column of a stored row to out; false otherwise.
  bool AppendCurrentText(int column, QString& out) const;
  // Writes the current stored row into out as columns of the given widths, one for every field
  // (Row::copyLatin1Columns), when no field is a date; false otherwise.
  bool CopyCurrentColumns(const std::vector<int>& widths, char* out) const;
  // A visible row by position, without moving the cursor (for grids).
  const Row& RowAt(int pos) const { return rows()[rowIndex(pos)]; }

protected:
  // Gives the rows on opening; an exception leaves the dataset closed.
  virtual DataPacket OpenCursor() = 0;
  // A packet that others hold too (an answer kept in memory), asked for first: its rows are read
  // where they lie and copied only when the dataset changes them. Null: OpenCursor gives them.
  virtual std::shared_ptr<const DataPacket> OpenSharedCursor() { return nullptr; }
  virtual void CloseCursor() {}
  // In-memory datasets add rows.
  void AppendRow();
  void PostRow();
  void CancelRow();
  void ClearRows();
  std::vector<Row>& Rows() { return ownRows(); }
  void SetActiveWithoutRows(); // an in-memory dataset created with its fields
  void NotifyChanged();

private:
  void indexField(const QString& name, int index);
  void BindPacket(DataPacket packet);
  void BindShared(std::shared_ptr<const DataPacket> packet);
  bool bindColumns(const std::vector<FieldDef>& columns);
  std::vector<Row> selectRows(const std::vector<Row>& rows) const;
  const std::vector<Row>& rows() const { return shared_ ? shared_->rows : rows_; }
  std::vector<Row>& ownRows();
  static bool sameColumns(const std::vector<FieldDef>& a, const std::vector<FieldDef>& b);
  std::vector<int> packetSources(const std::vector<FieldDef>& columns) const;
  const std::vector<int>& locateColumns(const QString& fieldNames);
  void ApplyFilter();
  int visibleCount() const;
  size_t rowIndex(int visiblePos) const;

  QString name_;
  std::vector<std::unique_ptr<TField>> fields_;
  QHash<QString, int> fieldIndex_; // name as declared and lower-cased -> field
  bool persistentFields_ = false;
  std::vector<FieldDef> boundColumns_; // the last packet's columns, and the field of each
  std::vector<int> boundSource_;
  QString locateNames_; // the last Locate's field list, and its columns
  std::vector<int> locateColumns_;
  std::vector<Row> rows_;
  std::shared_ptr<const DataPacket> shared_; // while set, the rows are its rows, not rows_
  RowDraft insert_;                          // the record being inserted
  std::vector<size_t> visible_;              // row indices passing the filter, when filtering
  bool filtering_ = false;
  int cursor_ = 0;
  bool eof_ = true;
  DataSetState state_ = DataSetState::Inactive;
  QString filterText_;
  bool filtered_ = false;
  std::optional<FilterExpression> filterExpr_;
  int controlsDisabled_ = 0;
  std::vector<DataSetObserver*> observers_;
};

} // namespace db
