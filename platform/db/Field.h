#pragma once
// A field of a dataset: its definition, and typed access to its value in the current record.
#include <QString>

#include "platform/db/DbExport.h"
#include "platform/db/FieldType.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace db {

class TDataSet;

class DB_API TField {
public:
  TField(TDataSet& dataSet, FieldDef def, int index);

  const QString& FieldName() const { return def_.name; }
  FieldType DataType() const { return def_.type; }
  int Size() const { return def_.size; }
  bool FixedChar() const { return def_.fixed; }
  const QString& DisplayLabel() const;
  const FieldDef& Definition() const { return def_; }
  int Index() const { return index_; }

  rtl::Variant Value() const;
  void SetValue(rtl::Variant value);
  bool IsNull() const { return Value().isEmptyOrNull(); }

  // Text of the value: empty for null, dates in the user's short date format.
  QString AsString() const { return TextOf(Value()); }
  // Appends AsString() to out, for a text without making a text object of it on the way.
  void AppendAsString(QString& out) const;
  // The text this field shows for a value of its type.
  QString TextOf(const rtl::Variant& value) const;
  // How a grid shows a number of this field, e.g. "#,##0.00"; empty: as TextOf gives it. The
  // value and its text for the program stay as they are.
  const QString& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const QString& format) { displayFormat_ = format; }
  QString DisplayTextOf(const rtl::Variant& value) const;
  void SetAsString(const QString& text);
  int AsInteger() const;
  double AsFloat() const;
  rtl::TDateTime AsDateTime() const;

private:
  TDataSet& dataSet_;
  FieldDef def_;
  int index_;
  QString displayFormat_;
};

} // namespace db
