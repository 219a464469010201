#pragma once
// The main thread's event dispatcher when there is no display (the offscreen platform): Qt's
// own, except that a pump with nothing that can be pending returns without a system call. The
// record loop pumps twice per movement, and asking the kernel every time cost a tenth of an
// export. Pending is an event posted (every post wakes the dispatcher), a timer due, or
// descriptors (the terminal's signals, say) not asked about for a millisecond.
#include <QAbstractEventDispatcher>

#include "platform/vcl/VclCoreExport.h"

namespace vcl {

// For QCoreApplication::setEventDispatcher, before the application is made.
VCL_CORE_EXPORT QAbstractEventDispatcher* newMessagePump();

} // namespace vcl
