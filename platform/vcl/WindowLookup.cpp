#include "platform/vcl/WindowLookup.h"

#include <QApplication>

namespace vcl {

QWidget* FindWindow(const QString& className, const QString& title) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (QLatin1String(window->metaObject()->className()) == className &&
        (title.isEmpty() || window->windowTitle() == title))
      return window;
  return nullptr;
}

} // namespace vcl
