#pragma once
// A digest of a set of rows that does not depend on their order, so that two sides that read
// the same rows, each in its own order, get the same text. Every value goes in one canonical
// form by what it is (nothing, a whole number, a floating number, a date-time, a text as its
// UTF-8 bytes), not by the engine's column type nor by how the value is held, so both engines
// and both ends of a call agree exactly. The digest travels only between the two ends of one
// call: nothing keeps it.
//
// Each row is hashed (SHA-256) and the hashes are summed in buckets chosen by the hash: equal
// digests mean the same rows with near certainty, and comparing two digests bucket by bucket
// tells how many rows one side holds that the other lacks (exact while the differing rows fall
// in different buckets, as a few rows among a thousand buckets nearly always do).
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DbExport.h"
#include "platform/rtl/Variant.h"

namespace db {

class DB_EXPORT RowDigest {
public:
  // Rows present on one side and not on the other.
  struct Difference {
    long long onlyHere = 0;
    long long onlyThere = 0;
    bool none() const { return onlyHere == 0 && onlyThere == 0; }
  };

  RowDigest();

  // The next value of the row being read; endRow() closes the row.
  void addValue(const rtl::Variant& value);
  // As addValue() of a variant of that kind, for readers that hold the value otherwise: empty
  // or null; a whole number of any width (a Boolean as its toInt64()); a floating number; a
  // date-time; a text.
  void addNothing();
  void addWhole(std::int64_t value);
  void addFloat(double value);
  void addDate(double value);
  void addText(QStringView text);
  // A text of one byte a character (Latin-1), with that many blanks before and after it.
  void addLatin1(std::string_view chars, size_t leadingBlanks = 0, size_t trailingBlanks = 0);
  // A text as QString::fromUtf8 reads these bytes: bytes that are not UTF-8 count as the
  // characters that reading makes of them.
  void addUtf8(std::string_view bytes);
  void endRow();

  // The digest of `count` rows, row i's values added by addRow(i, digest). Large sets are shared
  // among threads, each with a digest of its own, which are then summed: addRow must only read
  // what it shares.
  static RowDigest ofRows(qsizetype count,
                          const std::function<void(qsizetype, RowDigest&)>& addRow);

  long long rows() const { return rows_; }
  // The digest as text, to travel as one value.
  QString text() const;
  // A digest written by text(); nothing when the text is not one.
  static std::optional<RowDigest> fromText(const QString& text);

  Difference compare(const RowDigest& other) const;

private:
  struct Bucket {
    std::uint32_t rows = 0;
    std::uint64_t sum = 0;
  };

  // Starts a text: its tag and room for its length, which endText() fills.
  size_t startText();
  void endText(size_t at);
  // Adds the other digest's rows to this one's.
  void add(const RowDigest& other);

  std::string
      row_; // the canonical bytes of the row being read (appends cheaper than a QByteArray's)
  std::vector<Bucket> buckets_;
  long long rows_ = 0;
};

} // namespace db
