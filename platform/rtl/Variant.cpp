#include "platform/rtl/Variant.h"

#include <cmath>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

namespace rtl {

Variant::Variant(VarKind kind, std::int64_t v) : kind_(kind), value_(v) {}
Variant::Variant(VarKind kind, double v) : kind_(kind), value_(v) {}
Variant::Variant(VariantArray items) : kind_(VarKind::Array), value_(std::move(items)) {}

bool isIntegerKind(VarKind kind) {
  switch (kind) {
  case VarKind::Int8:
  case VarKind::Int16:
  case VarKind::Int32:
  case VarKind::Int64:
  case VarKind::UInt8:
  case VarKind::UInt16:
  case VarKind::UInt32:
  case VarKind::UInt64:
    return true;
  default:
    return false;
  }
}

// A date counts as a float, so it is numeric too and can equal a plain number in operator==.
bool Variant::isFloat() const {
  return kind_ == VarKind::Single || kind_ == VarKind::Double || kind_ == VarKind::Currency ||
         kind_ == VarKind::Date;
}

static Exception conversionError(const QString& text, const char* target) {
  return Exception(QStringLiteral("'%1' no es un valor %2 válido").arg(text, target));
}

std::int64_t Variant::toInt64() const {
  if (isInteger())
    return std::get<std::int64_t>(value_);
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (isFloat())
    return static_cast<std::int64_t>(std::llround(std::get<double>(value_)));
  if (kind_ == VarKind::Boolean)
    return std::get<bool>(value_) ? -1 : 0;
  if (kind_ == VarKind::Empty)
    return 0;
  if (kind_ == VarKind::String) {
    bool ok = false;
    const qlonglong v = std::get<QString>(value_).trimmed().toLongLong(&ok);
    if (ok)
      return v;
    throw conversionError(std::get<QString>(value_), "entero");
  }
  // Null and Array end up here. Null has an empty text to quote, while for an Array toString
  // throws its own message first.
  throw conversionError(toString(), "entero");
}

double Variant::toDouble() const {
  if (isFloat())
    return std::get<double>(value_);
  if (isInteger())
    return static_cast<double>(std::get<std::int64_t>(value_));
  if (kind_ == VarKind::Boolean)
    return std::get<bool>(value_) ? -1 : 0;
  if (kind_ == VarKind::Empty)
    return 0;
  if (kind_ == VarKind::String) {
    QString text = std::get<QString>(value_).trimmed();
    text.replace(formatSettings().decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok)
      return v;
    throw conversionError(std::get<QString>(value_), "numérico");
  }
  throw conversionError(toString(), "numérico");
}

QString Variant::toString() const {
  switch (kind_) {
  case VarKind::Empty:
  case VarKind::Null:
    return {};
  case VarKind::String:
    return std::get<QString>(value_);
  case VarKind::Boolean:
    return std::get<bool>(value_) ? QStringLiteral("True") : QStringLiteral("False");
  case VarKind::Date:
    return formatDateTime(std::get<double>(value_));
  case VarKind::Array:
    throw Exception(QStringLiteral("Una matriz no se puede convertir en texto"));
  default:
    break;
  }
  if (isInteger())
    return QString::number(std::get<std::int64_t>(value_));
  return floatToText(std::get<double>(value_));
}

bool Variant::toBool() const {
  if (kind_ == VarKind::Boolean)
    return std::get<bool>(value_);
  if (kind_ == VarKind::String) {
    const QString t = std::get<QString>(value_).trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
      return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
      return false;
  }
  // Any other text must be a number: "0" is false, "-1" is true and "yes" throws. Empty is false,
  // and Null throws.
  return toDouble() != 0;
}

const VariantArray& Variant::items() const {
  if (kind_ != VarKind::Array)
    throw Exception(QStringLiteral("El valor no es una matriz"));
  return std::get<VariantArray>(value_);
}

VariantArray& Variant::items() {
  // The const overload checks the kind; the cast only gives back the write access this object
  // already had.
  return const_cast<VariantArray&>(static_cast<const Variant&>(*this).items());
}

bool Variant::operator==(const Variant& other) const {
  // Integers are compared as integers because a double cannot tell all neighbours apart beyond
  // 2^53.
  if (isInteger() && other.isInteger())
    return std::get<std::int64_t>(value_) == std::get<std::int64_t>(other.value_);
  if (isNumeric() && other.isNumeric())
    return toDouble() == other.toDouble();
  // Past this point Empty equals Empty and Null equals Null, but Empty does not equal Null,
  // although both hold monostate.
  if (kind_ != other.kind_)
    return false;
  return value_ == other.value_;
}

QString floatToText(double v) {
  // Going through an integer also turns -0.0 into "0". The limit keeps the cast in range; 1e15
  // itself takes the path below and prints as "1e+15".
  if (v == std::trunc(v) && std::fabs(v) < 1e15)
    return QString::number(static_cast<qlonglong>(v));
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3, not 0.30000000000000004.
  QString text = QString::number(v, 'g', 15);
  return text.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
}

} // namespace rtl
