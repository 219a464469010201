/*
 * Searches Qt's list of top-level widgets, hidden ones included, by the class name their
 * meta-object reports, namespace and all.
 */
#include "platform/vcl/WidgetWindowLookup.h"

#include <QApplication>
#include <QWidget>

namespace vcl {

QObject* WidgetWindowLookup::FindWindow(const QString& className, const QString& title) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (QLatin1String(window->metaObject()->className()) == className &&
        (title.isEmpty() || window->windowTitle() == title))
      return window;
  return nullptr;
}

} // namespace vcl
