/*
 * Offers a popup calendar that starts at the date held as text; an accepted choice goes through
 * PickDate, as a date set by code does.
 */
#include "host/components/TQsFecha.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QVBoxLayout>

#include "platform/vcl/ExceptionHandler.h"

TQsFecha::TQsFecha(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true); // a flat button
  setText(QStringLiteral("..."));
  connect(this, &QToolButton::clicked, this, [this] { showCalendar(); });
}

void TQsFecha::PickDate(rtl::TDateTime date) {
  if (!isEnabled())
    return;
  Fecha = rtl::formatShortDate(date);
  if (OnClick)
    vcl::RunHandler([this] { OnClick(this); });
}

void TQsFecha::showCalendar() {
  QDialog popup(this, Qt::Popup);
  auto* calendar = new QCalendarWidget(&popup);
  // Text that does not parse as a date leaves the calendar at its default, today.
  if (auto current = rtl::tryParseDate(Fecha)) {
    const rtl::DateParts d = rtl::decodeDate(*current);
    calendar->setSelectedDate(QDate(d.year, d.month, d.day));
  }
  (new QVBoxLayout(&popup))->addWidget(calendar);
  // Moving the selection does not close the popup; activating a date does. Dismissing it otherwise
  // keeps Fecha and raises no event.
  connect(calendar, &QCalendarWidget::activated, &popup, &QDialog::accept);
  popup.move(mapToGlobal(rect().bottomLeft()));
  if (popup.exec() != QDialog::Accepted)
    return;
  const QDate picked = calendar->selectedDate();
  PickDate(rtl::encodeDate(picked.year(), picked.month(), picked.day()));
}
