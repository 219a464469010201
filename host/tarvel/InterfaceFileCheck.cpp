/*
 * Checks an interface file byte by byte against the fixed-column layout and collects the problems
 * with line, column and field. Both entry points end in Checker::run, which strips a byte order
 * mark, cuts the bytes into lines and passes each to checkLine. That adds the line to the totals,
 * checks its bytes, and goes on to the fields if the width is right. Findings go through report
 * into check_, which run hands back at the end. A bad file gives problems in the result; an
 * unreadable one throws.
 */
#include "host/tarvel/InterfaceFileCheck.h"

#include <QDate>
#include <QFile>
#include <algorithm>

#include "host/tarvel/InterfaceLayout.h"
#include "host/tarvel/Windows1252.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

namespace tarvel {

namespace {

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");
constexpr QByteArrayView kUtf16LeBom("\xFF\xFE");
constexpr QByteArrayView kUtf16BeBom("\xFE\xFF");

bool blank(QByteArrayView bytes) {
  // True for an empty view as well.
  return std::ranges::all_of(bytes, [](char c) { return c == ' '; });
}

QString quoted(QByteArrayView bytes) {
  return u'\'' + fromWindows1252(bytes) + u'\'';
}

// The length of a well-formed UTF-8 sequence of two or more bytes at the start, or 0. Such a
// sequence in a Windows-1252 file ("Ã©" for "é") is text written in the wrong code page.
qsizetype utf8Sequence(QByteArrayView bytes) {
  // Reads byte 0 at once, so the caller has to pass at least one byte.
  const auto b = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = b(0);
  // C0, C1 and F5 to FF are left out because no valid UTF-8 sequence starts with them.
  const qsizetype length = lead >= 0xC2 && lead <= 0xDF   ? 2
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 0;
  if (length == 0 || bytes.size() < length)
    return 0;
  for (qsizetype i = 1; i < length; ++i)
    if ((b(i) & 0xC0) != 0x80)
      return 0;
  // The bit test above lets through overlong forms and surrogates, such as E0 80 80; decoding
  // turns those into the replacement character, and they count as no sequence.
  return QString::fromUtf8(bytes.first(length)).contains(QChar::ReplacementCharacter) ? 0 : length;
}

// Good for one run: check_ is moved out at the end, so checkInterfaceFile makes a new one for each
// file.
class Checker {
public:
  FileCheck run(QByteArrayView bytes);

private:
  void report(int column, QString text, QString field = {});
  void checkLine(QByteArrayView line);
  void checkBytes(QByteArrayView line);
  void checkField(QByteArrayView line, const LayoutField& f);
  void checkDate(QByteArrayView value, const LayoutField& f);
  void checkAmount(QByteArrayView value, const LayoutField& f);

  FileCheck check_;
  long long line_ = 0;
};

// An empty field name means that the column decides which field is named.
void Checker::report(int column, QString text, QString field) {
  if (field.isEmpty()) {
    const auto f = fieldAtColumn(column);
    field = f ? QString::fromLatin1(f->name.data(), f->name.size())
              : QStringLiteral("fuera de los campos"); // a line longer than the layout
  }
  // Past kKeptProblems the details are dropped but the count goes on, so problemCount can exceed
  // problems.size().
  if (check_.problems.size() < FileCheck::kKeptProblems)
    check_.problems.push_back({line_, column, std::move(field), std::move(text)});
  ++check_.problemCount;
}

FileCheck Checker::run(QByteArrayView bytes) {
  for (QByteArrayView bom : {kUtf8Bom, kUtf16LeBom, kUtf16BeBom})
    if (bytes.startsWith(bom)) {
      line_ = 1;
      report(1, QStringLiteral("el archivo empieza con una marca de orden de bytes (BOM)"),
             QStringLiteral("inicio del archivo"));
      bytes = bytes.sliced(bom.size()); // the columns after it are those of the line
      break;
    }
  while (!bytes.isEmpty()) {
    ++line_;
    const qsizetype lf = bytes.indexOf('\n');
    // Without a further LF the line takes all the remaining bytes, which leaves `bytes` empty and
    // ends the loop.
    QByteArrayView line = bytes.first(lf < 0 ? bytes.size() : lf);
    bytes = bytes.sliced(lf < 0 ? bytes.size() : lf + 1);
    const bool ended = line.endsWith('\r');
    if (ended)
      line.chop(1);
    // The column just after the text: "AB" gives 3.
    const int end = static_cast<int>(line.size()) + 1;
    if (!ended)
      report(end,
             lf < 0 ? QStringLiteral("la última línea no termina en CR LF")
                    : QStringLiteral("la línea termina en LF sin CR"),
             QStringLiteral("fin de línea"));
    checkLine(line);
  }
  return std::move(check_);
}

void Checker::checkLine(QByteArrayView line) {
  // Lines with problems count in the totals too.
  check_.totals.add(line);
  checkBytes(line);
  if (line.size() != kLineWidth) {
    // Points at the first missing byte of a short line, or at the first extra byte of a long one.
    report(
        static_cast<int>(std::min<qsizetype>(line.size(), kLineWidth)) + 1,
        QStringLiteral("la línea tiene %1 bytes y debe tener %2").arg(line.size()).arg(kLineWidth),
        QStringLiteral("fin de línea"));
    return; // the fields of a line of another length are not where they belong
  }
  for (const LayoutField& f : interfaceLayout())
    checkField(line, f);
  const LayoutField& debit = layoutField("VAL_DEBL");
  const LayoutField& credit = layoutField("VAL_CREL");
  // A written zero is not blank, so a zero beside an amount is reported as well.
  if (!blank(fieldBytes(line, debit)) && !blank(fieldBytes(line, credit)))
    report(credit.column, QStringLiteral("la línea tiene débito (VAL_DEBL) y crédito a la vez"));
}

void Checker::checkBytes(QByteArrayView line) {
  for (qsizetype i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    const int column = static_cast<int>(i) + 1;
    // Tested first, because both bytes of a pair like C3 A9 also exist in Windows-1252 and would
    // pass the checks below.
    if (const qsizetype n = utf8Sequence(line.sliced(i))) {
      report(column, QStringLiteral("texto en UTF-8 ('%1') en lugar de Windows-1252")
                         .arg(QString::fromUtf8(line.sliced(i, n))));
      // The loop adds the last step: a two-byte sequence at index 5 is reported at column 6 and
      // the scan resumes at index 7.
      i += n - 1;
    } else if (byte < 0x20 || byte == 0x7F) {
      report(column,
             QStringLiteral("carácter de control 0x%1").arg(int(byte), 2, 16, QLatin1Char('0')));
    } else if (!windows1252Char(byte)) {
      report(column, QStringLiteral("el byte 0x%1 no existe en Windows-1252")
                         .arg(int(byte), 2, 16, QLatin1Char('0')));
    }
  }
}

void Checker::checkField(QByteArrayView line, const LayoutField& f) {
  const QByteArrayView value = fieldBytes(line, f);
  switch (f.shape) {
  case FieldShape::Text:
    return;
  case FieldShape::Blank:
    // The column is that of the first stray character: with the field at column 40, "  X " is
    // reported at 42.
    if (!blank(value))
      report(f.column + static_cast<int>(value.indexOf(value.trimmed())),
             QStringLiteral("debe estar en blanco y tiene %1").arg(quoted(value.trimmed())));
    return;
  case FieldShape::Mark:
    if (value != QByteArrayView("1  "))
      report(f.column, QStringLiteral("debe ser \"1\" y es %1").arg(quoted(value)));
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
void Checker::checkDate(QByteArrayView value, const LayoutField& f) {
  const char separator = static_cast<char>(rtl::formatSettings().dateSeparator.toLatin1());
  // The length comes first, and each later test stops at a false `shaped`, so a short value is not
  // indexed past its end.
  bool shaped = value.size() == 10 && value[2] == separator && value[5] == separator;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    shaped = shaped && value[i] >= '0' && value[i] <= '9';
  if (!shaped) {
    report(f.column,
           QStringLiteral("%1 no es una fecha dd%2mm%2aaaa").arg(quoted(value)).arg(separator));
    return;
  }
  // A value like 31/02/2024 has the right shape and fails here, as year 2024, month 2, day 31.
  const QDate date(value.sliced(6, 4).toInt(), value.sliced(3, 2).toInt(),
                   value.sliced(0, 2).toInt());
  if (!date.isValid())
    report(f.column, QStringLiteral("%1 no es una fecha del calendario").arg(quoted(value)));
}

// Blanks, or blanks, an optional "-" and digits up to the field's end.
void Checker::checkAmount(QByteArrayView value, const LayoutField& f) {
  qsizetype i = 0;
  while (i < value.size() && value[i] == ' ')
    ++i;
  if (i == value.size())
    return;
  if (value[i] == '-')
    ++i;
  // Where the digits should start; comparing it with `i` later tells whether there were any.
  const qsizetype digits = i;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9')
    ++i;
  // The byte where the scan stopped. "12  " stops at index 2 with blanks left, so it is not
  // right-aligned; " -1x" stops at index 3, on the "x".
  const int column = f.column + static_cast<int>(i);
  if (i < value.size() && blank(value.sliced(i)) && i > digits)
    report(
        column,
        QStringLiteral("el importe %1 no está alineado a la derecha").arg(quoted(value.trimmed())));
  else if (i < value.size())
    report(column, QStringLiteral("%1 no es un dígito en el importe %2")
                       .arg(quoted(value.sliced(i, 1)), quoted(value.trimmed())));
  else if (i == digits)
    report(column - 1,
           QStringLiteral("el importe %1 no tiene dígitos").arg(quoted(value.trimmed())));
}

} // namespace

FileCheck checkInterfaceFile(QByteArrayView bytes) {
  return Checker().run(bytes);
}

FileCheck checkInterfaceFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw rtl::Exception(QStringLiteral("No se pudo leer %1: %2").arg(path, file.errorString()));
  // An empty file cannot be mapped; it returns an empty result, as run does for no bytes.
  if (file.size() == 0)
    return {};
  // Mapped, not read: a month of a large payroll is hundreds of megabytes.
  const uchar* data = file.map(0, file.size());
  if (!data)
    throw rtl::Exception(QStringLiteral("No se pudo leer %1: %2").arg(path, file.errorString()));
  // The view points into the mapping, so the check has to finish before `file` is closed on
  // return.
  return checkInterfaceFile(QByteArrayView(data, file.size()));
}

} // namespace tarvel
