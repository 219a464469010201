#pragma once
// The dialogs a process asks the user through: confirmations, messages, the save-file dialog.
// The graphical host shows real Qt dialogs; batch runs and tests install a provider that answers.
#include <QString>
#include <optional>

#include "platform/vcl/VclExport.h"

namespace vcl {

enum class MsgDlgType { Warning, Error, Information, Confirmation };
enum class MsgDlgButtons { Ok, YesNo, OkCancel };
enum class ModalResult { Ok, Cancel, Yes, No };

struct SaveDialogOptions {
  QString defaultExt; // ".txt"
  QString fileName;   // initial or last chosen name
  QString filter;     // "Description (*.ext)|*.ext"
  QString title;
  bool overwritePrompt = true;
};

class VCL_EXPORT DialogProvider {
public:
  virtual ~DialogProvider() = default;
  virtual ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) = 0;
  virtual void ShowMessage(const QString& text) = 0;
  // The chosen full path, or nothing when the user cancelled.
  virtual std::optional<QString> SaveFile(const SaveDialogOptions& options) = 0;
};

// The provider in use; Qt dialogs unless one was installed.
VCL_EXPORT DialogProvider& Dialogs();
// Installs a provider (not owned); null goes back to the Qt dialogs.
VCL_EXPORT void SetDialogProvider(DialogProvider* provider);

// Installs a provider for its lifetime, then goes back to the Qt dialogs.
class DialogProviderScope {
public:
  explicit DialogProviderScope(DialogProvider& provider) { SetDialogProvider(&provider); }
  ~DialogProviderScope() { SetDialogProvider(nullptr); }
  DialogProviderScope(const DialogProviderScope&) = delete;
  DialogProviderScope& operator=(const DialogProviderScope&) = delete;
};

VCL_EXPORT ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons);
VCL_EXPORT void ShowMessage(const QString& text);

} // namespace vcl
