#include "host/appserver/RowText.h"

#include <QString>
#include <cstring>

#include "platform/rtl/Utf8.h"

namespace appserver {

namespace {

// The text one byte a character from the first byte beyond ASCII on, when every character is
// below 256: ASCII, or a lead byte C2 or C3 and one continuation byte. False for anything else
// (a character beyond Latin-1 or bytes that are not UTF-8), which QString reads its own way.
bool latin1Of(std::string_view utf8, size_t from, std::string& out) {
  out.resize(utf8.size());
  std::memcpy(out.data(), utf8.data(), from);
  size_t n = from;
  for (size_t i = from; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x80) {
      if ((c != 0xC2 && c != 0xC3) || i + 1 == utf8.size())
        return false;
      const auto next = static_cast<unsigned char>(utf8[++i]);
      if ((next & 0xC0) != 0x80)
        return false;
      out[n++] = static_cast<char>(((c & 0x1F) << 6) | (next & 0x3F));
    } else {
      out[n++] = static_cast<char>(c);
    }
  }
  out.resize(n);
  return true;
}

} // namespace

void appendUtf8Text(db::RowBuilder& row, std::string_view utf8, bool fixed, std::string& scratch) {
  if (fixed) // a blank is never part of a longer character, so the bytes can lose them
    utf8 = rtl::withoutTrailingBlanks(utf8);
  const size_t ascii = rtl::asciiPrefix(utf8);
  if (ascii == utf8.size()) {
    row.addLatin1(utf8.data(), utf8.size());
    return;
  }
  if (latin1Of(utf8, ascii, scratch)) {
    row.addLatin1(scratch.data(), scratch.size());
    return;
  }
  row.add(rtl::Variant(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))));
}

} // namespace appserver
