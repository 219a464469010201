#pragma once
// VCL-style hints "tooltip|status text": the part before the bar is the tooltip, the part
// after it the text the status line shows while the pointer is over the control.
#include <QWidget>

#include "platform/vcl/VclExport.h"

namespace vcl {

VCL_EXPORT void SetHint(QWidget* control, const QString& hint);

} // namespace vcl
