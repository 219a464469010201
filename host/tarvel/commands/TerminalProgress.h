#pragma once
// Follows the module's progress window on the terminal while the records are built: count of
// total, rate, time left and last error. Redrawn in place a few times a second on a terminal,
// plain lines otherwise. Ctrl-C presses the window's stop button, and so do SIGTERM and SIGHUP
// (a stopped service, a closed terminal), so that a run told to end leaves no file behind. The
// phases after the build, which do not pump the queue, are named as each starts.
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <signal.h>

namespace tarvel {

class TerminalProgress : public QObject {
  Q_OBJECT
public:
  // markedAfterBuild: the movements are to be marked once the file is written.
  explicit TerminalProgress(bool markedAfterBuild);
  ~TerminalProgress() override; // gives the signals back their usual meaning
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  bool stopRequested() const { return stopRequested_; }
  // The count of done items the window showed last.
  int lastDone() const { return lastDone_; }
  // The final count (the window is gone by then), on a line of its own.
  void finish(long long done, long long total);
  // The state update starts now.
  void updateStarts();
  // Readable while a stop is pending and not yet taken: a write waiting on the server watches it.
  int interruptDescriptor() const { return interrupts_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void poll();
  void buildEnded(const QWidget& window);
  bool takeInterrupts(); // whether Ctrl-C came since the last look
  void show(int done, int total, const QString& error);

  sigset_t previousMask_;
  int interrupts_ = -1; // the stopping signals, read as data
  std::unique_ptr<QSocketNotifier> interruptNotifier_;
  bool interrupted_ = false;
  QTimer timer_;
  QElapsedTimer clock_;
  bool terminal_;
  bool stopRequested_ = false;
  bool shown_ = false;
  bool markedAfterBuild_;
  bool buildEnded_ = false;
  int lastDecile_ = -1;
  qint64 lastDraw_ = -1000;
  int lastDone_ = 0, lastTotal_ = 0;
  QString lastError_;
};

} // namespace tarvel
