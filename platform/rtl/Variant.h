#pragma once
// A tagged value: what dataset parameters, field values and remote-call arguments carry.
#include <QString>
#include <cstdint>
#include <variant>

namespace rtl {

enum class VarKind {
  Empty,
  Null,
  Int8,
  Int16,
  Int32,
  Int64,
  UInt8,
  UInt16,
  UInt32,
  UInt64,
  Single,
  Double,
  Currency,
  Date,
  String,
  Boolean,
  Array
};

// Whether a kind holds a whole number of any width and sign.
__attribute__((visibility("default"))) bool isIntegerKind(VarKind kind);

class Variant;
using VariantArray = std::vector<Variant>;

class __attribute__((visibility("default"))) Variant {
public:
  Variant() = default;
  Variant(VarKind kind, std::int64_t v); // any integer kind
  Variant(VarKind kind, double v);       // Single, Double, Currency or Date
  Variant(const QString& s) : kind_(VarKind::String), value_(s) {}
  Variant(const char* s) : Variant(QString::fromUtf8(s)) {}
  explicit Variant(bool b) : kind_(VarKind::Boolean), value_(b) {}
  explicit Variant(VariantArray items);

  static Variant null() { return Variant(VarKind::Null); }
  static Variant int16(std::int64_t v) { return Variant(VarKind::Int16, v); }
  static Variant int32(std::int64_t v) { return Variant(VarKind::Int32, v); }
  static Variant int64(std::int64_t v) { return Variant(VarKind::Int64, v); }
  static Variant real(double v) { return Variant(VarKind::Double, v); }
  static Variant date(double v) { return Variant(VarKind::Date, v); }

  VarKind kind() const { return kind_; }
  bool isEmpty() const { return kind_ == VarKind::Empty; }
  bool isNull() const { return kind_ == VarKind::Null; }
  bool isEmptyOrNull() const { return isEmpty() || isNull(); }
  bool isInteger() const { return isIntegerKind(kind_); }
  bool isFloat() const;
  bool isNumeric() const { return isInteger() || isFloat(); }
  bool isString() const { return kind_ == VarKind::String; }

  // Conversions raise rtl::Exception with the value library's message when impossible.
  std::int64_t toInt64() const;
  std::int32_t toInt32() const { return static_cast<std::int32_t>(toInt64()); }
  double toDouble() const;
  QString toString() const;
  // The text of a String value where it lies, without a copy; null for any other kind.
  const QString* text() const { return isString() ? &std::get<QString>(value_) : nullptr; }
  bool toBool() const;
  const VariantArray& items() const;
  VariantArray& items();

  // Equal as values: numbers by number, texts by exact text, otherwise kind and value.
  bool operator==(const Variant& other) const;

private:
  explicit Variant(VarKind kind) : kind_(kind) {}

  VarKind kind_ = VarKind::Empty;
  std::variant<std::monostate, std::int64_t, double, QString, bool, VariantArray> value_;
};

// The general decimal text of a floating value: no exponent for ordinary amounts, no trailing
// zeros, a whole number without a decimal separator.
__attribute__((visibility("default"))) QString floatToText(double v);

} // namespace rtl
