// A text from an engine's UTF-8 bytes goes into a row as QString::fromUtf8 reads it, whether it
// takes the one-byte way (ASCII, Latin-1) or is handed over to QString (anything else, bytes that
// are not UTF-8 among them); a fixed text loses its trailing blanks and nothing more.
#include <QString>
#include <gtest/gtest.h>
#include <string>

#include "host/appserver/RowText.h"

namespace {

QString chopBlanks(QString s) {
  while (s.endsWith(u' '))
    s.chop(1);
  return s;
}

void expectReadAsQString(const std::string& bytes, std::string& scratch) {
  for (bool fixed : {false, true}) {
    db::RowBuilder builder;
    appserver::appendUtf8Text(builder, bytes, fixed, scratch);
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const rtl::Variant got = builder.build().at(0);
    ASSERT_TRUE(got.isString());
    ASSERT_EQ(*got.text(), fixed ? chopBlanks(text) : text)
        << "bytes " << QByteArray::fromStdString(bytes).toHex(' ').toStdString() << " fixed "
        << fixed;
  }
}

TEST(RowText, TextsOfEveryKindReadAsQStringReadsThem) {
  std::string scratch;
  for (const char* bytes : {"",
                            " ",
                            "   ",
                            "5105",
                            "  PRD10   ",
                            "Causación nómina SUELDO BÁSICO",
                            "Provisión mensual         ",
                            "ÿÀ",
                            "Nómina – señor €",
                            "año ",
                            "€",
                            "\xf0\x9f\x98\x80 ",
                            "abc\xc3",
                            "abc\xc3 ",
                            "\xc3\x28",
                            "\xc0\xaf",
                            "\xc1\xbf",
                            "\xed\xa0\x80",
                            "\xff",
                            "Observación larga de más de ocho bytes con eñe al final ñ"})
    expectReadAsQString(bytes, scratch);
  std::string nul("a\0\xc3\xa9", 4);
  expectReadAsQString(nul, scratch);
}

// Every one- and two-byte sequence, alone and between ASCII words of a word's width, with blanks
// after it: the lead bytes, continuation bytes and everything that is not UTF-8.
TEST(RowText, EveryPairOfBytesReadsAsQStringReadsIt) {
  std::string scratch;
  for (int a = 1; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string pair{static_cast<char>(a), static_cast<char>(b)};
      expectReadAsQString(pair, scratch);
      expectReadAsQString("ABCDEFGH" + pair + "  ", scratch);
      expectReadAsQString("ABCDEFG" + pair + "z", scratch);
    }
  }
}

} // namespace
