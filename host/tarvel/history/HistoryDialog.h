#pragma once
// "Historial de exportaciones": the company's marking runs in a table, newest first, with the
// file each wrote, and an undo of the chosen run after a confirmation.
#include <QDialog>
#include <memory>
#include <vector>

#include "host/appserver/Database.h"
#include "host/appserver/MarkingRuns.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace tarvel {

class HistoryDialog : public QDialog {
  Q_OBJECT
public:
  // Fails with the server's message when the database cannot be opened.
  HistoryDialog(const appserver::ConnectionValues& values, int company, QWidget* parent = nullptr);
  ~HistoryDialog() override;

  // Reads the runs again.
  void reload();
  // Asks, then returns the selected run to pending; false when nothing changed.
  bool undoSelected();

private:
  void selectionChanged();

  std::unique_ptr<appserver::Database> db_;
  int company_;
  std::vector<appserver::MarkingRun> runs_;
  QLabel* caption_;
  QTableWidget* table_;
  QPushButton* undo_;
};

} // namespace tarvel
