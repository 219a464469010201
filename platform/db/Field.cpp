/*
 * Converts between a dataset's stored variants and the texts and numbers a program works with. A
 * field holds no value itself: reads and writes pass its index to the dataset, which picks the
 * current record or the one being inserted. Null becomes empty text or zero, and the field's type
 * decides how text is read and written.
 */
#include "platform/db/Field.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatFloat.h"

namespace db {

TField::TField(TDataSet& dataSet, FieldDef def, int index)
    : dataSet_(dataSet), def_(std::move(def)), index_(index) {}

const QString& TField::DisplayLabel() const {
  return def_.displayLabel.isEmpty() ? def_.name : def_.displayLabel;
}

rtl::Variant TField::Value() const {
  return dataSet_.CurrentValue(index_);
}

void TField::SetValue(rtl::Variant value) {
  dataSet_.SetCurrentValue(index_, std::move(value));
}

QString TField::TextOf(const rtl::Variant& v) const {
  if (v.isEmptyOrNull())
    return {};
  if (def_.type == FieldType::Date || def_.type == FieldType::DateTime)
    return rtl::formatDateTime(v.toDouble());
  return v.toString();
}

QString TField::DisplayTextOf(const rtl::Variant& v) const {
  const bool number = def_.type == FieldType::SmallInt || def_.type == FieldType::Integer ||
                      def_.type == FieldType::Float;
  // A value that is no number (a text in a schema's amount column) is shown as it is.
  if (displayFormat_.isEmpty() || !number || !v.isNumeric())
    return TextOf(v);
  return rtl::formatFloat(displayFormat_, v.toDouble());
}

void TField::AppendAsString(QString& out) const {
  // Date fields skip the direct copy because their text has to be formatted; values not stored as
  // text, and records being inserted, fall back to AsString.
  if (def_.type == FieldType::Date || def_.type == FieldType::DateTime ||
      !dataSet_.AppendCurrentText(index_, out))
    out += AsString();
}

void TField::SetAsString(const QString& text) {
  switch (def_.type) {
  case FieldType::SmallInt:
  case FieldType::Integer:
    // The text is read as a 64-bit number, then tagged with the kind that matches the field's
    // type.
    SetValue(
        rtl::Variant(def_.type == FieldType::SmallInt ? rtl::VarKind::Int16 : rtl::VarKind::Int32,
                     rtl::Variant(text).toInt64()));
    break;
  case FieldType::Float:
    SetValue(rtl::Variant::real(rtl::Variant(text).toDouble()));
    break;
  case FieldType::Date:
  case FieldType::DateTime:
    SetValue(rtl::Variant::date(rtl::parseDateTime(text)));
    break;
  default: // the part that fits, taken where it lies
    // With size 3, "ABCD" is stored as "ABC"; a size of 0 sets no limit.
    dataSet_.SetCurrentText(index_, def_.size > 0 && text.size() > def_.size
                                        ? QStringView(text).first(def_.size)
                                        : QStringView(text));
  }
}

// Each value is unpacked once: null reads as zero.
int TField::AsInteger() const {
  const rtl::Variant v = Value();
  return v.isEmptyOrNull() ? 0 : v.toInt32();
}

double TField::AsFloat() const {
  const rtl::Variant v = Value();
  return v.isEmptyOrNull() ? 0.0 : v.toDouble();
}

rtl::TDateTime TField::AsDateTime() const {
  // Null gives 0.0 here, so ask IsNull to tell a missing date.
  return AsFloat();
}

} // namespace db
