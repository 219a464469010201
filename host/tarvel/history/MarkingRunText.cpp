/*
 * Turns a marking run into parallel lists of titles and cells, seven for the run and, unless the
 * file is left out, five more for its file. The three functions on columns depend on one order: a
 * column added or moved in the titles must be changed in the cells and in the positions
 * numericRunColumn() tests.
 */
#include "host/tarvel/history/MarkingRunText.h"

#include "host/tarvel/interface_file/FileSummary.h"

namespace tarvel {

namespace {

// The fingerprint's digits a person compares at a glance.
constexpr qsizetype kShortFingerprint = 12;

using Amount = QString (*)(long long cents);

Amount amountFor(Readers readers) {
  return readers == Readers::People ? readableAmount : centsText;
}

// Gives five cells in each case, blank where nothing is recorded, so that a row stays as long as
// its titles.
QStringList fileCells(const appserver::DeliveredFile& file, FileColumns shown, Amount amount) {
  if (file.name.isEmpty())
    return {QStringLiteral("(no registrado)"), QString(), QString(), QString(), QString()};
  if (file.sha256.isEmpty()) // recorded before the history kept what the file held
    return {file.name, QString(), QString(), QString(), QString()};
  return {file.name,
          shown == FileColumns::Whole ? file.sha256 : file.sha256.left(kShortFingerprint),
          QString::number(file.lines), amount(file.debitCents), amount(file.creditCents)};
}

} // namespace

QStringList runColumnTitles(FileColumns file) {
  QStringList titles{QStringLiteral("Marca"),       QStringLiteral("Usuario"),
                     QStringLiteral("Desde"),       QStringLiteral("Hasta"),
                     QStringLiteral("Movimientos"), QStringLiteral("Débitos"),
                     QStringLiteral("Créditos")};
  if (file != FileColumns::None)
    titles << QStringLiteral("Archivo") << QStringLiteral("Huella") << QStringLiteral("Líneas")
           << QStringLiteral("Débitos del archivo") << QStringLiteral("Créditos del archivo");
  return titles;
}

QStringList runCells(const appserver::MarkingRun& run, FileColumns file, Readers readers) {
  const Amount amount = amountFor(readers);
  QStringList cells{appserver::markStampText(run.stamp),
                    run.user,
                    rtl::formatShortDate(run.firstDate),
                    rtl::formatShortDate(run.lastDate),
                    QString::number(run.movements),
                    amount(run.debitCents),
                    amount(run.creditCents)};
  if (file != FileColumns::None)
    cells << fileCells(run.file, file, amount);
  return cells;
}

// Counted from 0: 4 to 6 are the movements, debits and credits, 7 and 8 the file's name and
// fingerprint, which are text, and from 9 on the file's lines and totals.
bool numericRunColumn(qsizetype column) {
  return (column >= 4 && column <= 6) || column >= 9;
}

QString undoPreview(const appserver::MarkingRun& run) {
  // Each arg call fills the lowest markers left: stamp and user take %1 and %2, the count %3, and
  // the last call %4 to %7.
  return QStringLiteral("La marca %1 del usuario %2 tiene %3 movimientos del %4 al %5 "
                        "(débitos %6, créditos %7).\nSe devolverán al estado P (pendiente).")
      .arg(appserver::markStampText(run.stamp), run.user)
      .arg(run.movements)
      .arg(rtl::formatShortDate(run.firstDate), rtl::formatShortDate(run.lastDate),
           readableAmount(run.debitCents), readableAmount(run.creditCents));
}

} // namespace tarvel
