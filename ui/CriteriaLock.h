#pragma once
// Holds the controls whose values a run reads still while it lasts: they are disabled, and a
// change that still reaches one (a call from the host, a queued event) is put back at once, so
// the run and the form keep the criteria the run started with. Unlocking gives every control
// back the enabled state it had, and the focus to the control that had it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QCheckBox;
class QLineEdit;
class TQsFecha;

class CriteriaLock : public QObject {
public:
  explicit CriteriaLock(QObject* parent) : QObject(parent) {}

  // What is held: the control's enabled state, and its value for edits, checks and pickers.
  void Hold(QWidget* control);
  void HoldText(QLineEdit* edit);
  void HoldCheck(QCheckBox* check);
  void HoldDate(TQsFecha* picker);

  void Lock();
  void Unlock();
  bool Locked() const { return locked_; }

private:
  void putBack();

  struct Control {
    QWidget* widget;
    bool enabled = true;
  };
  template <typename W, typename V> struct Value {
    W* widget;
    V value{};
  };
  std::vector<Control> controls_;
  std::vector<Value<QLineEdit, QString>> texts_;
  std::vector<Value<QCheckBox, bool>> checks_;
  std::vector<Value<TQsFecha, QString>> dates_;
  QPointer<QWidget> focus_;
  bool locked_ = false;
  bool puttingBack_ = false;
};
