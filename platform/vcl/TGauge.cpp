#include "platform/vcl/TGauge.h"

#include <QPainter>
#include <algorithm>

namespace vcl {

namespace {

// The text stays readable whatever colour lies under it.
QColor textColorOver(const QColor& background) {
  return qGray(background.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

const QColor kBackground(Qt::white);

} // namespace

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
  // The whole face is painted here, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// A bound set past the other one is taken as the other one, so the range is never inverted.
void TGauge::setMinValue(int value) {
  minValue_ = std::min(value, maxValue_);
  rangeChanged();
}

void TGauge::setMaxValue(int value) {
  maxValue_ = std::max(value, minValue_);
  rangeChanged();
}

void TGauge::rangeChanged() {
  progress_ = std::clamp(progress_, minValue_, maxValue_);
  refreshPercent();
}

void TGauge::setProgress(int value) {
  value = std::clamp(value, minValue_, maxValue_);
  if (value == progress_)
    return;
  progress_ = value;
  refreshPercent();
}

void TGauge::setForeColor(const QColor& color) {
  if (color == foreColor_)
    return;
  foreColor_ = color;
  update();
}

// Repaints only when the shown percentage changes: a gauge driven item by item over a long
// run would otherwise repaint for every item.
void TGauge::refreshPercent() {
  const qint64 range = qint64(maxValue_) - minValue_;
  const int percent = range > 0 ? int((qint64(progress_) - minValue_) * 100 / range) : 0;
  if (percent == percentDone_)
    return;
  percentDone_ = percent;
  update();
}

// The fill follows the shown percentage, so bar and text always agree.
int TGauge::filledWidth() const {
  return width() * percentDone_ / 100;
}

void TGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect face = rect();
  const QRect filled(0, 0, filledWidth(), height());
  const QRect empty(filled.width(), 0, width() - filled.width(), height());
  painter.fillRect(face, kBackground);
  painter.fillRect(filled, foreColor_);

  const QString text = QString::number(percentDone_) + u'%';
  painter.setFont(font());
  painter.setClipRect(empty);
  painter.setPen(textColorOver(kBackground));
  painter.drawText(face, Qt::AlignCenter, text);
  painter.setClipRect(filled);
  painter.setPen(textColorOver(foreColor_));
  painter.drawText(face, Qt::AlignCenter, text);
}

} // namespace vcl
