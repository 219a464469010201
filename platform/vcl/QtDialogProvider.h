#pragma once
// Real Qt dialogs, for a person at the screen.
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/VclExport.h"

namespace vcl {

class VCL_EXPORT QtDialogProvider : public DialogProvider {
public:
  ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) override;
  void ShowMessage(const QString& text) override;
  std::optional<QString> SaveFile(const SaveDialogOptions& options) override;
};

} // namespace vcl
