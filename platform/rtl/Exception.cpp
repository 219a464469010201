/*
 * Keeps the QString message beside the UTF-8 copy for what(); messageOf() prefers the former and
 * decodes the latter for other exceptions.
 */
#include "platform/rtl/Exception.h"

namespace rtl {

Exception::Exception(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString messageOf(const std::exception& e) {
  if (auto* own = dynamic_cast<const Exception*>(&e))
    return own->message();
  return QString::fromUtf8(e.what());
}

} // namespace rtl
