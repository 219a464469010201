#pragma once
// Keeps, for the export history, the file that a marking run wrote and what proves its content.
// Nothing on the server knows the file's name, so the host watches the run: the server tells
// the stamp and user of the marking it committed, and the module's closing message names the
// file, which is then read back. Every dialog goes on to the provider it wraps.
#include <optional>
#include <utility>

#include <QWidget>

#include "host/appserver/AppServer.h"
#include "host/appserver/MarkingRuns.h"
#include "host/tarvel/interface_file/FileSummary.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Dialogs.h"

namespace tarvel {

class RunFileRecorder : public vcl::DialogProvider {
public:
  RunFileRecorder(vcl::DialogProvider& inner, appserver::ConnectionValues values);

  // The module's form: the server its connection marks through tells its committed statements.
  void watch(QWidget& form);

  vcl::ModalResult MessageDlg(const QString& text, vcl::MsgDlgType type,
                              vcl::MsgDlgButtons buttons) override;
  void ShowMessage(const QString& text) override;
  std::optional<QString> SaveFile(const vcl::SaveDialogOptions& options) override;

  // The summary of `file` from the reading that fingerprinted it, when this run recorded it: a
  // run's summary need not read the whole file a second time.
  std::optional<FileSummary> summaryOf(const QString& file) const;

  struct Marking {
    rtl::TDateTime stamp = 0;
    QString user;
    std::optional<appserver::MarkedRange> range; // when the update names its company and dates
  };
  // The marking the current run's update committed, if it did.
  const std::optional<Marking>& committedMarking() const { return committed_; }

private:
  void committed(const QStringList& parameters, const rtl::VariantArray& values);
  void record(const Marking& marking, const QString& file);

  vcl::DialogProvider& inner_;
  appserver::ConnectionValues values_;
  std::optional<Marking> marking_;   // of the current run, until its file is recorded
  std::optional<Marking> committed_; // of the current run, once its update is committed
  std::optional<std::pair<QString, FileSummary>> read_; // the current run's file, once read back
};

} // namespace tarvel
