#include "platform/vcl/Dialogs.h"

#include "platform/vcl/QtDialogProvider.h"

namespace vcl {

namespace {
DialogProvider*& installed() {
  static DialogProvider* provider = nullptr;
  return provider;
}
} // namespace

DialogProvider& Dialogs() {
  static QtDialogProvider qtDialogs;
  return installed() ? *installed() : qtDialogs;
}

void SetDialogProvider(DialogProvider* provider) {
  installed() = provider;
}

ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) {
  return Dialogs().MessageDlg(text, type, buttons);
}

void ShowMessage(const QString& text) {
  Dialogs().ShowMessage(text);
}

} // namespace vcl
