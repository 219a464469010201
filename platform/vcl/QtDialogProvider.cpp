/*
 * Shows message boxes and a save dialog over the active window, translating the provider's enums
 * and options into Qt's and the user's answer back. Each call returns only once the user has
 * closed the dialog.
 */
#include "platform/vcl/QtDialogProvider.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace vcl {

namespace {

QMessageBox::Icon iconOf(MsgDlgType type) {
  switch (type) {
  case MsgDlgType::Warning:
    return QMessageBox::Warning;
  case MsgDlgType::Error:
    return QMessageBox::Critical;
  case MsgDlgType::Information:
    return QMessageBox::Information;
  case MsgDlgType::Confirmation:
    return QMessageBox::Question;
  }
  // Reached only by a value outside the enum; with no default label, the compiler can warn when a
  // new type has no case.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(MsgDlgButtons buttons) {
  switch (buttons) {
  case MsgDlgButtons::YesNo:
    return QMessageBox::Yes | QMessageBox::No;
  case MsgDlgButtons::OkCancel:
    return QMessageBox::Ok | QMessageBox::Cancel;
  case MsgDlgButtons::Ok:
    break;
  }
  return QMessageBox::Ok;
}

// "Text (*.txt)|*.txt|..." to Qt's "Text (*.txt);;...".
QString qtFilter(const QString& filter) {
  // Descriptions and patterns alternate, so the loop takes them in pairs and drops a last part
  // that has no partner. Qt reads the patterns from the parentheses, so "Text|*.txt" becomes "Text
  // (*.txt)", while a description that already has a parenthesis stays as it is.
  const QStringList parts = filter.split(u'|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] +
               (parts[i].contains(u'(') ? QString() : QStringLiteral(" (%1)").arg(parts[i + 1]));
  return out.join(QStringLiteral(";;"));
}

} // namespace

ModalResult QtDialogProvider::MessageDlg(const QString& text, MsgDlgType type,
                                         MsgDlgButtons buttons) {
  QMessageBox box(iconOf(type), QApplication::applicationDisplayName(), text, buttonsOf(buttons),
                  QApplication::activeWindow());
  switch (box.exec()) {
  case QMessageBox::Yes:
    return ModalResult::Yes;
  case QMessageBox::No:
    return ModalResult::No;
  case QMessageBox::Cancel:
    return ModalResult::Cancel;
  // Ok is the one button left that buttonsOf can offer.
  default:
    return ModalResult::Ok;
  }
}

void QtDialogProvider::ShowMessage(const QString& text) {
  QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                           text);
}

std::optional<QString> QtDialogProvider::SaveFile(const SaveDialogOptions& options) {
  QFileDialog dialog(QApplication::activeWindow(), options.title, QString(),
                     qtFilter(options.filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // ".txt" is passed as "txt"; Qt adds it to a name typed without a suffix.
  dialog.setDefaultSuffix(options.defaultExt.startsWith(u'.') ? options.defaultExt.mid(1)
                                                              : options.defaultExt);
  dialog.selectFile(options.fileName);
  // Qt's option is the negative one, so the flag is inverted.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setSizeGripEnabled(true);
  // An empty selection counts as a cancel, so first() below has an entry to return.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().first();
}

} // namespace vcl
