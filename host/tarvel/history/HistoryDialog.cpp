/*
 * Keeps one open database connection for the life of the dialog and mirrors a company's marking
 * runs in the table. reload() fills runs_ and then the rows in the same order, and undoSelected()
 * relies on that match to turn a selected row back into a run. An undo fetches the run again, asks
 * for confirmation, carries it out and reloads, so the table follows the database. Failures of the
 * undo are shown to the user and end in a reload as well.
 */
#include "host/tarvel/history/HistoryDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "host/tarvel/history/HostUser.h"
#include "host/tarvel/history/MarkingRunText.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Dialogs.h"

namespace tarvel {

HistoryDialog::HistoryDialog(const appserver::ConnectionValues& values, int company,
                             QWidget* parent)
    : QDialog(parent), db_(appserver::Database::open(values)), company_(company),
      caption_(new QLabel), table_(new QTableWidget), undo_(new QPushButton) {
  setWindowTitle(QStringLiteral("Historial de exportaciones"));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  undo_->setText(QStringLiteral("&Deshacer marca..."));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Cerrar"));
  buttons->addButton(undo_, QDialogButtonBox::ActionRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(undo_, &QPushButton::clicked, this, [this] { undoSelected(); });
  connect(table_, &QTableWidget::itemSelectionChanged, this, &HistoryDialog::selectionChanged);
  // The widgets above were created without a parent; adding them to this layout, or to the button
  // box in the case of undo_, makes the dialog their owner.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption_);
  layout->addWidget(table_);
  layout->addWidget(buttons);
  resize(900, 360);
  // Comes last because it fills the caption, table and button set up above.
  reload();
}

HistoryDialog::~HistoryDialog() = default;

void HistoryDialog::reload() {
  runs_ = appserver::MarkingRuns(*db_).list(company_);
  caption_->setText(runs_.empty()
                        ? QStringLiteral("La empresa %1 no tiene movimientos marcados como "
                                         "generados.")
                              .arg(company_)
                        : QStringLiteral("Ejecuciones de la empresa %1 que marcaron movimientos "
                                         "como generados, la más reciente primero.")
                              .arg(company_));
  const QStringList titles = runColumnTitles(FileColumns::Short);
  // Deletes the old items and the header texts but keeps the table's dimensions, so the titles and
  // both counts are set anew below.
  table_->clear();
  table_->setColumnCount(static_cast<int>(titles.size()));
  table_->setHorizontalHeaderLabels(titles);
  table_->setRowCount(static_cast<int>(runs_.size()));
  for (int r = 0; r < table_->rowCount(); ++r) {
    const QStringList cells = runCells(runs_[static_cast<size_t>(r)], FileColumns::Short);
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (numericRunColumn(c))
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(r, c, item);
    }
  }
  table_->resizeColumnsToContents();
  // Called directly so that the button is right even when no selection signal arrives, as on a
  // first load without runs.
  selectionChanged();
}

void HistoryDialog::selectionChanged() {
  undo_->setEnabled(!table_->selectedItems().isEmpty());
}

bool HistoryDialog::undoSelected() {
  const QList<QTableWidgetItem*> selected = table_->selectedItems();
  if (selected.isEmpty())
    return false;
  // Row r shows runs_[r], since reload() fills them in step and sorting is not enabled. Turning on
  // sorting would make this pick the wrong run.
  const appserver::MarkingRun chosen = runs_[static_cast<size_t>(selected.front()->row())];
  try {
    appserver::MarkingRuns runs(*db_);
    // What is asked about is what the database holds now, not what the table showed earlier.
    appserver::MarkingRun shown = chosen;
    // Several users can share a stamp, so the user must match too. If no run matches, the one from
    // the table is kept.
    for (const appserver::MarkingRun& r : runs.withStamp(company_, chosen.stamp))
      if (r.user == chosen.user)
        shown = r;
    if (vcl::MessageDlg(undoPreview(shown) + QStringLiteral("\n\n¿Desea continuar?"),
                        vcl::MsgDlgType::Confirmation,
                        vcl::MsgDlgButtons::YesNo) != vcl::ModalResult::Yes)
      return false;
    // Passes the same run the question described, so the undo is asked for with the figures the
    // user confirmed.
    const long long undone = runs.undo(company_, shown, hostUserCode(), rtl::now());
    vcl::ShowMessage(QStringLiteral("Se devolvieron a pendiente %1 movimientos de la marca %2.")
                         .arg(undone)
                         .arg(appserver::markStampText(shown.stamp)));
  } catch (const std::exception& e) {
    vcl::MessageDlg(rtl::messageOf(e), vcl::MsgDlgType::Error, vcl::MsgDlgButtons::Ok);
    reload();
    return false;
  }
  reload();
  return true;
}

} // namespace tarvel
