#pragma once
// The runtime's debugger flag: whether a debugger is attached to this process.
#include "platform/rtl/RtlExport.h"

namespace rtl {

// True while a tracer (a debugger, strace...) is attached; the kernel reports it per process.
RTL_EXPORT bool debuggerPresent();

} // namespace rtl
