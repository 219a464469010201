#include "platform/vcl/TLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPainter>
#include <QStyle>

namespace vcl {

namespace {

// What a screen reader reads of a TLabel: a static text named by the label's text, as Qt's
// own interface reads a QLabel.
class AccessibleLabel : public QAccessibleWidget {
public:
  explicit AccessibleLabel(TLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
      return QAccessibleWidget::text(t);
    return static_cast<const TLabel*>(widget())->text();
  }
};

// Qt asks its factories by class name, from the object's own class up.
QAccessibleInterface* accessibleLabel(const QString& className, QObject* object) {
  if (className != QLatin1String(TLabel::staticMetaObject.className()))
    return nullptr;
  auto* label = qobject_cast<TLabel*>(object);
  return label ? new AccessibleLabel(label) : nullptr;
}

// Qt keeps a factory once however often it is installed.
void installAccessibleLabel() {
  QAccessible::installFactory(accessibleLabel);
}

Q_COREAPP_STARTUP_FUNCTION(installAccessibleLabel)

} // namespace

TLabel::TLabel(QWidget* parent) : QWidget(parent) {}

void TLabel::setText(const QString& text) {
  if (text == text_)
    return;
  text_ = text;
  // One repaint shows every change made before it, so only the first change asks for it. A
  // request Qt drops, as for a hidden label, is no loss: showing a label repaints it whole.
  if (!repaintAsked_) {
    repaintAsked_ = true;
    update();
  }
  // Only a listening screen reader is told; without one the event would reach no one.
  if (QAccessible::isActive() && accessibleName().isEmpty()) {
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
}

void TLabel::setAlignment(Qt::Alignment alignment) {
  alignment &= Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask;
  if (alignment == alignment_)
    return;
  alignment_ = alignment;
  update();
}

// QLabel's way with plain text: the style draws it in the widget's text colour, tabs
// expanded, in the direction of the text itself.
void TLabel::paintEvent(QPaintEvent*) {
  repaintAsked_ = false;
  const Qt::LayoutDirection direction = text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  const int flags =
      QStyle::visualAlignment(direction, alignment_) | Qt::TextExpandTabs |
      (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), text_,
                        foregroundRole());
}

} // namespace vcl
