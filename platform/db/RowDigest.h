#pragma once
// A digest of a set of rows that does not depend on their order, so that two sides that read
// the same rows, each in its own order, get the same text. Every value goes in one canonical
// form by what it is (nothing, a whole number, a floating number, a date-time, a text), not by
// the engine's column type, so both engines and both ends of a call agree exactly.
//
// Each row is hashed (BLAKE2b) and the hashes are summed in buckets chosen by the hash: equal
// digests mean the same rows with near certainty, and comparing two digests bucket by bucket
// tells how many rows one side holds that the other lacks (exact while the differing rows fall
// in different buckets, as a few rows among a thousand buckets nearly always do).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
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
  void endRow();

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

  std::string
      row_; // the canonical bytes of the row being read (appends cheaper than a QByteArray's)
  std::vector<Bucket> buckets_;
  long long rows_ = 0;
};

} // namespace db
