#pragma once
// Checks an interface file on its own, without a database: the lines, the code page and the
// shape of every field, with the file's control totals. The file is read a block at a time, so
// memory stays the same whatever its size or its lines' lengths.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

#include "host/tarvel/interface_file/FileSummary.h"
#include "host/tarvel/interface_file/InterfaceLayout.h"

namespace tarvel {

struct FileProblem {
  long long line;   // from 1
  long long column; // from 1, in bytes
  QString field;    // the field the column falls in, or where in the line or file it is
  QString text;
};

struct FileCheck {
  static constexpr size_t kKeptProblems = 20;

  FileSummary totals;
  std::vector<FileProblem> problems; // the first kKeptProblems, in file order
  long long problemCount = 0;        // all of them

  bool wellFormed() const { return problemCount == 0; }
};

// Takes a file in blocks of any size; what it finds does not depend on where they split.
class InterfaceFileChecker {
public:
  void feed(QByteArrayView block);
  FileCheck finish();

private:
  enum class PieceEnd { More, LineFeed, EndOfFile };

  template <typename Text> void report(long long column, Text text, QStringView field = {});
  qsizetype checkPiece(QByteArrayView piece, PieceEnd end);
  void endLine(bool cr, bool lf);
  void takeByteOrderMark();
  qsizetype checkBytes(QByteArrayView bytes, qsizetype stop);
  qsizetype countFaults(QByteArrayView bytes, qsizetype i, qsizetype stop);
  qsizetype readableFrom(QByteArrayView bytes) const;
  void checkFields(QByteArrayView line);
  void checkField(QByteArrayView line, const LayoutField& f);
  void checkDate(QByteArrayView value, const LayoutField& f);
  void checkAmount(QByteArrayView value, const LayoutField& f);

  FileCheck check_;
  QByteArray pending_;       // bytes fed and not yet checked: the start of a line
  QByteArray head_;          // the current line's first bytes, as far as the fields reach
  long long lineLength_ = 0; // the current line's bytes checked so far
  long long line_ = 1;       // the current line, from 1
  bool any_ = false;         // a byte was fed
  bool markChecked_ = false; // the start of the file was looked at for a byte-order mark
};

FileCheck checkInterfaceFile(QByteArrayView bytes);
// Fails when the path is not a regular file that can be read, or when the file changes while
// it is checked.
FileCheck checkInterfaceFile(const QString& path);

} // namespace tarvel
