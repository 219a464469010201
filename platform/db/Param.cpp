#include "platform/db/Param.h"

#include <cstring>

#include "platform/db/SqlScanner.h"
#include "platform/rtl/Exception.h"

namespace db {

void TParam::SetAsSmallInt(int v) {
  type_ = FieldType::SmallInt;
  value_ = rtl::Variant::int16(static_cast<std::int16_t>(v));
}

void TParam::SetAsInteger(int v) {
  type_ = FieldType::Integer;
  value_ = rtl::Variant::int32(v);
}

void TParam::SetAsFloat(double v) {
  type_ = FieldType::Float;
  value_ = rtl::Variant::real(v);
}

void TParam::SetAsDate(rtl::TDateTime v) {
  type_ = FieldType::Date;
  value_ = rtl::Variant::date(v);
}

void TParam::SetAsDateTime(rtl::TDateTime v) {
  type_ = FieldType::DateTime;
  value_ = rtl::Variant::date(v);
}

void TParam::SetAsString(const QString& v) {
  type_ = FieldType::String;
  value_ = rtl::Variant(v);
}

TParam& TParams::Add(TParam p) {
  items_.push_back(std::move(p));
  return items_.back();
}

namespace {

// Names of one statement often differ only in their last character (SUB_CUE1 to SUB_CUE5), so
// that is looked at before the whole text, whose units are compared where they lie: a name is a
// few units, and a run looks parameters up by name for every movement.
bool sameName(const QString& a, const QString& b) {
  return a.size() == b.size() && (a.isEmpty() || a.back() == b.back()) &&
         std::memcmp(a.constData(), b.constData(), sizeof(QChar) * static_cast<size_t>(a.size())) ==
             0;
}

} // namespace

// Callers mostly spell a name as the statement does; an exact match is looked for first, as it
// costs a fraction of a comparison without case.
TParam* TParams::FindParam(const QString& name) {
  for (auto& p : items_)
    if (sameName(p.Name(), name))
      return &p;
  for (auto& p : items_)
    if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
      return &p;
  return nullptr;
}

const TParam* TParams::FindParam(const QString& name) const {
  return const_cast<TParams*>(this)->FindParam(name);
}

TParam& TParams::ParamByName(const QString& name) {
  if (TParam* p = FindParam(name))
    return *p;
  throw rtl::Exception(QStringLiteral("Parámetro '%1' no encontrado").arg(name));
}

void TParams::ParseStatement(const QString& sql) {
  std::vector<TParam> fresh;
  for (const QString& name : statementParameterNames(sql)) {
    const TParam* old = FindParam(name);
    fresh.push_back(old ? *old : TParam(name, FieldType::Unknown, ParamType::Input));
  }
  items_ = std::move(fresh);
}

} // namespace db
