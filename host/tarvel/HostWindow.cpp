#include "host/tarvel/HostWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include "host/components/TQsCmbCodigo.h"
#include "host/tarvel/HistoryDialog.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/WindowLookup.h"

namespace tarvel {

HostWindow::HostWindow(LoadValues values) : values_(std::move(values)), dialogs_(vcl::Dialogs()) {
  setWindowTitle(QStringLiteral("Tarvel - Recursos Humanos y Nómina"));
  QMenu* file = menuBar()->addMenu(QStringLiteral("&Archivo"));
  file->addAction(QStringLiteral("&Abrir base de datos..."), this, &HostWindow::chooseDatabase);
  history_ = file->addAction(QStringLiteral("&Historial de exportaciones"), this,
                             &HostWindow::showHistory);
  history_->setEnabled(false);
  file->addSeparator();
  file->addAction(QStringLiteral("&Salir"), this, &QWidget::close);
  statusBar()->showMessage(QStringLiteral("Abra una base de datos para empezar"));
  setCentralWidget(new QWidget);
  resize(680, 700);
  if (!values_.alias.isEmpty())
    openModule(values_);
}

HostWindow::~HostWindow() {
  closeModule();
  vcl::SetDialogProvider(&dialogs_);
}

// The module's run goes on below this call (it pumps the queue), so neither the window nor the
// module may go now. Asks whether to stop the run; on yes the module's unload stops it, and
// `then` runs once the module has freed its form. False when no run is going.
bool HostWindow::stopRunFirst(std::function<void()> then) {
  if (!form_ || !vcl::FindWindow(QStringLiteral("TFrmInfoP50")))
    return false;
  if (stopping_)
    return true;
  if (vcl::MessageDlg(QStringLiteral("Se está generando el plano. ¿Desea detener el proceso?"),
                      vcl::MsgDlgType::Confirmation,
                      vcl::MsgDlgButtons::YesNo) != vcl::ModalResult::Yes)
    return true;
  stopping_ = true;
  connect(form_, &QObject::destroyed, this, [this, then = std::move(then)] {
    form_ = nullptr;
    // The module is still returning from its run: the rest waits for the event loop.
    QTimer::singleShot(0, this, [this, then] {
      stopping_ = false;
      closeModule();
      then();
    });
  });
  module_->unload();
  return true;
}

void HostWindow::closeEvent(QCloseEvent* event) {
  if (stopRunFirst([this] { close(); }))
    event->ignore();
  else
    QMainWindow::closeEvent(event);
}

void HostWindow::chooseDatabase() {
  if (stopRunFirst([this] { chooseDatabase(); }))
    return;
  const QString path =
      QFileDialog::getOpenFileName(this, QStringLiteral("Abrir base de datos"), {},
                                   QStringLiteral("Bases SQLite (*.db *.sqlite);;Todos (*)"));
  if (path.isEmpty())
    return;
  LoadValues values = values_;
  values.protocol = QStringLiteral("sqlite");
  values.alias = path;
  openModule(values);
}

void HostWindow::closeModule() {
  form_ = nullptr;
  module_.reset(); // the module closes and frees its form
  history_->setEnabled(false);
}

void HostWindow::showHistory() {
  try {
    HistoryDialog dialog(connectionOf(values_), company(), this);
    dialog.exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(this, windowTitle(), rtl::messageOf(e));
  }
}

void HostWindow::openModule(const LoadValues& values) {
  closeModule();
  try {
    module_ = std::make_unique<ModuleLoader>(ModuleLoader::defaultPath());
    form_ = module_->load(values);
  } catch (const std::exception& e) {
    closeModule();
    QMessageBox::critical(this, windowTitle(), rtl::messageOf(e));
    return;
  }
  values_ = values;
  recorder_ = std::make_unique<RunFileRecorder>(dialogs_, connectionOf(values_));
  recorder_->watch(*form_);
  vcl::SetDialogProvider(recorder_.get());
  history_->setEnabled(true);
  form_->setParent(centralWidget()); // embedded: the handle's window becomes a child of ours
  form_->move(0, 0);
  form_->show();
  statusBar()->showMessage(values.alias, 5000);
  resizeForm();
}

int HostWindow::company() const {
  const auto* companies =
      form_ ? form_->findChild<TQsCmbCodigo*>(QStringLiteral("cmbEmpresa")) : nullptr;
  return companies ? companies->Codigo() : 0;
}

void HostWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  resizeForm();
}

void HostWindow::resizeForm() {
  if (!module_ || !form_)
    return;
  const QSize area = centralWidget()->size();
  module_->resize(QString::number(area.width()), QString::number(area.height()));
}

} // namespace tarvel
