#pragma once
// Turns lines of UTF-16 text into the bytes of a code page through iconv. A character the page
// cannot hold becomes "?", one for every UTF-16 unit it takes, so that in a single-byte page the
// bytes stand in the same columns as the characters. A control character (code below 32, or DEL)
// inside a line becomes a blank: a value can neither break its record nor put raw control bytes in
// it.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <iconv.h>
#include <vector>

class AnsiEncoder {
public:
  // Fails when iconv knows no such code page.
  explicit AnsiEncoder(const QString& codePage);
  ~AnsiEncoder();
  AnsiEncoder(const AnsiEncoder&) = delete;
  AnsiEncoder& operator=(const AnsiEncoder&) = delete;

  // Appends the bytes of the line, then CR LF, to out.
  void appendLine(QStringView line, QByteArray& out);
  // Ends a line put at the end of out, from start on, as Latin-1 bytes, when the page writes
  // every one of them as that same byte (no control character, nothing the page lacks or puts
  // elsewhere): appends CR LF and gives true. Otherwise false, out unchanged: the line must go
  // through appendLine.
  bool endLatin1Line(QByteArray& out, qsizetype start);
  // Appends what a stateful page needs to end its text in the initial state.
  void finish(QByteArray& out);

private:
  void convert(QStringView text, QByteArray& out);
  std::vector<char> singleByteTable();

  iconv_t cd_;
  QByteArray replacement_;  // "?" in the page
  QByteArray blank_;        // " " in the page
  QByteArray lineEnd_;      // CR LF in the page
  std::vector<char> table_; // byte of every UTF-16 unit, when the page has one byte a character
  bool keepsAscii_ = false; // the table maps every printable ASCII character (not DEL) to itself
  std::array<bool, 256> asItself_{}; // the table maps the Latin-1 character to its own byte
};
