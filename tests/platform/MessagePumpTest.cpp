// The lean dispatcher of batch runs: a pump hands out everything that is pending, as Qt's own
// does, and asks the kernel nothing when nothing can be.
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

#include "platform/vcl/Application.h"
#include "platform/vcl/MessagePump.h"

namespace {

int polls = 0;

} // namespace

// Qt asks the kernel for ready descriptors with ppoll; counted here, then passed on.
extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  using Ppoll = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);
  static const auto real = reinterpret_cast<Ppoll>(dlsym(RTLD_NEXT, "ppoll"));
  ++polls;
  return real(fds, count, timeout, mask);
}

namespace {

class LeanPump : public ::testing::Test {
protected:
  void SetUp() override {
    QCoreApplication::setEventDispatcher(vcl::newMessagePump());
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    vcl::ProcessMessages(); // what the start-up left pending
    vcl::ProcessMessages();
  }

private:
  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

TEST_F(LeanPump, APumpWithNothingPendingAsksTheKernelNothing) {
  const int before = polls;
  for (int i = 0; i < 100; ++i)
    vcl::ProcessMessages();
  // A millisecond may pass during the loop on a slow machine, and one ask is then due.
  EXPECT_LE(polls - before, 1);
}

TEST_F(LeanPump, APostedCallAndAZeroTimerRunAtTheNextPump) {
  int calls = 0;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { ++calls; }, Qt::QueuedConnection);
  vcl::ProcessMessages();
  EXPECT_EQ(calls, 1);

  int ticks = 0;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  for (int i = 1; i <= 5; ++i) {
    vcl::ProcessMessages();
    EXPECT_EQ(ticks, i);
  }
}

TEST_F(LeanPump, InputOnADescriptorIsSeenOnceAMillisecondHasPassed) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  bool seen = false;
  QSocketNotifier notifier(ends[0], QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] { seen = true; });
  vcl::ProcessMessages();
  ASSERT_EQ(write(ends[1], "x", 1), 1);
  for (int i = 0; i < 1'000'000 && !seen; ++i)
    vcl::ProcessMessages();
  EXPECT_TRUE(seen);
  close(ends[0]);
  close(ends[1]);
}

} // namespace
