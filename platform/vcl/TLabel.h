#pragma once
// A one-line plain-text label for a text that changes often, such as a progress count. It
// shows its text as a plain-text QLabel does, pixel for pixel, and a screen reader reads it as
// a label. A change costs less: one repaint request serves every change until the next paint,
// and the accessibility event is made only while a screen reader listens, where QLabel resolves
// the label's accessibility interface for every change.
// It takes the size it is given: it has no size of its own to offer a layout.
#include <QString>
#include <QWidget>

#include "platform/vcl/VclExport.h"

namespace vcl {

class VCL_EXPORT TLabel : public QWidget {
  Q_OBJECT

public:
  explicit TLabel(QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);
  void clear() { setText(QString()); }

  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment alignment);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString text_;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
  // A repaint was asked for since the last paint.
  bool repaintAsked_ = false;
};

} // namespace vcl
