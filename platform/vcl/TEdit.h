#pragma once
// An edit box with the form framework's events: OnKeyPress sees each typed character and may
// replace it by 0 to refuse it; OnChange follows every change of the text.
#include <QLineEdit>
#include <functional>

#include "platform/vcl/VclExport.h"

namespace vcl {

class VCL_API TEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TEdit(QWidget* parent = nullptr);

  std::function<void(QObject* sender, QChar& key)> OnKeyPress;
  std::function<void(QObject* sender)> OnChange;

  QString Text() const { return text(); }
  void SetText(const QString& t) { setText(t); }

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The character code a key press stands for: text, or 3/8/22 for copy, backspace and paste.
VCL_API QChar keyCharOf(const QKeyEvent& event);

} // namespace vcl
