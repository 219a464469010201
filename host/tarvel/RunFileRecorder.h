#pragma once
// Keeps, for the export history, the file that a marking run wrote. Nothing on the server knows
// the file's name, so the host watches the run's dialogs: the save dialog opens just before
// the run, and the module's closing message names the file; the movements that the user marked
// between the two are the run's. Every dialog goes on to the provider it wraps.
#include <optional>

#include "host/appserver/Database.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Dialogs.h"

namespace tarvel {

class RunFileRecorder : public vcl::DialogProvider {
public:
  RunFileRecorder(vcl::DialogProvider& inner, appserver::ConnectionValues values);

  vcl::ModalResult MessageDlg(const QString& text, vcl::MsgDlgType type,
                              vcl::MsgDlgButtons buttons) override;
  void ShowMessage(const QString& text) override;
  std::optional<QString> SaveFile(const vcl::SaveDialogOptions& options) override;

private:
  void record(const QString& file);

  vcl::DialogProvider& inner_;
  appserver::ConnectionValues values_;
  std::optional<rtl::TDateTime> runStart_;
};

} // namespace tarvel
