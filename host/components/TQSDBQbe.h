#pragma once
// The query-by-example button: on a click it has its dataset's parameters filled through
// OnSetupParametros and opens the dataset again.
#include <QPushButton>
#include <QStringList>
#include <functional>

#include "host/components/ComponentWidgetsExport.h"
#include "platform/db/DataSet.h"

class COMPONENT_WIDGETS_EXPORT TQSDBQbe : public QPushButton {
  Q_OBJECT
public:
  explicit TQSDBQbe(QWidget* parent = nullptr);

  void SetDataset(db::TDataSet* dataSet) { dataSet_ = dataSet; }
  db::TDataSet* Dataset() const { return dataSet_; }

  int Tag = 0;
  QStringList ExcludedFields; // fields left out of the criteria
  std::function<void()> OnSetupParametros;

  // What a click does; errors propagate (the click shows them). Nothing while disabled.
  void Execute();

private:
  db::TDataSet* dataSet_ = nullptr;
};
