#pragma once
// The host's Qt application, in Spanish: Qt's own translations and a Spanish locale, so the
// standard buttons, file dialogs and calendars speak the clerk's language. A batch run needs no
// display: it uses the offscreen platform when none is set; an interactive one fails with a
// message when there is no display to open.
#include <QApplication>
#include <QTranslator>
#include <memory>

namespace tarvel {

class GuiApplication {
public:
  enum class Mode { Batch, Interactive };
  // Lean: a batch run's pumps return at once when nothing can be pending (see MessagePump.h).
  // Taken only on the offscreen platform, whose dispatcher it extends.
  enum class Pump { Platform, Lean };
  explicit GuiApplication(Mode mode, Pump pump = Pump::Platform);
  QApplication& app() { return *app_; }

private:
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QTranslator> translator_;
};

} // namespace tarvel
