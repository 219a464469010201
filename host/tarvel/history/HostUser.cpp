/*
 * Derives the code from USER, or from TARVEL when that is unset.
 */
#include "host/tarvel/history/HostUser.h"

#include <QtGlobal>

namespace tarvel {

QString hostUserCode() {
  const QString user = qEnvironmentVariable("USER", QStringLiteral("TARVEL"));
  return user.left(8).toUpper();
}

} // namespace tarvel
