#pragma once
// Checks an interface file on its own, without a database: the lines, the code page and the
// shape of every field, with the file's control totals.
#include <QByteArrayView>
#include <QString>
#include <vector>

#include "host/tarvel/FileSummary.h"

namespace tarvel {

struct FileProblem {
  long long line; // from 1
  int column;     // from 1, in bytes
  QString field;  // the field the column falls in, or where in the line or file it is
  QString text;
};

struct FileCheck {
  static constexpr size_t kKeptProblems = 20;

  FileSummary totals;
  std::vector<FileProblem> problems; // the first kKeptProblems, in file order
  long long problemCount = 0;

  bool wellFormed() const { return problemCount == 0; }
};

FileCheck checkInterfaceFile(QByteArrayView bytes);
// Fails when the file cannot be read.
FileCheck checkInterfaceFile(const QString& path);

} // namespace tarvel
