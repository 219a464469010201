#pragma once
// Where every field of an interface file line stands and what it may hold: the host's one
// description of the file, for reading back and checking what the module wrote.
#include <QByteArrayView>
#include <array>
#include <optional>
#include <string_view>

namespace tarvel {

enum class FieldShape {
  Text,         // anything the code page holds
  Date,         // a calendar date dd/mm/yyyy
  OptionalDate, // a date, or blanks when the movement names no support document
  Amount,       // blanks, or digits with an optional leading "-", right-aligned
  Blank,        // always blanks
  Mark,         // "1", left-aligned
};

struct LayoutField {
  std::string_view name;
  int column; // first column, from 1
  int width;
  FieldShape shape;
};

inline constexpr int kLineWidth = 365;
inline constexpr int kFieldCount = 27;

// The fields in line order.
const std::array<LayoutField, kFieldCount>& interfaceLayout();
const LayoutField& layoutField(std::string_view name);
// The field a column (from 1) falls in; none beyond the line's width.
std::optional<LayoutField> fieldAtColumn(int column);
// The bytes of the field in a line; what there is of them in a short line.
QByteArrayView fieldBytes(QByteArrayView line, const LayoutField& field);

} // namespace tarvel
