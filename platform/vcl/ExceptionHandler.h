#pragma once
// Event handlers run through here: an error that leaves a handler is shown to the user as the
// form framework does, in an error dialog with its message, instead of reaching the event loop.
#include <functional>

#include "platform/vcl/VclCoreExport.h"

namespace vcl {

VCL_CORE_EXPORT void RunHandler(const std::function<void()>& handler);

} // namespace vcl
