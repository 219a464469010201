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

  // The movements the current run marked, as the database holds them: the rows its update
  // changed when the server tells them (nothing else could change rows in its transaction);
  // counted while the file was read back when the run's update was seen to commit with its
  // company and dates; read now otherwise (the host user's, stamped between `began` and `ended`).
  // Raises when the database cannot tell.
  long long markedByThisRun(rtl::TDateTime began, rtl::TDateTime ended) const;

private:
  struct Marking {
    rtl::TDateTime stamp = 0;
    QString user;
    std::optional<appserver::MarkedRange> range; // when the update names its company and dates
    std::optional<long long> changed;            // when the server tells what its commit left
  };
  // What counting the marked movements gave: their number, or why it failed.
  struct MarkedCount {
    long long movements = 0;
    std::optional<QString> failure;
  };
  void committed(const QStringList& parameters, const rtl::VariantArray& values,
                 std::optional<long long> changed);
  void record(const Marking& marking, const QString& file);
  void countMarked(const Marking& marking);

  vcl::DialogProvider& inner_;
  appserver::ConnectionValues values_;
  QWidget* form_ = nullptr;
  std::optional<Marking> marking_;     // of the current run, once its update is committed
  std::optional<MarkedCount> counted_; // of the current run, once its file is read back
  std::optional<std::pair<QString, FileSummary>> read_; // the current run's file, once read back
};

} // namespace tarvel
