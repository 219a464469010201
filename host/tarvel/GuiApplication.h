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
  explicit GuiApplication(Mode mode);
  QApplication& app() { return *app_; }

private:
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QTranslator> translator_;
};

} // namespace tarvel
