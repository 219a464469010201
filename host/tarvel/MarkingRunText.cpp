/*
 * Turns a marking run into Spanish text, either as the cells of a table row or as the sentence
 * shown before an undo. Titles and cells are built apart and match by position, so a new column
 * goes in the same place in both, and both need the same withFile.
 */
#include "host/tarvel/MarkingRunText.h"

#include "host/tarvel/FileSummary.h"

namespace tarvel {

QStringList runColumnTitles(bool withFile) {
  QStringList titles{QStringLiteral("Marca"),       QStringLiteral("Usuario"),
                     QStringLiteral("Desde"),       QStringLiteral("Hasta"),
                     QStringLiteral("Movimientos"), QStringLiteral("Débitos"),
                     QStringLiteral("Créditos")};
  if (withFile)
    titles << QStringLiteral("Archivo");
  return titles;
}

QStringList runCells(const appserver::MarkingRun& run, bool withFile, Readers readers) {
  // The reader changes the amounts alone; dates and counts read the same for both.
  const auto amount = readers == Readers::People ? readableAmount : centsText;
  QStringList cells{appserver::markStampText(run.stamp),
                    run.user,
                    rtl::formatShortDate(run.firstDate),
                    rtl::formatShortDate(run.lastDate),
                    QString::number(run.movements),
                    amount(run.debitCents),
                    amount(run.creditCents)};
  if (withFile)
    cells << (run.file.isEmpty() ? QStringLiteral("(no registrado)") : run.file);
  return cells;
}

QString undoPreview(const appserver::MarkingRun& run) {
  // Each arg call fills the lowest numbers still open, so the calls must keep this order: stamp
  // and user, then the count as %3, then dates and amounts.
  return QStringLiteral("La marca %1 del usuario %2 tiene %3 movimientos del %4 al %5 "
                        "(débitos %6, créditos %7).\nSe devolverán al estado P (pendiente).")
      .arg(appserver::markStampText(run.stamp), run.user)
      .arg(run.movements)
      .arg(rtl::formatShortDate(run.firstDate), rtl::formatShortDate(run.lastDate),
           readableAmount(run.debitCents), readableAmount(run.creditCents));
}

} // namespace tarvel
