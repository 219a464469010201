/*
 * Keeps a single settings object, built on the first call and returned by reference.
 */
#include "platform/rtl/FormatSettings.h"

namespace rtl {

FormatSettings& formatSettings() {
  static FormatSettings settings;
  return settings;
}

} // namespace rtl
