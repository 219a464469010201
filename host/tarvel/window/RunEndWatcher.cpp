/*
 * Passes each dialog to the wrapped provider, remembers the file chosen for saving, and reports it
 * when a later message reads as the delivered one.
 */
#include "host/tarvel/window/RunEndWatcher.h"

#include "host/tarvel/interface_file/SuccessMessage.h"

namespace tarvel {

RunEndWatcher::RunEndWatcher(vcl::DialogProvider& inner, Delivered delivered)
    : inner_(inner), delivered_(std::move(delivered)) {}

vcl::ModalResult RunEndWatcher::MessageDlg(const QString& text, vcl::MsgDlgType type,
                                           vcl::MsgDlgButtons buttons) {
  const vcl::ModalResult answer = inner_.MessageDlg(text, type, buttons);
  closed(text);
  return answer;
}

void RunEndWatcher::ShowMessage(const QString& text) {
  inner_.ShowMessage(text);
  closed(text);
}

std::optional<QString> RunEndWatcher::SaveFile(const vcl::SaveDialogOptions& options) {
  // A cancelled dialog clears any earlier file, so later messages report nothing.
  file_ = inner_.SaveFile(options);
  // Taken after the answer, so time spent choosing is left out.
  began_ = rtl::now();
  return file_;
}

void RunEndWatcher::closed(const QString& text) {
  if (!file_ || !readSuccessMessage(text))
    return;
  // Emptied before the callback, so one choice is reported once.
  const QString file = *std::exchange(file_, std::nullopt);
  delivered_(file, began_, rtl::now());
}

} // namespace tarvel
