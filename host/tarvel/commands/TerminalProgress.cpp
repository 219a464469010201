#include "host/tarvel/commands/TerminalProgress.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

#include "host/contract/ModuleProtocol.h"
#include "platform/vcl/TGauge.h"

namespace tarvel {

namespace {

sigset_t stoppingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&set, signal);
  return set;
}

bool isProgressWindow(const QObject* o) {
  return o->isWidgetType() && o->objectName() == QLatin1String(contract::kProgressWindow);
}

QWidget* progressWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (isProgressWindow(w))
      return w;
  return nullptr;
}

void printLine(bool terminal, const QString& text) {
  std::fprintf(stderr, terminal ? "\r\033[K%s" : "%s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

QString minutesAndSeconds(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// Ctrl-C is held back and read from a descriptor that the event loop watches: the module pumps
// the queue after every movement, so a stop asked for at any moment of the build, or before it
// (a Ctrl-C already pending when the run starts), lands at the next movement.
TerminalProgress::TerminalProgress(bool markedAfterBuild)
    : terminal_(isatty(STDERR_FILENO)), markedAfterBuild_(markedAfterBuild) {
  const sigset_t interrupt = stoppingSignals();
  pthread_sigmask(SIG_BLOCK, &interrupt, &previousMask_);
  interrupts_ = signalfd(-1, &interrupt, SFD_NONBLOCK | SFD_CLOEXEC);
  if (interrupts_ >= 0) {
    interruptNotifier_ = std::make_unique<QSocketNotifier>(interrupts_, QSocketNotifier::Read);
    connect(interruptNotifier_.get(), &QSocketNotifier::activated, this, &TerminalProgress::poll);
  }
  clock_.start();
  // The module pumps the queue after every movement, so the timer fires during the build.
  connect(&timer_, &QTimer::timeout, this, &TerminalProgress::poll);
  timer_.start(100);
  // The window closes inside the module's last step of the build, with no pump after it.
  QApplication::instance()->installEventFilter(this);
}

// A Ctrl-C that came after the build, with nothing left to stop, is dropped rather than let
// through to end the program before it reports.
TerminalProgress::~TerminalProgress() {
  interruptNotifier_.reset();
  if (interrupts_ >= 0) {
    takeInterrupts();
    ::close(interrupts_);
  }
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

bool TerminalProgress::takeInterrupts() {
  bool taken = false;
  signalfd_siginfo info;
  while (interrupts_ >= 0 && ::read(interrupts_, &info, sizeof info) == sizeof info)
    taken = true;
  return taken;
}

void TerminalProgress::poll() {
  interrupted_ = takeInterrupts() || interrupted_;
  if (buildEnded_) // a stop then comes too late for the build, and the count is shown
    return;
  // The window shows once the build has set it up for its run; a stop pressed earlier would be
  // undone by that set-up, so it is looked at again in the next pump.
  QWidget* window = progressWindow();
  if (!window || !window->isVisible()) {
    if (interrupted_ && !stopRequested_)
      QTimer::singleShot(0, this, &TerminalProgress::poll);
    return;
  }
  if (interrupted_ && !stopRequested_) {
    stopRequested_ = true;
    if (auto* stop = window->findChild<QToolButton*>(QLatin1String(contract::kStopButton)))
      stop->click();
    std::fprintf(stderr, "%sDeteniendo la generación a pedido del usuario...\n",
                 terminal_ ? "\r\033[K" : "");
  }
  const auto* gauge = window->findChild<vcl::TGauge*>(QLatin1String(contract::kProgressGauge));
  const auto* error = window->findChild<QLabel*>(QLatin1String(contract::kLastErrorLabel));
  if (gauge)
    show(gauge->progress(), gauge->maxValue(), error ? error->text() : QString());
}

void TerminalProgress::show(int done, int total, const QString& error) {
  lastDone_ = done;
  lastTotal_ = total;
  lastError_ = error;
  const int decile = total > 0 ? done * 10 / total : 10;
  if (terminal_ ? clock_.elapsed() - lastDraw_ < 250 : decile == lastDecile_)
    return;
  lastDraw_ = clock_.elapsed();
  lastDecile_ = decile;
  const double seconds = clock_.elapsed() / 1000.0;
  const double rate = seconds > 0 ? done / seconds : 0;
  const QString left = rate > 0 ? minutesAndSeconds((total - done) / rate) : QStringLiteral("-");
  QString line = QStringLiteral("Registros %1 de %2  %3 reg/s  faltan %4")
                     .arg(done)
                     .arg(total)
                     .arg(static_cast<long>(rate))
                     .arg(left);
  if (!error.isEmpty())
    line += QStringLiteral("  último error: ") + error;
  printLine(terminal_, line);
  shown_ = true;
}

// The build ends when the window offers its exit button (the module's last step of the build,
// before the file is written), or at the latest when the window goes.
bool TerminalProgress::eventFilter(QObject* watched, QEvent* event) {
  if (buildEnded_ || !watched->isWidgetType())
    return false;
  const auto* widget = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::Hide && isProgressWindow(widget))
    buildEnded(*widget);
  else if (event->type() == QEvent::EnabledChange && widget->isEnabled() &&
           widget->objectName() == QLatin1String(contract::kCloseButton) &&
           isProgressWindow(widget->window()) && widget->window()->isVisible())
    buildEnded(*widget->window());
  return false;
}

void TerminalProgress::buildEnded(const QWidget& window) {
  buildEnded_ = true;
  const auto* gauge = window.findChild<vcl::TGauge*>(QLatin1String(contract::kProgressGauge));
  if (gauge) {
    lastDraw_ = -1000;
    lastDecile_ = -1;
    show(gauge->progress(), gauge->maxValue(), lastError_);
  }
  if (terminal_ && shown_)
    std::fputc('\n', stderr);
  if (stopRequested_ || (gauge && gauge->progress() < gauge->maxValue()))
    return;
  printLine(false, QStringLiteral("Escribiendo el archivo…"));
}

void TerminalProgress::updateStarts() {
  if (markedAfterBuild_)
    printLine(false, QStringLiteral("Actualizando el estado de %1 movimientos…").arg(lastDone_));
}

void TerminalProgress::finish(long long done, long long total) {
  timer_.stop();
  QApplication::instance()->removeEventFilter(this);
  if (!shown_ || buildEnded_)
    return;
  lastDraw_ = -1000;
  lastDecile_ = -1;
  show(static_cast<int>(done), static_cast<int>(total), lastError_);
  if (terminal_)
    std::fputc('\n', stderr);
}

} // namespace tarvel
