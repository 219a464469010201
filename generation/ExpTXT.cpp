#include <QHash>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "generation/AnsiCodePage.h"
#include "generation/AnsiEncoder.h"
#include "generation/DNmDalvo.h"
#include "generation/FileRun.h"
#include "host/contract/RecordLayout.h"
#include "platform/rtl/Exception.h"

namespace {

// Widths of the interface file's columns by field name, compared exactly.
const QHash<QString, int>& writerWidths() {
  static const QHash<QString, int> widths = [] {
    QHash<QString, int> byName;
    for (const contract::RecordField& f : contract::kRecordLayout)
      byName.insert(QString::fromLatin1(f.name.data(), static_cast<qsizetype>(f.name.size())),
                    f.width);
    return byName;
  }();
  return widths;
}

constexpr int kBare = -1;

// The width of every field of the dataset in field order, kBare for one not in the table.
// Field names do not change while the records are walked, so they are looked up once.
std::vector<int> columnWidths(db::TDataSet& dataSet) {
  std::vector<int> widths;
  for (int i = 0; i < dataSet.FieldCount(); ++i)
    widths.push_back(writerWidths().value(dataSet.Fields(i).FieldName(), kBare));
  return widths;
}

// Characters of a full line, before the last one is dropped.
qsizetype lineWidth(const std::vector<int>& widths) {
  qsizetype total = 0;
  for (int width : widths)
    total += std::max(width, 0);
  return total;
}

// Characters of the text written as "?": the question marks of the bytes that the text does
// not hold itself.
qsizetype replacedCharacters(QStringView text, QByteArrayView bytes) {
  return bytes.count('?') - text.count(u'?');
}

// A record of one-byte texts that the page writes as they are, as nearly every record is, goes
// to the file's bytes as it is stored, brought to its columns as FormatoCampo would ("I", " "),
// no text made of it; false, content unchanged, for any other.
bool appendStoredLine(db::TDataSet& dataSet, const std::vector<int>& widths, qsizetype width,
                      AnsiEncoder& encoder, QByteArray& content) {
  const qsizetype start = content.size();
  content.resize(start + width);
  if (dataSet.CopyCurrentColumns(widths, content.data() + start)) {
    content.resize(start + width - contract::kDroppedAtLineEnd);
    if (encoder.endLatin1Line(content, start))
      return true;
  }
  content.resize(start);
  return false;
}

} // namespace

// Which fields of the line just written hold characters the page has not; the line and the
// length of every field's part of it are given. The parts go through an encoder of their own,
// so that the state of a stateful page in the file's encoder stays as the file needs it.
void TDtmNmDalvo::countReplaced(db::TDataSet& DataSet, AnsiEncoder& encoder, QStringView line,
                                const std::vector<qsizetype>& lengths) {
  QByteArray bytes;
  qsizetype start = 0;
  for (size_t i = 0; i < lengths.size() && start < line.size(); start += lengths[i++]) {
    const QStringView part = line.mid(start, std::min(lengths[i], line.size() - start));
    bytes.resize(0);
    encoder.appendLine(part, bytes); // its line end holds no "?"
    encoder.finish(bytes);
    if (const qsizetype n = replacedCharacters(part, bytes))
      alteredValues_.addReplaced(static_cast<int>(i),
                                 DataSet.Fields(static_cast<int>(i)).FieldName(), n);
  }
}

TDtmNmDalvo::FileRun::FileRun(db::TDataSet& dataSet, PendingFile& target)
    : file(target), widths(columnWidths(dataSet)), width(lineWidth(widths)),
      storedLines(width > 0 && std::find(widths.begin(), widths.end(), kBare) == widths.end()),
      encoder(ansiCodePage()) {
  content.reserve(kBlock + 4 * (width + 2));
}

void TDtmNmDalvo::FileRun::finish() {
  encoder.finish(content);
  file.append(content);
  file.sync();
}

void TDtmNmDalvo::writeLines(FileRun& out, db::TDataSet& DataSet) {
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
    if (out.content.size() >= FileRun::kBlock) {
      out.file.append(out.content);
      out.content.resize(0);
    }
    if (out.storedLines &&
        appendStoredLine(DataSet, out.widths, out.width, out.encoder, out.content))
      continue;
    writeLine(out, DataSet);
  }
}

// A line that is not stored as the file takes it: its values as text, each brought to its
// column.
void TDtmNmDalvo::writeLine(FileRun& out, db::TDataSet& DataSet) {
  QString& line = out.line;
  line.resize(0);
  out.lengths.clear();
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    const int width = out.widths[static_cast<size_t>(i)];
    const qsizetype start = line.size();
    DataSet.Fields(i).AppendAsString(line);
    // A record's value mostly has its column's width already: it is taken as it stands.
    if (width != kBare && line.size() - start != width) {
      const QString text = line.sliced(start);
      line.truncate(start);
      line += FormatoCampo(text, out.left, out.blank, width);
    }
    out.lengths.push_back(line.size() - start);
  }
  line.chop(contract::kDroppedAtLineEnd); // the file carries one column less than the record
  const qsizetype lineStart = out.content.size();
  out.encoder.appendLine(line, out.content);
  // Most lines hold no "?" at all; only those are looked at field by field.
  const QByteArrayView written = QByteArrayView(out.content).sliced(lineStart);
  if (std::memchr(written.data(), '?', static_cast<size_t>(written.size())) &&
      replacedCharacters(line, written) > 0)
    countReplaced(DataSet,
                  out.fieldEncoder ? *out.fieldEncoder : out.fieldEncoder.emplace(ansiCodePage()),
                  line, out.lengths);
}

void TDtmNmDalvo::EscribirTXT(db::TDataSet& DataSet, PendingFile& file) {
  FileRun out(DataSet, file);
  writeLines(out, DataSet);
  out.finish();
}

void TDtmNmDalvo::ExpTXT(db::TDataSet& DataSet, const QString& Arq) {
  PendingFile file(Arq);
  EscribirTXT(DataSet, file);
  // Alone, with no movement marked after it, a file not surely on the disk is a failure.
  if (const QString warning = file.commit(); !warning.isEmpty())
    throw rtl::Exception(warning);
}
