/*
 * Turns a label's text into a count: the none-selected text gives 0, the expected prefix plus a
 * non-negative number gives that number, anything else nothing.
 */
#include "host/tarvel/interface_file/CountLabel.h"

#include "host/contract/ModuleProtocol.h"

namespace tarvel {

std::optional<long long> selectedCountIn(const QString& label) {
  if (label == QStringView(contract::kNoneSelected))
    return 0;
  const QStringView head(contract::kSelectedCount);
  if (!label.startsWith(head))
    return std::nullopt;
  bool ok = false;
  const long long count = QStringView(label).mid(head.size()).toLongLong(&ok);
  return ok && count >= 0 ? std::optional(count) : std::nullopt;
}

} // namespace tarvel
