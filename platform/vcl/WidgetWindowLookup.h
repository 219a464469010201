#pragma once
// The window lookup among the widget application's top-level widgets.
#include "platform/vcl/VclExport.h"
#include "platform/vcl/WindowLookup.h"

namespace vcl {

class VCL_EXPORT WidgetWindowLookup : public WindowLookup {
public:
  QObject* FindWindow(const QString& className, const QString& title) override;
};

} // namespace vcl
