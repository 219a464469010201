/*
 * Answers at once with the preset confirmAnswer or savePath after recording the request. A
 * MessageDlg call appends to three lists, so equal indexes describe the same question.
 */
#include "platform/vcl/ScriptedDialogs.h"

namespace vcl {

ModalResult ScriptedDialogs::MessageDlg(const QString& text, MsgDlgType type,
                                        MsgDlgButtons buttons) {
  questions << text;
  questionTypes.push_back(type);
  questionButtons.push_back(buttons);
  return confirmAnswer;
}

std::optional<QString> ScriptedDialogs::SaveFile(const SaveDialogOptions& options) {
  saveRequests.push_back(options);
  return savePath;
}

} // namespace vcl
