#pragma once
// Turns UTF-16 text into the bytes of a code page through iconv. A character the page cannot
// hold becomes "?", one for every UTF-16 unit it takes, so that in a single-byte page the bytes
// stand in the same columns as the characters.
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

  // Appends the bytes of the text to out.
  void append(QStringView text, QByteArray& out);
  // Appends what a stateful page needs to end its text in the initial state.
  void finish(QByteArray& out);

private:
  void convert(QStringView text, QByteArray& out);
  std::vector<char> singleByteTable();

  iconv_t cd_;
  QByteArray replacement_;  // "?" in the page
  std::vector<char> table_; // byte of every UTF-16 unit, when the page has one byte a character
  bool keepsAscii_ = false; // the table maps every ASCII character to itself
};
