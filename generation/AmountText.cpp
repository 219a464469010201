#include "generation/AmountText.h"

#include <cmath>

QString amountText(double value) {
  const long long cents = std::llround(std::fabs(value) * 100.0);
  const QString digits = QString::number(cents / 100) + QString::number(cents % 100).rightJustified(2, u'0');
  return value < 0 && cents != 0 ? u'-' + digits : digits;
}

QString thirdPartyText(const rtl::Variant& value) {
  return value.isEmptyOrNull() ? QString() : rtl::floatToText(value.toDouble());
}
