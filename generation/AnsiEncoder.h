#pragma once
// Turns lines of UTF-16 text into the bytes of a code page through iconv. A character the page
// cannot hold becomes "?", one for every UTF-16 unit it takes, so that in a single-byte page the
// bytes stand in the same columns as the characters. A control character (code below 32) inside
// a line becomes a blank: a value can neither break its record nor put raw control bytes in it.
#include <QByteArray>
#include <QString>
#include <QStringView>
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
  bool keepsAscii_ = false; // the table maps every printable ASCII character to itself
};
