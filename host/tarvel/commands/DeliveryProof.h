#pragma once
// Which recorded marking run delivered a file: the history keeps every delivered file's SHA-256
// and size, so a file is the delivered one when a run recorded exactly its bytes. A run that
// recorded a file of the same name with other bytes is told too: the file was changed after the
// delivery, or is another run's.
#include <vector>

#include "host/appserver/MarkingRuns.h"
#include "host/tarvel/interface_file/FileSummary.h"

namespace tarvel {

struct DeliveryProof {
  std::vector<appserver::MarkingRun> deliveredBy; // runs whose file had exactly these bytes
  std::vector<appserver::RecordedFile> sameName;  // runs whose file of this name had others
  std::vector<appserver::RecordedFile> unproven;  // of this name, recorded without fingerprint

  bool delivered() const { return !deliveredBy.empty(); }
};

DeliveryProof proveDelivery(appserver::Database& db, const QString& path,
                            const FileFingerprint& fingerprint);

// The answer in sentences, one a line.
QStringList deliveryText(const DeliveryProof& proof);

} // namespace tarvel
