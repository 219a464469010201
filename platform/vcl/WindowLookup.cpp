/*
 * Forwards each search to one process-wide pointer, null until a lookup is installed; the lookup
 * must outlive its use.
 */
#include "platform/vcl/WindowLookup.h"

namespace vcl {

namespace {
WindowLookup*& installed() {
  static WindowLookup* lookup = nullptr;
  return lookup;
}
} // namespace

void SetWindowLookup(WindowLookup* lookup) {
  installed() = lookup;
}

QObject* FindWindow(const QString& className, const QString& title) {
  return installed() ? installed()->FindWindow(className, title) : nullptr;
}

} // namespace vcl
