#pragma once
// The one exception type of the system: it carries the Spanish message that the user sees.
#include <QString>
#include <stdexcept>

#include "platform/rtl/RtlExport.h"

namespace rtl {

class RTL_EXPORT Exception : public std::runtime_error {
public:
  explicit Exception(const QString& message);
  const QString& message() const { return message_; }

private:
  QString message_;
};

// The message of any exception, for wrappers that add their own prefix.
RTL_EXPORT QString messageOf(const std::exception& e);

} // namespace rtl
