#pragma once
// The company selector: the companies of the server's company table, by code and name.
#include <QComboBox>
#include <functional>

#include "host/components/ComponentWidgetsExport.h"

class SDCOMConnection;

class COMPONENT_WIDGETS_EXPORT TQsCmbCodigo : public QComboBox {
  Q_OBJECT
public:
  explicit TQsCmbCodigo(QWidget* parent = nullptr);

  // Reads the companies through the connection; keeps the selection when it still exists.
  void Load(SDCOMConnection& connection);
  // The selected code, or 0 when none is selected.
  int Codigo() const;
  // Selects a code; returns false when the list does not hold it.
  bool SetCodigo(int code);

  std::function<void(QObject* sender)> OnChange;
};
