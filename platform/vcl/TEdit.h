#pragma once
// An edit box with the form framework's events: OnKeyPress sees each typed character and may
// replace it by 0 to refuse it; OnChange follows every change of the text.
//
// With an OnKeyPress, text that arrives other than as one typed character (a key that types
// several, an input-method commit, a drop, a paste) is passed through it character by character
// too, and only what it lets through is entered. Text set by the program is not filtered.
#include <QClipboard>
#include <QLineEdit>
#include <functional>

#include "platform/vcl/VclExport.h"

namespace vcl {

class VCL_EXPORT TEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TEdit(QWidget* parent = nullptr);

  std::function<void(QObject* sender, QChar& key)> OnKeyPress;
  std::function<void(QObject* sender)> OnChange;

  QString Text() const { return text(); }
  void SetText(const QString& t) { setText(t); }

  // The characters of text that OnKeyPress lets through, as it leaves them; control characters
  // are never text and are dropped. Without an OnKeyPress the text is returned as it is.
  QString KeyFiltered(const QString& text);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void pasteFiltered(QClipboard::Mode mode);
  void enter(const QString& accepted);
};

// The character code a key press stands for: text, or 3/8/22 for copy, backspace and paste;
// null for a key that types no single character (Delete, the arrows, several characters, the
// edit's other shortcuts such as select all, cut and undo).
VCL_EXPORT QChar keyCharOf(const QKeyEvent& event);

} // namespace vcl
