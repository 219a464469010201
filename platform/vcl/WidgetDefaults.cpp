// When a widget application starts, whatever links the widgets gets what a person at the screen
// expects: the Qt dialogs answer, and windows are looked up among the top-level widgets. A
// process without widgets has neither (see Dialogs.h, WindowLookup.h). Qt runs this at the
// application's construction, or at once when this library is loaded after it.
#include <QApplication>

#include "platform/vcl/QtDialogProvider.h"
#include "platform/vcl/WidgetWindowLookup.h"

namespace vcl {

namespace {

void installWidgetDefaults() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return;
  static QtDialogProvider dialogs;
  static WidgetWindowLookup windows;
  SetDialogProvider(&dialogs);
  SetWindowLookup(&windows);
}

Q_COREAPP_STARTUP_FUNCTION(installWidgetDefaults)

} // namespace

} // namespace vcl
