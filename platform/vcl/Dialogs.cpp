/*
 * Sends the free dialog functions to one process-wide provider pointer, which starts as null.
 * SetDialogProvider swaps it, and Dialogs throws while it is null.
 */
#include "platform/vcl/Dialogs.h"

#include <utility>

#include "platform/rtl/Exception.h"

namespace vcl {

namespace {
// Returns a reference to the pointer itself so that SetDialogProvider can replace it.
DialogProvider*& installed() {
  static DialogProvider* provider = nullptr;
  return provider;
}
} // namespace

DialogProvider& Dialogs() {
  if (!installed())
    throw rtl::Exception(
        QStringLiteral("No hay dónde mostrar el diálogo: el proceso no tiene ventanas."));
  return *installed();
}

DialogProvider* SetDialogProvider(DialogProvider* provider) {
  return std::exchange(installed(), provider);
}

ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) {
  return Dialogs().MessageDlg(text, type, buttons);
}

void ShowMessage(const QString& text) {
  Dialogs().ShowMessage(text);
}

} // namespace vcl
