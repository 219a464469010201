#include "platform/vcl/Application.h"

#include <QCoreApplication>

namespace vcl {

void TApplication::InsertComponent(QObject* component) {
  components_.emplace_back(component);
}

void TApplication::DestroyComponents() {
  // Newest first, the reverse of creation, as owned components are freed.
  while (!components_.empty()) {
    QPointer<QObject> last = components_.back();
    components_.pop_back();
    delete last.data();
  }
}

TApplication::~TApplication() {
  DestroyComponents();
}

TApplication& Application() {
  static TApplication app;
  return app;
}

void ProcessMessages() {
  QCoreApplication::processEvents();
}

} // namespace vcl
