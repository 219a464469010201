#include "platform/db/RowDigest.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <thread>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Sha256.h"
#include "platform/rtl/Utf8.h"

namespace db {

namespace {

constexpr size_t kBuckets = 1024;
constexpr size_t kBucketBytes = 4 + 8; // rows, sum

// One hasher per thread: making one costs more than hashing a row.
rtl::Sha256& hasher() {
  thread_local rtl::Sha256 hash;
  return hash;
}

template <typename Out, typename T> void appendLittleEndian(Out& out, T value) {
  char bytes[sizeof(T)];
  qToLittleEndian(value, bytes);
  out.append(bytes, sizeof(T));
}

// -0 equals 0 and every NaN is the same nothing-number: one form each.
std::uint64_t canonicalBits(double v) {
  if (v == 0)
    v = 0;
  if (std::isnan(v))
    v = std::numeric_limits<double>::quiet_NaN();
  return std::bit_cast<std::uint64_t>(v);
}

void appendCodePoint(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// One-byte characters as UTF-8: ASCII runs copied as they are.
void appendLatin1(std::string& out, std::string_view chars) {
  while (!chars.empty()) {
    const size_t ascii = rtl::asciiPrefix(chars);
    out.append(chars.data(), ascii);
    chars.remove_prefix(ascii);
    if (chars.empty())
      return;
    appendCodePoint(out, static_cast<unsigned char>(chars.front()));
    chars.remove_prefix(1);
  }
}

// A surrogate without its pair has no UTF-8 form: it counts as the replacement character.
void appendUtf16(std::string& out, QStringView text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = text[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      appendCodePoint(out, QChar::surrogateToUcs4(u, text[++i].unicode()));
      continue;
    }
    appendCodePoint(out, QChar::isSurrogate(u) ? char32_t{0xFFFD} : char32_t{u});
  }
}

} // namespace

RowDigest::RowDigest() : buckets_(kBuckets) {}

void RowDigest::addValue(const rtl::Variant& value) {
  switch (value.kind()) {
  case rtl::VarKind::Empty:
  case rtl::VarKind::Null:
    return addNothing();
  case rtl::VarKind::Date:
    return addDate(value.toDouble());
  case rtl::VarKind::String:
    return addText(*value.text());
  case rtl::VarKind::Array:
    throw rtl::Exception(QStringLiteral("Un arreglo no tiene forma de valor de una fila"));
  default:
    break;
  }
  if (value.isFloat())
    addFloat(value.toDouble());
  else // whole numbers of every width, and Booleans
    addWhole(value.toInt64());
}

void RowDigest::addNothing() {
  row_.push_back('N');
}

void RowDigest::addWhole(std::int64_t value) {
  row_.push_back('I');
  appendLittleEndian(row_, value);
}

void RowDigest::addFloat(double value) {
  row_.push_back('F');
  appendLittleEndian(row_, canonicalBits(value));
}

void RowDigest::addDate(double value) {
  row_.push_back('D');
  appendLittleEndian(row_, canonicalBits(value));
}

// A text is its UTF-8 bytes after their count, whatever form it came in.
size_t RowDigest::startText() {
  row_.push_back('S');
  row_.append(sizeof(std::uint32_t), '\0');
  return row_.size();
}

void RowDigest::endText(size_t at) {
  qToLittleEndian(static_cast<std::uint32_t>(row_.size() - at),
                  row_.data() + at - sizeof(std::uint32_t));
}

void RowDigest::addText(QStringView text) {
  const size_t at = startText();
  appendUtf16(row_, text);
  endText(at);
}

void RowDigest::addLatin1(std::string_view chars, size_t leadingBlanks, size_t trailingBlanks) {
  const size_t at = startText();
  row_.append(leadingBlanks, ' ');
  appendLatin1(row_, chars);
  row_.append(trailingBlanks, ' ');
  endText(at);
}

// Well-formed bytes are their own form; others are read as the other end reads them, and so is
// a text that starts with a byte-order mark, which that reading drops.
void RowDigest::addUtf8(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF") || !rtl::isUtf8(bytes))
    return addText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
  const size_t at = startText();
  row_.append(bytes);
  endText(at);
}

void RowDigest::endRow() {
  rtl::Sha256& hash = hasher();
  hash.add(QByteArrayView(row_.data(), static_cast<qsizetype>(row_.size())));
  const rtl::Sha256::Digest h = hash.result();
  const auto* bytes = reinterpret_cast<const char*>(h.data());
  Bucket& bucket = buckets_[qFromLittleEndian<std::uint16_t>(bytes + 8) % kBuckets];
  ++bucket.rows;
  bucket.sum += qFromLittleEndian<std::uint64_t>(bytes); // wraps: a sum modulo 2^64
  ++rows_;
  row_.clear();
}

void RowDigest::add(const RowDigest& other) {
  for (size_t b = 0; b < kBuckets; ++b) {
    buckets_[b].rows += other.buckets_[b].rows;
    buckets_[b].sum += other.buckets_[b].sum;
  }
  rows_ += other.rows_;
}

RowDigest RowDigest::ofRows(qsizetype count,
                            const std::function<void(qsizetype, RowDigest&)>& addRow) {
  // Below this many rows a share, a thread costs more than it saves.
  constexpr qsizetype kRowsPerShare = 16384;
  constexpr qsizetype kMostShares = 8;
  const qsizetype cores = std::max(1U, std::thread::hardware_concurrency());
  const qsizetype shares =
      std::clamp(count / kRowsPerShare, qsizetype{1}, std::min(cores, kMostShares));
  std::vector<RowDigest> parts(static_cast<size_t>(shares));
  const auto digestShare = [&](qsizetype share) {
    RowDigest& part = parts[static_cast<size_t>(share)];
    for (qsizetype i = count * share / shares, end = count * (share + 1) / shares; i < end; ++i) {
      addRow(i, part);
      part.endRow();
    }
  };
  {
    // The futures wait for their threads even when this one throws; get() passes on theirs.
    std::vector<std::future<void>> others;
    for (qsizetype share = 1; share < shares; ++share)
      others.push_back(std::async(std::launch::async, digestShare, share));
    digestShare(0);
    for (std::future<void>& other : others)
      other.get();
  }
  for (size_t p = 1; p < parts.size(); ++p)
    parts.front().add(parts[p]);
  return std::move(parts.front());
}

QString RowDigest::text() const {
  QByteArray bytes;
  bytes.reserve(kBuckets * kBucketBytes);
  for (const Bucket& b : buckets_) {
    appendLittleEndian(bytes, b.rows);
    appendLittleEndian(bytes, b.sum);
  }
  return QString::fromLatin1(bytes.toBase64());
}

std::optional<RowDigest> RowDigest::fromText(const QString& text) {
  const auto decoded =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != static_cast<qsizetype>(kBuckets * kBucketBytes))
    return std::nullopt;
  RowDigest digest;
  const char* p = decoded.decoded.constData();
  for (Bucket& b : digest.buckets_) {
    b.rows = qFromLittleEndian<std::uint32_t>(p);
    b.sum = qFromLittleEndian<std::uint64_t>(p + 4);
    p += kBucketBytes;
    digest.rows_ += b.rows;
  }
  return digest;
}

// A bucket that holds more rows on one side lacks at least that many on the other; one that
// holds as many but sums otherwise has at least one row of its own on each side.
RowDigest::Difference RowDigest::compare(const RowDigest& other) const {
  Difference d;
  for (size_t i = 0; i < kBuckets; ++i) {
    const Bucket& here = buckets_[i];
    const Bucket& there = other.buckets_[i];
    if (here.rows > there.rows)
      d.onlyHere += here.rows - there.rows;
    else if (there.rows > here.rows)
      d.onlyThere += there.rows - here.rows;
    else if (here.sum != there.sum) {
      ++d.onlyHere;
      ++d.onlyThere;
    }
  }
  return d;
}

} // namespace db
