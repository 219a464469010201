#pragma once
// A late-bound automation interface: methods are called by name with by-reference arguments.
#include <QString>
#include <vector>

#include "platform/rtl/Variant.h"

namespace rtl {

class IDispatch {
public:
  virtual ~IDispatch() = default;
  // Fails with an rtl::Exception when no method has that name.
  virtual Variant Invoke(const QString& method, const std::vector<Variant*>& args) = 0;
};

} // namespace rtl
