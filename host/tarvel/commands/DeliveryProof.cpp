/*
 * Tells whether a recorded marking run delivered a given file, and says so in Spanish.
 * proveDelivery compares the file's fingerprint with those in the history and sorts the related
 * records into proven deliveries, same name with other content, and same name with no fingerprint
 * to compare. deliveryText then words the result, and the two weaker groups are mentioned only
 * when no delivery is proven.
 */
#include "host/tarvel/commands/DeliveryProof.h"

#include <QFileInfo>

namespace tarvel {

namespace {

// The run as its movements hold it now; an undone run's movements no longer carry its stamp, and
// it is given with none.
appserver::MarkingRun runOf(appserver::MarkingRuns& runs, const appserver::RecordedFile& r) {
  // A company and stamp may bring runs of several users, so the user decides which one is meant.
  for (const appserver::MarkingRun& run : runs.withStamp(r.company, r.stamp))
    if (run.user == r.user)
      return run;
  appserver::MarkingRun undone;
  undone.company = r.company;
  undone.stamp = r.stamp;
  undone.user = r.user;
  undone.file = r.file;
  return undone;
}

QString runName(int company, rtl::TDateTime stamp, const QString& user) {
  return QStringLiteral("ejecución de la empresa %1, marca %2, usuario %3")
      .arg(company)
      .arg(appserver::markStampText(stamp), user);
}

QString deliveredText(const appserver::MarkingRun& run) {
  const QString who = runName(run.company, run.stamp, run.user);
  // No movements is how an undone run is recognised here, and there are no dates or count to give.
  if (run.movements == 0)
    return QStringLiteral("Lo entregó la %1, que se deshizo después: ningún movimiento conserva su "
                          "marca.")
        .arg(who);
  QString text = QStringLiteral("Lo entregó la %1: %2 movimientos del %3 al %4.")
                     .arg(who)
                     .arg(run.movements)
                     .arg(rtl::formatShortDate(run.firstDate), rtl::formatShortDate(run.lastDate));
  // These movements still carry the run's stamp, but their state has changed since.
  if (run.notGenerated > 0)
    text += QStringLiteral(" %1 de ellos ya no están en estado G.").arg(run.notGenerated);
  return text;
}

} // namespace

DeliveryProof proveDelivery(appserver::Database& db, const QString& path,
                            const FileFingerprint& fingerprint) {
  appserver::MarkingRuns runs(db);
  const QString name = QFileInfo(path).fileName();
  DeliveryProof proof;
  for (const appserver::RecordedFile& r : runs.recordedFiles()) {
    // Folders are left out of the comparison, since the file may have been moved: /a/plano.txt and
    // /b/plano.txt count as the same name.
    const bool sameName = QFileInfo(r.file.name).fileName() == name;
    // Without a fingerprint the name is the only clue, which is never enough to call the file
    // delivered.
    if (r.file.sha256.isEmpty()) { // recorded before the history kept fingerprints
      if (sameName)
        proof.unproven.push_back(r);
    } else if (r.file.sha256 == fingerprint.sha256 && r.file.bytes == fingerprint.bytes) {
      // Hash and size must both agree, while the name is not looked at: a renamed copy is still
      // proven. Several runs can end up here.
      proof.deliveredBy.push_back(runOf(runs, r));
    } else if (sameName) {
      proof.sameName.push_back(r);
    }
  }
  return proof;
}

QStringList deliveryText(const DeliveryProof& proof) {
  QStringList lines;
  for (const appserver::MarkingRun& run : proof.deliveredBy)
    lines << deliveredText(run);
  // One proven delivery settles the question, so records that merely share the name are not
  // reported.
  if (proof.delivered())
    return lines;
  // The first 12 characters of the recorded hash are shown, to keep the line short.
  for (const appserver::RecordedFile& r : proof.sameName)
    lines << QStringLiteral("La %1 entregó %2 con otra huella (%3): el archivo fue modificado "
                            "después de la entrega, o es de otra ejecución.")
                 .arg(runName(r.company, r.stamp, r.user), r.file.name, r.file.sha256.left(12));
  for (const appserver::RecordedFile& r : proof.unproven)
    lines << QStringLiteral("La %1 entregó %2 antes de que el historial guardara la huella de "
                            "los archivos: no se puede comprobar si es este.")
                 .arg(runName(r.company, r.stamp, r.user), r.file.name);
  // Reached with no proven delivery, so two empty lists mean that no record matches by content or
  // by name.
  if (proof.sameName.empty() && proof.unproven.empty())
    lines << QStringLiteral("Ninguna ejecución registrada entregó este archivo.");
  return lines;
}

} // namespace tarvel
