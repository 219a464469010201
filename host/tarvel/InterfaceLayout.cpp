/*
 * Describes one line of the interface file as a table of fields, each with its name, first column
 * counted from 1, width and shape. Lookups by name or by column read that one table, and the byte
 * slices are cut from the positions it gives. The compiler checks the table, so a width cannot
 * change without moving the fields after it.
 */
#include "host/tarvel/InterfaceLayout.h"

#include <algorithm>
#include <stdexcept>

namespace tarvel {

namespace {

using enum FieldShape;

constexpr std::array<LayoutField, kFieldCount> kLayout = {{
    {"TIP_DOCU", 1, 4, Text},
    {"CON_DOCU", 5, 4, Text},
    {"NUM_DOCU", 9, 8, Blank},
    {"FEC_PROC", 17, 10, Date},
    {"COD_CUEN", 27, 16, Text},
    {"CEN_UTIL", 43, 16, Text},
    {"COD_TERC", 59, 16, Text},
    {"DOC_SOPO", 75, 4, Text},
    {"NUM_SOPO", 79, 16, Text},
    {"VEN_SOPO", 95, 2, Text},
    {"NUM_CUOT", 97, 2, Blank},
    {"FEC_EMIS", 99, 10, OptionalDate},
    {"FEC_VENC", 109, 10, OptionalDate},
    {"FEC_DESC", 119, 10, Blank},
    {"VAL_DESC", 129, 17, Blank},
    {"POR_DESC", 146, 8, Blank},
    {"CAM_REFE", 154, 16, Blank},
    {"VAL_BASE", 170, 17, Amount},
    {"VAL_IVAA", 187, 17, Blank},
    {"VAL_RETE", 204, 17, Blank},
    {"FEC_TASA", 221, 10, Blank},
    {"VAL_DEBI", 231, 17, Blank},
    {"VAL_CRED", 248, 17, Blank},
    {"VAL_DEBL", 265, 17, Amount},
    {"VAL_CREL", 282, 17, Amount},
    {"OBS_ERVA", 299, 64, Text},
    {"CON_TABI", 363, 3, Mark},
}};

// The table itself says the fields follow each other without a gap and fill the line.
constexpr bool contiguous() {
  int next = 1;
  for (const LayoutField& f : kLayout) {
    if (f.column != next)
      return false;
    next += f.width;
  }
  // The last field starts at 363 and takes 3 bytes, so next ends at 366 for a line of 365.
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

// A column before 1 or past the line's end belongs to no field and gives nullopt.
std::optional<LayoutField> fieldAtColumn(int column) {
  for (const LayoutField& f : kLayout)
    if (column >= f.column && column < f.column + f.width)
      return f;
  return std::nullopt;
}

QByteArrayView fieldBytes(QByteArrayView line, const LayoutField& field) {
  // sliced needs a range inside the line, so both ends are clamped: for the field at 363, a line
  // of 364 bytes gives 2 bytes and one of 300 gives an empty view.
  const qsizetype start = std::min<qsizetype>(field.column - 1, line.size());
  return line.sliced(start, std::min<qsizetype>(field.width, line.size() - start));
}

} // namespace tarvel
