#include "generation/AnsiEncoder.h"

#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rtl/Exception.h"

namespace {

// QString holds UTF-16 in the machine's byte order.
const char* utf16Name() {
  return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

// Room for the worst page: four bytes for each UTF-16 unit.
constexpr size_t kBytesPerUnit = 4;

constexpr size_t kUnits = 0x10000;

bool isSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

// Below the blank, and DEL: no character of a record's text.
bool isControl(char16_t unit) {
  return unit < 0x20 || unit == 0x7F;
}

// ASCII text, most of every line, goes in blocks that need no table.
constexpr int kBlock = 16;

// Narrows a block of printable ASCII units to bytes; false, writing nothing, when one is not
// ASCII or is a control character.
bool narrowPrintableAscii(const char16_t* block, char* dst) {
#if defined(__SSE2__)
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8));
  const __m128i high =
      _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(static_cast<short>(0xFF80)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
    return false;
  // Below 0x20 or above 0x7E (DEL) as signed units; every unit is ASCII here, so none is
  // negative.
  const __m128i space = _mm_set1_epi16(0x20);
  const __m128i tilde = _mm_set1_epi16(0x7E);
  const __m128i outside =
      _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(a, space), _mm_cmplt_epi16(b, space)),
                   _mm_or_si128(_mm_cmpgt_epi16(a, tilde), _mm_cmpgt_epi16(b, tilde)));
  if (_mm_movemask_epi8(outside) != 0)
    return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(a, b));
#else
  unsigned bits = 0;
  bool control = false;
  for (int i = 0; i < kBlock; ++i) {
    bits |= block[i];
    control = control || isControl(block[i]);
  }
  if (bits >= 0x80 || control)
    return false;
  for (int i = 0; i < kBlock; ++i)
    dst[i] = static_cast<char>(block[i]);
#endif
  return true;
}

// Whether a block of bytes is all printable ASCII (0x20 to 0x7E).
bool printableAsciiBytes(const unsigned char* block) {
#if defined(__SSE2__)
  // Below 0x20 as signed bytes: the control characters and every byte above ASCII; and DEL.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  return _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)))) == 0;
#else
  return std::all_of(block, block + kBlock, [](unsigned char b) { return b >= 0x20 && b < 0x7F; });
#endif
}

} // namespace

AnsiEncoder::AnsiEncoder(const QString& codePage)
    : cd_(iconv_open(codePage.toLatin1().constData(), utf16Name())) {
  if (cd_ == reinterpret_cast<iconv_t>(-1))
    throw rtl::Exception(QStringLiteral("Página de códigos desconocida: %1").arg(codePage));
  convert(u"?", replacement_);
  convert(u" ", blank_);
  convert(u"\r\n", lineEnd_);
  table_ = singleByteTable();
  // The probes may leave a page with states in another one: the file starts from the first.
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  keepsAscii_ = !table_.empty();
  for (char16_t c = 0x20; c < 0x7F && keepsAscii_; ++c)
    keepsAscii_ = table_[c] == static_cast<char>(c);
  for (size_t c = 0; c < asItself_.size() && !table_.empty(); ++c)
    asItself_[c] = table_[c] == static_cast<char>(c);
}

AnsiEncoder::~AnsiEncoder() {
  iconv_close(cd_);
}

// Asks iconv once for every character; a page that gives any of them more (or less) than one
// byte is converted text by text instead.
std::vector<char> AnsiEncoder::singleByteTable() {
  if (replacement_.size() != 1 || blank_.size() != 1)
    return {};
  std::vector<char> table(kUnits, replacement_[0]);
  QByteArray bytes;
  for (size_t unit = 0; unit < kUnits; ++unit) {
    const char16_t c = static_cast<char16_t>(unit);
    if (isSurrogate(c))
      continue;
    bytes.resize(0);
    convert(QStringView(&c, 1), bytes);
    if (bytes.size() != 1)
      return {};
    table[unit] = isControl(c) ? blank_[0] : bytes[0];
  }
  return table;
}

void AnsiEncoder::appendLine(QStringView line, QByteArray& out) {
  if (table_.empty()) {
    if (std::any_of(line.begin(), line.end(), [](QChar c) { return isControl(c.unicode()); })) {
      QString blanked = line.toString();
      for (QChar& c : blanked)
        if (isControl(c.unicode()))
          c = u' ';
      convert(blanked, out);
    } else {
      convert(line, out);
    }
    out.append(lineEnd_);
    return;
  }
  const qsizetype used = out.size();
  out.resize(used + line.size());
  char* dst = out.data() + used;
  const char16_t* src = line.utf16();
  const char16_t* const end = src + line.size();
  for (; end - src >= kBlock; src += kBlock, dst += kBlock)
    if (!keepsAscii_ || !narrowPrintableAscii(src, dst))
      for (int i = 0; i < kBlock; ++i)
        dst[i] = table_[src[i]];
  while (src != end)
    *dst++ = table_[*src++];
  out.append(lineEnd_);
}

// Most of a line is printable ASCII, looked at a block at a time; a block with anything else is
// looked at byte by byte.
bool AnsiEncoder::endLatin1Line(QByteArray& out, qsizetype start) {
  if (table_.empty())
    return false; // a page of several bytes a character, or of states
  const auto* p = reinterpret_cast<const unsigned char*>(out.constData()) + start;
  const auto* const end = reinterpret_cast<const unsigned char*>(out.constData()) + out.size();
  const auto asItself = [this](unsigned char b) { return asItself_[b]; };
  for (; end - p >= kBlock; p += kBlock)
    if (!(keepsAscii_ && printableAsciiBytes(p)) && !std::all_of(p, p + kBlock, asItself))
      return false;
  if (!std::all_of(p, end, asItself))
    return false;
  out.append(lineEnd_);
  return true;
}

void AnsiEncoder::convert(QStringView text, QByteArray& out) {
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text.utf16()));
  size_t inLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
  while (inLeft > 0) {
    const qsizetype used = out.size();
    out.resize(used + static_cast<qsizetype>(inLeft / sizeof(char16_t) * kBytesPerUnit + 16));
    char* dst = out.data() + used;
    size_t dstLeft = static_cast<size_t>(out.size() - used);
    const size_t rc = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
    const int err = errno;
    out.resize(dst - out.data());
    if (rc != static_cast<size_t>(-1) || err == E2BIG)
      continue;
    // EILSEQ or EINVAL: the unit at `in` has no place in the page (or is a lone surrogate).
    out.append(replacement_);
    in += sizeof(char16_t);
    inLeft -= sizeof(char16_t);
  }
}

void AnsiEncoder::finish(QByteArray& out) {
  char tail[32];
  char* dst = tail;
  size_t dstLeft = sizeof tail;
  iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
  out.append(tail, dst - tail);
}
