#pragma once
// What a run did not write as it was: values cut to their column and characters that the code
// page has not, written as "?", counted by field, and the lines that tell the user.
#include <QString>
#include <map>

class AlteredValues {
public:
  void clear() { cut_.clear(), replaced_.clear(); }
  // A field is named with its place in the record, which orders the fields in the lines.
  void addCut(int place, const QString& field) { add(cut_, place, field, 1); }
  void addReplaced(int place, const QString& field, qsizetype characters) {
    add(replaced_, place, field, characters);
  }
  // One line for each kind of change that happened, each beginning with CR LF; empty when the
  // file holds every value as it was.
  QString report() const;

private:
  struct Count {
    QString field;
    qsizetype count = 0;
  };
  using Counts = std::map<int, Count>;
  static void add(Counts& counts, int place, const QString& field, qsizetype n);

  Counts cut_, replaced_;
};
