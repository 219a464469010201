/*
 * Decodes bytes one at a time: a table covers 0x80 to 0x9F, and any other byte is its own
 * character code.
 */
#include "host/tarvel/interface_file/Windows1252.h"

namespace tarvel {

namespace {

// 0x80 to 0x9F; the rest of the page is Latin-1. Zero marks an undefined byte.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

std::optional<char16_t> windows1252Char(unsigned char byte) {
  if (byte < 0x80 || byte > 0x9F)
    return byte;
  // Byte 0x80 reads entry 0, U+20AC. A zero entry can only mean undefined, since byte 0 has
  // already returned above.
  const char16_t c = kHigh[byte - 0x80];
  return c ? std::optional<char16_t>(c) : std::nullopt;
}

QString fromWindows1252(QByteArrayView bytes) {
  // One character per byte, so the size is known beforehand and the loop fills every position.
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i)
    text[i] = QChar(windows1252Char(static_cast<unsigned char>(bytes[i])).value_or(u'\uFFFD'));
  return text;
}

} // namespace tarvel
