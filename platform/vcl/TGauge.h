#pragma once
// A horizontal progress gauge: the filled part in ForeColor on white, with the whole
// percentage done written in the middle.
#include <QColor>
#include <QWidget>

#include "platform/vcl/VclExport.h"

namespace vcl {

class VCL_EXPORT TGauge : public QWidget {
  Q_OBJECT

public:
  explicit TGauge(QWidget* parent = nullptr);

  int minValue() const { return minValue_; }
  int maxValue() const { return maxValue_; }
  int progress() const { return progress_; }
  QColor foreColor() const { return foreColor_; }
  // Whole percent of the range done; an empty range counts as nothing done.
  int percentDone() const { return percentDone_; }

  // Progress is kept within MinValue..MaxValue whichever of them changes.
  void setMinValue(int value);
  void setMaxValue(int value);
  void setProgress(int value);
  void setForeColor(const QColor& color);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void rangeChanged();
  void refreshPercent();
  int filledWidth() const;

  int minValue_ = 0;
  int maxValue_ = 100;
  int progress_ = 0;
  int percentDone_ = 0;
  QColor foreColor_ = Qt::black;
};

} // namespace vcl
