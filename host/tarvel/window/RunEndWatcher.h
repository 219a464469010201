#pragma once
// Watches the module's dialogs in the window for the end of a run that delivered its file: the
// save dialog opens just before the run, and the module's closing message says the file was
// written. Once that message is closed, the host is told the file and the run's times. Every
// dialog goes on to the provider it wraps.
#include <functional>
#include <optional>

#include "platform/rtl/DateTime.h"
#include "platform/vcl/Dialogs.h"

namespace tarvel {

class RunEndWatcher : public vcl::DialogProvider {
public:
  using Delivered =
      std::function<void(const QString& file, rtl::TDateTime began, rtl::TDateTime ended)>;

  RunEndWatcher(vcl::DialogProvider& inner, Delivered delivered);

  vcl::ModalResult MessageDlg(const QString& text, vcl::MsgDlgType type,
                              vcl::MsgDlgButtons buttons) override;
  void ShowMessage(const QString& text) override;
  std::optional<QString> SaveFile(const vcl::SaveDialogOptions& options) override;

private:
  void closed(const QString& text);

  vcl::DialogProvider& inner_;
  Delivered delivered_;
  std::optional<QString> file_;
  rtl::TDateTime began_ = 0;
};

} // namespace tarvel
