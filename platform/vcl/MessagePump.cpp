#include "platform/vcl/MessagePump.h"

#include <QElapsedTimer>
#include <QtCore/private/qeventdispatcher_unix_p.h>
#include <QtCore/private/qtimerinfo_unix_p.h>
#include <QtGui/private/qunixeventdispatcher_qpa_p.h>
#include <atomic>

namespace vcl {

namespace {

constexpr qint64 kAskEveryNanoseconds = 1'000'000;

bool notAfter(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec <= b.tv_nsec);
}

class MessagePump final : public QUnixEventDispatcherQPA {
public:
  bool processEvents(QEventLoop::ProcessEventsFlags flags) override {
    if (!mayHavePending(flags))
      return false;
    // Cleared first, so that a post made while the queue is worked sets it again.
    woken_.store(false, std::memory_order_release);
    sinceAsked_.start();
    return QUnixEventDispatcherQPA::processEvents(flags);
  }

  void wakeUp() override {
    woken_.store(true, std::memory_order_release);
    QUnixEventDispatcherQPA::wakeUp();
  }

private:
  bool mayHavePending(QEventLoop::ProcessEventsFlags flags) {
    return flags.testFlag(QEventLoop::WaitForMoreEvents) ||
           woken_.load(std::memory_order_acquire) || !sinceAsked_.isValid() ||
           sinceAsked_.nsecsElapsed() >= kAskEveryNanoseconds || timerDue();
  }

  // Qt keeps its timers sorted by when they fire.
  bool timerDue() {
    QTimerInfoList& timers = static_cast<QEventDispatcherUNIXPrivate*>(d_ptr.data())->timerList;
    return !timers.isEmpty() && notAfter(timers.constFirst()->timeout, timers.updateCurrentTime());
  }

  std::atomic<bool> woken_{true};
  QElapsedTimer sinceAsked_;
};

} // namespace

QAbstractEventDispatcher* newMessagePump() {
  return new MessagePump;
}

} // namespace vcl
