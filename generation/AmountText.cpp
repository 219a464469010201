#include "generation/AmountText.h"

#include <cmath>

QString amountText(double value) {
  const long long cents = std::llround(std::fabs(value) * 100.0);
  const QString digits =
      QString::number(cents / 100) + QString::number(cents % 100).rightJustified(2, u'0');
  return value < 0 && cents != 0 ? u'-' + digits : digits;
}

std::optional<QString> amountTextWithin(double value, int width) {
  // Beyond this the cents no longer fit the integer they are counted in.
  constexpr double kLargest = 1e16;
  if (!std::isfinite(value) || std::fabs(value) >= kLargest)
    return std::nullopt;
  QString text = amountText(value);
  if (text.size() > width)
    return std::nullopt;
  return text;
}

QString thirdPartyText(const rtl::Variant& value) {
  return value.isEmptyOrNull() ? QString() : rtl::floatToText(value.toDouble());
}
