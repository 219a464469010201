#include "platform/db/Row.h"

#include <QLatin1StringView>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace db {

// The block: a header (total size, number of values, width of an offset), the offset of every
// value from the start of the block, then the values. A value is a tag (its kind in the low
// bits) and what the kind needs: a whole number in 1, 2, 4 or 8 bytes, a floating value in 8, a
// text as its length and its characters (one byte each when all are Latin-1, else two), an
// array as its length and its items.
namespace {

using rtl::Variant;
using rtl::VarKind;

constexpr size_t kHeader = 4 + 2 + 1;
constexpr unsigned char kKindMask = 0x1f;
constexpr unsigned char kWideText = 0x20;
constexpr int kSizeShift = 5; // integers: log2 of their byte count, in the bits above the kind

VarKind kindOf(unsigned char tag) {
  return static_cast<VarKind>(tag & kKindMask);
}

bool isLatin1(QStringView text) {
  for (QChar c : text)
    if (c.unicode() > 0xff)
      return false;
  return true;
}

int integerSizeLog2(std::int64_t v) {
  if (v >= INT8_MIN && v <= INT8_MAX)
    return 0;
  if (v >= INT16_MIN && v <= INT16_MAX)
    return 1;
  if (v >= INT32_MIN && v <= INT32_MAX)
    return 2;
  return 3;
}

size_t lengthSize(size_t n) {
  size_t bytes = 1;
  while (n >= 0x80) {
    n >>= 7;
    ++bytes;
  }
  return bytes;
}

unsigned char* putLength(unsigned char* p, size_t n) {
  while (n >= 0x80) {
    *p++ = static_cast<unsigned char>(n | 0x80);
    n >>= 7;
  }
  *p++ = static_cast<unsigned char>(n);
  return p;
}

const unsigned char* getLength(const unsigned char* p, size_t& n) {
  n = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char b = *p++;
    n |= static_cast<size_t>(b & 0x7f) << shift;
    if (!(b & 0x80))
      return p;
  }
}

size_t packedSize(const Variant& v) {
  if (v.isInteger())
    return 1 + (size_t{1} << integerSizeLog2(v.toInt64()));
  if (v.isFloat())
    return 1 + sizeof(double);
  switch (v.kind()) {
  case VarKind::Boolean:
    return 2;
  case VarKind::String: {
    const QString s = v.toString();
    const size_t n = static_cast<size_t>(s.size());
    return 1 + lengthSize(n) + (isLatin1(s) ? n : 2 * n);
  }
  case VarKind::Array: {
    size_t total = 1 + lengthSize(v.items().size());
    for (const Variant& item : v.items())
      total += packedSize(item);
    return total;
  }
  default:
    return 1;
  }
}

unsigned char* pack(unsigned char* p, const Variant& v) {
  const auto tag = static_cast<unsigned char>(v.kind());
  if (v.isInteger()) {
    const std::int64_t value = v.toInt64();
    const int sizeLog2 = integerSizeLog2(value);
    *p++ = static_cast<unsigned char>(tag | (sizeLog2 << kSizeShift));
    std::memcpy(p, &value, size_t{1} << sizeLog2); // little-endian: the low bytes come first
    return p + (size_t{1} << sizeLog2);
  }
  *p++ = tag;
  if (v.isFloat()) {
    const double value = v.toDouble();
    std::memcpy(p, &value, sizeof value);
    return p + sizeof value;
  }
  switch (v.kind()) {
  case VarKind::Boolean:
    *p++ = v.toBool() ? 1 : 0;
    return p;
  case VarKind::String: {
    const QString s = v.toString();
    const bool narrow = isLatin1(s);
    if (!narrow)
      p[-1] |= kWideText;
    p = putLength(p, static_cast<size_t>(s.size()));
    if (!narrow) {
      std::memcpy(p, s.utf16(), 2 * static_cast<size_t>(s.size()));
      return p + 2 * s.size();
    }
    for (QChar c : s)
      *p++ = static_cast<unsigned char>(c.unicode());
    return p;
  }
  case VarKind::Array:
    p = putLength(p, v.items().size());
    for (const Variant& item : v.items())
      p = pack(p, item);
    return p;
  default:
    return p;
  }
}

const unsigned char* unpack(const unsigned char* p, Variant& out) {
  const unsigned char tag = *p++;
  const VarKind kind = kindOf(tag);
  if (rtl::isIntegerKind(kind)) {
    const size_t bytes = size_t{1} << (tag >> kSizeShift);
    std::int64_t value = 0;
    std::memcpy(&value, p, bytes);
    const int unused = 64 - static_cast<int>(8 * bytes);
    value = unused
                ? static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << unused) >> unused
                : value; // sign-extended from its stored width
    out = Variant(kind, value);
    return p + bytes;
  }
  switch (kind) {
  case VarKind::Single:
  case VarKind::Double:
  case VarKind::Currency:
  case VarKind::Date: {
    double value;
    std::memcpy(&value, p, sizeof value);
    out = Variant(kind, value);
    return p + sizeof value;
  }
  case VarKind::Boolean:
    out = Variant(*p != 0);
    return p + 1;
  case VarKind::String: {
    size_t n;
    p = getLength(p, n);
    if (tag & kWideText) {
      QString s(static_cast<qsizetype>(n), Qt::Uninitialized);
      std::memcpy(s.data(), p, 2 * n);
      out = Variant(s);
      return p + 2 * n;
    }
    out = Variant(QString::fromLatin1(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n)));
    return p + n;
  }
  case VarKind::Array: {
    size_t n;
    p = getLength(p, n);
    rtl::VariantArray items(n);
    for (Variant& item : items)
      p = unpack(p, item);
    out = Variant(std::move(items));
    return p;
  }
  case VarKind::Null:
    out = Variant::null();
    return p;
  default:
    out = Variant();
    return p;
  }
}

// A block for that many values and bytes of values, its header written; gives where the values
// go. Offsets take two bytes unless the block would pass what they can reach.
unsigned char* newBlock(std::unique_ptr<unsigned char[]>& data, size_t count, size_t payload) {
  if (count > UINT16_MAX)
    throw std::length_error("db::Row: too many values");
  const unsigned char width = kHeader + 2 * count + payload <= UINT16_MAX ? 2 : 4;
  const size_t total = kHeader + width * count + payload;
  if (total > UINT32_MAX)
    throw std::length_error("db::Row: row too large");
  data = std::make_unique<unsigned char[]>(total);
  const auto total32 = static_cast<std::uint32_t>(total);
  const auto count16 = static_cast<std::uint16_t>(count);
  std::memcpy(data.get(), &total32, 4);
  std::memcpy(data.get() + 4, &count16, 2);
  data[6] = width;
  return data.get() + kHeader + width * count;
}

void setOffset(unsigned char* block, size_t column, size_t offset) {
  const auto offset32 = static_cast<std::uint32_t>(offset);
  std::memcpy(block + kHeader + block[6] * column, &offset32, block[6]); // the low bytes first
}

std::uint32_t readU32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::uint16_t readU16(const unsigned char* p) {
  std::uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

} // namespace

Row::Row(const std::vector<rtl::Variant>& values) {
  if (values.empty())
    return;
  size_t payload = 0;
  for (const Variant& v : values)
    payload += packedSize(v);
  unsigned char* p = newBlock(data_, values.size(), payload);
  for (size_t i = 0; i < values.size(); ++i) {
    setOffset(data_.get(), i, static_cast<size_t>(p - data_.get()));
    p = pack(p, values[i]);
  }
}

Row::Row(const Row& other) {
  if (!other.data_)
    return;
  const std::uint32_t total = readU32(other.data_.get());
  data_ = std::make_unique<unsigned char[]>(total);
  std::memcpy(data_.get(), other.data_.get(), total);
}

Row& Row::operator=(const Row& other) {
  if (this != &other)
    *this = Row(other);
  return *this;
}

int Row::size() const {
  return data_ ? readU16(data_.get() + 4) : 0;
}

const unsigned char* Row::entry(int column) const {
  if (column < 0 || column >= size())
    return nullptr;
  const unsigned char width = data_[6];
  const unsigned char* slot = data_.get() + kHeader + width * static_cast<size_t>(column);
  return data_.get() + (width == 2 ? readU16(slot) : readU32(slot));
}

rtl::Variant Row::at(int column) const {
  const unsigned char* p = entry(column);
  Variant value = Variant::null();
  if (p)
    unpack(p, value);
  return value;
}

bool Row::appendText(int column, QString& out) const {
  const unsigned char* p = entry(column);
  if (!p || kindOf(*p) != VarKind::String)
    return false;
  size_t n;
  const unsigned char* chars = getLength(p + 1, n);
  if (*p & kWideText)
    out.append(reinterpret_cast<const QChar*>(chars), static_cast<qsizetype>(n));
  else
    out.append(QLatin1StringView(reinterpret_cast<const char*>(chars), static_cast<qsizetype>(n)));
  return true;
}

// Locate and filters compare many rows: a one-byte text is compared where it lies.
bool Row::equals(int column, const rtl::Variant& value) const {
  const unsigned char* p = entry(column);
  if (!p || kindOf(*p) != VarKind::String || (*p & kWideText))
    return at(column) == value;
  if (!value.isString())
    return false;
  const QString text = value.toString();
  size_t n;
  const unsigned char* chars = getLength(p + 1, n);
  return static_cast<size_t>(text.size()) == n &&
         QLatin1StringView(reinterpret_cast<const char*>(chars), static_cast<qsizetype>(n)) == text;
}

void Row::set(int column, const rtl::Variant& value) {
  std::vector<Variant> all = values();
  all.at(static_cast<size_t>(column)) = value;
  *this = Row(all);
}

Row Row::select(const std::vector<int>& columns) const {
  std::vector<Variant> picked;
  picked.reserve(columns.size());
  for (int c : columns)
    picked.push_back(at(c));
  return Row(picked);
}

std::vector<rtl::Variant> Row::values() const {
  std::vector<Variant> all(static_cast<size_t>(size()));
  for (int i = 0; i < size(); ++i)
    all[static_cast<size_t>(i)] = at(i);
  return all;
}

void RowBuilder::clear() {
  payload_.clear();
  offsets_.clear();
}

unsigned char* RowBuilder::grow(size_t bytes) {
  offsets_.push_back(payload_.size());
  payload_.resize(payload_.size() + bytes);
  return payload_.data() + offsets_.back();
}

void RowBuilder::add(const rtl::Variant& value) {
  pack(grow(packedSize(value)), value);
}

void RowBuilder::addLatin1(const char* chars, size_t length) {
  unsigned char* p = grow(1 + lengthSize(length) + length);
  *p++ = static_cast<unsigned char>(VarKind::String);
  p = putLength(p, length);
  std::memcpy(p, chars, length);
}

Row RowBuilder::build() const {
  Row row;
  if (offsets_.empty())
    return row;
  unsigned char* payload = newBlock(row.data_, offsets_.size(), payload_.size());
  const auto start = static_cast<size_t>(payload - row.data_.get());
  for (size_t i = 0; i < offsets_.size(); ++i)
    setOffset(row.data_.get(), i, start + offsets_[i]);
  std::memcpy(payload, payload_.data(), payload_.size());
  return row;
}

} // namespace db
