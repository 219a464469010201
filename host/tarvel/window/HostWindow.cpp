#include "host/tarvel/window/HostWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "host/components/TQsCmbCodigo.h"
#include "host/contract/ModuleProtocol.h"
#include "host/tarvel/history/HistoryDialog.h"
#include "host/tarvel/interface_file/ControlTotalsReport.h"
#include "host/tarvel/interface_file/FileSummary.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/WindowLookup.h"

namespace tarvel {

namespace {

// The size the window is designed for, in the screen's units (which grow with its scale).
constexpr QSize kDesigned(680, 700);
// What a window manager adds around a window (title bar, borders), before it says.
constexpr int kFrameAllowance = 40;

bool isReturn(const QKeyEvent& key) {
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
         (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

HostWindow::HostWindow(LoadValues values) : values_(std::move(values)), dialogs_(vcl::Dialogs()) {
  // The application's display name, "Tarvel", follows the title.
  setWindowTitle(QStringLiteral("Recursos Humanos y Nómina"));
  // Alt+A is the form's "&Aceptar": the menu takes another letter (and F10, as menus do).
  QMenu* file = menuBar()->addMenu(QStringLiteral("A&rchivo"));
  file->addAction(QStringLiteral("&Abrir base de datos..."), this, &HostWindow::chooseDatabase);
  history_ = file->addAction(QStringLiteral("&Historial de exportaciones"), this,
                             &HostWindow::showHistory);
  history_->setEnabled(false);
  file->addSeparator();
  file->addAction(QStringLiteral("&Salir"), this, &QWidget::close);
  QMenu* help = menuBar()->addMenu(QStringLiteral("Ay&uda")); // Alt+Y is the form's "A&yuda"
  help->addAction(QStringLiteral("&Acerca de Tarvel"), this, &HostWindow::showAbout);
  statusBar()->showMessage(QStringLiteral("Abra una base de datos para empezar"));
  setCentralWidget(new QWidget);
  fitToScreen();
  qApp->installEventFilter(this);
  if (!values_.connection.alias.isEmpty())
    openModule(values_);
}

HostWindow::~HostWindow() {
  closeModule();
  vcl::SetDialogProvider(&dialogs_);
}

// The designed size, or less on a small screen or at a large scale, so that the whole window,
// its frame and its status bar are on the screen; centred in the screen's free area.
void HostWindow::fitToScreen() {
  const QRect free = screen()->availableGeometry();
  const QSize size(std::min(kDesigned.width(), free.width()),
                   std::min(kDesigned.height(), free.height() - kFrameAllowance));
  resize(size);
  move(free.x() + (free.width() - size.width()) / 2,
       free.y() + (free.height() - kFrameAllowance - size.height()) / 2);
}

// Return presses the focused button of this window, as on the desktops the clerks come from
// (Qt's buttons take only Space outside a dialog).
bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && isReturn(*static_cast<QKeyEvent*>(event))) {
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && button->window() == this && button->hasFocus() && button->isEnabled()) {
      button->animateClick();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void HostWindow::showAbout() {
  QMessageBox::about(this, QStringLiteral("Acerca de Tarvel"),
                     QStringLiteral("Tarvel, versión %1\nPrograma anfitrión de la interfaz "
                                    "contable de nómina.")
                         .arg(QStringLiteral(TARVEL_VERSION)));
}

// What the terminal prints after a run, on one line, until the next query.
void HostWindow::showRunSummary(const QString& file, rtl::TDateTime began, rtl::TDateTime ended) {
  try {
    // Told by the recorder's watcher: the recorder and the form it watches are there.
    const std::optional<FileSummary> read = recorder_->summaryOf(file);
    const FileSummary summary = read ? *read : summarizeInterfaceFile(file);
    const long long marked = recorder_->markedByThisRun(began, ended);
    const QStringList lines = runSummaryLines(file, summary, marked);
    statusBar()->showMessage(lines.join(QStringLiteral(" · ")));
    statusBar()->setToolTip(lines.join(u'\n')); // whole, where the window is too narrow
  } catch (const std::exception& e) {
    statusBar()->showMessage(rtl::messageOf(e));
  }
}

// The module's run goes on below this call (it pumps the queue), so neither the window nor the
// module may go now. Asks whether to stop the run; on yes the module's unload stops it, and
// `then` runs once the module has freed its form. False when no run is going.
bool HostWindow::stopRunFirst(std::function<void()> then) {
  if (!form_ || !vcl::FindWindow(QLatin1String(contract::kProgressWindowClass)))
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
  values.connection.protocol = QStringLiteral("sqlite");
  values.connection.alias = path;
  openModule(values);
}

void HostWindow::closeModule() {
  form_ = nullptr;
  module_.reset(); // the module closes and frees its form
  history_->setEnabled(false);
}

void HostWindow::showHistory() {
  try {
    HistoryDialog dialog(values_.connection, company(), this);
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
  recorder_ = std::make_unique<RunFileRecorder>(dialogs_, values_.connection);
  recorder_->watch(*form_);
  watcher_ = std::make_unique<RunEndWatcher>(
      *recorder_, [this](const QString& file, rtl::TDateTime began, rtl::TDateTime ended) {
        showRunSummary(file, began, ended);
      });
  vcl::SetDialogProvider(watcher_.get());
  if (auto* query = form_->findChild<QAbstractButton*>(QLatin1String(contract::kQueryButton)))
    connect(query, &QAbstractButton::clicked, statusBar(), [this] {
      statusBar()->clearMessage();
      statusBar()->setToolTip({});
    });
  history_->setEnabled(true);
  form_->setParent(centralWidget()); // embedded: the handle's window becomes a child of ours
  form_->move(0, 0);
  form_->show();
  statusBar()->showMessage(values.connection.alias, 5000);
  resizeForm();
}

int HostWindow::company() const {
  const auto* companies =
      form_ ? form_->findChild<TQsCmbCodigo*>(QLatin1String(contract::kCompanyBox)) : nullptr;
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
