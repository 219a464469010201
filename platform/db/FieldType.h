#pragma once
#include <QString>

namespace db {

// The field and parameter types the module's datasets use.
enum class FieldType { Unknown, SmallInt, Integer, Float, Date, DateTime, String, Boolean };

// One column as a data packet describes it.
struct FieldDef {
  QString name;
  FieldType type = FieldType::Unknown;
  int size = 0;       // characters, for text
  bool fixed = false; // fixed-length text column
  QString displayLabel;
};

} // namespace db
