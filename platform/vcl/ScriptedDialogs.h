#pragma once
// A dialog provider that answers from a script and records what was asked: for batch runs
// and tests, where nobody is at the screen.
#include <QStringList>
#include <optional>

#include "platform/vcl/Dialogs.h"

namespace vcl {

class VCL_CORE_EXPORT ScriptedDialogs : public DialogProvider {
public:
  // The answer to every confirmation, and the path for every save dialog (none: cancel).
  ModalResult confirmAnswer = ModalResult::No;
  std::optional<QString> savePath;

  // What the process showed or asked, in order.
  QStringList messages;  // ShowMessage texts
  QStringList questions; // MessageDlg texts
  std::vector<MsgDlgType> questionTypes;
  std::vector<MsgDlgButtons> questionButtons;
  std::vector<SaveDialogOptions> saveRequests;

  ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) override;
  void ShowMessage(const QString& text) override { messages << text; }
  std::optional<QString> SaveFile(const SaveDialogOptions& options) override;
};

} // namespace vcl
