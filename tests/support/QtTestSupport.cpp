/*
 * Posts a left press and then its release at (5, 5) of the button, a point that must lie inside it
 * for a click; the event queue takes ownership of both events.
 */
#include "tests/support/QtTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>

void PostClick(QAbstractButton* button) {
  const QPointF at(5, 5);
  const QPointF global = button->mapToGlobal(at);
  QCoreApplication::postEvent(button,
                              new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                              Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(button,
                              new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}
