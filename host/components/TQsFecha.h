#pragma once
// The date-picker button: shows a calendar, keeps the picked date as text in Fecha (the user's
// short date format) and then raises its click event.
#include <QToolButton>
#include <functional>

#include "host/components/ComponentWidgetsExport.h"
#include "platform/rtl/DateTime.h"

class COMPONENT_WIDGETS_EXPORT TQsFecha : public QToolButton {
  Q_OBJECT
public:
  explicit TQsFecha(QWidget* parent = nullptr);

  QString Fecha;
  std::function<void(QObject* sender)> OnClick;

  // Takes a date as if the user had picked it, then raises the click event; nothing while
  // disabled, as the user could not pick one.
  void PickDate(rtl::TDateTime date);

private:
  void showCalendar();
};
