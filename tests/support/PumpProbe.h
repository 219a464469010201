#pragma once
// A test's step run inside the message pump of the code under test, while that code waits in its
// pump: a zero-interval timer fires at every pump, and the first time `when` holds, `step` runs
// there and the probe ends. The module has nothing of its own for it: the probe rides the queue
// that the module pumps anyway. Header only, so the test of the module opened with dlopen can
// use it without linking any of the module's code.
#include <QApplication>
#include <QTimer>
#include <functional>

#include "platform/vcl/TGauge.h"

class PumpProbe {
public:
  PumpProbe(std::function<bool()> when, std::function<void()> step)
      : when_(std::move(when)), step_(std::move(step)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (!when_())
        return;
      timer_.stop();
      ran_ = true;
      step_();
    });
    timer_.start();
  }

  bool ran() const { return ran_; }

  // How many records the running build has finished, from its progress window's bar; -1 while
  // no progress window exists.
  static int builtRecords() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("FrmInfoP50"))
        if (const auto* bar = w->findChild<vcl::TGauge*>(QStringLiteral("GBarraDeAvance")))
          return bar->progress();
    return -1;
  }

private:
  std::function<bool()> when_;
  std::function<void()> step_;
  QTimer timer_;
  bool ran_ = false;
};
