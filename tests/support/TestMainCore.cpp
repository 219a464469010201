#include "tests/support/TestMain.h"

#include <QCoreApplication>

// For programs that make no widget: without a GUI application, one that made a widget would
// fail at once instead of passing on a display it was never meant to need.
int main(int argc, char** argv) {
  return runTests(argc, argv, [&] { return std::make_unique<QCoreApplication>(argc, argv); });
}
