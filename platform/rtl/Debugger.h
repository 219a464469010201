#pragma once
// The runtime's debugger flag: whether a debugger is attached to this process.

namespace rtl {

// True while a tracer (a debugger, strace...) is attached; the kernel reports it per process.
__attribute__((visibility("default"))) bool debuggerPresent();

} // namespace rtl
