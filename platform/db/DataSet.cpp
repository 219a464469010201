/*
 * Keeps one cursor over rows that either belong to the dataset or lie in a packet shared with
 * others, and reads, edits, searches and filters through it. Opening fetches a packet, matches its
 * columns to the fields, builds the filter's row list, moves to the first row and then tells
 * observers. Positions count visible rows and rowIndex turns them into stored rows, so the row
 * list has to be rebuilt whenever rows are added or the filter changes. A record being inserted
 * lives apart in a draft until PostRow stores it.
 */
#include "platform/db/DataSet.h"

#include <QStringList>
#include <algorithm>

#include "platform/rtl/Exception.h"

namespace db {

TDataSet::TDataSet(QString name) : name_(std::move(name)) {}
TDataSet::~TDataSet() = default;

// Names are found by their own spelling first, which callers mostly use, so that a lookup
// lowers no text; any other spelling is found by the lower-cased name.
void TDataSet::indexField(const QString& name, int index) {
  fieldIndex_.insert(name, index);
  fieldIndex_.insert(name.toLower(), index);
}

TField& TDataSet::AddField(FieldDef def) {
  const int index = static_cast<int>(fields_.size());
  // Indexed before the definition is moved into the field, after which def.name can no longer be
  // relied on.
  indexField(def.name, index);
  fields_.push_back(std::make_unique<TField>(*this, std::move(def), index));
  // The field list has changed, so the column match and the cached Locate list are dropped; the
  // next opening matches again.
  boundSource_.clear();
  locateNames_.clear();
  persistentFields_ = true;
  return *fields_.back();
}

TField* TDataSet::FindField(const QString& name) {
  auto it = fieldIndex_.constFind(name);
  if (it == fieldIndex_.constEnd())
    it = fieldIndex_.constFind(name.toLower());
  return it == fieldIndex_.constEnd() ? nullptr : fields_[static_cast<size_t>(*it)].get();
}

TField& TDataSet::FieldByName(const QString& name) {
  if (TField* f = FindField(name))
    return *f;
  throw rtl::Exception(QStringLiteral("%1: Campo '%2' no encontrado").arg(name_, name));
}

void TDataSet::Open() {
  if (Active())
    return;
  if (std::shared_ptr<const DataPacket> shared = OpenSharedCursor())
    BindShared(std::move(shared));
  else
    BindPacket(OpenCursor());
  // The state changes before observers and AfterOpen run, since both may ask whether the dataset
  // is active.
  state_ = DataSetState::Browse;
  ApplyFilter();
  First();
  NotifyChanged();
  if (AfterOpen)
    AfterOpen(*this);
}

void TDataSet::Close() {
  if (!Active())
    return;
  CloseCursor();
  // A record still being inserted is dropped here too; it needs no PostRow or CancelRow first.
  ClearRows();
  state_ = DataSetState::Inactive;
  NotifyChanged();
  if (AfterClose)
    AfterClose(*this);
}

void TDataSet::BindPacket(DataPacket packet) {
  shared_.reset();
  if (bindColumns(packet.fields))
    rows_ = std::move(packet.rows);
  else
    rows_ = selectRows(packet.rows);
}

void TDataSet::BindShared(std::shared_ptr<const DataPacket> packet) {
  // Only rows that fit the fields unchanged stay shared; otherwise selectRows makes new ones and
  // the packet is let go.
  if (bindColumns(packet->fields)) {
    rows_.clear();
    shared_ = std::move(packet);
  } else {
    shared_.reset();
    rows_ = selectRows(packet->rows);
  }
}

// Matches the packet's columns to the persistent fields by name; without persistent fields
// the packet's columns become the fields. True when the packet's rows serve as they are.
bool TDataSet::bindColumns(const std::vector<FieldDef>& columns) {
  if (!persistentFields_) {
    // Field objects are recreated at each such opening, so references taken before it must not be
    // kept.
    fields_.clear();
    fieldIndex_.clear();
    locateNames_.clear();
    for (const auto& def : columns) {
      indexField(def.name, static_cast<int>(fields_.size()));
      fields_.push_back(std::make_unique<TField>(*this, def, static_cast<int>(fields_.size())));
    }
    return true;
  }
  if (boundSource_.size() != fields_.size() || !sameColumns(columns, boundColumns_)) {
    boundSource_ = packetSources(columns);
    boundColumns_ = columns;
  }
  // For fields A and B, a packet B, A gives sources {1, 0} and its rows are rebuilt. A packet A,
  // B, C gives {0, 1} but has one column too many, so its rows are rebuilt as well: a row must
  // hold one value per field.
  bool sameOrder = columns.size() == fields_.size();
  for (size_t f = 0; f < boundSource_.size(); ++f)
    sameOrder = sameOrder && boundSource_[f] == static_cast<int>(f);
  return sameOrder;
}

std::vector<Row> TDataSet::selectRows(const std::vector<Row>& rows) const {
  std::vector<Row> selected;
  selected.reserve(rows.size());
  for (const Row& in : rows)
    selected.push_back(in.select(boundSource_));
  return selected;
}

// Before a change the shared rows become the dataset's own.
std::vector<Row>& TDataSet::ownRows() {
  if (shared_) {
    // Copied in the same order, so positions and the indices in visible_ still hold; other holders
    // of the packet see no change.
    rows_ = shared_->rows;
    shared_.reset();
  }
  return rows_;
}

// A remote dataset gets the same columns on every opening: they are matched once.
bool TDataSet::sameColumns(const std::vector<FieldDef>& a, const std::vector<FieldDef>& b) {
  if (a.size() != b.size())
    return false;
  // A statement's answers name their columns with the same texts: those are equal at once.
  for (size_t i = 0; i < a.size(); ++i) {
    const QString& x = a[i].name;
    const QString& y = b[i].name;
    if ((x.constData() != y.constData() || x.size() != y.size()) && x != y)
      return false;
  }
  return true;
}

// For each persistent field, the packet column of its name (the last, if several have it).
std::vector<int> TDataSet::packetSources(const std::vector<FieldDef>& columns) const {
  std::vector<int> source(fields_.size(), -1);
  for (size_t f = 0; f < fields_.size(); ++f) {
    for (size_t c = 0; c < columns.size(); ++c)
      if (columns[c].name.compare(fields_[f]->FieldName(), Qt::CaseInsensitive) == 0)
        source[f] = static_cast<int>(c);
    if (source[f] < 0)
      throw rtl::Exception(
          QStringLiteral("%1: Campo '%2' no encontrado").arg(name_, fields_[f]->FieldName()));
  }
  return source;
}

int TDataSet::visibleCount() const {
  return static_cast<int>(filtering_ ? visible_.size() : rows().size());
}

// Callers keep pos between 0 and visibleCount() - 1, as it is not checked here. With visible_ {0,
// 2}, position 1 is stored row 2.
size_t TDataSet::rowIndex(int pos) const {
  return filtering_ ? visible_[static_cast<size_t>(pos)] : static_cast<size_t>(pos);
}

void TDataSet::First() {
  cursor_ = 0;
  eof_ = IsEmpty();
}

void TDataSet::Next() {
  if (cursor_ + 1 < visibleCount()) {
    ++cursor_;
    eof_ = false;
  } else {
    // The cursor stays on the last row. With three rows the third Next after First sets Eof while
    // RecNo remains 3, so a loop until Eof sees each row once.
    eof_ = true;
  }
}

rtl::Variant TDataSet::CurrentValue(int column) const {
  if (state_ == DataSetState::Insert)
    return insert_.at(column);
  if (!Active() || IsEmpty())
    return rtl::Variant::null();
  return rows()[rowIndex(cursor_)].at(column);
}

bool TDataSet::AppendCurrentText(int column, QString& out) const {
  if (state_ == DataSetState::Insert || !Active() || IsEmpty())
    return false;
  return rows()[rowIndex(cursor_)].appendText(column, out);
}

bool TDataSet::CopyCurrentColumns(const std::vector<int>& widths, char* out) const {
  if (state_ == DataSetState::Insert || !Active() || IsEmpty() || widths.size() != fields_.size())
    return false;
  // Refused by the field's type, not by the stored value: TField formats what such a field holds
  // as a date, so a text lying there must not be copied as it is.
  for (const auto& field : fields_)
    if (field->DataType() == FieldType::Date || field->DataType() == FieldType::DateTime)
      return false;
  return rows()[rowIndex(cursor_)].copyLatin1Columns(widths, out);
}

void TDataSet::SetCurrentValue(int column, rtl::Variant value) {
  if (state_ == DataSetState::Insert) {
    insert_.set(column, value);
    return;
  }
  if (!Active() || IsEmpty())
    throw rtl::Exception(QStringLiteral("%1: No hay un registro actual").arg(name_));
  // The filter is not applied again and no observer is told: a row edited so that it no longer
  // matches stays visible until the next ApplyFilter.
  ownRows()[rowIndex(cursor_)].set(column, value);
}

void TDataSet::SetCurrentText(int column, QStringView text) {
  if (state_ == DataSetState::Insert)
    insert_.setText(column, text);
  else
    SetCurrentValue(column, rtl::Variant(text.toString()));
}

// A dataset is searched by the same list again and again: the last list's columns are kept.
const std::vector<int>& TDataSet::locateColumns(const QString& fieldNames) {
  if (fieldNames == locateNames_ && !locateColumns_.empty())
    return locateColumns_;
  QStringList names = fieldNames.split(u';');
  if (!names.isEmpty() && names.last().trimmed().isEmpty())
    names.removeLast(); // a trailing ";" is allowed
  std::vector<int> columns;
  for (const QString& n : names)
    columns.push_back(FieldByName(n.trimmed()).Index());
  // Stored only after every name was found, so a failed lookup leaves the earlier list and its
  // columns paired.
  locateColumns_ = std::move(columns);
  locateNames_ = fieldNames;
  return locateColumns_;
}

bool TDataSet::Locate(const QString& fieldNames, const rtl::Variant& values) {
  const std::vector<int>& columns = locateColumns(fieldNames);
  // A single field takes a plain value or an array of one; "A;B" needs an array of exactly two,
  // its items in the order of the names.
  const bool many = columns.size() > 1 || values.kind() == rtl::VarKind::Array;
  if (many && (values.kind() != rtl::VarKind::Array || values.items().size() != columns.size()))
    throw rtl::Exception(QStringLiteral("%1: Número de valores incorrecto para Locate").arg(name_));
  for (int pos = 0; pos < visibleCount(); ++pos) {
    const Row& row = rows()[rowIndex(pos)];
    bool match = true;
    for (size_t i = 0; i < columns.size() && match; ++i)
      match = row.equals(columns[i], many ? values.items()[i] : values);
    if (match) {
      cursor_ = pos;
      eof_ = false;
      return true;
    }
  }
  // Cursor and Eof are left as they were when nothing matches.
  return false;
}

void TDataSet::SetFilter(const QString& text) {
  // Parsed first: an invalid text throws here and the old filter stays whole.
  filterExpr_ = parseFilter(text);
  filterText_ = text;
  if (filtered_ && Active()) {
    ApplyFilter();
    First();
    NotifyChanged();
  }
}

void TDataSet::SetFiltered(bool on) {
  if (filtered_ == on)
    return;
  filtered_ = on;
  if (Active()) {
    ApplyFilter();
    First();
    NotifyChanged();
  }
}

void TDataSet::ApplyFilter() {
  filtering_ = filtered_ && filterExpr_.has_value();
  visible_.clear();
  if (!filtering_)
    return;
  // The column is looked up once for the whole pass. With values 1, 2, 1 and the filter value 1,
  // visible_ becomes {0, 2}.
  const int column = FieldByName(filterExpr_->field).Index();
  const std::vector<Row>& all = rows();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].equals(column, filterExpr_->value))
      visible_.push_back(i);
}

void TDataSet::EnableControls() {
  // Disabling nests, and only the call that brings the count to zero notifies, once for however
  // many changes came between. A surplus call does nothing.
  if (controlsDisabled_ > 0 && --controlsDisabled_ == 0)
    NotifyChanged();
}

void TDataSet::RemoveObserver(DataSetObserver* o) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void TDataSet::NotifyChanged() {
  if (ControlsDisabled())
    return;
  for (auto* o : observers_)
    o->dataSetChanged();
}

void TDataSet::AppendRow() {
  if (!Active())
    throw rtl::Exception(QStringLiteral("%1: El conjunto de datos no está abierto").arg(name_));
  // The cursor is not moved, so CancelRow returns to the record that was current before.
  insert_.reset(FieldCount());
  state_ = DataSetState::Insert;
}

void TDataSet::PostRow() {
  if (state_ != DataSetState::Insert)
    return;
  // Stored before ApplyFilter, which scans the stored rows and would otherwise miss the new one.
  ownRows().push_back(insert_.build());
  state_ = DataSetState::Browse;
  ApplyFilter();
  cursor_ = visibleCount() - 1;
  eof_ = false;
  NotifyChanged();
}

void TDataSet::CancelRow() {
  if (state_ == DataSetState::Insert)
    state_ = DataSetState::Browse;
}

void TDataSet::ClearRows() {
  // Insert is left first, since in that state reads go to the draft rather than to the rows.
  CancelRow();
  shared_.reset();
  rows_.clear();
  visible_.clear();
  cursor_ = 0;
  eof_ = true;
}

// Opens without asking for a cursor, applying the filter, notifying or calling AfterOpen.
void TDataSet::SetActiveWithoutRows() {
  ClearRows();
  state_ = DataSetState::Browse;
}

} // namespace db
