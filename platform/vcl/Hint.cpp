/*
 * Splits a hint at its first bar; without a bar both tips get the whole text.
 */
#include "platform/vcl/Hint.h"

namespace vcl {

void SetHint(QWidget* control, const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  control->setToolTip(bar < 0 ? hint : hint.left(bar));
  control->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

} // namespace vcl
