#include "platform/vcl/TEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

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
  // X11 gives Delete the text 127; it edits, it types nothing.
  if (event.key() == Qt::Key_Delete)
    return QChar();
  // Any other control character reaches no text: Ctrl+A, Ctrl+X, Ctrl+Z and the like are the
  // edit's own shortcuts, and the edit does their work unfiltered.
  const QString text = event.text();
  return text.size() == 1 && text[0].category() != QChar::Other_Control ? text[0] : QChar();
}

QString TEdit::KeyFiltered(const QString& text) {
  if (!OnKeyPress)
    return text;
  QString accepted;
  for (QChar c : text) {
    if (c.category() == QChar::Other_Control)
      continue;
    OnKeyPress(this, c);
    if (!c.isNull())
      accepted += c;
  }
  return accepted;
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  QChar key = keyCharOf(*event);
  if (!OnKeyPress) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (key.isNull()) {
    // Several characters from one key (a compose sequence, a character outside the basic
    // plane) are typed one by one; keys that type nothing edit as usual.
    const QString text = event->text();
    if (text.size() > 1) {
      enter(KeyFiltered(text));
      event->accept();
    } else {
      QLineEdit::keyPressEvent(event);
    }
    return;
  }
  OnKeyPress(this, key);
  if (key.isNull())
    event->accept(); // refused: the character is not entered
  else if (key == QChar(22))
    pasteFiltered(QClipboard::Clipboard);
  else
    QLineEdit::keyPressEvent(event);
}

void TEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  const QString accepted = KeyFiltered(commit);
  if (accepted == commit) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent filtered(event->preeditString(), event->attributes());
  filtered.setCommitString(accepted, event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
  event->setAccepted(filtered.isAccepted());
}

void TEdit::dropEvent(QDropEvent* event) {
  const QString text = event->mimeData()->text();
  const QString accepted = KeyFiltered(text);
  if (accepted == text) {
    QLineEdit::dropEvent(event);
    return;
  }
  if (accepted.isEmpty()) {
    event->ignore();
    return;
  }
  QMimeData data;
  data.setText(accepted);
  QDropEvent filtered(event->position(), event->possibleActions(), &data, event->buttons(),
                      event->modifiers());
  filtered.setDropAction(event->dropAction());
  QLineEdit::dropEvent(&filtered);
  event->setDropAction(filtered.dropAction());
  event->setAccepted(filtered.isAccepted());
}

// The middle button pastes the selection where the platform has one.
void TEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (OnKeyPress && event->button() == Qt::MiddleButton && !isReadOnly() &&
      QApplication::clipboard()->supportsSelection()) {
    deselect();
    pasteFiltered(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

// The menu's paste goes through the filter as the paste key does.
void TEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  if (!menu)
    return;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (OnKeyPress)
    for (QAction* item : menu->actions())
      // Qt wires its paste item to the edit's paste slot, by name or by pointer.
      if (disconnect(item, SIGNAL(triggered()), this, SLOT(paste())) ||
          disconnect(item, &QAction::triggered, this, &QLineEdit::paste))
        connect(item, &QAction::triggered, this, [this] { pasteFiltered(QClipboard::Clipboard); });
  menu->popup(event->globalPos());
}

void TEdit::pasteFiltered(QClipboard::Mode mode) {
  enter(KeyFiltered(QApplication::clipboard()->text(mode)));
}

// As typing does: over the selection; text that was refused whole changes nothing.
void TEdit::enter(const QString& accepted) {
  if (!accepted.isEmpty() && !isReadOnly())
    insert(accepted);
}

} // namespace vcl
