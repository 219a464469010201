#pragma once
// The host's Qt application. A batch run needs no display: it uses the offscreen platform
// when none is set, and Qt's own event loop in place of GLib's.
#include <QApplication>
#include <memory>

namespace tarvel {

class GuiApplication {
public:
  enum class Mode { Batch, Interactive };
  explicit GuiApplication(Mode mode);
  QApplication& app() { return *app_; }

private:
  std::unique_ptr<QApplication> app_;
};

} // namespace tarvel
