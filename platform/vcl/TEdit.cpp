#include "platform/vcl/TEdit.h"

#include <QKeyEvent>

#include "platform/vcl/ExceptionHandler.h"

namespace vcl {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (OnChange)
      RunHandler([this] { OnChange(this); });
  });
}

QChar keyCharOf(const QKeyEvent& event) {
  if (event.matches(QKeySequence::Copy))
    return QChar(3);
  if (event.matches(QKeySequence::Paste))
    return QChar(22);
  if (event.key() == Qt::Key_Backspace)
    return QChar(8);
  const QString text = event.text();
  return text.size() == 1 ? text[0] : QChar();
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  QChar key = keyCharOf(*event);
  // Keys without a character (arrows, Home, Tab...) are not key presses in this sense.
  if (key.isNull() || !OnKeyPress) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  OnKeyPress(this, key);
  if (key.isNull())
    event->accept(); // refused: the character is not entered
  else
    QLineEdit::keyPressEvent(event);
}

} // namespace vcl
