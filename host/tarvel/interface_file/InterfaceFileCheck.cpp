#include "host/tarvel/interface_file/InterfaceFileCheck.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cstring>

#include "host/tarvel/interface_file/RegularFileReader.h"
#include "host/tarvel/interface_file/Windows1252.h"
#include "platform/rtl/FormatSettings.h"

namespace tarvel {

namespace {

constexpr QByteArrayView kByteOrderMarks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};

// A line longer than this is checked in pieces, so that no line is held whole.
constexpr qsizetype kPiece = 64 * 1024;
// A piece leaves this many bytes for the next: a UTF-8 sequence, or the CR before the LF.
constexpr qsizetype kLongestSequence = 4;

enum class ByteKind : unsigned char { Plain, Control, Undefined, Lead };

const std::array<ByteKind, 256> kByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (int b = 0; b < 256; ++b)
    kinds[b] = b < 0x20 || b == 0x7F                             ? ByteKind::Control
               : b >= 0xC2 && b <= 0xF4                          ? ByteKind::Lead
               : !windows1252Char(static_cast<unsigned char>(b)) ? ByteKind::Undefined
                                                                 : ByteKind::Plain;
  return kinds;
}();

// Whether eight bytes are all printable ASCII (0x20 to 0x7E): none of them is a fault or starts
// a sequence, so the loops step over them a word at a time.
inline bool printableWord(const unsigned char* bytes) {
  constexpr quint64 kOnes = ~quint64(0) / 255, kHighBits = kOnes * 0x80;
  quint64 w;
  std::memcpy(&w, bytes, sizeof w);
  const quint64 below = (w - kOnes * 0x20) & ~w & kHighBits;          // a byte under 0x20
  const quint64 above = ((w + kOnes * (127 - 0x7E)) | w) & kHighBits; // a byte over 0x7E
  return (below | above) == 0;
}

bool blank(QByteArrayView bytes) {
  return std::ranges::all_of(bytes, [](char c) { return c == ' '; });
}

qsizetype leadingBlanks(QByteArrayView bytes) {
  qsizetype i = 0;
  while (i < bytes.size() && bytes[i] == ' ')
    ++i;
  return i;
}

QString quoted(QByteArrayView bytes) {
  return u'\'' + fromWindows1252(bytes) + u'\'';
}

QString hex(unsigned char byte) {
  return QStringLiteral("0x%1").arg(int(byte), 2, 16, QLatin1Char('0'));
}

// The length of a well-formed UTF-8 sequence of two or more bytes at the start, or 0. Such a
// sequence in a Windows-1252 file ("Ã©" for "é") is text written in the wrong code page.
inline qsizetype utf8Sequence(QByteArrayView bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char lead = b[0];
  const qsizetype length = lead <= 0xDF ? 2 : lead <= 0xEF ? 3 : 4;
  if (bytes.size() < length || (b[1] & 0xC0) != 0x80)
    return 0;
  // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
  const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (b[1] < low || b[1] > high)
    return 0;
  for (qsizetype i = 2; i < length; ++i)
    if ((b[i] & 0xC0) != 0x80)
      return 0;
  return length;
}

QString fieldName(long long column) {
  const auto f = column <= kLineWidth ? fieldAtColumn(static_cast<int>(column)) : std::nullopt;
  return f ? QString::fromLatin1(f->name.data(), f->name.size())
           : QStringLiteral("fuera de los campos"); // a line longer than the layout
}

} // namespace

// Past the problems kept only the count grows, so a file of nothing but faults is checked as fast
// as a good one: the text is made only for a problem that is kept.
template <typename Text>
void InterfaceFileChecker::report(long long column, Text text, QStringView field) {
  ++check_.problemCount;
  if (check_.problems.size() >= FileCheck::kKeptProblems)
    return;
  check_.problems.push_back(
      {line_, column, field.isEmpty() ? fieldName(column) : field.toString(), text()});
}

void InterfaceFileChecker::feed(QByteArrayView block) {
  any_ = any_ || !block.isEmpty();
  pending_ += block;
  if (!markChecked_) {
    if (pending_.size() < 3)
      return; // a mark may still be coming
    takeByteOrderMark();
  }
  qsizetype from = 0;
  for (qsizetype lf; (lf = pending_.indexOf('\n', from)) >= 0; from = lf + 1)
    checkPiece(QByteArrayView(pending_).sliced(from, lf - from), PieceEnd::LineFeed);
  if (pending_.size() - from > kPiece)
    from += checkPiece(QByteArrayView(pending_).sliced(from), PieceEnd::More);
  pending_.remove(0, from);
}

FileCheck InterfaceFileChecker::finish() {
  if (!markChecked_)
    takeByteOrderMark();
  if (!any_)
    report(
        1, [] { return QStringLiteral("el archivo está vacío"); }, u"inicio del archivo");
  if (!pending_.isEmpty())
    checkPiece(pending_, PieceEnd::EndOfFile);
  return std::move(check_);
}

void InterfaceFileChecker::takeByteOrderMark() {
  markChecked_ = true;
  for (QByteArrayView mark : kByteOrderMarks)
    if (QByteArrayView(pending_).startsWith(mark)) {
      report(
          1,
          [] { return QStringLiteral("el archivo empieza con una marca de orden de bytes (BOM)"); },
          u"inicio del archivo");
      pending_.remove(0, mark.size()); // the columns after it are those of the line
      return;
    }
}

// Checks the bytes of a piece of the current line and returns how many it took. The piece
// before a line end is taken whole; any other leaves its last bytes for the next piece, where
// a sequence they start can be seen whole.
qsizetype InterfaceFileChecker::checkPiece(QByteArrayView piece, PieceEnd end) {
  const bool lineEnd = end != PieceEnd::More;
  const bool cr = lineEnd && piece.endsWith('\r');
  if (cr)
    piece.chop(1);
  const qsizetype taken =
      checkBytes(piece, lineEnd ? piece.size() : piece.size() - kLongestSequence);
  const qsizetype headRoom = std::max<qsizetype>(0, kLineWidth + 1 - head_.size());
  head_ += piece.first(std::min(taken, headRoom));
  lineLength_ += taken;
  if (lineEnd)
    endLine(cr, end == PieceEnd::LineFeed);
  return taken + (cr ? 1 : 0);
}

void InterfaceFileChecker::endLine(bool cr, bool lf) {
  const long long end = lineLength_ + 1;
  if (!cr || !lf)
    report(
        cr ? end + 1 : end,
        [lf] {
          return lf ? QStringLiteral("la línea termina en LF sin CR")
                    : QStringLiteral("la última línea no termina en CR LF");
        },
        u"fin de línea");
  if (lineLength_ != kLineWidth) {
    check_.totals.addMisplaced();
    report(
        std::min<long long>(lineLength_, kLineWidth) + 1,
        [this] {
          return QStringLiteral("la línea tiene %1 bytes y debe tener %2")
              .arg(lineLength_)
              .arg(kLineWidth);
        },
        u"fin de línea"); // the fields of a line of another length are not where they belong
  } else {
    check_.totals.add(head_);
    checkFields(head_);
  }
  head_.clear();
  lineLength_ = 0;
  ++line_;
}

// Checks the bytes before stop, and a sequence that starts there; returns where it stopped.
qsizetype InterfaceFileChecker::checkBytes(QByteArrayView bytes, qsizetype stop) {
  qsizetype i = 0;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  for (; i < stop && check_.problems.size() < FileCheck::kKeptProblems; ++i) {
    if (i + 8 <= stop && printableWord(b + i)) {
      i += 7;
      continue;
    }
    const auto byte = b[i];
    const ByteKind kind = kByteKinds[byte];
    if (kind == ByteKind::Plain)
      continue;
    const long long column = lineLength_ + i + 1;
    if (kind == ByteKind::Lead) {
      if (const qsizetype n = utf8Sequence(bytes.sliced(i))) {
        report(column, [&] {
          return QStringLiteral("texto en UTF-8 ('%1') en lugar de Windows-1252")
              .arg(QString::fromUtf8(bytes.sliced(i, n)));
        });
        i += n - 1;
      }
    } else if (kind == ByteKind::Control) {
      report(column, [byte] { return QStringLiteral("carácter de control %1").arg(hex(byte)); });
    } else {
      report(column, [byte] {
        return QStringLiteral("el byte %1 no existe en Windows-1252").arg(hex(byte));
      });
    }
  }
  return countFaults(bytes, i, stop);
}

// What the byte at p adds to the count in a file's bytes, with the three after it: one for a
// fault, one for a UTF-8 sequence that starts here, less one for each undefined byte inside that
// sequence (it was counted as a fault where it stands and belongs to the sequence). No branch, so
// that the compiler can take many bytes at once.
inline int faultsAt(const unsigned char* p) {
  const unsigned b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
  const auto undefined = [](unsigned b) {
    return int(b == 0x81) + int(b == 0x8D) + int(b == 0x8F) + int(b == 0x90) + int(b == 0x9D);
  };
  const auto continuation = [](unsigned b) { return int((b & 0xC0) == 0x80); };
  const int fault = int(b0 < 0x20) + int(b0 == 0x7F) + undefined(b0);
  const unsigned low = 0x80 + 0x20 * unsigned(b0 == 0xE0) + 0x10 * unsigned(b0 == 0xF0);
  const unsigned high = 0xBF - 0x20 * unsigned(b0 == 0xED) - 0x30 * unsigned(b0 == 0xF4);
  const int second = int(b1 >= low) & int(b1 <= high);
  const int two = int(b0 >= 0xC2) & int(b0 <= 0xDF) & second;
  const int three = int(b0 >= 0xE0) & int(b0 <= 0xEF) & second & continuation(b2);
  const int four = int(b0 >= 0xF0) & int(b0 <= 0xF4) & second & continuation(b2) & continuation(b3);
  return fault + two * (1 - undefined(b1)) + three * (1 - undefined(b1) - undefined(b2)) +
         four * (1 - undefined(b1) - undefined(b2) - undefined(b3));
}

// faultsAt for sixteen bytes at once, as lanes of a vector; the sum over the lanes is what
// faultsAt adds up for each. Counts in a lane stay under 256 for kRounds calls.
using Lanes = unsigned char __attribute__((vector_size(16)));

struct LaneCounts {
  static constexpr int kRounds = 64; // at most three taken from a lane a call

  Lanes plus{}, minus{};

  // Counts the lanes that keep has all ones; p[0] to p[18] must be readable.
  void add(const unsigned char* p, Lanes keep = ~Lanes{}) {
    Lanes b0, b1, b2, b3;
    std::memcpy(&b0, p, 16);
    std::memcpy(&b1, p + 1, 16);
    std::memcpy(&b2, p + 2, 16);
    std::memcpy(&b3, p + 3, 16);
    const auto undefined = [](Lanes b) {
      return (b == 0x81) | (b == 0x8D) | (b == 0x8F) | (b == 0x90) | (b == 0x9D);
    };
    const auto continuation = [](Lanes b) { return (b & 0xC0) == 0x80; };
    const auto fault = (b0 < 0x20) | (b0 == 0x7F) | undefined(b0);
    const auto second = continuation(b1) & ~((b0 == 0xE0) & (b1 < 0xA0)) &
                        ~((b0 == 0xF0) & (b1 < 0x90)) & ~((b0 == 0xED) & (b1 > 0x9F)) &
                        ~((b0 == 0xF4) & (b1 > 0x8F));
    const auto two = (b0 >= 0xC2) & (b0 <= 0xDF) & second;
    const auto three = (b0 >= 0xE0) & (b0 <= 0xEF) & second & continuation(b2);
    const auto four = (b0 >= 0xF0) & (b0 <= 0xF4) & second & continuation(b2) & continuation(b3);
    // A true lane is all ones: subtracting it adds one.
    plus -= reinterpret_cast<Lanes>(fault | two | three | four) & keep;
    minus -= reinterpret_cast<Lanes>(undefined(b1) & (two | three | four)) & keep;
    minus -= reinterpret_cast<Lanes>(undefined(b2) & (three | four)) & keep;
    minus -= reinterpret_cast<Lanes>(undefined(b3) & four) & keep;
  }

  long long total() const {
    long long sum = 0;
    for (int lane = 0; lane < 16; ++lane)
      sum += plus[lane] - minus[lane];
    return sum;
  }
};

// How many bytes from the start of bytes may be read: to the end of the pending bytes they are
// part of.
qsizetype InterfaceFileChecker::readableFrom(QByteArrayView bytes) const {
  const char* begin = pending_.constData();
  const char* end = begin + pending_.size();
  return bytes.data() >= begin && bytes.data() <= end ? end - bytes.data() : bytes.size();
}

// The same findings as checkBytes, once no more are kept: only counted. Up to three bytes before
// stop every sequence ends before stop, so those bytes are counted without looking back, sixteen
// at a time; the last three go one by one, as a sequence they start may reach past stop.
qsizetype InterfaceFileChecker::countFaults(QByteArrayView bytes, qsizetype i, qsizetype stop) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  long long faults = 0;
  while (i + 16 + 3 <= stop) {
    LaneCounts counts;
    // Sixteen printable bytes hold no fault and start no sequence: they add nothing.
    for (int round = 0; round < LaneCounts::kRounds && i + 16 + 3 <= stop; ++round, i += 16)
      if (!printableWord(b + i) || !printableWord(b + i + 8))
        counts.add(b + i);
    faults += counts.total();
  }
  // The rest of those bytes in one more round, its lanes past them masked, where the buffer
  // that the bytes lie in goes on far enough (it holds the lines after them).
  const qsizetype left = stop - 3 - i;
  if (left > 0 && i + 16 + 3 <= readableFrom(bytes)) {
    constexpr Lanes kLane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    LaneCounts counts;
    counts.add(b + i, reinterpret_cast<Lanes>(kLane < static_cast<unsigned char>(left)));
    faults += counts.total();
    i += left;
  }
  for (; i + 3 < stop; ++i)
    faults += faultsAt(b + i);
  qsizetype covered = i; // the end of the last sequence found
  for (; i < stop; ++i) {
    const ByteKind kind = kByteKinds[b[i]];
    const qsizetype sequence = kind == ByteKind::Lead ? utf8Sequence(bytes.sliced(i)) : 0;
    faults += (kind == ByteKind::Control || kind == ByteKind::Undefined) && i >= covered;
    faults += sequence > 0;
    covered = sequence > 0 ? i + sequence : covered;
  }
  check_.problemCount += faults;
  return std::max(i, covered);
}

void InterfaceFileChecker::checkFields(QByteArrayView line) {
  for (const LayoutField& f : interfaceLayout())
    checkField(line, f);
  static const LayoutField& debit = layoutField("VAL_DEBL");
  static const LayoutField& credit = layoutField("VAL_CREL");
  if (!blank(fieldBytes(line, debit)) && !blank(fieldBytes(line, credit)))
    report(credit.column,
           [] { return QStringLiteral("la línea tiene débito (VAL_DEBL) y crédito a la vez"); });
}

void InterfaceFileChecker::checkField(QByteArrayView line, const LayoutField& f) {
  const QByteArrayView value = fieldBytes(line, f);
  switch (f.shape) {
  case FieldShape::Text:
    return;
  case FieldShape::Blank:
    if (!blank(value))
      report(f.column + leadingBlanks(value), [value] {
        return QStringLiteral("debe estar en blanco y tiene %1").arg(quoted(value.trimmed()));
      });
    return;
  case FieldShape::Mark:
    if (value != QByteArrayView("1  "))
      report(f.column,
             [value] { return QStringLiteral("debe ser \"1\" y es %1").arg(quoted(value)); });
    return;
  case FieldShape::OptionalDate:
    if (blank(value))
      return;
    [[fallthrough]];
  case FieldShape::Date:
    checkDate(value, f);
    return;
  case FieldShape::Amount:
    checkAmount(value, f);
    return;
  }
}

// dd/mm/yyyy with the user's date separator, and a day that the calendar has.
void InterfaceFileChecker::checkDate(QByteArrayView value, const LayoutField& f) {
  const char separator = static_cast<char>(rtl::formatSettings().dateSeparator.toLatin1());
  bool shaped = value.size() == 10 && value[2] == separator && value[5] == separator;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    shaped = shaped && value[i] >= '0' && value[i] <= '9';
  if (!shaped) {
    report(f.column, [value, separator] {
      return QStringLiteral("%1 no es una fecha dd%2mm%2aaaa").arg(quoted(value)).arg(separator);
    });
    return;
  }
  const QDate date(value.sliced(6, 4).toInt(), value.sliced(3, 2).toInt(),
                   value.sliced(0, 2).toInt());
  if (!date.isValid())
    report(f.column, [value] {
      return QStringLiteral("%1 no es una fecha del calendario").arg(quoted(value));
    });
}

// Blanks, or blanks, an optional "-" and digits up to the field's end.
void InterfaceFileChecker::checkAmount(QByteArrayView value, const LayoutField& f) {
  qsizetype i = 0;
  while (i < value.size() && value[i] == ' ')
    ++i;
  if (i == value.size())
    return;
  if (value[i] == '-')
    ++i;
  const qsizetype digits = i;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9')
    ++i;
  const long long column = f.column + i;
  const QByteArrayView amount = value.trimmed();
  if (i < value.size() && blank(value.sliced(i)) && i > digits)
    report(column, [amount] {
      return QStringLiteral("el importe %1 no está alineado a la derecha").arg(quoted(amount));
    });
  else if (i < value.size())
    report(column, [value, i, amount] {
      return QStringLiteral("%1 no es un dígito en el importe %2")
          .arg(quoted(value.sliced(i, 1)), quoted(amount));
    });
  else if (i == digits)
    report(column - 1, [amount] {
      return QStringLiteral("el importe %1 no tiene dígitos").arg(quoted(amount));
    });
}

FileCheck checkInterfaceFile(QByteArrayView bytes) {
  InterfaceFileChecker checker;
  checker.feed(bytes);
  return checker.finish();
}

FileCheck checkInterfaceFile(const QString& path) {
  InterfaceFileChecker checker;
  readRegularFile(path, [&checker](QByteArrayView block) { checker.feed(block); });
  return checker.finish();
}

} // namespace tarvel
