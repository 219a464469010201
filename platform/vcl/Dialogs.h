#pragma once
// The dialogs a process asks the user through: confirmations, messages, the save-file dialog.
// A widget application shows real Qt dialogs (the widget library installs them when it starts);
// batch runs and tests install a provider that answers.
#include <QString>
#include <optional>

#include "platform/vcl/VclCoreExport.h"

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

class VCL_CORE_EXPORT DialogProvider {
public:
  virtual ~DialogProvider() = default;
  virtual ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons) = 0;
  virtual void ShowMessage(const QString& text) = 0;
  // The chosen full path, or nothing when the user cancelled.
  virtual std::optional<QString> SaveFile(const SaveDialogOptions& options) = 0;
};

// The provider in use. With none (a process without widgets that installed no provider) asking
// the user is an error, not a question nobody can answer.
VCL_CORE_EXPORT DialogProvider& Dialogs();
// Installs a provider (not owned; null: none) and returns the one it replaces.
VCL_CORE_EXPORT DialogProvider* SetDialogProvider(DialogProvider* provider);

// Installs a provider for its lifetime, then puts back the one it replaced.
class DialogProviderScope {
public:
  explicit DialogProviderScope(DialogProvider& provider)
      : replaced_(SetDialogProvider(&provider)) {}
  ~DialogProviderScope() { SetDialogProvider(replaced_); }
  DialogProviderScope(const DialogProviderScope&) = delete;
  DialogProviderScope& operator=(const DialogProviderScope&) = delete;

private:
  DialogProvider* replaced_;
};

VCL_CORE_EXPORT ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons);
VCL_CORE_EXPORT void ShowMessage(const QString& text);

} // namespace vcl
