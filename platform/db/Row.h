#pragma once
// One record of a dataset, its values packed into a single block: a text whose characters all
// fit in one byte keeps one byte per character, a whole number as many bytes as it needs. The
// rows are the bulk of a dataset's memory, and a vector of variants costs several times the
// values it holds.
#include <QStringView>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/db/DbExport.h"
#include "platform/rtl/Variant.h"

namespace db {

class RowDigest;

class DB_EXPORT Row {
public:
  Row() = default;
  Row(std::initializer_list<rtl::Variant> values) : Row(std::vector<rtl::Variant>(values)) {}
  explicit Row(const std::vector<rtl::Variant>& values);
  Row(const Row& other);
  Row& operator=(const Row& other);
  Row(Row&&) noexcept = default;
  Row& operator=(Row&&) noexcept = default;

  int size() const;
  bool empty() const { return size() == 0; }
  // The value of a column, as it was stored (a column past the end is null).
  rtl::Variant at(int column) const;
  rtl::Variant operator[](int column) const { return at(column); }
  // Appends a text value to out where it lies, without making a text object of it; false (out
  // unchanged) when the value is not a text.
  bool appendText(int column, QString& out) const;
  // Writes the values side by side into out as columns of the given widths (one for every
  // value, in column order): a text kept one byte a character stands at the left of its column,
  // filled with blanks or cut at the width; an empty or null value is all blanks. False, out's
  // content then unspecified, when a value is anything else.
  bool copyLatin1Columns(const std::vector<int>& widths, char* out) const;
  // As rtl::Variant's equality, without unpacking a text.
  bool equals(int column, const rtl::Variant& value) const;
  // Packs the row anew with one value changed.
  void set(int column, const rtl::Variant& value);
  // The given columns, in the given order.
  Row select(const std::vector<int>& columns) const;
  std::vector<rtl::Variant> values() const;
  // Adds the first columns values to a digest (null past the end) as RowDigest::addValue()
  // would add them, each read where it lies: no variant or text object is made.
  void addToDigest(RowDigest& digest, int columns) const;

private:
  friend class RowBuilder;
  friend class RowDraft;
  bool packOnce(const std::vector<rtl::Variant>& values);
  const unsigned char* entry(int column) const;

  std::unique_ptr<unsigned char[]> data_; // null for a row of no values
};

// Packs rows a value at a time, for readers that have them so (a statement's columns); one
// builder serves row after row without allocating again.
class DB_EXPORT RowBuilder {
public:
  void clear();
  void add(const rtl::Variant& value);
  // As add() of a variant of that kind and value, without making one: an integer kind, a
  // floating one (Date among them), null.
  void addInteger(rtl::VarKind kind, std::int64_t value);
  void addFloat(rtl::VarKind kind, double value);
  void addNull();
  // A text whose characters are all below 256, one byte each.
  void addLatin1(const char* chars, size_t length);
  Row build() const;

private:
  unsigned char* grow(size_t bytes); // room for the next value, its offset noted
  std::vector<unsigned char> payload_;
  size_t size_ = 0; // the bytes of payload_ that hold this row's values
  std::vector<size_t> offsets_;
};

// The values of a record being edited, each kept packed as a row keeps it: setting a value takes
// no variant and allocates nothing once the draft has served a record like it, and the row is
// then made by copying bytes.
class DB_EXPORT RowDraft {
public:
  // That many values, every one empty.
  void reset(int columns);
  int size() const { return columns_; }
  // Fail with std::out_of_range for a column past the end.
  void set(int column, const rtl::Variant& value);
  void setText(int column, QStringView text);
  // A value as set (empty when it was not set); null past the end.
  rtl::Variant at(int column) const;
  Row build() const;

private:
  // A value's bytes, in room kept from record to record.
  struct Packed {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0; // none: empty
    size_t room = 0;
  };
  // Room for a value of at most that many bytes in a column's place.
  unsigned char* room(int column, size_t bytes);

  std::vector<Packed> values_;
  int columns_ = 0;
};

} // namespace db
