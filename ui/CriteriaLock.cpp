#include "ui/CriteriaLock.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScopedValueRollback>

#include "host/components/TQsFecha.h"

void CriteriaLock::Hold(QWidget* control) {
  controls_.push_back({control});
}

void CriteriaLock::HoldText(QLineEdit* edit) {
  Hold(edit);
  texts_.push_back({edit});
  connect(edit, &QLineEdit::textChanged, this, [this] {
    if (locked_)
      putBack();
  });
}

void CriteriaLock::HoldCheck(QCheckBox* check) {
  Hold(check);
  checks_.push_back({check});
  connect(check, &QCheckBox::toggled, this, [this] {
    if (locked_)
      putBack();
  });
}

// A picker's date changes with no signal; it is put back with the edits and at the end.
void CriteriaLock::HoldDate(TQsFecha* picker) {
  Hold(picker);
  dates_.push_back({picker});
}

void CriteriaLock::Lock() {
  for (auto& t : texts_)
    t.value = t.widget->text();
  for (auto& c : checks_)
    c.value = c.widget->isChecked();
  for (auto& d : dates_)
    d.value = d.widget->Fecha;
  QWidget* const focused = QApplication::focusWidget();
  focus_ = nullptr;
  for (Control& c : controls_) {
    if (c.widget == focused)
      focus_ = c.widget; // disabling it moves the focus away
    c.enabled = c.widget->isEnabled();
    c.widget->setEnabled(false);
  }
  locked_ = true;
}

void CriteriaLock::Unlock() {
  if (!locked_)
    return;
  putBack();
  locked_ = false;
  for (const Control& c : controls_)
    c.widget->setEnabled(c.enabled);
  if (focus_ && focus_->isEnabled())
    focus_->setFocus();
}

// The edits first: their change handlers write the pickers, which then get their own dates back.
void CriteriaLock::putBack() {
  if (puttingBack_)
    return;
  const QScopedValueRollback<bool> once(puttingBack_, true);
  for (const auto& t : texts_)
    if (t.widget->text() != t.value)
      t.widget->setText(t.value);
  for (const auto& c : checks_)
    c.widget->setChecked(c.value);
  for (const auto& d : dates_)
    d.widget->Fecha = d.value;
}
