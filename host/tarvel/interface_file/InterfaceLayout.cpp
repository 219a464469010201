#include "host/tarvel/interface_file/InterfaceLayout.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "host/contract/RecordLayout.h"

namespace tarvel {

namespace {

using enum FieldShape;

// What a field may hold; any field not named here holds text.
constexpr std::pair<std::string_view, FieldShape> kNotText[] = {
    {"NUM_DOCU", Blank},        {"FEC_PROC", Date},         {"NUM_CUOT", Blank},
    {"FEC_EMIS", OptionalDate}, {"FEC_VENC", OptionalDate}, {"FEC_DESC", Blank},
    {"VAL_DESC", Blank},        {"POR_DESC", Blank},        {"CAM_REFE", Blank},
    {"VAL_BASE", Amount},       {"VAL_IVAA", Blank},        {"VAL_RETE", Blank},
    {"FEC_TASA", Blank},        {"VAL_DEBI", Blank},        {"VAL_CRED", Blank},
    {"VAL_DEBL", Amount},       {"VAL_CREL", Amount},       {"CON_TABI", Mark}};

constexpr FieldShape shapeOf(std::string_view name) {
  for (const auto& [field, shape] : kNotText)
    if (field == name)
      return shape;
  return Text;
}

// Every field named above is a field of the record.
constexpr bool namesRecordFields() {
  for (const auto& rule : kNotText)
    if (std::none_of(contract::kRecordLayout.begin(), contract::kRecordLayout.end(),
                     [&](const contract::RecordField& f) { return f.name == rule.first; }))
      return false;
  return true;
}
static_assert(namesRecordFields());

// The fields one after the other at the record's widths, the last one less what the line drops.
constexpr std::array<LayoutField, kFieldCount> layoutOfTheRecord() {
  static_assert(contract::kRecordLayout.size() == kFieldCount);
  std::array<LayoutField, kFieldCount> layout{};
  int column = 1;
  for (size_t i = 0; i < layout.size(); ++i) {
    const contract::RecordField& field = contract::kRecordLayout[i];
    const int width = field.width - (i + 1 == layout.size() ? contract::kDroppedAtLineEnd : 0);
    layout[i] = {field.name, column, width, shapeOf(field.name)};
    column += width;
  }
  return layout;
}

constexpr std::array<LayoutField, kFieldCount> kLayout = layoutOfTheRecord();

// The table itself says the fields follow each other without a gap and fill the line.
constexpr bool contiguous() {
  int next = 1;
  for (const LayoutField& f : kLayout) {
    if (f.column != next)
      return false;
    next += f.width;
  }
  return next == kLineWidth + 1;
}
static_assert(contiguous());

} // namespace

const std::array<LayoutField, kFieldCount>& interfaceLayout() {
  return kLayout;
}

const LayoutField& layoutField(std::string_view name) {
  const auto it = std::ranges::find(kLayout, name, &LayoutField::name);
  if (it == kLayout.end())
    throw std::logic_error("interface field unknown");
  return *it;
}

std::optional<LayoutField> fieldAtColumn(int column) {
  for (const LayoutField& f : kLayout)
    if (column >= f.column && column < f.column + f.width)
      return f;
  return std::nullopt;
}

QByteArrayView fieldBytes(QByteArrayView line, const LayoutField& field) {
  const qsizetype start = std::min<qsizetype>(field.column - 1, line.size());
  return line.sliced(start, std::min<qsizetype>(field.width, line.size() - start));
}

} // namespace tarvel
