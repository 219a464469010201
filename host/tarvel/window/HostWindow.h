#pragma once
// The host's main window: a menu to open a database and to see the export history, the module's
// form embedded through the handle its load returns and resized with the window, and a status
// bar with the help texts and, after a run, the run's summary as the terminal prints it.
#include <QMainWindow>
#include <functional>
#include <memory>

#include "host/tarvel/connection/ModuleLoader.h"
#include "host/tarvel/history/RunFileRecorder.h"
#include "host/tarvel/window/RunEndWatcher.h"
#include "platform/vcl/Dialogs.h"

namespace tarvel {

class HostWindow : public QMainWindow {
  Q_OBJECT
public:
  explicit HostWindow(LoadValues values);
  ~HostWindow() override;

  // Loads the module on the connection values (unloading an earlier one).
  void openModule(const LoadValues& values);
  bool hasModule() const { return form_ != nullptr; }
  // The company the module's form has chosen; 0 without a module or a company.
  int company() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  bool stopRunFirst(std::function<void()> then);
  void fitToScreen();
  void showAbout();
  void showRunSummary(const QString& file, rtl::TDateTime began, rtl::TDateTime ended);
  void chooseDatabase();
  void showHistory();
  void closeModule();
  void resizeForm();

  LoadValues values_;
  QAction* history_ = nullptr;
  // The dialogs in use when the window was made (Qt's, or those a test answers), and the same
  // dialogs watched so that the history knows each run's file.
  vcl::DialogProvider& dialogs_;
  std::unique_ptr<RunFileRecorder> recorder_;
  std::unique_ptr<RunEndWatcher> watcher_; // tells the summary of a delivered run
  std::unique_ptr<ModuleLoader> module_;
  QWidget* form_ = nullptr;
  bool stopping_ = false; // the module was asked to unload and its run is stopping
};

} // namespace tarvel
