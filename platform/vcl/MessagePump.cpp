#include "platform/vcl/MessagePump.h"

#include <QtCore/private/qeventdispatcher_unix_p.h>
#include <QtCore/private/qtimerinfo_unix_p.h>
#include <QtGui/private/qunixeventdispatcher_qpa_p.h>
#include <atomic>
#include <time.h>

namespace vcl {

namespace {

constexpr qint64 kAskEveryNanoseconds = 1'000'000;

bool notAfter(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec <= b.tv_nsec);
}

// Qt's timers count on this clock.
timespec monotonicNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

qint64 nanosecondsBetween(const timespec& from, const timespec& to) {
  return (to.tv_sec - from.tv_sec) * 1'000'000'000LL + (to.tv_nsec - from.tv_nsec);
}

class MessagePump final : public QUnixEventDispatcherQPA {
public:
  bool processEvents(QEventLoop::ProcessEventsFlags flags) override {
    if (!mayHavePending(flags))
      return false;
    // Cleared first, so that a post made while the queue is worked sets it again.
    woken_.store(false, std::memory_order_release);
    asked_ = monotonicNow();
    askedOnce_ = true;
    return QUnixEventDispatcherQPA::processEvents(flags);
  }

  void wakeUp() override {
    woken_.store(true, std::memory_order_release);
    QUnixEventDispatcherQPA::wakeUp();
  }

private:
  // One reading of the clock serves both the descriptors' millisecond and the timers: the
  // record loop pumps twice per movement, and a reading is not free.
  bool mayHavePending(QEventLoop::ProcessEventsFlags flags) {
    if (flags.testFlag(QEventLoop::WaitForMoreEvents) || woken_.load(std::memory_order_acquire) ||
        !askedOnce_)
      return true;
    const timespec now = monotonicNow();
    return nanosecondsBetween(asked_, now) >= kAskEveryNanoseconds || timerDue(now);
  }

  // Qt keeps its timers sorted by when they fire.
  bool timerDue(const timespec& now) {
    const QTimerInfoList& timers =
        static_cast<QEventDispatcherUNIXPrivate*>(d_ptr.data())->timerList;
    return !timers.isEmpty() && notAfter(timers.constFirst()->timeout, now);
  }

  std::atomic<bool> woken_{true};
  bool askedOnce_ = false;
  timespec asked_{};
};

} // namespace

QAbstractEventDispatcher* newMessagePump() {
  return new MessagePump;
}

} // namespace vcl
