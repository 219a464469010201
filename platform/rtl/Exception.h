#pragma once
// The one exception type of the system: it carries the Spanish message that the user sees.
#include <QString>
#include <stdexcept>

namespace rtl {

class __attribute__((visibility("default"))) Exception : public std::runtime_error {
public:
  explicit Exception(const QString& message);
  const QString& message() const { return message_; }

private:
  QString message_;
};

// The message of any exception, for wrappers that add their own prefix.
__attribute__((visibility("default"))) QString messageOf(const std::exception& e);

} // namespace rtl
