#include "platform/db/RowDigest.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/rtl/Exception.h"

namespace db {

namespace {

constexpr size_t kBuckets = 1024;
constexpr size_t kBucketBytes = 4 + 8; // rows, sum

// One hasher per thread: making one costs more than hashing a row.
QCryptographicHash& hasher() {
  thread_local QCryptographicHash hash(QCryptographicHash::Blake2b_256);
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

void appendText(std::string& out, const QString& text) {
  appendLittleEndian(out, static_cast<std::uint32_t>(text.size()));
  if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
    out.append(reinterpret_cast<const char*>(text.utf16()), static_cast<size_t>(text.size()) * 2);
  } else {
    for (QChar c : text)
      appendLittleEndian(out, c.unicode());
  }
}

} // namespace

RowDigest::RowDigest() : buckets_(kBuckets) {}

void RowDigest::addValue(const rtl::Variant& value) {
  switch (value.kind()) {
  case rtl::VarKind::Empty:
  case rtl::VarKind::Null:
    row_.push_back('N');
    return;
  case rtl::VarKind::Date:
    row_.push_back('D');
    appendLittleEndian(row_, canonicalBits(value.toDouble()));
    return;
  case rtl::VarKind::String:
    row_.push_back('S');
    appendText(row_, value.toString());
    return;
  case rtl::VarKind::Array:
    throw rtl::Exception(QStringLiteral("Un arreglo no tiene forma de valor de una fila"));
  default:
    break;
  }
  if (value.isFloat()) {
    row_.push_back('F');
    appendLittleEndian(row_, canonicalBits(value.toDouble()));
  } else { // whole numbers of every width, and Booleans as 1 and 0
    row_.push_back('I');
    appendLittleEndian(row_, static_cast<std::int64_t>(value.toInt64()));
  }
}

void RowDigest::endRow() {
  QCryptographicHash& hash = hasher();
  hash.reset();
  hash.addData(QByteArrayView(row_.data(), static_cast<qsizetype>(row_.size())));
  const QByteArrayView h = hash.resultView();
  Bucket& bucket = buckets_[qFromLittleEndian<std::uint16_t>(h.data() + 8) % kBuckets];
  ++bucket.rows;
  bucket.sum += qFromLittleEndian<std::uint64_t>(h.data()); // wraps: a sum modulo 2^64
  ++rows_;
  row_.clear();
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
