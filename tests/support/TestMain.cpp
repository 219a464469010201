#include "tests/support/TestMain.h"

#include <QApplication>

// A widget may be made by any case; without a display named, the offscreen platform serves.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  return runTests(argc, argv, [&] { return std::make_unique<QApplication>(argc, argv); });
}
