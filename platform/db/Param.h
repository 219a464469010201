#pragma once
// Dataset parameters: named, typed values sent with a request.
#include <QString>
#include <vector>

#include "platform/db/DbExport.h"
#include "platform/db/FieldType.h"
#include "platform/db/SqlScanner.h" // statementParameterNames, which ParseStatement reads
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace db {

enum class ParamType { Unknown, Input, Output, InputOutput };

class DB_EXPORT TParam {
public:
  TParam(QString name, FieldType type = FieldType::Unknown,
         ParamType direction = ParamType::Unknown)
      : name_(std::move(name)), type_(type), direction_(direction), value_(rtl::Variant::null()) {}

  const QString& Name() const { return name_; }
  FieldType DataType() const { return type_; }
  void SetDataType(FieldType type) { type_ = type; }
  ParamType Direction() const { return direction_; }
  void SetDirection(ParamType d) { direction_ = d; }

  const rtl::Variant& Value() const { return value_; }
  void SetValue(rtl::Variant value) { value_ = std::move(value); }
  bool IsNull() const { return value_.isEmptyOrNull(); }
  void Clear() { value_ = rtl::Variant::null(); }

  // Typed setters: each sets the declared type as well, as the dataset layer does.
  void SetAsSmallInt(int v);
  void SetAsInteger(int v);
  void SetAsFloat(double v);
  void SetAsDate(rtl::TDateTime v);
  void SetAsDateTime(rtl::TDateTime v);
  void SetAsString(const QString& v);
  rtl::TDateTime AsDateTime() const { return value_.toDouble(); }

private:
  QString name_;
  FieldType type_;
  ParamType direction_;
  rtl::Variant value_;
};

class DB_EXPORT TParams {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  TParam& operator[](int i) { return items_.at(static_cast<size_t>(i)); }
  const TParam& operator[](int i) const { return items_.at(static_cast<size_t>(i)); }
  TParam& Add(TParam p);
  TParam* FindParam(const QString& name);
  const TParam* FindParam(const QString& name) const;
  // Fails with "Parámetro 'X' no encontrado" when there is none of that name.
  TParam& ParamByName(const QString& name);
  void Clear() { items_.clear(); }
  // Recreates the list from the ":NAME" marks of a statement, keeping values of names kept.
  void ParseStatement(const QString& sql);
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

private:
  std::vector<TParam> items_;
};

} // namespace db
