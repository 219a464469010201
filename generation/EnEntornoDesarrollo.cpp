// Whether the module runs inside its development environment, where the form fills in test
// values: under a debugger, or beside the environment's main window and its object inspector.
#include "generation/DNmDalvo.h"
#include "platform/rtl/Debugger.h"
#include "platform/vcl/WindowLookup.h"

bool TDtmNmDalvo::EnEntornoDesarrollo() {
  if (rtl::debuggerPresent())
    return true;
  return vcl::FindWindow(QStringLiteral("TAppBuilder")) != nullptr &&
         vcl::FindWindow(QStringLiteral("TPropertyInspector"),
                         QStringLiteral("Object Inspector")) != nullptr;
}
