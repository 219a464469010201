#include "platform/db/Row.h"

#include "platform/db/RowDigest.h"

#include <QLatin1StringView>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace db {

// The block: a header (total size, number of values, width of an offset), the offset of every
// value from the start of the block, then the values. A value is a tag (its kind in the low
// bits) and what the kind needs: a whole number in 1, 2, 4 or 8 bytes, a floating value in 8, a
// text as its length and its characters (one byte each when all are Latin-1, else two), an
// array as its length and its items. A one-byte text with blanks around it (a value brought to
// its column's width) keeps the counts of its leading and trailing blanks instead of them.
namespace {

using rtl::Variant;
using rtl::VarKind;

constexpr size_t kHeader = 4 + 2 + 1;
constexpr unsigned char kKindMask = 0x1f;
constexpr unsigned char kWideText = 0x20;
constexpr unsigned char kPaddedText = 0x40;
constexpr size_t kLeastPadding = 4; // fewer blanks are kept as they are
constexpr int kSizeShift = 5; // integers: log2 of their byte count, in the bits above the kind

VarKind kindOf(unsigned char tag) {
  return static_cast<VarKind>(tag & kKindMask);
}

bool isLatin1(QStringView text) {
  return QtPrivate::isLatin1(text);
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

// A one-byte text as stored: blanks before, the characters, blanks after.
struct NarrowText {
  size_t lead = 0, length = 0, trail = 0;
  const unsigned char* chars = nullptr;
  size_t size() const { return lead + length + trail; }
};

// Reads a one-byte text after its tag; gives where the next value starts. Inline: a file's
// every column is read with it.
[[gnu::always_inline]] inline const unsigned char* getNarrow(const unsigned char* p,
                                                             unsigned char tag, NarrowText& text) {
  text = NarrowText{};
  if (tag & kPaddedText) {
    p = getLength(p, text.lead);
    p = getLength(p, text.trail);
  }
  p = getLength(p, text.length);
  text.chars = p;
  return p + text.length;
}

// The blanks around a text, or none when too few to be worth keeping as counts.
struct Padding {
  size_t lead = 0, trail = 0;
};

// Texts are looked at eight units at a time where the machine allows it: a record's texts are
// most of what a dataset packs.
#if defined(__SSE2__)
constexpr size_t kUnitsAtOnce = 8;

__m128i loadUnits(const char16_t* units) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
}

// A bit pair for each of eight units that is a blank.
std::uint16_t blankMask(const char16_t* units) {
  return static_cast<std::uint16_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi16(loadUnits(units), _mm_set1_epi16(' '))));
}
#endif

size_t leadingBlanks(const char16_t* s, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + kUnitsAtOnce <= n; i += kUnitsAtOnce)
    if (const std::uint16_t blanks = blankMask(s + i); blanks != 0xFFFF)
      return i + static_cast<size_t>(std::countr_one(blanks)) / 2;
#endif
  while (i < n && s[i] == u' ')
    ++i;
  return i;
}

size_t trailingBlanks(const char16_t* s, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + kUnitsAtOnce <= n; i += kUnitsAtOnce)
    if (const std::uint16_t blanks = blankMask(s + n - i - kUnitsAtOnce); blanks != 0xFFFF)
      return i + static_cast<size_t>(std::countl_one(blanks)) / 2;
#endif
  while (i < n && s[n - 1 - i] == u' ')
    ++i;
  return i;
}

Padding paddingOf(QStringView s) {
  Padding pad;
  const auto n = static_cast<size_t>(s.size());
  if (n < kLeastPadding || (s.front() != u' ' && s.back() != u' '))
    return pad; // most texts: nothing to count
  pad.lead = leadingBlanks(s.utf16(), n);
  pad.trail = trailingBlanks(s.utf16() + pad.lead, n - pad.lead);
  return pad.lead + pad.trail >= kLeastPadding ? pad : Padding{};
}

// Narrows units to one byte each; false, dst partly written, when one is above Latin-1.
bool narrowLatin1(const char16_t* src, size_t n, unsigned char* dst) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i above = _mm_set1_epi16(static_cast<short>(0xFF00));
  for (; i + kUnitsAtOnce <= n; i += kUnitsAtOnce) {
    const __m128i units = loadUnits(src + i);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, above), _mm_setzero_si128())) !=
        0xFFFF)
      return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(units, units));
  }
#endif
  char16_t bits = 0;
  for (; i < n; ++i) {
    bits |= src[i];
    dst[i] = static_cast<unsigned char>(src[i]);
  }
  return bits < 0x100;
}

// Room enough for a text of n units in either of its forms.
size_t textBound(size_t n) {
  return 1 + 3 * lengthSize(n) + 2 * n;
}

// Packs a text after its tag (at p[-1]), in one pass over it: one byte a character, its blanks
// around it as counts when there are enough of them; two bytes a character when a character is
// above Latin-1. Gives where the next value starts.
unsigned char* packText(unsigned char* p, QStringView s) {
  const auto n = static_cast<size_t>(s.size());
  const Padding pad = paddingOf(s);
  unsigned char* const start = p;
  if (pad.lead + pad.trail) {
    p[-1] |= kPaddedText;
    p = putLength(p, pad.lead);
    p = putLength(p, pad.trail);
  }
  const size_t length = n - pad.lead - pad.trail;
  p = putLength(p, length);
  if (narrowLatin1(s.utf16() + pad.lead, length, p))
    return p + length;
  start[-1] = static_cast<unsigned char>((start[-1] & ~kPaddedText) | kWideText);
  p = putLength(start, n);
  std::memcpy(p, s.utf16(), 2 * n);
  return p + 2 * n;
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
    const QString& s = *v.text();
    const size_t n = static_cast<size_t>(s.size());
    if (!isLatin1(s))
      return 1 + lengthSize(n) + 2 * n;
    const Padding pad = paddingOf(s);
    const size_t chars = n - pad.lead - pad.trail;
    return 1 + (pad.lead + pad.trail ? lengthSize(pad.lead) + lengthSize(pad.trail) : 0) +
           lengthSize(chars) + chars;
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

// At least packedSize(v), found without reading a text's characters.
size_t packedBound(const Variant& v) {
  if (v.kind() == VarKind::String)
    return textBound(static_cast<size_t>(v.text()->size()));
  if (v.kind() == VarKind::Array) {
    size_t total = 1 + lengthSize(v.items().size());
    for (const Variant& item : v.items())
      total += packedBound(item);
    return total;
  }
  return packedSize(v);
}

unsigned char* packInteger(unsigned char* p, VarKind kind, std::int64_t value) {
  const int sizeLog2 = integerSizeLog2(value);
  *p++ = static_cast<unsigned char>(static_cast<unsigned char>(kind) | (sizeLog2 << kSizeShift));
  std::memcpy(p, &value, size_t{1} << sizeLog2); // little-endian: the low bytes come first
  return p + (size_t{1} << sizeLog2);
}

unsigned char* packFloat(unsigned char* p, VarKind kind, double value) {
  *p++ = static_cast<unsigned char>(kind);
  std::memcpy(p, &value, sizeof value);
  return p + sizeof value;
}

unsigned char* pack(unsigned char* p, const Variant& v) {
  if (v.isInteger())
    return packInteger(p, v.kind(), v.toInt64());
  if (v.isFloat())
    return packFloat(p, v.kind(), v.toDouble());
  *p++ = static_cast<unsigned char>(v.kind());
  switch (v.kind()) {
  case VarKind::Boolean:
    *p++ = v.toBool() ? 1 : 0;
    return p;
  case VarKind::String:
    return packText(p, *v.text());
  case VarKind::Array:
    p = putLength(p, v.items().size());
    for (const Variant& item : v.items())
      p = pack(p, item);
    return p;
  default:
    return p;
  }
}

// Widens one-byte characters to units, sixteen at a time where the machine allows it.
void widenLatin1(const unsigned char* src, size_t n, char16_t* dst) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(bytes, zero));
  }
#endif
  for (; i < n; ++i)
    dst[i] = src[i];
}

// Each unit is written once: the text grows without being filled first.
void appendNarrow(const NarrowText& text, QString& out) {
  const qsizetype at = out.size();
  out.resize(at + static_cast<qsizetype>(text.size()));
  char16_t* p = reinterpret_cast<char16_t*>(out.data()) + at;
  std::fill_n(p, text.lead, u' ');
  widenLatin1(text.chars, text.length, p + text.lead);
  std::fill_n(p + text.lead + text.length, text.trail, u' ');
}

// The value after p, made where the caller keeps it (no variant assigned on the way); p moves to
// where the next value starts.
Variant unpack(const unsigned char*& p) {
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
    p += bytes;
    return Variant(kind, value);
  }
  switch (kind) {
  case VarKind::Single:
  case VarKind::Double:
  case VarKind::Currency:
  case VarKind::Date: {
    double value;
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return Variant(kind, value);
  }
  case VarKind::Boolean:
    return Variant(*p++ != 0);
  case VarKind::String: {
    if (tag & kWideText) {
      size_t n;
      p = getLength(p, n);
      QString s(static_cast<qsizetype>(n), Qt::Uninitialized);
      std::memcpy(s.data(), p, 2 * n);
      p += 2 * n;
      return Variant(std::move(s));
    }
    NarrowText text;
    p = getNarrow(p, tag, text);
    QString s;
    appendNarrow(text, s);
    return Variant(std::move(s));
  }
  case VarKind::Array: {
    size_t n;
    p = getLength(p, n);
    rtl::VariantArray items;
    items.reserve(n);
    for (size_t i = 0; i < n; ++i)
      items.push_back(unpack(p));
    return Variant(std::move(items));
  }
  case VarKind::Null:
    return Variant::null();
  default:
    return Variant();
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
  data = std::make_unique_for_overwrite<unsigned char[]>(total);
  const auto total32 = static_cast<std::uint32_t>(total);
  const auto count16 = static_cast<std::uint16_t>(count);
  std::memcpy(data.get(), &total32, 4);
  std::memcpy(data.get() + 4, &count16, 2);
  data[6] = width;
  return data.get() + kHeader + width * count;
}

// Each width is written as a store of its own size: every value of every row has an offset.
void setOffset(unsigned char* block, size_t column, size_t offset) {
  if (block[6] == 2) {
    const auto offset16 = static_cast<std::uint16_t>(offset);
    std::memcpy(block + kHeader + 2 * column, &offset16, 2);
  } else {
    const auto offset32 = static_cast<std::uint32_t>(offset);
    std::memcpy(block + kHeader + 4 * column, &offset32, 4);
  }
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
  if (packOnce(values))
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

// A row of a few values that surely fits in room on the stack is packed there and copied: each
// text is read once, where sizing the block first reads it twice.
bool Row::packOnce(const std::vector<rtl::Variant>& values) {
  constexpr size_t kRoom = 4096, kMostValues = 64;
  if (values.size() > kMostValues)
    return false;
  size_t bound = 0;
  for (const Variant& v : values)
    bound += packedBound(v);
  if (bound > kRoom)
    return false;
  std::array<unsigned char, kRoom> room;
  std::array<size_t, kMostValues> offsets;
  unsigned char* p = room.data();
  for (size_t i = 0; i < values.size(); ++i) {
    offsets[i] = static_cast<size_t>(p - room.data());
    p = pack(p, values[i]);
  }
  const auto payload = static_cast<size_t>(p - room.data());
  unsigned char* start = newBlock(data_, values.size(), payload);
  const auto base = static_cast<size_t>(start - data_.get());
  for (size_t i = 0; i < values.size(); ++i)
    setOffset(data_.get(), i, base + offsets[i]);
  std::memcpy(start, room.data(), payload);
  return true;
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
  return p ? unpack(p) : Variant::null();
}

bool Row::appendText(int column, QString& out) const {
  const unsigned char* p = entry(column);
  if (!p || kindOf(*p) != VarKind::String)
    return false;
  if (*p & kWideText) {
    size_t n;
    const unsigned char* chars = getLength(p + 1, n);
    out.append(reinterpret_cast<const QChar*>(chars), static_cast<qsizetype>(n));
    return true;
  }
  NarrowText text;
  getNarrow(p + 1, *p, text);
  appendNarrow(text, out);
  return true;
}

// The columns are blanked at once, then each text put in its place: most of a record is blanks.
bool Row::copyLatin1Columns(const std::vector<int>& widths, char* out) const {
  const auto count = static_cast<size_t>(size());
  if (count != widths.size())
    return false;
  size_t total = 0;
  for (int width : widths) {
    if (width < 0)
      return false;
    total += static_cast<size_t>(width);
  }
  std::memset(out, ' ', total);
  if (count == 0)
    return true;
  // The offsets are walked in order rather than found column by column: a file's every line is
  // copied so.
  const unsigned char offsetWidth = data_[6];
  const unsigned char* slot = data_.get() + kHeader;
  for (size_t column = 0; column < count; out += widths[column++], slot += offsetWidth) {
    const unsigned char* p = data_.get() + (offsetWidth == 2 ? readU16(slot) : readU32(slot));
    const VarKind kind = kindOf(*p);
    if (kind == VarKind::Empty || kind == VarKind::Null)
      continue;
    if (kind != VarKind::String || (*p & kWideText))
      return false;
    NarrowText text;
    getNarrow(p + 1, *p, text);
    const auto width = static_cast<size_t>(widths[column]);
    const size_t lead = std::min(text.lead, width);
    std::memcpy(out + lead, text.chars, std::min(text.length, width - lead));
  }
  return true;
}

// Locate and filters compare many rows: a one-byte text is compared where it lies.
bool Row::equals(int column, const rtl::Variant& value) const {
  const unsigned char* p = entry(column);
  if (!p || kindOf(*p) != VarKind::String || (*p & kWideText))
    return at(column) == value;
  if (!value.isString())
    return false;
  const QString& text = *value.text();
  NarrowText stored;
  getNarrow(p + 1, *p, stored);
  if (static_cast<size_t>(text.size()) != stored.size())
    return false;
  const QStringView view(text);
  const auto blanks = [](QStringView part) {
    return std::all_of(part.begin(), part.end(), [](QChar c) { return c == u' '; });
  };
  const auto lead = static_cast<qsizetype>(stored.lead);
  const auto length = static_cast<qsizetype>(stored.length);
  return blanks(view.first(lead)) && blanks(view.sliced(lead + length)) &&
         QLatin1StringView(reinterpret_cast<const char*>(stored.chars), length) ==
             view.sliced(lead, length);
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
  size_ = 0;
  offsets_.clear();
}

// The room only grows, and is never cleared: a statement's rows reuse it without a call per value.
unsigned char* RowBuilder::grow(size_t bytes) {
  offsets_.push_back(size_);
  if (size_ + bytes > payload_.size())
    payload_.resize(std::max(2 * payload_.size(), size_ + bytes));
  unsigned char* p = payload_.data() + size_;
  size_ += bytes;
  return p;
}

void RowBuilder::add(const rtl::Variant& value) {
  pack(grow(packedSize(value)), value);
}

void RowBuilder::addInteger(rtl::VarKind kind, std::int64_t value) {
  packInteger(grow(1 + (size_t{1} << integerSizeLog2(value))), kind, value);
}

void RowBuilder::addFloat(rtl::VarKind kind, double value) {
  packFloat(grow(1 + sizeof value), kind, value);
}

void RowBuilder::addNull() {
  *grow(1) = static_cast<unsigned char>(VarKind::Null);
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
  unsigned char* payload = newBlock(row.data_, offsets_.size(), size_);
  const auto start = static_cast<size_t>(payload - row.data_.get());
  for (size_t i = 0; i < offsets_.size(); ++i)
    setOffset(row.data_.get(), i, start + offsets_[i]);
  std::memcpy(payload, payload_.data(), size_);
  return row;
}

void RowDraft::reset(int columns) {
  if (values_.size() < static_cast<size_t>(columns))
    values_.resize(static_cast<size_t>(columns));
  for (int i = 0; i < columns; ++i)
    values_[static_cast<size_t>(i)].size = 0;
  columns_ = columns;
}

unsigned char* RowDraft::room(int column, size_t bytes) {
  if (column < 0 || column >= columns_)
    throw std::out_of_range("db::RowDraft: no such column");
  Packed& value = values_[static_cast<size_t>(column)];
  if (value.room < bytes) {
    value.room = std::max(bytes, 2 * value.room);
    value.bytes = std::make_unique_for_overwrite<unsigned char[]>(value.room);
  }
  return value.bytes.get();
}

void RowDraft::set(int column, const rtl::Variant& value) {
  unsigned char* const start = room(column, packedBound(value));
  values_[static_cast<size_t>(column)].size = static_cast<size_t>(pack(start, value) - start);
}

void RowDraft::setText(int column, QStringView text) {
  unsigned char* const start = room(column, textBound(static_cast<size_t>(text.size())));
  *start = static_cast<unsigned char>(VarKind::String);
  values_[static_cast<size_t>(column)].size =
      static_cast<size_t>(packText(start + 1, text) - start);
}

rtl::Variant RowDraft::at(int column) const {
  if (column < 0 || column >= columns_)
    return Variant::null();
  const Packed& packed = values_[static_cast<size_t>(column)];
  if (!packed.size)
    return Variant();
  const unsigned char* p = packed.bytes.get();
  return unpack(p);
}

Row RowDraft::build() const {
  Row row;
  if (columns_ == 0)
    return row;
  const auto count = static_cast<size_t>(columns_);
  size_t payload = 0;
  for (size_t i = 0; i < count; ++i)
    payload += std::max<size_t>(values_[i].size, 1);
  unsigned char* p = newBlock(row.data_, count, payload);
  for (size_t i = 0; i < count; ++i) {
    setOffset(row.data_.get(), i, static_cast<size_t>(p - row.data_.get()));
    const Packed& packed = values_[i];
    if (packed.size) {
      std::memcpy(p, packed.bytes.get(), packed.size);
      p += packed.size;
    } else {
      *p++ = static_cast<unsigned char>(VarKind::Empty);
    }
  }
  return row;
}

namespace {

// One packed value into a digest, in the form its variant would take.
void addPacked(const unsigned char* p, RowDigest& digest) {
  const unsigned char tag = *p;
  const VarKind kind = kindOf(tag);
  if (rtl::isIntegerKind(kind) || kind == VarKind::Boolean || kind == VarKind::Single ||
      kind == VarKind::Double || kind == VarKind::Currency || kind == VarKind::Date) {
    const Variant value = unpack(p); // no allocation: a number is held in the variant itself
    if (kind == VarKind::Date)
      digest.addDate(value.toDouble());
    else if (value.isFloat())
      digest.addFloat(value.toDouble());
    else
      digest.addWhole(value.toInt64());
    return;
  }
  if (kind == VarKind::Empty || kind == VarKind::Null)
    return digest.addNothing();
  if (kind != VarKind::String) { // an array: as addValue() refuses it
    return digest.addValue(unpack(p));
  }
  if (tag & kWideText) {
    size_t n;
    const unsigned char* chars = getLength(p + 1, n);
    std::u16string units(n, u'\0'); // the stored units may be unaligned
    std::memcpy(units.data(), chars, 2 * n);
    return digest.addText(QStringView(units));
  }
  NarrowText text;
  getNarrow(p + 1, tag, text);
  digest.addLatin1({reinterpret_cast<const char*>(text.chars), text.length}, text.lead, text.trail);
}

} // namespace

void Row::addToDigest(RowDigest& digest, int columns) const {
  for (int c = 0; c < columns; ++c) {
    const unsigned char* p = entry(c);
    if (p)
      addPacked(p, digest);
    else
      digest.addNothing();
  }
}

} // namespace db
