#pragma once
// The interface file as its lines are made: the line shape of the record set, the encoder whose
// state runs through the whole file, and the bytes not yet handed to the file, a block at a
// time, so that no second copy of all the records is ever held.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "generation/AnsiEncoder.h"
#include "generation/DNmDalvo.h"

struct TDtmNmDalvo::FileRun {
  static constexpr qsizetype kBlock = 1 << 20;

  FileRun(db::TDataSet& dataSet, PendingFile& target);
  // The rest of the bytes, on the disk.
  void finish();

  PendingFile& file;
  const std::vector<int> widths; // by field, -1 for a field not in the file's layout
  const qsizetype width;         // of a whole record
  const bool storedLines;        // every field in the layout: records can go as stored
  AnsiEncoder encoder;
  const QString left = QStringLiteral("I");
  const QString blank = QStringLiteral(" ");
  QByteArray content;
  QString line;
  std::vector<qsizetype> lengths;
  std::optional<AnsiEncoder> fieldEncoder; // made once a line needs it: few runs do
};
